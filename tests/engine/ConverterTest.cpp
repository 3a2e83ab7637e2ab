// The converter section: anti-aliasing, a rate in Hz independent of the host's, µ-law and
// A-law steps, dither and jitter, each measured on the spectrum of the processor's output
// (Dry/Wet 1, 24 bits unless a case says otherwise).

#include "dsp/BandLimitedStepTable.h"
#include "dsp/BandLimitedSteps.h"
#include "parameters/ParameterIDs.h"
#include "support/FrequencyLevels.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace
{
    using Patch = std::map<juce::String, float>;

    /** Renders the input through a processor with the patch, block by block, from a start
        that takes the patch at once (no glides). */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double sampleRate, const Patch& patch,
                                     juce::int64 seed = 1)
    {
        // Each call has a processor of its own, so nothing such as filter state or random position
        // carries over from one render to the next.
        test::ProcessorFixture fixture (sampleRate, 512);
        fixture.processor->setRandomSeed (seed);
        // Set before the patch, so a patch that names drywet itself would win.
        fixture.set ("drywet", 1.0f);

        for (const auto& [id, value] : patch)
            fixture.set (id.toRawUTF8(), value);

        // Must follow the settings: preparing is what makes the render start on the patch's values
        // instead of gliding to them.
        fixture.prepare();
        return fixture.processInBlocks (input);
    }

    // The default 1.6 s leaves 1.5 s to analyse once the first 0.1 s is skipped. An amplitude of
    // 0.5 is about -6 dBFS.
    juce::AudioBuffer<float> sine (double frequencyHz, double sampleRate, float amplitude = 0.5f, double seconds = 1.6)
    {
        return test::makeSine (frequencyHz, sampleRate, (int) (seconds * sampleRate), 2, amplitude);
    }

    /** The spectrum after the first 0.1 s, where every filter has settled. */
    test::FrequencyLevels spectrumOf (const juce::AudioBuffer<float>& output, double sampleRate)
    {
        return { output, 0, (int) (0.1 * sampleRate), sampleRate };
    }

    double peakDb (const juce::AudioBuffer<float>& buffer)
    {
        // The highest peak of all channels. Silence reads as -400 dB, a finite number that the
        // comparisons can use.
        return juce::Decibels::gainToDecibels ((double) buffer.getMagnitude (0, buffer.getNumSamples()), -400.0);
    }

    // The two ways of asking for a 12 kHz converter at 48 kHz.
    const std::pair<const char*, Patch> twelveKilohertz[] {
        { "hold 4", { { "Rate", 4.0f } } },
        { "12000 Hz", { { "rate_unit", 1.0f }, { "rate_hz", 12000.0f } } },
    };

    // Takes the base patch by value, so the shared table stays as it is. Where both name a
    // parameter, the value in the second wins.
    Patch with (Patch patch, const Patch& more)
    {
        for (const auto& [id, value] : more)
            patch[id] = value;

        return patch;
    }
}

// A 12 kHz converter can carry up to 6 kHz. A 10 kHz sine therefore folds down to 12 - 10 = 2 kHz,
// and a 1 kHz sine gets images at 12 - 1 = 11 and 12 + 1 = 13 kHz. Those three places are measured
// with the filter off and on.
TEST (Converter, AntiAliasingRemovesAliasesAndImagesAndKeepsThePassBand)
{
    // The hold of 4 samples is a 12 kHz converter only at this host rate, so both ways of asking
    // for it are compared here.
    constexpr double rate = 48000.0;

    // With the bit depth's anti-aliasing off and on.
    for (const auto& [name, converterPatch] : twelveKilohertz)
    {
        for (const auto depth : { 0.0f, 1.0f })
        {
            // The depth setting goes into both renders of a pair, so the two differ in "antialias"
            // alone.
            const auto patch = with (converterPatch, { { "antialias_depth", depth } });
            const auto off = spectrumOf (render (sine (1000.0, rate), rate, patch), rate);
            const auto on = spectrumOf (render (sine (1000.0, rate), rate, with (patch, { { "antialias", 1.0f } })), rate);
            const auto aliasOff = spectrumOf (render (sine (10000.0, rate), rate, patch), rate);
            const auto aliasOn = spectrumOf (render (sine (10000.0, rate), rate, with (patch, { { "antialias", 1.0f } })), rate);

            std::printf ("%s, depth anti-aliasing %s: 2 kHz alias %.1f -> %.1f dBFS; images 11/13 kHz %.1f/%.1f -> %.1f/%.1f dBFS; 1 kHz %.2f -> %.2f dBFS\n",
                         name, depth > 0.0f ? "on" : "off", aliasOff.toneDb (2000.0), aliasOn.toneDb (2000.0), off.toneDb (11000.0), off.toneDb (13000.0),
                         on.toneDb (11000.0), on.toneDb (13000.0), off.toneDb (1000.0), on.toneDb (1000.0));

            // Without anti-aliasing, the faults are there to be removed.
            EXPECT_GT (aliasOff.toneDb (2000.0), -20.0) << name;
            EXPECT_GT (off.toneDb (11000.0), -40.0) << name;

            EXPECT_LE (aliasOn.toneDb (2000.0), -70.0) << name;
            EXPECT_LE (on.toneDb (11000.0), -70.0) << name;
            EXPECT_LE (on.toneDb (13000.0), -70.0) << name;
            // Compared with the unfiltered converter, not with the input, so the slight loss that
            // the hold itself causes at 1 kHz does not count against the filter.
            EXPECT_NEAR (on.toneDb (1000.0), off.toneDb (1000.0), 0.5) << name;
        }
    }
}

TEST (Converter, AntiAliasingStaysStableWhileTheLfoSweepsTheRate)
{
    constexpr double rate = 48000.0;
    const auto input = sine (1000.0, rate, 0.5f, 3.0);
    // Laid over either way of setting the rate, so the modulation moves the hold in samples in one
    // pass and the rate in Hz in the other.
    const Patch sweep { { "antialias", 1.0f }, { "waveform2", 0.0f }, { "rate2", 1.0f }, { "amount2", 100.0f } };

    for (const auto& [name, patch] : twelveKilohertz)
    {
        const auto output = render (input, rate, with (patch, sweep));
        // Checked sample by sample, since a peak is found by comparisons and these can pass over a
        // NaN.
        bool finite = true;

        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                finite = finite && std::isfinite (output.getSample (c, i));

        EXPECT_TRUE (finite) << name;
        // The input peaks at about -6 dBFS, so the output's peak has to lie between about -12 and
        // -5 dBFS: a filter that rings up breaks the upper limit.
        EXPECT_LE (peakDb (output), peakDb (input) + 1.0) << name;
        // And it does sweep: the output is not silence.
        EXPECT_GT (peakDb (output), peakDb (input) - 6.0) << name;
    }
}

// Renders the same sine at three host rates and compares the spectra in third-octave bands. Bands
// are used because the converter's images and aliases need not fall on the same bins at each rate.
TEST (Converter, TheRateInHertzSoundsTheSameAtEveryHostRate)
{
    for (const auto antialias : { 0.0f, 1.0f })
    {
        const Patch patch { { "rate_unit", 1.0f }, { "rate_hz", 12000.0f }, { "antialias", antialias } };
        std::vector<std::vector<double>> levels;

        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto spectrum = spectrumOf (render (sine (1000.0, rate), rate, patch), rate);
            levels.emplace_back();

            // 23 bands, with centres from 1000 * 2^(-10/3), about 99 Hz, to 1000 * 2^4 = 16000 Hz.
            // Each reaches a sixth of an octave to either side, so the top one ends near 17960 Hz,
            // still below the 22050 Hz that the lowest host rate can hold.
            for (int band = -10; band <= 12; ++band)
            {
                const auto centre = 1000.0 * std::pow (2.0, band / 3.0);
                levels.back().push_back (spectrum.bandDb (centre / std::pow (2.0, 1.0 / 6.0), centre * std::pow (2.0, 1.0 / 6.0)));
            }
        }

        // One reference for all three rates, so that a band is judged or left out for all of them
        // together.
        double loudest = -400.0;

        for (const auto& atRate : levels)
            for (const auto level : atRate)
                loudest = std::max (loudest, level);

        for (size_t band = 0; band < levels[0].size(); ++band)
        {
            const auto low = std::min ({ levels[0][band], levels[1][band], levels[2][band] });
            const auto high = std::max ({ levels[0][band], levels[1][band], levels[2][band] });

            // Left out only if even the loudest of the three is 40 dB down. A band that is loud at
            // one rate and quiet at the others is still compared, and fails.
            if (high < loudest - 40.0)
                continue;

            // The index counts from 0 and the bands from -10, so index 10 is the band at 1000 Hz.
            EXPECT_LE (high - low, 1.0) << "anti-alias " << antialias << ", third octave at "
                                        << 1000.0 * std::pow (2.0, ((int) band - 10) / 3.0) << " Hz: 44.1 kHz "
                                        << levels[0][band] << ", 48 kHz " << levels[1][band] << ", 96 kHz " << levels[2][band] << " dB";
        }
    }
}

TEST (Converter, CompandingCurvesKeepQuietSignalsCleanAndTheLevelOfLoudOnes)
{
    constexpr double rate = 48000.0;
    // An amplitude of 0.01. Even 8-bit steps over -1 to 1 are 2 / 256, about 0.0078, apart, so
    // this sine crosses only a few of them and linear quantising distorts it heavily.
    const auto quiet = sine (1000.0, rate, juce::Decibels::decibelsToGain (-40.0f));

    // Pink noise at -18 dBFS: white noise through the usual three-pole pinking filter.
    juce::AudioBuffer<float> pink (2, (int) rate);
    // A fixed seed, and one buffer for all the renders: the levels compared below come from the
    // same noise.
    juce::Random random (5);
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;

    for (int i = 0; i < pink.getNumSamples(); ++i)
    {
        const auto white = random.nextDouble() * 2.0 - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        const auto value = (float) ((b0 + b1 + b2 + white * 0.1848) * 0.05);
        pink.setSample (0, i, value);
        pink.setSample (1, i, value);
    }

    // Channel 0 is enough, as the noise is the same in both.
    const auto rms = [] (const juce::AudioBuffer<float>& b) { return juce::Decibels::gainToDecibels ((double) b.getRMSLevel (0, 0, b.getNumSamples())); };
    // The linear results are the reference for both curves, so they are rendered once, at the same
    // 8 bits and with the curve left alone.
    const auto linearSnr = spectrumOf (render (quiet, rate, { { "bits", 8.0f } }), rate).signalToNoiseDb (1000.0);
    const auto linearLevel = rms (render (pink, rate, { { "bits", 8.0f } }));

    struct Case { const char* name; float curve; double minimumSnrDb; };

    for (const auto& c : { Case { "mu-law", 1.0f, 30.0 }, Case { "A-law", 2.0f, 28.0 } })
    {
        const Patch patch { { "bits", 8.0f }, { "curve", c.curve } };
        const auto snr = spectrumOf (render (quiet, rate, patch), rate).signalToNoiseDb (1000.0);
        const auto level = rms (render (pink, rate, patch));
        std::printf ("%s: -40 dBFS sine at 8 bits, SNR %.1f dB (linear %.1f); pink noise %.2f dB (linear %.2f)\n",
                     c.name, snr, linearSnr, level, linearLevel);

        // The quiet sine has to come out cleaner, while the noise, which is far louder, has to
        // keep its level within 1 dB. A curve whose compressing and expanding halves did not match
        // would change that level.
        EXPECT_GE (snr, c.minimumSnrDb) << c.name;
        EXPECT_NEAR (level, linearLevel, 1.0) << c.name;
    }

    // Shows that the curves are needed: with linear steps under 20 dB, the minimums of 30 and 28
    // dB are gains of more than 10 and 8 dB.
    EXPECT_LT (linearSnr, 20.0);
}

TEST (Converter, DitherTurnsTheQuantisersHarmonicsIntoNoise)
{
    // Spectra of 8192 samples averaged over 4 s, so that each bin of noise reads steadily
    // near its mean: a harmonic is what stands above the noise around it.
    constexpr double rate = 48000.0;
    // Less the 0.1 s skipped below, 4.1 s leaves the 4 s to average, which is 192000 samples.
    const auto input = sine (1000.0, rate, 0.5f, 4.1);

    for (const auto dither : { 0.0f, 1.0f })
    {
        const test::FrequencyLevels spectrum (render (input, rate, { { "bits", 6.0f }, { "dither", dither } }), 0,
                                       (int) (0.1 * rate), rate, 8192);

        // Odd harmonics, since steps that are symmetrical about zero distort a sine into these.
        for (const auto harmonic : { 3, 5, 7 })
        {
            const auto frequency = 1000.0 * harmonic;
            const auto level = spectrum.lobeDb (frequency);
            // The median of the noise nearby is hardly moved by the few bins of the harmonic
            // itself: at 48000 / 8192, about 5.9 Hz a bin, the 800 Hz hold some 136. The range
            // stops short of the neighbouring harmonics, 1000 Hz away.
            const auto surroundings = spectrum.medianDb (frequency - 400.0, frequency + 400.0);
            std::printf ("dither %g: harmonic %d at %.1f dBFS, surroundings %.1f dBFS\n", dither, harmonic, level, surroundings);

            // Without dither the harmonic must stand 20 dB clear, which proves that there is
            // something to remove. With it, 3 dB is the room left for the noise's own unevenness.
            if (dither > 0.0f)
                EXPECT_LE (level, surroundings + 3.0) << "harmonic " << harmonic;
            else
                EXPECT_GT (level, surroundings + 20.0) << "harmonic " << harmonic;
        }
    }
}

// A steady 12 kHz hold puts an image of the 1 kHz sine on one line at 12 - 1 = 11 kHz. Uneven hold
// lengths smear that line into noise, so its level at this frequency must fall by at least 10 dB.
TEST (Converter, JitterSpreadsTheImagesOfTheHold)
{
    constexpr double rate = 48000.0;
    const auto input = sine (1000.0, rate);

    for (const auto& [name, patch] : twelveKilohertz)
    {
        const auto steady = spectrumOf (render (input, rate, patch), rate).toneDb (11000.0);
        const auto jittered = spectrumOf (render (input, rate, with (patch, { { "jitter", 50.0f } })), rate).toneDb (11000.0);
        std::printf ("%s: 11 kHz image %.1f dBFS steady, %.1f dBFS at 50 %% jitter\n", name, steady, jittered);
        EXPECT_LE (jittered, steady - 10.0) << name;
    }
}

// Equal seeds must give the same output to the bit and another seed a different one. The patches
// cover dither alone, jitter on a hold in samples, and both together on a rate in Hz.
TEST (Converter, DitherAndJitterFollowTheSeed)
{
    constexpr double rate = 48000.0;
    const auto input = sine (440.0, rate, 0.5f, 0.3);

    for (const auto& patch : { Patch { { "bits", 6.0f }, { "dither", 1.0f } },
                               Patch { { "Rate", 6.0f }, { "jitter", 40.0f } },
                               Patch { { "rate_unit", 1.0f }, { "rate_hz", 9000.0f }, { "jitter", 40.0f }, { "dither", 1.0f } } })
    {
        const auto first = render (input, rate, patch, 11);
        EXPECT_TRUE (test::bitIdentical (first, render (input, rate, patch, 11)));
        EXPECT_FALSE (test::bitIdentical (first, render (input, rate, patch, 12)));
    }
}

TEST (Converter, AStateSavedBeforeTheConverterAndFollowerExistedLoadsWithThemOffAndPlaysAsBefore)
{
    // A state blob as version 1.0.0 wrote it, the 25 original parameters and nothing else,
    // kept in the fuzzer's seed corpus behind the two bytes of its length.
    juce::MemoryBlock corpusEntry;
    ASSERT_TRUE (juce::File (VOZ_TEST_SOURCE_DIR "/fuzz/corpus/valid-patch").loadFileAsData (corpusEntry));
    const auto* bytes = static_cast<const juce::uint8*> (corpusEntry.getData());
    // The length is stored low byte first: bytes 44 and 1 would mean 44 + 1 * 256 = 300. The state
    // starts right after them.
    const juce::MemoryBlock oldState (bytes + 2, (size_t) (bytes[0] | (bytes[1] << 8)));
    // Built with its length, as the blob is binary data around the XML and may hold zero bytes
    // that would end a plain C string.
    const std::string text (static_cast<const char*> (oldState.getData()), oldState.getSize());
    // These two checks guard the test's own input: a corpus entry made again with the newer
    // parameters would no longer test an old state.
    ASSERT_NE (text.find ("<PARAM id=\"bits\" value=\"3.5\"/>"), std::string::npos);
    ASSERT_EQ (text.find ("rate_unit"), std::string::npos);

    constexpr double rate = 48000.0;
    const auto input = sine (440.0, rate, 0.5f, 0.5);

    // Loads the old state into a processor whose parameters were moved first, then plays it. What
    // the state does not name has to return to its default and not keep the earlier value.
    const auto playAfterLoading = [&] (const Patch& before)
    {
        test::ProcessorFixture fixture (rate, 512);

        for (const auto& [id, value] : before)
            fixture.set (id.toRawUTF8(), value);

        fixture.processor->setStateInformation (oldState.getData(), (int) oldState.getSize());
        EXPECT_EQ (fixture.get ("bits"), 3.5f);

        for (const auto* id : { "rate_unit", "antialias", "curve", "dither", "jitter",
                                "follow_source", "follow_bits", "follow_rate", "follow_cutoff", "follow_mix",
                                "antialias_depth", "spread", "lfo_phase", "bias" })
            EXPECT_EQ (fixture.get (id), 0.0f) << id;

        // These three have defaults other than 0, and are compared with a little room for rounding
        // in their ranges.
        EXPECT_NEAR (fixture.get ("rate_hz"), 12000.0f, 0.01f);
        EXPECT_NEAR (fixture.get ("follow_attack"), 5.0f, 1.0e-3f);
        EXPECT_NEAR (fixture.get ("follow_release"), 150.0f, 1.0e-2f);
        // Comes after the load, so that the render starts on the loaded values.
        fixture.prepare();
        // A copy, because processing overwrites its buffer and the input is needed again for the
        // second run.
        auto output = input;
        fixture.process (output);
        return output;
    };

    const auto fresh = playAfterLoading ({});
    // Moves each of the 17 parameters checked above away from its default, so one that survived
    // the load shows up in the checks or in the sound.
    const auto afterMoving = playAfterLoading ({ { "rate_unit", 1.0f }, { "rate_hz", 3000.0f }, { "antialias", 1.0f },
                                                 { "curve", 2.0f }, { "dither", 1.0f }, { "jitter", 80.0f },
                                                 { "follow_source", 1.0f }, { "follow_attack", 1.0f }, { "follow_release", 900.0f },
                                                 { "follow_bits", -12.0f }, { "follow_rate", 40.0f },
                                                 { "follow_cutoff", 3000.0f }, { "follow_mix", -0.5f },
                                                 { "antialias_depth", 1.0f }, { "spread", 60.0f }, { "lfo_phase", 45.0f },
                                                 { "bias", -0.5f } });
    EXPECT_TRUE (test::bitIdentical (fresh, afterMoving));
}

TEST (Converter, TheStepTableIsWhatItsDesignMakes)
{
    // dsp/BandLimitedStepTable.cpp is made by vozarezoza-step-table; after a change of the
    // design, make it again.
    const auto designed = BandLimitedSteps::design();
    // Has to come first and stop the test on failure: the loop below uses the designed size to
    // index the stored table.
    ASSERT_EQ ((int) designed.size(), BandLimitedSteps::tableSize);

    for (size_t i = 0; i < designed.size(); ++i)
        ASSERT_EQ (designed[i], BandLimitedStepTable::residuals[i]) << "entry " << i << ": run vozarezoza-step-table";

    // The correction takes the hard step back to nothing at its instant and fades to
    // nothing by the table's end: a step that begins at once and settles.
    EXPECT_NEAR (BandLimitedSteps::residual (0.0f), -1.0f, 1.0e-3f);
    // Exactly 0, not just near it, so that leaving the correction out from here on makes no jump.
    EXPECT_EQ (BandLimitedSteps::residual ((float) BandLimitedSteps::residualLength), 0.0f);
    EXPECT_LT (std::abs (BandLimitedSteps::residual (24.0f)), 1.0e-3f);
}
