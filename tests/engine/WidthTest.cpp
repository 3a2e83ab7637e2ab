// Width and asymmetry: the right channel's longer hold ("spread"), its LFOs running ahead
// ("lfo_phase") and the uneven quantiser ("bias"), at 48 kHz with Dry/Wet 1.

#include "support/FrequencyLevels.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
    using Patch = std::map<juce::String, float>;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** A transport that plays on from where it started, block by block. */
    struct MovingPlayHead : juce::AudioPlayHead
    {
        double bpm = 120.0, ppq = 0.0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setIsPlaying (true);
            return info;
        }
    };

    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const Patch& patch, MovingPlayHead* head = nullptr)
    {
        test::ProcessorFixture fixture (rate, blockSize);
        fixture.processor->setRandomSeed (3);
        fixture.set ("drywet", 1.0f);

        for (const auto& [id, value] : patch)
            fixture.set (id.toRawUTF8(), value);

        fixture.prepare();

        if (head == nullptr)
            return fixture.processInBlocks (input);

        fixture.processor->setPlayHead (head);
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, output.getNumSamples() - start));
            fixture.process (block);
            head->ppq += blockSize / rate * head->bpm / 60.0;
        }

        fixture.processor->setPlayHead (nullptr);
        return output;
    }

    /** Pink noise (Paul Kellet's filter on white noise), the same on both channels. */
    juce::AudioBuffer<float> pinkNoise (int numSamples)
    {
        std::mt19937 generator (11);
        std::uniform_real_distribution<float> white (-1.0f, 1.0f);
        juce::AudioBuffer<float> noise (2, numSamples);
        float b[7] {};

        for (int i = 0; i < numSamples; ++i)
        {
            const auto w = white (generator);
            b[0] = 0.99886f * b[0] + w * 0.0555179f;
            b[1] = 0.99332f * b[1] + w * 0.0750759f;
            b[2] = 0.96900f * b[2] + w * 0.1538520f;
            b[3] = 0.86650f * b[3] + w * 0.3104856f;
            b[4] = 0.55000f * b[4] + w * 0.5329522f;
            b[5] = -0.7616f * b[5] - w * 0.0168980f;
            const auto pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
            b[6] = w * 0.115926f;
            noise.setSample (0, i, 0.1f * pink);
            noise.setSample (1, i, 0.1f * pink);
        }

        return noise;
    }

    double correlation (const float* a, const float* b, int start, int end)
    {
        double meanA = 0.0, meanB = 0.0;

        for (int i = start; i < end; ++i)
        {
            meanA += a[i];
            meanB += b[i];
        }

        meanA /= end - start;
        meanB /= end - start;
        double ab = 0.0, aa = 0.0, bb = 0.0;

        for (int i = start; i < end; ++i)
        {
            ab += (a[i] - meanA) * (b[i] - meanB);
            aa += (a[i] - meanA) * (a[i] - meanA);
            bb += (b[i] - meanB) * (b[i] - meanB);
        }

        return ab / std::sqrt (aa * bb);
    }

    /** A ramp that never repeats a value: the output's runs of equal samples are the holds. */
    juce::AudioBuffer<float> distinctRamp (int numSamples)
    {
        juce::AudioBuffer<float> ramp (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < 2; ++c)
                ramp.setSample (c, i, -0.5f + (float) i / (float) numSamples);

        return ramp;
    }

    /** The length of the hold each sample belongs to, averaged over 10 ms steps. */
    std::vector<double> holdCurve (const juce::AudioBuffer<float>& output, int channel)
    {
        const auto* samples = output.getReadPointer (channel);
        const auto numSamples = output.getNumSamples();
        std::vector<double> lengths ((size_t) numSamples);

        for (int start = 0; start < numSamples;)
        {
            auto end = start + 1;

            while (end < numSamples && samples[end] == samples[start])
                ++end;

            for (int i = start; i < end; ++i)
                lengths[(size_t) i] = end - start;

            start = end;
        }

        constexpr int step = 480;
        std::vector<double> curve;

        for (int start = 0; start + step <= numSamples; start += step)
        {
            double sum = 0.0;

            for (int i = start; i < start + step; ++i)
                sum += lengths[(size_t) i];

            curve.push_back (sum / step);
        }

        return curve;
    }

    double curveCorrelation (const std::vector<double>& a, const std::vector<double>& b, int lag)
    {
        // a[t] against b[t + lag], over the stretch where both exist.
        std::vector<float> x, y;

        for (int t = 0; t < (int) a.size(); ++t)
            if (t + lag >= 0 && t + lag < (int) b.size())
            {
                x.push_back ((float) a[(size_t) t]);
                y.push_back ((float) b[(size_t) (t + lag)]);
            }

        return correlation (x.data(), y.data(), 0, (int) x.size());
    }

    /** By how many milliseconds curve a runs ahead of curve b (the lag, within ±500 ms,
        at which b best matches a). */
    double leadMs (const std::vector<double>& a, const std::vector<double>& b)
    {
        auto best = 0;

        for (int lag = -50; lag <= 50; ++lag)
            if (curveCorrelation (a, b, lag) > curveCorrelation (a, b, best))
                best = lag;

        return best * 10.0;
    }

    double peakDb (const juce::AudioBuffer<float>& buffer, int start)
    {
        return juce::Decibels::gainToDecibels ((double) buffer.getMagnitude (start, buffer.getNumSamples() - start), -400.0);
    }
}

TEST (Width, SpreadPutsTheRightChannelsImagesWhereItsLongerHoldDoes)
{
    // A 1 kHz sine held at 6 kHz has its first image at 5 kHz; held at 4 kHz, at 3 kHz.
    struct Case { const char* name; Patch patch; double leftImageHz, rightImageHz; };
    const Case cases[] {
        { "hold 8 samples", { { "Rate", 8.0f } }, 5000.0, 3000.0 },
        { "12000 Hz", { { "rate_unit", 1.0f }, { "rate_hz", 12000.0f } }, 11000.0, 7000.0 },
        { "12000 Hz, anti-aliased", { { "rate_unit", 1.0f }, { "rate_hz", 12000.0f }, { "antialias", 1.0f } }, 0.0, 0.0 },
    };
    const auto input = test::makeSine (1000.0, rate, (int) (1.5 * rate), 2, 0.5f);

    for (const auto& c : cases)
    {
        auto patch = c.patch;
        const auto together = render (input, patch);
        EXPECT_TRUE (test::bitIdentical (together, [&] {
            juce::AudioBuffer<float> swapped (together);
            swapped.copyFrom (0, 0, together, 1, 0, together.getNumSamples());
            swapped.copyFrom (1, 0, together, 0, 0, together.getNumSamples());
            return swapped;
        }())) << c.name << ": spread 0 leaves the channels identical";

        patch["spread"] = 100.0f;
        const auto apart = render (input, patch);
        const test::FrequencyLevels left (apart, 0, (int) (0.2 * rate), rate), right (apart, 1, (int) (0.2 * rate), rate);

        if (c.leftImageHz > 0.0)
        {
            EXPECT_NEAR (left.strongestHz (1500.0, 23000.0), c.leftImageHz, left.getBinWidthHz()) << c.name;
            EXPECT_NEAR (right.strongestHz (1500.0, 23000.0), c.rightImageHz, right.getBinWidthHz()) << c.name;
        }
        else
        {
            // Anti-aliased, each channel's filters follow its own rate: the right channel's
            // images (around 8 kHz) are gone as the left's (around 12 kHz) are.
            EXPECT_LT (right.toneDb (7000.0), -80.0) << c.name;
            EXPECT_LT (left.toneDb (11000.0), -80.0) << c.name;
            EXPECT_NEAR (right.toneDb (1000.0), left.toneDb (1000.0), 0.5) << c.name;
            EXPECT_GT (test::maxDifference (apart, together), 0.01f) << c.name << ": the right channel holds longer";
        }
    }
}

TEST (Width, TheRightChannelsLfosRunAheadByTheStereoPhase)
{
    // LFO 2 (a 1 Hz sine, 0 … 40 samples) on a hold of 2: the holds' lengths, measured on a
    // ramp, trace the LFO of each channel.
    const auto ramp = distinctRamp ((int) (4.0 * rate));
    const Patch patch { { "Rate", 2.0f }, { "amount2", 40.0f }, { "rate2", 1.0f } };
    const auto blockMs = 1000.0 * blockSize / rate;

    auto withPhase = [&] (float degrees, MovingPlayHead* head = nullptr)
    {
        auto p = patch;
        p["lfo_phase"] = degrees;
        return render (ramp, p, head);
    };

    const auto still = withPhase (0.0f);
    EXPECT_TRUE (test::bitIdentical (still, withPhase (0.0f)));
    EXPECT_EQ (holdCurve (still, 0), holdCurve (still, 1));

    const auto quarter = withPhase (90.0f);
    const auto lead = leadMs (holdCurve (quarter, 1), holdCurve (quarter, 0));
    EXPECT_NEAR (lead, 250.0, blockMs);

    // Half a cycle ahead, the right channel's curve is the left's upside down.
    const auto half = withPhase (180.0f);
    const auto mirrored = curveCorrelation (holdCurve (half, 0), holdCurve (half, 1), 0);
    EXPECT_LT (mirrored, -0.95);
    std::printf ("hold curves: right ahead by %.0f ms at 90 degrees; correlation %.3f at 180 degrees\n", lead, mirrored);

    // Synced to the beat (one cycle per quarter note at 120 bpm): the left channel's curve
    // stays where the beat puts it, the right's a quarter of a cycle (125 ms) ahead.
    auto synced = patch;
    synced["sync rate"] = 1.0f;
    synced["sync rate speed"] = 2.0f;
    synced["lfo_phase"] = 90.0f;
    MovingPlayHead head;
    head.ppq = 3.0;
    const auto beat = render (ramp, synced, &head);
    synced["lfo_phase"] = 0.0f;
    MovingPlayHead sameHead;
    sameHead.ppq = 3.0;
    const auto reference = render (ramp, synced, &sameHead);

    const auto leftLead = leadMs (holdCurve (beat, 0), holdCurve (reference, 0));
    const auto rightLead = leadMs (holdCurve (beat, 1), holdCurve (reference, 0));
    EXPECT_NEAR (leftLead, 0.0, blockMs);
    EXPECT_NEAR (rightLead, 125.0, blockMs);
    std::printf ("synced: left %.0f ms, right %.0f ms ahead of the beat's curve\n", leftLead, rightLead);
}

TEST (Width, SpreadDecorrelatesTheChannelsCrushNoise)
{
    // Pink noise, the same on both channels, at 6 bits and a hold of 8: the crush noise is
    // the output less the input as the same patch passes it at 24 bits without a hold.
    const auto noise = pinkNoise ((int) (2.0 * rate));
    const auto clean = render (noise, { { "bits", 24.0f }, { "Rate", 1.0f } });

    auto crushNoiseCorrelation = [&] (float spread)
    {
        auto output = render (noise, { { "bits", 6.0f }, { "Rate", 8.0f }, { "spread", spread } });

        for (int c = 0; c < 2; ++c)
            output.addFrom (c, 0, clean, c, 0, output.getNumSamples(), -1.0f);

        return correlation (output.getReadPointer (0), output.getReadPointer (1), (int) (0.1 * rate), output.getNumSamples());
    };

    const auto together = crushNoiseCorrelation (0.0f);
    const auto apart = crushNoiseCorrelation (100.0f);
    std::printf ("crush noise correlation: spread 0 %.3f, spread 100 %% %.3f\n", together, apart);

    EXPECT_GT (together, 0.999);
    // Each channel's crush noise is a past input less the present one; the present input is
    // the same in both, so any two holds that take different samples stay correlated by
    // about a half (white noise: 0.63).
    EXPECT_LT (apart, 0.7);
}

TEST (Width, BiasBringsEvenHarmonicsAndKeepsSilenceAndNoOffset)
{
    // 4 bits, a -12 dBFS 997 Hz sine: the even quantiser makes odd harmonics only.
    const auto sine = test::makeSine (997.0, rate, (int) (1.5 * rate), 2, juce::Decibels::decibelsToGain (-12.0f));

    for (const auto bias : { 0.0f, 1.0f, -1.0f, 0.5f })
    {
        const auto output = render (sine, { { "bits", 4.0f }, { "bias", bias } });
        const test::FrequencyLevels levels (output, 0, (int) (0.3 * rate), rate);
        const auto secondBelowFundamental = levels.toneDb (997.0) - levels.toneDb (1994.0);
        std::printf ("bias %+.1f: 2nd harmonic %.1f dB below the fundamental\n", bias, secondBelowFundamental);

        if (bias == 0.0f)
        {
            EXPECT_GT (secondBelowFundamental, 60.0);
        }
        else if (std::abs (bias) == 1.0f)
        {
            EXPECT_LT (secondBelowFundamental, 40.0) << bias;
        }
    }

    for (const auto bias : { -1.0f, -0.3f, 0.7f, 1.0f })
    {
        for (const auto* unit : { "samples", "Hz" })
        {
            Patch patch { { "bits", 4.0f }, { "bias", bias }, { "rate_unit", unit[0] == 'H' ? 1.0f : 0.0f } };

            // Silence stays silence.
            const auto silence = render (test::makeConstant (0.0f, (int) (1.2 * rate)), patch);
            EXPECT_LT (peakDb (silence, (int) rate), -120.0) << bias << " " << unit;

            // A step to 0.5 DC: the quantised offset is taken away within a second.
            juce::AudioBuffer<float> step (2, (int) (1.5 * rate));
            step.clear();

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (step.getWritePointer (c, (int) (0.2 * rate)), 0.5f, (int) (1.3 * rate));

            const auto settled = render (step, patch);
            EXPECT_LT (peakDb (settled, (int) (1.2 * rate)), -80.0) << bias << " " << unit;
        }
    }
}

TEST (Width, TheOffsetTakenAwayDoesNotDependOnTheHostsBlocks)
{
    // The DC blocker follows the mean on a fixed grid of runs: blocks of 37 samples give
    // the same output, bit for bit, as blocks of 512.
    auto input = test::makeSine (997.0, rate, (int) (0.5 * rate), 2, 0.4f);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::add (input.getWritePointer (c), 0.1f, input.getNumSamples());

    auto renderInBlocksOf = [&] (int samples)
    {
        test::ProcessorFixture fixture (rate, samples);
        fixture.set ("drywet", 1.0f);
        fixture.set ("bits", 4.0f);
        fixture.set ("bias", 0.7f);
        fixture.prepare();
        return fixture.processInBlocks (input);
    };

    EXPECT_TRUE (test::bitIdentical (renderInBlocksOf (512), renderInBlocksOf (37)));
}

TEST (Width, BiasSwitchedOffFadesTheOffsetOutWithoutAJump)
{
    // An offset the DC blocker has learnt is handed back over 50 ms: switching bias off
    // moves the output by no more than the sine itself does from sample to sample.
    test::ProcessorFixture fixture (rate, blockSize);
    fixture.set ("drywet", 1.0f);
    fixture.set ("bias", 1.0f);
    fixture.prepare();

    const auto input = test::makeSine (100.0, rate, (int) rate, 2, 0.3f);
    auto dc = input;

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::add (dc.getWritePointer (c), 0.2f, dc.getNumSamples());

    auto output = dc;
    const auto half = output.getNumSamples() / 2;
    juce::AudioBuffer<float> first (output.getArrayOfWritePointers(), 2, 0, half);
    juce::AudioBuffer<float> second (output.getArrayOfWritePointers(), 2, half, output.getNumSamples() - half);
    fixture.process (first);
    fixture.set ("bias", 0.0f);
    fixture.process (second);

    const auto* samples = output.getReadPointer (0);
    const auto sineStep = 0.3f * std::sin (juce::MathConstants<float>::twoPi * 100.0f / (float) rate);
    float largestJump = 0.0f;

    for (int i = half - 2000; i < half + 4000; ++i)
        largestJump = juce::jmax (largestJump, std::abs (samples[i + 1] - samples[i]));

    EXPECT_LT (largestJump, 1.2f * sineStep);
    // Off, the offset is the input's own again.
    EXPECT_NEAR (samples[output.getNumSamples() - 1] - input.getSample (0, output.getNumSamples() - 1), 0.2f, 1.0e-4f);
}
