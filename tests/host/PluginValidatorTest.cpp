// A validator for the built VST3 and LV2 bundles, loaded through the framework's own
// hosting: what strict plugin validators check, run on both formats. Every failure names
// the check, the format, and the sample rate and block size where they matter.

#include "host/PluginLoaders.h"
#include "support/BoundedProcess.h"
#include "support/DesktopAtoms.h"
#include "support/DrumLoop.h"
#include "support/ListedParameters.h"
#include "support/MessageLoop.h"
#include "support/RandomDraws.h"
#include "support/StartPatches.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

// Before the framework opens its display connection, which looks the atoms up once.
static const bool displayWithDesktopAtoms = test::createDesktopAtoms();

namespace
{
    using Plugin = std::unique_ptr<juce::AudioPluginInstance>;

    Plugin load (const test::Format& format, double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto plugin = format.load (error, sampleRate, blockSize);
        EXPECT_NE (plugin, nullptr) << format.name << ": " << error;

        if (plugin != nullptr)
            test::enableMainBuses (*plugin);

        return plugin;
    }

    juce::String where (const test::Format& format, double sampleRate, int blockSize)
    {
        return juce::String (format.name) + " at " + juce::String (sampleRate) + " Hz, block " + juce::String (blockSize);
    }

    /** Counts samples that are NaN, infinite or denormal. */
    int countBadSamples (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        int bad = 0;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto kind = std::fpclassify (buffer.getSample (c, i));
                bad += (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL) ? 1 : 0;
            }

        return bad;
    }

    bool writeFloatWav (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate)
    {
        target.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (target.createOutputStream().release(), sampleRate,
                                                                              (unsigned int) samples.getNumChannels(), 32, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& source)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (source.createInputStream().release(), true));
        juce::AudioBuffer<float> samples;

        if (reader != nullptr)
        {
            samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, true);
        }

        return samples;
    }

    /** Runs our renderer with the arguments (quietly); a failure fails the test. */
    juce::String runRenderer (const juce::StringArray& arguments)
    {
        juce::StringArray command { VOZ_RENDER_BINARY, "--quiet" };
        command.addArray (arguments);
        const auto result = test::runBounded (command, 120, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (result.exitCode, 0) << command.joinIntoString (" ") << ": " << result.output;
        return result.output;
    }

    /** The stereo input through the plugin in blocks of 512, as a host sends a file. */
    juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
    {
        auto output = input;
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (512, output.getNumSamples() - start));
            plugin.processBlock (block, midi);
        }

        return output;
    }

    /** A scratch folder holding the start programme as a WAV file for the renderer; gone with
        the object, also when a check stops a test early. */
    struct ProgrammeFolder
    {
        explicit ProgrammeFolder (const char* prefix)
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "")),
              created (folder.createDirectory().wasOk()),
              written (created && writeFloatWav (input, programme, 48000.0))
        {
        }

        ~ProgrammeFolder() { folder.deleteRecursively(); }

        const juce::File folder;
        const juce::AudioBuffer<float> programme = test::makeStartProgramme();
        const juce::File input = folder.getChildFile ("programme.wav");
        const bool created;
        const bool written;
    };

    void fillNoise (juce::AudioBuffer<float>& buffer, int numSamples, juce::Random& random)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
    }

    /** An audio thread that processes noise in 256-sample blocks until stopped, counting
        the blocks and the bad samples that come out. */
    struct BackgroundAudio
    {
        explicit BackgroundAudio (juce::AudioPluginInstance& plugin)
            : thread ([this, &plugin]
              {
                  juce::AudioBuffer<float> buffer (2, 256);
                  juce::MidiBuffer midi;
                  juce::Random random (5);

                  while (running)
                  {
                      fillNoise (buffer, 256, random);
                      plugin.processBlock (buffer, midi);
                      badSamples += countBadSamples (buffer, 256);
                      ++blocks;
                  }
              })
        {
        }

        ~BackgroundAudio() { stop(); }

        void stop()
        {
            running = false;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<bool> running { true };
        std::atomic<int> badSamples { 0 }, blocks { 0 };
        std::thread thread;
    };

    class Validator : public testing::TestWithParam<test::Format>
    {
    protected:
        const test::Format& format() const { return GetParam(); }
    };
}

TEST_P (Validator, OpensAndClosesColdAndWarm)
{
    for (int round = 0; round < 3; ++round)
    {
        auto plugin = load (format());
        ASSERT_NE (plugin, nullptr) << "open, round " << round;

        // Two instances side by side share nothing.
        auto other = load (format());
        ASSERT_NE (other, nullptr) << "second instance, round " << round;

        plugin->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        plugin->releaseResources();
    }
}

TEST_P (Validator, EveryParameterDescribesItselfAndItsTextReadsBack)
{
    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 25);

    for (auto* parameter : parameters)
    {
        const auto name = parameter->getName (1024);
        SCOPED_TRACE (std::string ("parameters: ") + format().name + ", \"" + name.toStdString() + "\"");

        EXPECT_TRUE (name.isNotEmpty());
        const auto defaultValue = parameter->getDefaultValue();
        EXPECT_GE (defaultValue, 0.0f);
        EXPECT_LE (defaultValue, 1.0f);
        EXPECT_FALSE (parameter->isMetaParameter() && name.isEmpty());

        // The framework's LV2 hosting writes a toggled port's value as "On" or "Off" but reads
        // text back as a number, so "On" reads as 0; its bypass switch (the plugin's
        // lv2:enabled port, inverted) even shows the port's texts. Switches are checked
        // another way there: both values hold, and they read differently.
        if (juce::String (format().name) == "LV2" && parameter->isBoolean())
        {
            for (const auto value : { 0.0f, 1.0f })
            {
                parameter->setValueNotifyingHost (value);
                EXPECT_EQ (parameter->getValue(), value);
            }

            EXPECT_NE (parameter->getText (0.0f, 1024), parameter->getText (1.0f, 1024));
            continue;
        }

        // The value shown for a setting reads back as the same setting.
        for (const auto value : { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f, defaultValue })
        {
            const auto text = parameter->getText (value, 1024);
            EXPECT_TRUE (text.isNotEmpty()) << value;
            const auto readBack = parameter->getValueForText (text);
            EXPECT_GE (readBack, 0.0f) << text;
            EXPECT_LE (readBack, 1.0f) << text;
            EXPECT_EQ (parameter->getText (readBack, 1024), text) << "value " << value;
        }
    }
}

TEST_P (Validator, RunsAtEveryRateAndBlockSizeWithoutBadSamples)
{
    const double rates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blockSizes[] { 1, 7, 64, 512, 4096, 8192 };
    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (const auto rate : rates)
    {
        for (const auto blockSize : blockSizes)
        {
            const auto context = "audio: " + where (format(), rate, blockSize);
            plugin->prepareToPlay (rate, blockSize);

            // A tenth of a second of noise in blocks of the announced size, blocks of varying
            // size, and (where the host allows it) blocks longer than announced.
            juce::AudioBuffer<float> buffer (2, 2 * blockSize + 3);
            const auto noiseSamples = (int) (0.1 * rate);

            for (int done = 0, pass = 0; done < noiseSamples; ++pass)
            {
                const auto length = pass % 3 == 0 ? blockSize : 1 + random.nextInt (blockSize);
                buffer.setSize (2, length, false, false, true);
                fillNoise (buffer, length, random);
                plugin->processBlock (buffer, midi);
                ASSERT_EQ (countBadSamples (buffer, length), 0) << context << ", pass " << pass;
                done += length;
            }

            // Silence in: once the glides are over, exact silence out.
            const auto silentSamples = (int) (0.15 * rate);

            for (int done = 0; done < silentSamples; done += blockSize)
            {
                const auto length = juce::jmin (blockSize, silentSamples - done);
                buffer.setSize (2, length, false, false, true);
                buffer.clear();
                plugin->processBlock (buffer, midi);
                ASSERT_EQ (countBadSamples (buffer, length), 0) << context;

                if (done > (int) (0.06 * rate))
                {
                    ASSERT_EQ (buffer.getMagnitude (0, length), 0.0f) << context << ": silence in, sound out at sample " << done;
                }
            }

            plugin->releaseResources();
        }
    }
}

TEST_P (Validator, AutomationEvery32SamplesForAWholeFile)
{
    auto plugin = load (format(), 44100.0, 32);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 32);
    const auto& parameters = plugin->getParameters();
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    juce::Random random (11);

    // Five seconds, every parameter of a random selection moved before every block.
    for (int block = 0; block < 5 * 44100 / 32; ++block)
    {
        for (int k = 0; k < 3; ++k)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

        fillNoise (buffer, 32, random);
        plugin->processBlock (buffer, midi);
        ASSERT_EQ (countBadSamples (buffer, 32), 0) << "automation: " << where (format(), 44100.0, 32) << ", block " << block;
    }
}

TEST_P (Validator, ParametersChangeFromTheMessageThreadWhileAudioRuns)
{
    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    BackgroundAudio audio (*plugin);

    juce::Random random (9);
    const auto& parameters = plugin->getParameters();

    for (int change = 0; change < 3000; ++change)
    {
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

        if (change % 100 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    audio.stop();
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (audio.badSamples.load(), 0) << "concurrent changes: " << format().name;
}

TEST_P (Validator, StateRestoresEveryValueAndSavesTheSameBytes)
{
    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto& parameters = plugin->getParameters();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (13);

    // An LV2 plugin takes its ports' values in its audio run: process a few blocks after
    // every change before reading values back.
    auto run = [&]
    {
        for (int i = 0; i < 4; ++i)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
        }
    };

    // As a host automates: every automatable parameter (not the program selector).
    auto randomise = [&]
    {
        for (auto* parameter : parameters)
            if (parameter->isAutomatable())
                parameter->setValueNotifyingHost (random.nextFloat());

        run();
    };

    auto restore = [&] (const juce::MemoryBlock& state)
    {
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        run();
    };

    // The framework's hosting keeps, for a parameter that a restore does not change, the
    // last value the host sent (VST3) or wrote to the port (LV2), off the parameter's steps.
    // So the values are compared as the plugin itself shows them: its text for the host's
    // value, which names the setting the plugin holds.
    auto values = [&]
    {
        std::vector<juce::String> result;
        for (auto* parameter : parameters)
            result.push_back (parameter->getText (parameter->getValue(), 1024));
        return result;
    };

    // A random patch, saved and restored once so that every value sits where the plugin
    // keeps it (on its steps); then scrambled and restored again.
    randomise();
    juce::MemoryBlock first;
    plugin->getStateInformation (first);
    restore (first);
    const auto saved = values();

    randomise();
    restore (first);
    const auto restored = values();

    ASSERT_EQ (restored.size(), saved.size());

    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ (restored[i], saved[i]) << "state: " << format().name << ", parameter " << i;

    juce::MemoryBlock second;
    plugin->getStateInformation (second);
    EXPECT_EQ (second, first) << "state: " << format().name << ", the restored state is saved differently";
}

TEST_P (Validator, ASwitchPlaysAsOnOrOffAndItsStateHoldsWhatItPlayed)
{
    // A host may write any value to a switch (validators write random ones). The switch
    // holds exactly 0 or 1 and plays so; the host keeps the value it wrote, as an LV2 host
    // keeps its port's (telling a VST3 host otherwise would mean calling it from the
    // framework's own message thread, which on Linux is not the host's until an editor
    // shows). A saved state holds and brings back what the plugin played.
    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    auto run = [&]
    {
        for (int i = 0; i < 2; ++i)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
        }
    };

    for (auto* parameter : plugin->getParameters())
    {
        if (! parameter->isBoolean() || parameter->getName (100) == "Bypass" || parameter->getName (100) == "Enabled")
            continue;

        for (const auto written : { 0.58f, 0.3f, 0.97f, 0.03f })
        {
            // The plugin's own switch is checked in the LV2 tests and below, through the
            // state. An LV2 host also keeps its port's value after a restore; a VST3 host
            // reads the restored plugin's.
            const auto played = written >= 0.5f ? 1.0f : 0.0f;
            const auto expected = juce::String (format().name) == "LV2" ? written : played;
            const auto what = juce::String (format().name) + ", " + parameter->getName (100) + " written as " + juce::String (written);
            parameter->setValue (written);
            run();
            EXPECT_EQ (parameter->getValue(), written) << what << ": the host's own value changed";

            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            parameter->setValue (written >= 0.5f ? 0.0f : 1.0f);
            run();
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            run();
            EXPECT_TRUE (test::dispatchUntil ([&] { return parameter->getValue() == expected; }))
                << what << ": restored as " << parameter->getValue();
        }
    }
}

TEST_P (Validator, AProgramChosenThroughTheHostsParameterReachesTheHostsOtherParameters)
{
    // A VST3 host may choose a program by writing the program parameter (validators write
    // every parameter). Every other value changes with it, and the host hears so on its own
    // thread once its call has returned (vst3_callback_test): with an editor shown, the
    // host's run loop carries the plugin's messages and the host reads the values again.
    // Without one, the plugin has no way onto the host's thread and tells it nothing (a call
    // from elsewhere is what crashed hosts built on this framework); the host reads the
    // program's values whenever it next asks, as with a restored state.
    if (juce::String (format().name) != "VST3")
        GTEST_SKIP() << "programs: LV2 presets are the host's, not a parameter";

    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessorParameter* program = nullptr;
    juce::AudioProcessorParameter* dryWet = nullptr;
    for (auto* parameter : plugin->getParameters())
    {
        if (parameter->getName (100) == "Program")
            program = parameter;
        if (parameter->getName (100) == "Dry/Wet")
            dryWet = parameter;
    }
    ASSERT_NE (program, nullptr);
    ASSERT_NE (dryWet, nullptr);
    ASSERT_EQ (dryWet->getValue(), 0.5f);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (displayWithDesktopAtoms)
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // Telephone plays fully wet.
    int telephone = -1;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        if (plugin->getProgramName (i) == "Telephone")
            telephone = i;
    ASSERT_GE (telephone, 0);
    program->setValue ((float) telephone / (float) (plugin->getNumPrograms() - 1));

    if (editor != nullptr)
    {
        EXPECT_TRUE (test::dispatchUntil ([&] { return dryWet->getValue() == 1.0f; }))
            << "with the editor shown, the host still reads Dry/Wet " << dryWet->getValue() << " after the program change";
        editor = nullptr;
    }
    else
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (dryWet->getValue(), 1.0f) << "the state after the program change is not Telephone's";
    }
}

TEST_P (Validator, AHostThatDestroysThePluginRightAfterAProgramChangeOrARestoreIsNotCalledLater)
{
    // The framework's hosting runs a call that reaches it off its message thread later, from
    // its message queue; by then the plugin instance it was for may be gone (a validator
    // crashed so). Programs and states given, the instance destroyed at once, then the host's
    // queue run: under AddressSanitizer a late call on the freed instance fails here.
    if (juce::String (format().name) != "VST3")
        GTEST_SKIP() << "programs: LV2 presets are the host's, not a parameter";

    for (int round = 0; round < 24; ++round)
    {
        auto plugin = load (format());
        ASSERT_NE (plugin, nullptr);

        const auto programs = plugin->getNumPrograms();
        ASSERT_GT (programs, 1);
        plugin->setCurrentProgram (round % programs);

        if (round % 2 == 1)
        {
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            plugin->setCurrentProgram ((round + 1) % programs);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        }

        // At once, or after the host's queue has run what was already in it.
        if (round % 4 >= 2)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

        plugin = nullptr;

        // Everything queued before this runs before it.
        auto queueRan = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([queueRan] { *queueRan = true; });
        EXPECT_TRUE (test::dispatchUntil ([&] { return queueRan->load(); })) << "round " << round;
    }
}

TEST_P (Validator, TheHostsNormalisedEndsAreEveryListedMinimumAndMaximum)
{
    // A VST3 host moves a parameter by its normalised value: 0 and 1 must be the minimum
    // and maximum --list-params prints, held exactly as the renderer holds them when typed.
    if (juce::String (format().name) != "VST3")
        GTEST_SKIP() << "normalised values are the VST3 host's";

    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    const auto listed = test::listedParameters();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vozarezoza-ends", "");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // The parameters' values in a state blob, and in the VST3 state the framework's hosting
    // wraps around the component's.
    const auto valuesIn = [] (const juce::MemoryBlock& blob)
    {
        std::map<juce::String, juce::String> values;
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        if (xml != nullptr && xml->hasTagName ("VST3PluginState"))
        {
            juce::MemoryBlock component;
            component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
            xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
        }

        if (xml != nullptr)
            for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");

        return values;
    };

    for (const auto& [normalised, end] : { std::pair { 0.0f, "minimum" }, std::pair { 1.0f, "maximum" } })
    {
        juce::StringArray arguments;

        for (const auto& parameter : listed)
            arguments.addArray ({ "--set", parameter.id + "=" + (normalised == 0.0f ? parameter.minimum : parameter.maximum) });

        const auto typed = folder.getChildFile (juce::String (end) + ".xml");
        arguments.addArray ({ "--save-preset", typed.getFullPathName() });
        runRenderer (arguments);
        juce::MemoryBlock typedBlob;
        ASSERT_TRUE (typed.loadFileAsData (typedBlob));
        const auto expected = valuesIn (typedBlob);

        for (const auto& parameter : listed)
            for (auto* hosted : plugin->getParameters())
                if (hosted->getName (100) == parameter.name)
                    hosted->setValue (normalised);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        buffer.clear();
        plugin->processBlock (buffer, midi);
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto values = valuesIn (state);

        for (const auto& parameter : listed)
            EXPECT_EQ (values.count (parameter.id) > 0 ? values.at (parameter.id) : "none", expected.at (parameter.id))
                << parameter.id << " at normalised " << normalised << ", the " << end << " " << (normalised == 0.0f ? parameter.minimum : parameter.maximum);
    }

    folder.deleteRecursively();
}

TEST_P (Validator, TheSidechainBusFeedsTheFollower)
{
    // A host that enables the optional "Sidechain" input bus and plays kicks into it, with a
    // quiet pad on the main input: the crush follows the kicks. A host that leaves the bus
    // off hears the same as with the follower on the input and every amount at 0.
    if (juce::String (format().name) != "VST3")
        GTEST_SKIP() << "the LV2's sidechain ports are checked in jalv (real_hosts_test)";

    const auto loop = test::makeDrumLoop (48000.0, 3.0);

    const auto render = [&] (bool withSidechain, float followBits)
    {
        auto plugin = load (format());
        auto layout = plugin->getBusesLayout();
        EXPECT_EQ (layout.inputBuses.size(), 2);
        EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");

        if (withSidechain)
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();

        EXPECT_TRUE (plugin->setBusesLayout (layout));

        for (auto* parameter : plugin->getParameters())
        {
            const auto name = parameter->getName (100);

            if (name == "Dry/Wet")
                parameter->setValue (1.0f);
            if (name == "Follow source")
                parameter->setValue (1.0f);
            if (name == "Follow bits")
                parameter->setValue (juce::jmap (followBits, -24.0f, 24.0f, 0.0f, 1.0f));
            if (name == "Follow release")
                parameter->setValue (std::log (50.0f / 5.0f) / std::log (2000.0f / 5.0f));
        }

        plugin->prepareToPlay (48000.0, 512);
        auto output = loop.pad;
        juce::AudioBuffer<float> block (withSidechain ? 4 : 2, 512);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += 512)
        {
            const auto length = juce::jmin (512, output.getNumSamples() - start);
            block.setSize (block.getNumChannels(), length, false, false, true);

            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, c < 2 ? loop.pad : loop.kicks, c % 2, start, length);

            plugin->processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, block, c, 0, length);
        }

        return output;
    };

    const auto reference = render (false, 0.0f);
    const auto contrast = test::crushContrast (render (true, -16.0f), reference, loop);
    std::cout << "VST3 sidechain: crush noise " << contrast.afterHits << " dB after the hits, " << contrast.inGaps << " dB in the gaps" << std::endl;
    EXPECT_GE (contrast.decibels(), 20.0) << contrast.afterHits << " dB after the hits, " << contrast.inGaps << " dB in the gaps";
    EXPECT_EQ (test::describeDifference (render (false, -16.0f), reference), "none") << "the bus off, the follower heard something";
}

TEST_P (Validator, TheFirstReleasesParametersKeepTheIdentifiersHostsAutomate)
{
    // A VST3 host stores automation and sessions under each parameter's 32-bit identifier.
    // Those of 1.0.0's 25 parameters, as hosts have them; the converter's come on top.
    if (juce::String (format().name) != "VST3")
        GTEST_SKIP() << "identifiers: an LV2 host goes by port symbols (see the turtle tests)";

    const std::pair<const char*, const char*> firstRelease[] {
        { "Dry/Wet", "824435163" }, { "Rate", "2539776" }, { "Bit quality", "3024134" }, { "Gain In", "1465559398" },
        { "Gain Out", "335190829" }, { "Filter quality", "651215103" }, { "freq", "2077459804" },
        { "Filter active", "1069111725" }, { "filter type", "1199382242" }, { "pre / post", "1365530126" },
        { "LFO BIT freq.", "108285777" }, { "Mod. BIT amount", "1267710681" }, { "Waveform BIT", "1550576788" },
        { "LFO RATE freq.", "108285778" }, { "Mod. RATE amount", "1267710682" }, { "Waveform RATE", "1550576789" },
        { "LFO FILTER freq.", "108285779" }, { "Mod. FILTER amount", "1267710683" },
        { "Waveform FILTER", "1550576790" }, { "sync bit active", "1815174664" }, { "sync rate active", "436308805" },
        { "sync filterFreq active", "197067933" }, { "time signature bit", "831048751" },
        { "time signature rate", "1453283244" }, { "time signature filterFreq", "1899295004" },
    };

    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    std::map<juce::String, juce::String> identifiers;

    for (auto* parameter : plugin->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            identifiers[parameter->getName (100)] = hosted->getParameterID();

    for (const auto& [name, identifier] : firstRelease)
    {
        ASSERT_EQ (identifiers.count (name), 1u) << name;
        EXPECT_EQ (identifiers[name], identifier) << name;
    }

    std::set<juce::String> distinct;

    for (const auto& entry : identifiers)
        EXPECT_TRUE (distinct.insert (entry.second).second) << entry.first << " shares its identifier";

    for (const auto* name : { "Rate unit", "Rate Hz", "Anti-alias", "Curve", "Dither", "Jitter", "Anti-alias depth" })
        EXPECT_EQ (identifiers.count (name), 1u) << name;
}

TEST_P (Validator, EditorOpensAndClosesWhileAudioRuns)
{
    // An LV2 editor is an X11 window embedded in the host's: it needs a display, so ctest
    // runs this check for LV2 under Xvfb (plugin_validator_lv2_editor).
    if (juce::String (format().name) == "LV2" && ! displayWithDesktopAtoms)
        GTEST_SKIP() << "editor: LV2 editors need an X display (ctest runs this under Xvfb)";

    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    BackgroundAudio audio (*plugin);

    for (int round = 0; round < 24; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "editor: " << format().name << ", round " << round;

        // On a display, in a window of its own, as a host shows it; then resized and closed
        // at once, or after the window system has had a moment to answer: a host must
        // survive closing the editor at any point after it was sized.
        if (displayWithDesktopAtoms)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            EXPECT_GT (editor->getWidth(), 0) << "editor: " << format().name;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (round % 4 * 10);
            editor->setSize (editor->getWidth(), editor->getHeight() + 1);
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (round % 6);
    }

    // Whatever the closed editors left queued runs now, on a living host.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    audio.stop();
    EXPECT_EQ (audio.badSamples.load(), 0) << "editor: " << format().name;
}

TEST_P (Validator, EditorControlsMoveTheHostsParameters)
{
    // A user's click on the editor's filter switch, on a display: the host's own parameter
    // must follow (for LV2: the UI writes the control port, the host takes it).
    if (! displayWithDesktopAtoms)
        GTEST_SKIP() << "editor: needs an X display (ctest runs this under Xvfb)";

    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    BackgroundAudio audio (*plugin);

    juce::AudioProcessorParameter* filterActive = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Filter active")
            filterActive = parameter;

    ASSERT_NE (filterActive, nullptr);
    ASSERT_EQ (filterActive->getValue(), 0.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);

    // The switch beside "Active" in the Filter group, once the plugin's own window (embedded
    // in the host's: two levels below its top-level window at least) is there to be clicked.
    const auto at = editor->getScreenPosition() + juce::Point<int> (192, 251);
    ASSERT_TRUE (test::dispatchUntil ([&] { return test::windowDepthAt (at.x, at.y) >= 3; }))
        << "editor: " << format().name << ", the plugin's window did not appear";
    ASSERT_TRUE (test::clickOnScreen (at.x, at.y, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }));

    EXPECT_TRUE (test::dispatchUntil ([&] { return filterActive->getValue() == 1.0f; }))
        << "editor: " << format().name << ", the host's parameter did not follow the click";

    editor = nullptr;
    audio.stop();
}

TEST_P (Validator, TheEditorKeepsAListedSizeWhateverTheHostSetsAndASessionReopensItThere)
{
    if (! displayWithDesktopAtoms)
        GTEST_SKIP() << "editor: needs an X display (ctest runs this under Xvfb)";

    const auto showing = [] (juce::AudioProcessorEditor& editor)
    {
        editor.addToDesktop (0);
        editor.setTopLeftPosition (0, 0);
        editor.setVisible (true);
    };

    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    showing (*editor);
    ASSERT_TRUE (test::dispatchUntil ([&] { return editor->getBounds().getBottomRight() == juce::Point<int> (750, 770); }))
        << "editor: " << format().name << ", opened at " << editor->getBounds().toString();

    // The editor is not for the host to resize (VST3 canResize, LV2 ui:noUserResize): the
    // framework's host offers no resizing. One that sets a size anyway: an LV2 UI is given it
    // (ui:resize), takes the largest listed size inside it and tells the host, whose window
    // follows; a VST3 host asks the view its size, which stays the listed one.
    const auto isLv2 = juce::String (format().name) == "LV2";
    EXPECT_FALSE (editor->isResizable()) << "editor: " << format().name;

    editor->setSize (1125, 1300);

    if (isLv2)
    {
        EXPECT_TRUE (test::dispatchUntil ([&] { return editor->getBounds().getBottomRight() == juce::Point<int> (1125, 1155); }))
            << "editor: LV2, offered 1125 x 1300, at " << editor->getBounds().toString();
    }
    else
    {
        auto* embedded = editor->getNumChildComponents() > 0 ? editor->getChildComponent (0) : nullptr;
        ASSERT_NE (embedded, nullptr);
        EXPECT_TRUE (test::dispatchUntil ([&] { return embedded->getBounds().getBottomRight() == juce::Point<int> (750, 770); }))
            << "editor: VST3, offered 1125 x 1300, the view at " << embedded->getBounds().toString();
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    editor = nullptr;

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto second = load (format());
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    std::unique_ptr<juce::AudioProcessorEditor> reopened (second->createEditorIfNeeded());
    ASSERT_NE (reopened, nullptr);
    showing (*reopened);
    const auto kept = isLv2 ? juce::Point<int> (1125, 1155) : juce::Point<int> (750, 770);
    EXPECT_TRUE (test::dispatchUntil ([&] { return reopened->getBounds().getBottomRight() == kept; }))
        << "editor: " << format().name << ", the session's editor opened at " << reopened->getBounds().toString();
    reopened = nullptr;
}

TEST_P (Validator, EveryPatchSetBeforeTheFirstBlockPlaysLikeTheRenderer)
{
    // A host prepares the plugin, sets its values, then sends the first block: from sample
    // 0 on, the output is the renderer's with the same values given before it starts.
    const ProgrammeFolder scratch ("vozarezoza-start");
    ASSERT_TRUE (scratch.created);
    ASSERT_TRUE (scratch.written);

    for (const auto& patch : test::startPatches())
    {
        juce::StringArray arguments { "--preroll", "0", "--block", "512" };

        for (const auto& v : patch.values)
            arguments.addArray ({ "--set", juce::String (v.id) + "=" + juce::String (v.value) });

        const auto reference = scratch.folder.getChildFile ("renderer.wav");
        arguments.addArray ({ scratch.input.getFullPathName(), reference.getFullPathName() });
        runRenderer (arguments);
        const auto expected = readWav (reference);

        auto plugin = load (format(), 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, 512);

        for (const auto& v : patch.values)
        {
            juce::AudioProcessorParameter* parameter = nullptr;

            for (auto* candidate : plugin->getParameters())
                if (candidate->getName (100) == v.name)
                    parameter = candidate;

            ASSERT_NE (parameter, nullptr) << format().name << ": no parameter " << v.name;
            parameter->setValue (parameter->getValueForText (v.text));
        }

        const auto output = processInBlocks (*plugin, scratch.programme);
        EXPECT_EQ (test::describeDifference (output, expected), "none") << format().name << ", " << patch.name << ": differs from the renderer";
    }
}

TEST_P (Validator, EveryFactoryProgramPlaysLikeItsPresetFileInTheRenderer)
{
    const ProgrammeFolder scratch ("vozarezoza-programs");
    ASSERT_TRUE (scratch.created);
    ASSERT_TRUE (scratch.written);

    auto plugin = load (format(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto numPrograms = plugin->getNumPrograms();
    const auto names = juce::StringArray::fromLines (runRenderer ({ "--list-presets" }).trim());
    EXPECT_EQ (numPrograms, names.size() - 1) << format().name;
    int compared = 0;

    for (int program = 0; program < numPrograms; ++program)
    {
        const auto name = plugin->getProgramName (program);
        ASSERT_TRUE (name.isNotEmpty()) << format().name << ": program " << program << " has no name";

        const auto presetFile = scratch.folder.getChildFile ("preset.xml");
        const auto rendered = scratch.folder.getChildFile ("rendered.wav");
        runRenderer ({ "--preset", name, "--save-preset", presetFile.getFullPathName() });

        if (test::drawsRandomValues (presetFile))
            continue;

        runRenderer ({ "--preroll", "0", "--block", "512", "--preset", presetFile.getFullPathName(), scratch.input.getFullPathName(), rendered.getFullPathName() });
        const auto expected = readWav (rendered);

        // Each instance of the framework's LV2 hosting may list the presets in another order.
        auto fresh = load (format(), 48000.0, 512);
        ASSERT_NE (fresh, nullptr);
        fresh->prepareToPlay (48000.0, 512);
        const auto freshProgram = [&] { for (int p = 0; p < numPrograms; ++p) if (fresh->getProgramName (p) == name) return p; return -1; }();
        ASSERT_GE (freshProgram, 0) << format().name << ", " << name;
        fresh->setCurrentProgram (freshProgram);
        EXPECT_EQ (fresh->getCurrentProgram(), freshProgram) << format().name << ", " << name;

        const auto output = processInBlocks (*fresh, scratch.programme);
        EXPECT_EQ (test::describeDifference (output, expected), "none") << format().name << ", program " << name << ": differs from the renderer";
        ++compared;
    }

    // Random Hold 1/4, S&H Hold and Shredder draw from the sample-and-hold LFO; Vintage 26 kHz
    // 12-bit, Dithered 8-bit and Loose Clock 11 kHz from the converter's dither or jitter.
    EXPECT_GE (compared, numPrograms - 6) << format().name;
}

TEST_P (Validator, SurvivesReleaseAndPrepareCycles)
{
    auto plugin = load (format());
    ASSERT_NE (plugin, nullptr);
    juce::MidiBuffer midi;
    juce::Random random (17);
    const std::pair<double, int> settings[] { { 44100.0, 512 }, { 96000.0, 64 }, { 48000.0, 4096 }, { 22050.0, 7 }, { 44100.0, 512 } };

    for (const auto& [rate, blockSize] : settings)
    {
        plugin->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < 20; ++block)
        {
            fillNoise (buffer, blockSize, random);
            plugin->processBlock (buffer, midi);
            ASSERT_EQ (countBadSamples (buffer, blockSize), 0) << "release and prepare: " << where (format(), rate, blockSize);
        }

        plugin->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Validator, testing::ValuesIn (test::formats()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
