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
    EXPECT_EQ (FactoryPresets::stateBlob (0, fresh.processor->parameters), defaultState);

    std::set<juce::String> names;

    for (size_t i = 0; i < bank.size(); ++i)
    {
        EXPECT_TRUE (names.insert (juce::String (bank[i].name).toLowerCase()).second) << "twice: " << bank[i].name;
        EXPECT_EQ (FactoryPresets::indexOf (juce::String (bank[i].name).toUpperCase()), (int) i);

        // Loading it changes the values it names, and only those; it comes back as its blob.
        test::ProcessorFixture fixture;
        fixture.set ("bits", 7.5f);
        fixture.set ("Gain In", 3.0f);
        fixture.processor->setCurrentProgram ((int) i);
        EXPECT_EQ (fixture.processor->getCurrentProgram(), (int) i);
        EXPECT_EQ (fixture.processor->getProgramName ((int) i), bank[i].name);
        EXPECT_FALSE (fixture.processor->undoManager.canUndo()) << bank[i].name;

        for (auto* parameter : fixture.processor->getParameters())
        {
            auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
            auto expected = ranged->convertFrom0to1 (ranged->getDefaultValue());

            for (const auto& [id, value] : bank[i].values)
                if (ranged->getParameterID() == id)
                    expected = value;

            EXPECT_NEAR (fixture.get (ranged->getParameterID().toRawUTF8()), expected, 1.0e-4f) << bank[i].name << ": " << ranged->getParameterID();
        }

        EXPECT_EQ (fixture.processor->getPresetState(), FactoryPresets::stateBlob ((int) i, fixture.processor->parameters)) << bank[i].name;
    }

    // Every value in the bank names a parameter and lies in its range.
    for (const auto& preset : bank)
    {
        for (const auto& [id, value] : preset.values)
        {
            auto* parameter = fresh.processor->parameters.getParameter (id);
            ASSERT_NE (parameter, nullptr) << preset.name << ": " << id;
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), parameter->getNormalisableRange().snapToLegalValue (value))
                << preset.name << ": " << id;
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

namespace
{
    juce::MemoryBlock hostState (BitCrusherAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    /** A fresh instance that a host restored the state into, as on reopening a session. */
    std::unique_ptr<test::ProcessorFixture> reopened (const juce::MemoryBlock& state)
    {
        auto fixture = std::make_unique<test::ProcessorFixture>();
        fixture->processor->setStateInformation (state.getData(), (int) state.getSize());
        return fixture;
    }
}

TEST (LoadedPreset, EveryFactoryPresetsNameAndItsMarkComeBackWithTheHostsState)
{
    const auto& bank = FactoryPresets::bank();

    for (size_t i = 0; i < bank.size(); ++i)
    {
        // A program, as the host or the editor chooses it.
        test::ProcessorFixture fixture;
        fixture.set ("Gain In", 4.0f);
        fixture.processor->setCurrentProgram ((int) i);
        EXPECT_EQ (fixture.processor->getLoadedPresetName(), bank[i].name);
        EXPECT_FALSE (fixture.processor->isLoadedPresetModified()) << bank[i].name;

        auto clean = reopened (hostState (*fixture.processor));
        EXPECT_EQ (clean->processor->getLoadedPresetName(), bank[i].name);
        EXPECT_FALSE (clean->processor->isLoadedPresetModified()) << bank[i].name;

        // One control moved, saved, reopened: still the preset's name, marked; the control
        // moved back to where the preset put it clears the mark, so the preset's values are
        // known exactly in the reopened instance too.
        const auto before = fixture.get ("Rate");
        fixture.set ("Rate", before == 17.0f ? 18.0f : 17.0f);
        EXPECT_TRUE (fixture.processor->isLoadedPresetModified()) << bank[i].name;

        auto moved = reopened (hostState (*fixture.processor));
        EXPECT_EQ (moved->processor->getLoadedPresetName(), bank[i].name);
        EXPECT_TRUE (moved->processor->isLoadedPresetModified()) << bank[i].name;
        moved->set ("Rate", before);
        EXPECT_FALSE (moved->processor->isLoadedPresetModified()) << bank[i].name;
    }
}

TEST (LoadedPreset, FilesStatesFromBeforeAndArdoursRestoreOrderEachNameTheRightPreset)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory().wasOk());
    const auto file = folder.getFile().getChildFile (juce::CharPointer_UTF8 ("Kl\xc3\xa4nge.xml"));

    // A preset saved is the preset loaded; its own values are not known after reopening, so
    // a moved control keeps the mark there.
    test::ProcessorFixture saver;
    saver.set ("bits", 6.0f);
    ASSERT_TRUE (saver.processor->savePresetFile (file).wasOk());
    EXPECT_EQ (saver.processor->getLoadedPresetName(), file.getFileNameWithoutExtension());
    EXPECT_FALSE (saver.processor->isLoadedPresetModified());
    saver.set ("bits", 7.0f);
    auto movedFile = reopened (hostState (*saver.processor));
    EXPECT_EQ (movedFile->processor->getLoadedPresetName(), file.getFileNameWithoutExtension());
    EXPECT_TRUE (movedFile->processor->isLoadedPresetModified());

    test::ProcessorFixture loader;
    ASSERT_TRUE (loader.processor->loadPresetFile (file).wasOk());
    EXPECT_EQ (loader.processor->getLoadedPresetName(), file.getFileNameWithoutExtension());
    EXPECT_FALSE (loader.processor->isLoadedPresetModified());

    // States without a name (a fresh instance's, and every state written before names were
    // kept) are "Default", marked where they differ from it.
    test::ProcessorFixture fresh;
    EXPECT_FALSE (hostState (*fresh.processor).toString().contains ("presetName"));
    const auto telephone = FactoryPresets::indexOf ("Telephone");
    ASSERT_GE (telephone, 0);

    for (const auto& [blob, modified] : { std::pair { hostState (*fresh.processor), false },
                                          std::pair { FactoryPresets::stateBlob (telephone, fresh.processor->parameters), true } })
    {
        auto old = reopened (blob);
        EXPECT_EQ (old->processor->getLoadedPresetName(), "Default");
        EXPECT_EQ (old->processor->isLoadedPresetModified(), modified);
    }

    // Ardour reopening a session: the program it recorded first, then the state; the state's
    // name wins.
    test::ProcessorFixture session;
    session.processor->setCurrentProgram (FactoryPresets::indexOf ("4-bit"));
    session.set ("bits", 4.57f);
    const auto saved = hostState (*session.processor);

    test::ProcessorFixture ardour;
    ardour.processor->setCurrentProgram (telephone);
    ardour.processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (ardour.processor->getLoadedPresetName(), "4-bit");
    EXPECT_TRUE (ardour.processor->isLoadedPresetModified());
    EXPECT_NEAR (ardour.get ("bits"), 4.57f, 1.0e-4f);
}
