// Anti-aliasing of the bit depth ("antialias_depth"): what the quantiser's steps fold back
// below half the rate, measured on a 4.9 kHz sine at -1 dBFS (a frequency that does not
// divide 48 kHz, so the folded harmonics land between the notes), Dry/Wet 1, hold 1.

#include "dsp/Quantiser.h"
#include "support/FrequencyLevels.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>

namespace
{
    using Patch = std::map<juce::String, float>;

    constexpr double rate = 48000.0;
    constexpr double toneHz = 4900.0;

    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const Patch& patch, bool antialiasDepth)
    {
        test::ProcessorFixture fixture (rate, 512);
        fixture.processor->setRandomSeed (5);
        fixture.set ("drywet", 1.0f);

        for (const auto& [id, value] : patch)
            fixture.set (id.toRawUTF8(), value);

        fixture.set ("antialias_depth", antialiasDepth ? 1.0f : 0.0f);
        fixture.prepare();
        return fixture.processInBlocks (input);
    }

    juce::AudioBuffer<float> tone (double seconds = 1.6)
    {
        return test::makeSine (toneHz, rate, (int) (seconds * rate), 2, juce::Decibels::decibelsToGain (-1.0f));
    }

    test::FrequencyLevels spectrumOf (const juce::AudioBuffer<float>& output)
    {
        return { output, 0, (int) (0.1 * rate), rate };
    }

    double peakDb (const juce::AudioBuffer<float>& buffer)
    {
        return juce::Decibels::gainToDecibels ((double) buffer.getMagnitude (0, buffer.getNumSamples()), -400.0);
    }
}

TEST (DepthAntialias, FoldsBackLessAndKeepsTheTone)
{
    struct Case { const char* name; Patch patch; double atLeastDb; };
    const Case cases[] {
        { "4 bits", { { "bits", 4.0f } }, 15.0 },
        { "6 bits", { { "bits", 6.0f } }, 15.0 },
        { "8 bits", { { "bits", 8.0f } }, 15.0 },
        { "mu-law 8 bits", { { "bits", 8.0f }, { "curve", 1.0f } }, 10.0 },
        { "A-law 8 bits", { { "bits", 8.0f }, { "curve", 2.0f } }, 10.0 },
        // The LFO adds 0 to 8 bits: 4 to 12, around 8.
        { "1 Hz LFO, 8 bits around 8", { { "bits", 4.0f }, { "amount1", 8.0f }, { "rate1", 1.0f } }, 10.0 },
    };

    for (const auto& c : cases)
    {
        const auto off = spectrumOf (render (tone(), c.patch, false));
        const auto on = spectrumOf (render (tone(), c.patch, true));
        const auto offOutside = off.inharmonic (toneHz, 5), onOutside = on.inharmonic (toneHz, 5);

        std::printf ("%s: outside the harmonics %.1f -> %.1f dB, strongest line %.1f -> %.1f dBFS, "
                     "fundamental %.2f -> %.2f dBFS, harmonics 2-4 %.1f %.1f %.1f -> %.1f %.1f %.1f dBFS\n",
                     c.name, offOutside.powerDb, onOutside.powerDb, offOutside.strongestLineDb, onOutside.strongestLineDb,
                     off.toneDb (toneHz), on.toneDb (toneHz), off.toneDb (2 * toneHz), off.toneDb (3 * toneHz),
                     off.toneDb (4 * toneHz), on.toneDb (2 * toneHz), on.toneDb (3 * toneHz), on.toneDb (4 * toneHz));

        EXPECT_LE (onOutside.powerDb, offOutside.powerDb - c.atLeastDb) << c.name;
        EXPECT_LE (onOutside.strongestLineDb, offOutside.strongestLineDb - c.atLeastDb) << c.name;
        EXPECT_NEAR (on.toneDb (toneHz), off.toneDb (toneHz), 0.5) << c.name;
    }
}

TEST (DepthAntialias, HarmonicsThatDoNotFoldStay)
{
    // The 4.9 kHz tone's 2nd to 4th harmonics are no stronger than what folds back (the
    // table above prints them). A 997 Hz tone at 3 bits has odd harmonics that stand clear
    // of their surroundings up to 9 kHz: they are the crushed sound itself, and stay. (997 Hz
    // does not divide the rate: the folded lines fall between the harmonics.)
    const auto input = test::makeSine (997.0, rate, (int) (1.6 * rate), 2, 0.9f);
    const Patch patch { { "bits", 3.0f } };
    const auto off = spectrumOf (render (input, patch, false));
    const auto on = spectrumOf (render (input, patch, true));

    for (const auto harmonic : { 1, 3, 5, 7, 9 })
    {
        const auto frequency = 997.0 * harmonic;
        const auto surroundings = off.medianDb (frequency - 500.0, frequency + 500.0);
        std::printf ("997 Hz at 3 bits: harmonic %d %.1f -> %.1f dBFS (surroundings %.1f dBFS)\n", harmonic,
                     off.toneDb (frequency), on.toneDb (frequency), surroundings);
        EXPECT_GT (off.toneDb (frequency), surroundings + 20.0) << harmonic;
        // The mean over half a sample lowers the tone by cos (pi f / fs): 0.7 dB at 9 kHz.
        EXPECT_NEAR (on.toneDb (frequency), off.toneDb (frequency), harmonic == 1 ? 0.5 : 3.0) << harmonic;
    }
}

TEST (DepthAntialias, SilenceAndHeldLevelsStayExact)
{
    // Silence stays exact silence, and a signal that stays on one step gives that step, as
    // the plain quantiser does: the option changes only where a step is crossed.
    for (const auto& patch : { Patch { { "bits", 6.0f } }, Patch { { "bits", 3.0f }, { "curve", 1.0f }, { "Rate", 5.0f } },
                               Patch { { "bits", 2.0f }, { "amount1", 20.0f }, { "rate1", 13.0f } } })
    {
        const auto silence = render (test::makeConstant (0.0f, 48000), patch, true);
        EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f);

        const auto dc = test::makeConstant (0.3f, 48000);
        EXPECT_TRUE (test::bitIdentical (render (dc, patch, true), render (dc, patch, false)));
    }
}

TEST (DepthAntialias, OutputStaysWithinTheInputsPeakAndItsSteps)
{
    // Square waves at full scale, DC and sines, while the depth sweeps from 1 to 24 bits (the
    // LFO adds 0 to 23 to 1 bit): finite, and no more than 1 dB above the larger of the
    // input's peak and the plain quantiser's (which rounds up to its nearest level).
    const auto length = (int) (2.0 * rate);
    auto square = test::makeSine (50.0, rate, length, 2, 1.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            square.setSample (c, i, square.getSample (c, i) >= 0.0f ? 1.0f : -1.0f);

    const std::pair<const char*, juce::AudioBuffer<float>> inputs[] {
        { "full-scale square", square },
        { "DC", test::makeConstant (0.77f, length) },
        { "sine", test::makeSine (3100.0, rate, length, 2, 0.6f) },
    };

    for (const auto& patch : { Patch { { "bits", 1.0f }, { "amount1", 23.0f }, { "rate1", 3.0f } },
                               Patch { { "bits", 1.0f }, { "amount1", 23.0f }, { "rate1", 3.0f }, { "curve", 2.0f }, { "dither", 1.0f } },
                               Patch { { "bits", 1.0f }, { "amount1", 23.0f }, { "rate1", 3.0f }, { "rate_unit", 1.0f },
                                       { "rate_hz", 7000.0f }, { "antialias", 1.0f } } })
    {
        for (const auto& [name, input] : inputs)
        {
            const auto on = render (input, patch, true);
            const auto off = render (input, patch, false);
            auto finite = true;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < on.getNumSamples(); ++i)
                    finite = finite && std::isfinite (on.getSample (c, i));

            EXPECT_TRUE (finite) << name;
            EXPECT_LE (peakDb (on), std::max (peakDb (input), peakDb (off)) + 1.0) << name;
            EXPECT_GT (peakDb (on), peakDb (off) - 6.0) << name;
        }
    }
}

TEST (DepthAntialias, TheMeanOfTheStaircaseIsExactWhereItCanBeWorkedOut)
{
    // Against the staircase's antiderivative in double precision, over random pairs of inputs
    // at random depths: the float form's error stays a tiny fraction of a step.
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> inputs (-1.5f, 1.5f), depths (1.0f, 24.0f), nudges (-1.0e-3f, 1.0e-3f);

    const auto antiderivative = [] (double x, double steps)
    {
        const auto level = std::round (x * steps), stepSize = 1.0 / steps;
        return level * stepSize * x - stepSize * stepSize * level * level / 2.0;
    };

    double worst = 0.0;
    float worstX = 0.0f, worstPrevious = 0.0f, worstSteps = 0.0f;

    for (int n = 0; n < 200000; ++n)
    {
        const auto steps = exp2f (depths (generator));
        const auto stepSize = 1.0f / steps;
        const auto previous = inputs (generator);
        // Every fourth pair close together, where the division is at its weakest.
        const auto x = n % 4 == 0 ? previous + nudges (generator) * stepSize : inputs (generator);
        const auto got = (double) Quantiser::quantiseBetween (x, previous, steps, stepSize);

        // Across an edge by less than a hundredth of a step, the quotient is uncertain: the
        // mean is kept between the two steps.
        if (std::abs ((double) x - previous) < 0.01 * stepSize)
        {
            const auto a = (double) Quantiser::quantise (x, steps, stepSize);
            const auto b = (double) Quantiser::quantise (previous, steps, stepSize);
            EXPECT_TRUE (got >= std::min (a, b) && got <= std::max (a, b)) << x << " " << previous << " " << steps;
            continue;
        }

        const auto expected = (antiderivative (x, steps) - antiderivative (previous, steps)) / ((double) x - previous);
        // A thousandth of a step, or a few of the float's own steps where the grid is finer.
        const auto tolerance = 1.0e-3 * stepSize + 4.0 * std::numeric_limits<float>::epsilon() * std::max (std::abs (x), std::abs (previous));

        if (std::abs (got - expected) / tolerance > worst)
        {
            worst = std::abs (got - expected) / tolerance;
            worstX = x;
            worstPrevious = previous;
            worstSteps = steps;
        }
    }

    std::printf ("largest error: %.2g of the tolerance (x %.9g, previous %.9g, %.9g steps)\n", worst, worstX, worstPrevious, worstSteps);
    EXPECT_LT (worst, 1.0);
}
