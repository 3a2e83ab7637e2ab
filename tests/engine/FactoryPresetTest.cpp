/*
 * Plays fixed test signals through a fresh processor for the bank's presets, and checks their
 * loudness, their stored values, the lookup by name and the smoothness of a change during
 * playback. The loudness test feeds one noise buffer to a measuring helper and compares each
 * result with preset 0, so that preset has to come first in the bank. The loading test needs no
 * audio: it compares parameter values and saved state with what the bank lists. The last test
 * renders the same sine twice per preset, changing the settings in two ways at the same block, and
 * compares the largest jumps.
 */
#include "state/FactoryPresets.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>

namespace
{
    /** Stereo pink noise (Paul Kellet's filter on white noise) at -18 dBFS RMS. */
    juce::AudioBuffer<float> pinkNoise (int numSamples)
    {
        juce::AudioBuffer<float> noise (2, numSamples);
        // The fixed seed gives the same noise on each run, so levels can be compared between runs.
        // The generator carries on from one channel into the next, which makes the two channels
        // differ.
        juce::Random random (2024);

        for (int c = 0; c < 2; ++c)
        {
            double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto white = random.nextDouble() * 2.0 - 1.0;
                b0 = 0.99886 * b0 + white * 0.0555179;
                b1 = 0.99332 * b1 + white * 0.0750759;
                b2 = 0.96900 * b2 + white * 0.1538520;
                b3 = 0.86650 * b3 + white * 0.3104856;
                b4 = 0.55000 * b4 + white * 0.5329522;
                b5 = -0.7616 * b5 - white * 0.0168980;
                noise.setSample (c, i, (float) (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362));
                // Stored after the output is written, so each sample adds the white value of the
                // sample before it.
                b6 = white * 0.115926;
            }
        }

        // The mean of both channels' power gives one gain for the pair, which keeps their balance.
        const auto rms = std::sqrt ((std::pow (noise.getRMSLevel (0, 0, numSamples), 2.0f) + std::pow (noise.getRMSLevel (1, 0, numSamples), 2.0f)) / 2.0f);
        noise.applyGain (juce::Decibels::decibelsToGain (-18.0f) / rms);
        return noise;
    }

    struct Measured
    {
        double rmsDecibels;
        int nonFinite;
    };

    /** The preset's output level over the second second of two, and its non-finite samples. */
    Measured measure (int presetIndex, const juce::AudioBuffer<float>& input)
    {
        test::ProcessorFixture fixture (48000.0, 512);
        fixture.processor->setCurrentProgram (presetIndex);
        fixture.prepare();
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += 512)
        {
            // Refers to the output's own memory, so processing happens in place and the caller's
            // input stays untouched. For 96000 samples the last block is a short one of 256.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (512, output.getNumSamples() - start));
            fixture.process (block);
        }

        double sum = 0.0;
        int nonFinite = 0;

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto x = output.getSample (c, i);
                nonFinite += std::isfinite (x) ? 0 : 1;

                // The first second is left out so that start-up does not count. Non-finite samples
                // are skipped here because a single one would spoil the sum; they are reported by
                // their count instead.
                if (i >= 48000 && std::isfinite (x))
                    sum += (double) x * x;
            }
        }

        // The divisor assumes exactly one second on two channels, so the input has to be 96000
        // samples long. The tiny offset keeps the logarithm finite on silence, which reads as -300
        // dB.
        return { 10.0 * std::log10 (sum / (2.0 * 48000.0) + 1.0e-30), nonFinite };
    }
}

TEST (FactoryPresets, EveryPresetIsFiniteAndAtMostThreeDecibelsAboveTheDefault)
{
    const auto input = pinkNoise (96000);
    const auto& bank = FactoryPresets::bank();
    const auto reference = measure (0, input);

    for (size_t i = 0; i < bank.size(); ++i)
    {
        const auto level = measure ((int) i, input);
        std::cout << "  " << bank[i].category << " / " << bank[i].name << ": " << juce::String (level.rmsDecibels, 2)
                  << " dBFS (" << juce::String (level.rmsDecibels - reference.rmsDecibels, 2) << " dB from Default)" << std::endl;
        EXPECT_EQ (level.nonFinite, 0) << bank[i].name;
        EXPECT_LE (level.rmsDecibels, reference.rmsDecibels + 3.0) << bank[i].name;

        // The converter's and the follower's presets came later, with a tighter rule: not
        // quieter either.
        if (juce::StringArray { "Converter", "Follower" }.contains (bank[i].category))
        {
            EXPECT_GE (level.rmsDecibels, reference.rmsDecibels - 3.0) << bank[i].name;
        }
        // The upper limit alone would let a silent preset pass.
        EXPECT_GT (level.rmsDecibels, -60.0) << bank[i].name << " is close to silent";
    }
}

TEST (FactoryPresets, TheBankLoadsAsWrittenAndDefaultIsTheDefaultState)
{
    const auto& bank = FactoryPresets::bank();
    ASSERT_GE (bank.size(), 17u);
    ASSERT_LE (bank.size(), 40u); // a bank a user can still browse as one list
    EXPECT_STREQ (bank[0].name, "Default");

    test::ProcessorFixture fresh;
    juce::MemoryBlock defaultState;
    fresh.processor->getStateInformation (defaultState);
    // An untouched processor's state has to match preset 0 byte for byte.
    EXPECT_EQ (FactoryPresets::stateBlob (0, fresh.processor->parameters), defaultState);

    std::set<juce::String> names;

    for (size_t i = 0; i < bank.size(); ++i)
    {
        // Names are compared in lower case because the lookup ignores case: two names differing
        // only in case could not be told apart.
        EXPECT_TRUE (names.insert (juce::String (bank[i].name).toLowerCase()).second) << "twice: " << bank[i].name;
        EXPECT_EQ (FactoryPresets::indexOf (juce::String (bank[i].name).toUpperCase()), (int) i);

        // Loading it changes the values it names, and only those; it comes back as its blob.
        test::ProcessorFixture fixture;
        // Both are set beforehand so that a preset which does not name them has to bring them back
        // to their defaults.
        fixture.set ("bits", 7.5f);
        fixture.set ("Gain In", 3.0f);
        fixture.processor->setCurrentProgram ((int) i);
        EXPECT_EQ (fixture.processor->getCurrentProgram(), (int) i);
        EXPECT_EQ (fixture.processor->getProgramName ((int) i), bank[i].name);
        // Covers the two values set above as well: neither they nor the load may leave an undo
        // step.
        EXPECT_FALSE (fixture.processor->undoManager.canUndo()) << bank[i].name;

        for (auto* parameter : fixture.processor->getParameters())
        {
            auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
            // The default is stored normalised from 0 to 1, while the bank lists real units, so it
            // is converted before the two are mixed.
            auto expected = ranged->convertFrom0to1 (ranged->getDefaultValue());

            for (const auto& [id, value] : bank[i].values)
                if (ranged->getParameterID() == id)
                    expected = value;

            EXPECT_NEAR (fixture.get (ranged->getParameterID().toRawUTF8()), expected, 1.0e-4f) << bank[i].name << ": " << ranged->getParameterID();
        }

        juce::MemoryBlock loaded;
        fixture.processor->getStateInformation (loaded);
        EXPECT_EQ (loaded, FactoryPresets::stateBlob ((int) i, fixture.processor->parameters)) << bank[i].name;
    }

    // Every value in the bank names a parameter and lies in its range.
    for (const auto& preset : bank)
    {
        for (const auto& [id, value] : preset.values)
        {
            auto* parameter = fresh.processor->parameters.getParameter (id);
            // Stops the test here, since the next checks dereference the pointer.
            ASSERT_NE (parameter, nullptr) << preset.name << ": " << id;
            // Conversion clamps to the range on both sides, so a value out of range would still
            // pass this check; the next one catches it.
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), parameter->getNormalisableRange().snapToLegalValue (value))
                << preset.name << ": " << id;
            // A range's contains() leaves out its end, so a value exactly at the maximum is
            // accepted separately.
            EXPECT_TRUE (parameter->getNormalisableRange().getRange().contains (value) || value == parameter->getNormalisableRange().end)
                << preset.name << ": " << id << " = " << value;
        }
    }
}

TEST (FactoryPresets, ClosestNamesFindTheMeantPreset)
{
    EXPECT_EQ (FactoryPresets::closestNames ("4 bit")[0], "4-bit");
    EXPECT_EQ (FactoryPresets::closestNames ("telefone")[0], "Telephone");
    EXPECT_EQ (FactoryPresets::closestNames ("wah", 2).size(), 2);
    EXPECT_EQ (FactoryPresets::indexOf ("no such preset"), -1);
}

TEST (FactoryPresets, ChoosingOneWhileAudioPlaysGlidesLikeTurningTheControls)
{
    // A sine, and at one block the preset: chosen from the bank, or each of its values set
    // by hand. The largest step between two samples must be no larger for the preset.
    const auto input = test::makeSine (220.0, 48000.0, 48000, 2, 0.5f);

    // Starts at 1 because preset 0 equals the state a new processor already has, so choosing it
    // would change nothing.
    for (int index = 1; index < (int) FactoryPresets::bank().size(); ++index)
    {
        auto largestStep = [&] (bool byPreset)
        {
            test::ProcessorFixture fixture (48000.0, 256);
            // The same seed in both runs leaves the way the settings are changed as the only
            // difference.
            fixture.processor->setRandomSeed (5);
            fixture.prepare();
            auto output = input;

            for (int start = 0, block = 0; start < output.getNumSamples(); start += 256, ++block)
            {
                // Block 40 starts at sample 10240, about 0.21 seconds in, so the sine is already
                // playing when the settings change.
                if (block == 40 && byPreset)
                    fixture.processor->setCurrentProgram (index);

                if (block == 40 && ! byPreset)
                    for (const auto& [id, value] : FactoryPresets::bank()[(size_t) index].values)
                        fixture.set (id, value);

                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, juce::jmin (256, output.getNumSamples() - start));
                fixture.process (view);
            }

            float largest = 0.0f;

            // The first difference reaches back to the last sample before the change, so a click
            // right at the block boundary is counted.
            for (int c = 0; c < 2; ++c)
                for (int i = 40 * 256; i < output.getNumSamples(); ++i)
                    largest = juce::jmax (largest, std::abs (output.getSample (c, i) - output.getSample (c, i - 1)));

            return largest;
        };

        EXPECT_LE (largestStep (true), largestStep (false) + 1.0e-6f) << FactoryPresets::bank()[(size_t) index].name;
    }
}
