// The LV2 plugin driven through its C entry points as a host drives it: with rich or no
// features, odd option forms, runs of any length, control ports, state and bypass. Its
// sound is compared with the processor driven directly, the way the other formats drive it.

#include "lv2/Lv2HostOptions.h"
#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2PortLayout.h"
#include "lv2/Lv2Turtle.h"
#include "support/CommaLocale.h"
#include "support/DrumLoop.h"
#include "support/ListedParameters.h"
#include "support/StartPatches.h"
#include "support/TestSignals.h"
#include "text/NumberText.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

extern "C" const LV2_Descriptor* lv2_descriptor (uint32_t index);

namespace
{
    const LV2_Feature* const noFeatures[] { nullptr };

    /** A host's URID map. */
    struct UridMap
    {
        std::map<std::string, LV2_URID> ids;
        LV2_URID_Map map { this, [] (LV2_URID_Map_Handle handle, const char* uri) {
                              auto& known = static_cast<UridMap*> (handle)->ids;
                              return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
                          } };
        LV2_Feature feature { LV2_URID__map, &map };

        LV2_URID operator() (const char* uri) { return map.map (this, uri); }
    };

    /** A plugin instance with the ports a host connects, in the given features. */
    class Instance
    {
    public:
        explicit Instance (const LV2_Feature* const* features, double sampleRate = 48000.0, bool withSidechain = false)
            : sidechained (withSidechain),
              descriptor (lv2_descriptor (withSidechain ? 1 : 0)),
              handle (descriptor->instantiate (descriptor, sampleRate, "/nowhere", features)),
              controls (Lv2PortLayout::portForParameter (test::numParameters(), withSidechain))
        {
            if (handle == nullptr)
                return;

            descriptor->connect_port (handle, Lv2PortLayout::enabled, &controls[Lv2PortLayout::enabled]);

            for (int i = 0; i < test::numParameters(); ++i)
                descriptor->connect_port (handle, Lv2PortLayout::portForParameter (i, sidechained),
                                          &controls[Lv2PortLayout::portForParameter (i, sidechained)]);

            controls[Lv2PortLayout::enabled] = 1.0f;
            auto& processor = plugin().getProcessor();

            for (int i = 0; i < test::numParameters(); ++i)
            {
                auto* parameter = static_cast<juce::RangedAudioParameter*> (processor.getParameters()[i]);
                controls[Lv2PortLayout::portForParameter (i, sidechained)] = parameter->convertFrom0to1 (parameter->getValue());
            }
        }

        ~Instance()
        {
            if (handle != nullptr)
            {
                if (active)
                    descriptor->deactivate (handle);

                descriptor->cleanup (handle);
            }
        }

        Lv2Plugin& plugin() { return *static_cast<Lv2Plugin*> (handle); }

        float& control (const char* parameterID)
        {
            const auto& parameters = plugin().getParameters();

            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i]->getParameterID() == parameterID)
                    return controls[Lv2PortLayout::portForParameter ((int) i, sidechained)];

            ADD_FAILURE() << "no parameter " << parameterID;
            return controls[0];
        }

        float value (const char* parameterID)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (plugin().getProcessor().getParameters()[0]);

            for (auto* p : plugin().getProcessor().getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged->getParameterID() == parameterID)
                    parameter = ranged;

            return parameter->convertFrom0to1 (parameter->getValue());
        }

        void activate()
        {
            descriptor->activate (handle);
            active = true;
        }

        /** Runs the stereo input through in runs of the given length, with the stereo
            sidechain when given (the plugin with sidechain ports); returns the output. */
        juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, int runLength,
                                          const juce::AudioBuffer<float>* sidechain = nullptr)
        {
            // Filled with a marker: every sample the plugin leaves unwritten shows.
            juce::AudioBuffer<float> output (2, input.getNumSamples());
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (output.getWritePointer (c), 99.0f, output.getNumSamples());

            for (int start = 0; start < input.getNumSamples(); start += runLength)
            {
                const auto length = std::min (runLength, input.getNumSamples() - start);
                descriptor->connect_port (handle, Lv2PortLayout::audioInLeft, const_cast<float*> (input.getReadPointer (0, start)));
                descriptor->connect_port (handle, Lv2PortLayout::audioInRight, const_cast<float*> (input.getReadPointer (1, start)));
                descriptor->connect_port (handle, Lv2PortLayout::audioOutLeft, output.getWritePointer (0, start));
                descriptor->connect_port (handle, Lv2PortLayout::audioOutRight, output.getWritePointer (1, start));

                if (sidechain != nullptr)
                    for (uint32_t c = 0; c < 2; ++c)
                        descriptor->connect_port (handle, Lv2PortLayout::sidechainLeft + c, const_cast<float*> (sidechain->getReadPointer ((int) c, start)));

                descriptor->run (handle, (uint32_t) length);
            }

            return output;
        }

        const bool sidechained;
        const LV2_Descriptor* descriptor;
        LV2_Handle handle;
        std::vector<float> controls;
        bool active = false;
    };

    juce::AudioBuffer<float> testSignal (int numSamples)
    {
        juce::AudioBuffer<float> signal (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            signal.setSample (0, i, 0.6f * std::sin ((float) i * 0.031f));
            signal.setSample (1, i, 0.4f * std::sin ((float) i * 0.047f + 1.0f));
        }

        return signal;
    }

    /** The processor driven directly, prepared as the plugin prepares it. Made while no
        plugin instance exists: this test and the plugin share one framework, whose message
        thread (the plugin's) would run this processor's timers while the test's thread
        destroys it.

        Runs of the given length, each split into pieces of at most the prepared block
        length, with changes before given runs. */
    juce::AudioBuffer<float> reference (const juce::AudioBuffer<float>& input, int runLength, int preparedBlock,
                                        const std::vector<std::pair<const char*, float>>& atStart,
                                        const std::vector<std::tuple<int, const char*, float>>& changes = {})
    {
        test::ProcessorFixture fixture (48000.0, preparedBlock);

        for (const auto& [id, value] : atStart)
            fixture.set (id, value);

        fixture.prepare();
        auto output = input;

        for (int runStart = 0, run = 0; runStart < output.getNumSamples(); runStart += runLength, ++run)
        {
            for (const auto& [atRun, id, value] : changes)
                if (atRun == run)
                    fixture.set (id, value);

            const auto runEnd = std::min (runStart + runLength, output.getNumSamples());

            for (int start = runStart; start < runEnd; start += preparedBlock)
            {
                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, std::min (preparedBlock, runEnd - start));
                fixture.process (view);
            }
        }

        return output;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}

TEST (Lv2HostOptions, ReadsBlockLengthsOfEitherIntegerSize)
{
    UridMap urid;
    const auto maxKey = urid (LV2_BUF_SIZE__maxBlockLength), nominalKey = urid (LV2_BUF_SIZE__nominalBlockLength);
    const auto atomInt = urid (LV2_ATOM__Int), atomLong = urid (LV2_ATOM__Long), atomFloat = urid (LV2_ATOM__Float);
    const int32_t int32 = 1024, negative = -5;
    const int64_t int64 = 2048, huge = int64_t (1) << 40;
    const float floating = 512.0f;

    struct Case
    {
        const char* what;
        std::vector<LV2_Options_Option> options;
        std::optional<int> expected;
    };

    const auto option = [] (LV2_URID key, uint32_t size, LV2_URID type, const void* value) {
        return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, key, size, type, value };
    };

    const Case cases[] {
        { "4-byte Int", { option (maxKey, 4, atomInt, &int32) }, 1024 },
        { "Int typed but 8 bytes long (as some hosts send it)", { option (maxKey, 8, atomInt, &int64) }, 2048 },
        { "Long", { option (maxKey, 8, atomLong, &int64) }, 2048 },
        { "only the nominal length", { option (nominalKey, 4, atomInt, &int32) }, 1024 },
        { "maximum preferred over nominal", { option (nominalKey, 4, atomInt, &int32), option (maxKey, 8, atomLong, &int64) }, 2048 },
        { "a float is not a length", { option (maxKey, 4, atomFloat, &floating) }, std::nullopt },
        { "odd size", { option (maxKey, 2, atomInt, &int32) }, std::nullopt },
        { "negative", { option (maxKey, 4, atomInt, &negative) }, std::nullopt },
        { "absurdly large", { option (maxKey, 8, atomLong, &huge) }, std::nullopt },
        { "no value", { option (maxKey, 4, atomInt, nullptr) }, std::nullopt },
        { "none", {}, std::nullopt },
    };

    for (auto c : cases)
    {
        c.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        EXPECT_EQ (Lv2HostOptions::findBlockLength (c.options.data(), &urid.map), c.expected) << c.what;
    }

    EXPECT_EQ (Lv2HostOptions::findBlockLength (nullptr, &urid.map), std::nullopt);
}

TEST (Lv2Plugin, SoundsLikeTheProcessorWithAnyFeaturesAndRunLengths)
{
    // Long runs with no features at all (as lv2file and lv2apply host it), runs of one
    // sample, and a host that names its block length with an 8-byte integer.
    const auto input = testSignal (20000);
    const std::vector<std::pair<const char*, float>> patch { { "bits", 5.0f }, { "Rate", 3.0f }, { "drywet", 1.0f },
                                                             { "filter_active", 1.0f }, { "filter type", 2.0f }, { "amount1", 4.0f } };

    UridMap urid;
    const int64_t blockLength = 256;
    const LV2_Options_Option options[] { { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), 8, urid (LV2_ATOM__Int), &blockLength },
                                         { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature* withOptions[] { &urid.feature, &optionsFeature, nullptr };
    const LV2_Feature* none[] { nullptr };

    struct Case
    {
        const char* what;
        const LV2_Feature* const* features;
        int runLength, expectedBlock;
        bool writtenAfterActivation = false;
    };

    // A host may activate first and write its values only then (lv2file does): they are
    // still the patch the sound starts with, as values given before preparation are.
    for (const auto& c : { Case { "no features, runs of 10000", none, 10000, Lv2Plugin::defaultBlockLength },
                           Case { "no features, runs of 1", none, 1, Lv2Plugin::defaultBlockLength },
                           Case { "8-byte block length, runs of 256", withOptions, 256, 256 },
                           Case { "8-byte block length, runs of 1000", withOptions, 1000, 256 },
                           Case { "values written after activation, runs of 512", none, 512, Lv2Plugin::defaultBlockLength, true },
                           Case { "values written after activation, runs of 1", withOptions, 1, 256, true } })
    {
        const auto expected = reference (input, c.runLength, c.expectedBlock, patch);
        Instance instance (c.features);
        ASSERT_NE (instance.handle, nullptr) << c.what;

        if (c.writtenAfterActivation)
            instance.activate();

        for (const auto& [id, value] : patch)
            instance.control (id) = value;

        if (! c.writtenAfterActivation)
            instance.activate();

        const auto output = instance.process (input, c.runLength);

        EXPECT_TRUE (identical (output, expected)) << c.what;
    }
}

TEST (Lv2Plugin, RunningWithoutActivationGivesSilence)
{
    // Against the protocol, but a host's mistake must not become a crash.
    Instance instance (noFeatures);
    ASSERT_NE (instance.handle, nullptr);
    const auto output = instance.process (testSignal (300), 300);
    EXPECT_EQ (output.getMagnitude (0, 300), 0.0f);
}

TEST (Lv2Plugin, PortChangesReachTheProcessorAtTheBlockBoundaryLikeAutomation)
{
    const auto input = testSignal (256 * 40);
    const auto expected = reference (input, 256, Lv2Plugin::defaultBlockLength, {}, { { 10, "bits", 3.0f }, { 20, "frequency", 400.0f }, { 20, "filter_active", 1.0f }, { 30, "Gain Out", -6.0f } });
    Instance instance (noFeatures);
    ASSERT_NE (instance.handle, nullptr);
    instance.activate();

    juce::AudioBuffer<float> output (2, input.getNumSamples());

    for (int block = 0; block < 40; ++block)
    {
        if (block == 10)
            instance.control ("bits") = 3.0f;
        if (block == 20)
            instance.control ("frequency") = 400.0f, instance.control ("filter_active") = 1.0f;
        if (block == 30)
            instance.control ("Gain Out") = -6.0f;

        juce::AudioBuffer<float> in (const_cast<float* const*> (input.getArrayOfReadPointers()), 2, block * 256, 256);
        const auto out = instance.process (in, 256);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, block * 256, out, c, 0, 256);
    }

    EXPECT_TRUE (identical (output, expected));

    // Values that are no numbers are ignored; values out of range are limited.
    instance.control ("bits") = std::numeric_limits<float>::quiet_NaN();
    instance.control ("quality") = 1000.0f;
    instance.process (testSignal (64), 64);
    EXPECT_FLOAT_EQ (instance.value ("bits"), 3.0f);
    EXPECT_FLOAT_EQ (instance.value ("quality"), 40.0f);

    // A switch's port between 0 and 1 switches by halves, and the switch holds exactly 0 or 1.
    for (const auto& [port, switchValue] : { std::pair { 0.3f, 0.0f }, std::pair { 0.58f, 1.0f }, std::pair { 0.03f, 0.0f } })
    {
        instance.control ("sync bit") = port;
        instance.process (testSignal (64), 64);
        auto* parameter = instance.plugin().getParameters()[(size_t) 19];
        ASSERT_EQ (parameter->getParameterID(), "sync bit");
        EXPECT_EQ (parameter->getValue(), switchValue) << "port " << port;
    }
}

TEST (Lv2Plugin, StateIsTheProcessorsBlobUnderTheKeyEarlierBuildsUsed)
{
    UridMap urid;
    const LV2_Feature* features[] { &urid.feature, nullptr };
    const auto* stateInterface = static_cast<const LV2_State_Interface*> (lv2_descriptor (0)->extension_data (LV2_STATE__interface));
    ASSERT_NE (stateInterface, nullptr);

    struct Store
    {
        std::map<LV2_URID, std::pair<std::string, LV2_URID>> values;
    } store;

    const auto storeFunction = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
        static_cast<Store*> (handle)->values[key] = { std::string (static_cast<const char*> (value), size), type };
        return LV2_STATE_SUCCESS;
    };
    const auto retrieveFunction = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        auto& values = static_cast<Store*> (handle)->values;
        const auto found = values.find (key);
        if (found == values.end())
            return nullptr;
        *size = found->second.first.size();
        *type = found->second.second;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return found->second.first.data();
    };

    Instance source (features);
    source.control ("bits") = 7.5f;
    source.control ("waveform2") = 3.0f;
    source.activate();
    source.process (testSignal (512), 512);
    ASSERT_EQ (stateInterface->save (source.handle, storeFunction, &store, 0, features), LV2_STATE_SUCCESS);

    // Stored as the text of the processor's own blob, under the key earlier builds used.
    const auto key = urid (Lv2Plugin::stateKey().toRawUTF8());
    ASSERT_EQ (store.values.count (key), 1u);
    EXPECT_EQ (store.values[key].second, urid (LV2_ATOM__String));
    juce::MemoryBlock blob, stored;
    source.plugin().getProcessor().getStateInformation (blob);
    ASSERT_TRUE (stored.fromBase64Encoding (juce::String (store.values[key].first.c_str())));
    EXPECT_EQ (stored, blob);

    // A restore sets every value, and ports the host does not touch afterwards keep them.
    Instance target (features);
    target.activate();
    ASSERT_EQ (stateInterface->restore (target.handle, retrieveFunction, &store, 0, features), LV2_STATE_SUCCESS);
    target.process (testSignal (512), 512);
    EXPECT_FLOAT_EQ (target.value ("bits"), 7.5f);
    EXPECT_FLOAT_EQ (target.value ("waveform2"), 3.0f);

    {
        // A host that leaves its process in a comma locale restores the same values, and
        // saves the same text.
        test::CommaLocale german;
        VOZ_ASSERT_COMMA_LOCALE (german);
        Instance inGerman (features);
        inGerman.activate();
        ASSERT_EQ (stateInterface->restore (inGerman.handle, retrieveFunction, &store, 0, features), LV2_STATE_SUCCESS);
        inGerman.process (testSignal (512), 512);
        EXPECT_FLOAT_EQ (inGerman.value ("bits"), 7.5f);
        EXPECT_FLOAT_EQ (inGerman.value ("waveform2"), 3.0f);

        Store savedInGerman;
        ASSERT_EQ (stateInterface->save (inGerman.handle, storeFunction, &savedInGerman, 0, features), LV2_STATE_SUCCESS);
        EXPECT_EQ (savedInGerman.values[key], store.values[key]);
    }

    // ... until the host writes one.
    target.control ("bits") = 12.0f;
    target.process (testSignal (512), 512);
    EXPECT_FLOAT_EQ (target.value ("bits"), 12.0f);

    // A factory preset from the host's list, whose state a host restores with its ports:
    // the editor names it as the host does.
    const auto presets = Lv2Turtle::presets (source.plugin().getProcessor());
    const auto telephone = presets.fromFirstOccurrenceOf ("rdfs:label \"Telephone\"", false, false)
                                  .fromFirstOccurrenceOf ("<" + Lv2Plugin::stateKey() + "> \"", false, false)
                                  .upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_TRUE (telephone.isNotEmpty());
    Store preset;
    preset.values[key] = { telephone.toStdString(), urid (LV2_ATOM__String) };
    Instance listener (features);
    listener.activate();
    ASSERT_EQ (stateInterface->restore (listener.handle, retrieveFunction, &preset, 0, features), LV2_STATE_SUCCESS);
    EXPECT_EQ (listener.plugin().getProcessor().getLoadedPresetName(), "Telephone");
    EXPECT_FALSE (listener.plugin().getProcessor().isLoadedPresetModified());

    // Without the map a host cannot store anything: said so, not a crash.
    Instance bare (noFeatures);
    EXPECT_EQ (stateInterface->save (bare.handle, storeFunction, &store, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);

    // A broken text changes nothing.
    store.values[key].first = "this is not a state";
    EXPECT_NE (stateInterface->restore (target.handle, retrieveFunction, &store, 0, features), LV2_STATE_SUCCESS);
    target.process (testSignal (512), 512);
    EXPECT_FLOAT_EQ (target.value ("bits"), 12.0f);
}

TEST (Lv2Plugin, BypassFadesToTheUntouchedInputAndBack)
{
    const auto input = testSignal (256 * 6);
    const auto wet = reference (input, 256, Lv2Plugin::defaultBlockLength, { { "bits", 3.0f }, { "drywet", 1.0f } });
    Instance instance (noFeatures);
    instance.control ("bits") = 3.0f;
    instance.control ("drywet") = 1.0f;
    instance.activate();

    juce::AudioBuffer<float> output (2, input.getNumSamples());

    for (int block = 0; block < 6; ++block)
    {
        instance.controls[Lv2PortLayout::enabled] = block >= 2 && block < 4 ? 0.0f : 1.0f;
        juce::AudioBuffer<float> in (const_cast<float* const*> (input.getArrayOfReadPointers()), 2, block * 256, 256);
        const auto out = instance.process (in, 256);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, block * 256, out, c, 0, 256);
    }

    // Block 2 fades out, block 3 is the input itself, block 4 fades back in.
    for (int c = 0; c < 2; ++c)
        for (int i = 3 * 256; i < 4 * 256; ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << i;


    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 2 * 256; ++i)
            ASSERT_EQ (output.getSample (c, i), wet.getSample (c, i)) << i;

        // No step at the switch: the first faded sample is still nearly the processed one.
        EXPECT_NEAR (output.getSample (c, 2 * 256), wet.getSample (c, 2 * 256), 0.02f);
        EXPECT_NEAR (output.getSample (c, 5 * 256 - 1), wet.getSample (c, 5 * 256 - 1), 1e-6f);
    }
}

TEST (Lv2Plugin, RunsOnItsAudioThreadWhileTheHostAndEditorWorkElsewhere)
{
    // The host's audio thread runs and writes ports; meanwhile another thread moves knobs
    // (as the editor does), saves the state and reads values, and the plugin's own message
    // thread delivers its messages. Meant for the ThreadSanitizer run.
    UridMap urid;
    const LV2_Feature* features[] { &urid.feature, nullptr };
    const auto* stateInterface = static_cast<const LV2_State_Interface*> (lv2_descriptor (0)->extension_data (LV2_STATE__interface));
    Instance instance (features);
    instance.activate();

    const auto input = testSignal (256);
    std::atomic<bool> running { true };
    std::atomic<int> badSamples { 0 };

    std::thread audio ([&] {
        for (int block = 0; running.load(); ++block)
        {
            instance.control ("bits") = 2.0f + (float) (block % 20);
            instance.control ("frequency") = 200.0f + (float) (block % 50) * 100.0f;
            const auto output = instance.process (input, 256);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    badSamples += std::isfinite (output.getSample (c, i)) ? 0 : 1;
        }
    });

    const auto storeFunction = [] (LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t) { return LV2_STATE_SUCCESS; };
    auto& parameters = instance.plugin().getParameters();

    for (int round = 0; round < 300; ++round)
    {
        auto& parameter = *parameters[(size_t) round % parameters.size()];
        parameter.setValueNotifyingHost ((float) (round % 10) / 10.0f);
        instance.plugin().valueTakenFromHost (round % 25);

        if (round % 30 == 0)
        {
            EXPECT_EQ (stateInterface->save (instance.handle, storeFunction, nullptr, 0, features), LV2_STATE_SUCCESS);
        }

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    running = false;
    audio.join();
    EXPECT_EQ (badSamples.load(), 0);
}

TEST (Lv2Plugin, AStateFromBeforeTheConverterPlaysAsItDidWhateverTheNewPortsHeld)
{
    // A state as 1.0.0 stored it: its blob (25 parameters) under the same key.
    juce::MemoryBlock corpusEntry;
    ASSERT_TRUE (juce::File (VOZ_TEST_SOURCE_DIR "/fuzz/corpus/valid-patch").loadFileAsData (corpusEntry));
    const auto* bytes = static_cast<const juce::uint8*> (corpusEntry.getData());
    juce::MemoryBlock oldBlob (bytes + 2, (size_t) (bytes[0] | (bytes[1] << 8)));

    // Its LFO on the hold is a sample-and-hold, whose draws differ between instances: made a
    // triangle, in place (the same length, so the blob's header stays right).
    std::string xml (static_cast<const char*> (oldBlob.getData()), oldBlob.getSize());
    const std::string sampleAndHold = "<PARAM id=\"waveform2\" value=\"4.0\"/>";
    const auto at = xml.find (sampleAndHold);
    ASSERT_NE (at, std::string::npos);
    xml.replace (at, sampleAndHold.size(), "<PARAM id=\"waveform2\" value=\"1.0\"/>");
    oldBlob.replaceAll (xml.data(), xml.size());
    const auto text = oldBlob.toBase64Encoding();

    UridMap urid;
    const LV2_Feature* features[] { &urid.feature, nullptr };
    const auto* stateInterface = static_cast<const LV2_State_Interface*> (lv2_descriptor (0)->extension_data (LV2_STATE__interface));
    ASSERT_NE (stateInterface, nullptr);

    struct Store
    {
        LV2_URID key, type;
        std::string text;
    } store { urid (Lv2Plugin::stateKey().toRawUTF8()), urid (LV2_ATOM__String), text.toStdString() };

    const auto retrieveFunction = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        auto& s = *static_cast<Store*> (handle);
        if (key != s.key)
            return nullptr;
        *size = s.text.size();
        *type = s.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return s.text.data();
    };

    // A host that loads an old session gives the new ports their defaults; one that restores
    // the state into a running instance leaves whatever they held.
    const auto restoreAndPlay = [&] (bool converterPortsOn)
    {
        Instance instance (features);

        if (converterPortsOn)
            for (const auto& [id, value] : { std::pair { "rate_unit", 1.0f }, { "antialias", 1.0f }, { "curve", 2.0f },
                                             { "dither", 1.0f }, { "jitter", 50.0f } })
                instance.control (id) = value;

        instance.activate();
        instance.process (testSignal (512), 512);
        EXPECT_EQ (stateInterface->restore (instance.handle, retrieveFunction, &store, 0, features), LV2_STATE_SUCCESS);

        juce::AudioBuffer<float> output (2, 512 * 8);

        for (int block = 0; block < 8; ++block)
        {
            const auto out = instance.process (testSignal (512), 512);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, block * 512, out, c, 0, 512);
        }

        EXPECT_FLOAT_EQ (instance.value ("bits"), 3.5f);

        for (const auto* id : { "rate_unit", "antialias", "curve", "dither", "jitter" })
            EXPECT_EQ (instance.value (id), 0.0f) << id << (converterPortsOn ? ", ports on" : ", ports at their defaults");

        return output;
    };

    // The instance that played through the converter holds its last held value until the
    // next sample is taken (at most 41 samples with this state's LFO on the hold); from the
    // second block on, both play the same samples. (Its settings still glide there from
    // the same values in both.)
    const auto fresh = restoreAndPlay (false);
    const auto afterConverter = restoreAndPlay (true);
    const juce::AudioBuffer<float> freshLater (const_cast<float* const*> (fresh.getArrayOfReadPointers()), 2, 512, 7 * 512);
    const juce::AudioBuffer<float> afterConverterLater (const_cast<float* const*> (afterConverter.getArrayOfReadPointers()), 2, 512, 7 * 512);
    EXPECT_TRUE (test::bitIdentical (freshLater, afterConverterLater)) << test::describeDifference (afterConverterLater, freshLater);
}

TEST (Lv2Plugin, EveryListedBoundOnItsPortIsTakenAsPrinted)
{
    // Every parameter's minimum, maximum and default as --list-params prints them, written to
    // its port as a host writes the number; the next float beyond a bound is limited to it.
    // In both plugins: the one with a sidechain has its parameters after the sidechain's
    // ports on other indexes.
    for (const auto withSidechain : { false, true })
    {
        Instance instance (noFeatures, 48000.0, withSidechain);
        ASSERT_NE (instance.handle, nullptr);
        instance.activate();

        for (const auto& parameter : test::listedParameters())
        {
            const auto id = parameter.id.toStdString();
            auto* ranged = static_cast<juce::RangedAudioParameter*> (instance.plugin().getProcessor().getParameters()[0]);

            for (auto* p : instance.plugin().getProcessor().getParameters())
                if (auto* candidate = static_cast<juce::RangedAudioParameter*> (p); candidate->getParameterID() == parameter.id)
                    ranged = candidate;

            ASSERT_EQ (ranged->getParameterID(), parameter.id);
            const auto minimum = ranged->convertFrom0to1 (0.0f), maximum = ranged->convertFrom0to1 (1.0f);
            std::vector<std::pair<float, float>> cases {
                { (float) *NumberText::parse (parameter.minimum), minimum },
                { (float) *NumberText::parse (parameter.maximum), maximum },
                { (float) *NumberText::parse (parameter.defaultValue), ranged->convertFrom0to1 (ranged->getDefaultValue()) },
            };

            if (parameter.kind == "float")
            {
                cases.emplace_back (std::nextafter (minimum, -INFINITY), minimum);
                cases.emplace_back (std::nextafter (maximum, INFINITY), maximum);
            }

            for (const auto& [written, expected] : cases)
            {
                // From the middle first, so that every case is a change of the port.
                instance.control (id.c_str()) = ranged->convertFrom0to1 (0.5f);
                instance.process (testSignal (64), 64);
                instance.control (id.c_str()) = written;
                instance.process (testSignal (64), 64);
                EXPECT_EQ (instance.value (id.c_str()), expected) << id << " port " << written;
            }
        }
    }
}

TEST (Lv2Plugin, APortOfWholeNumbersIsAnIntegerPort)
{
    // Whatever makes a parameter's values whole (a step of 1, or a mapping that rounds, as
    // the rate in hertz has), its port says lv2:integer; a continuous one's does not.
    Instance instance (noFeatures);
    ASSERT_NE (instance.handle, nullptr);
    const auto description = Lv2Turtle::description (instance.plugin().getProcessor());

    for (const auto* parameter : instance.plugin().getParameters())
    {
        if (dynamic_cast<const juce::AudioParameterFloat*> (parameter) == nullptr)
            continue;

        auto whole = true;

        // Off the round proportions, where a continuous range may land on whole numbers too.
        for (int i = 0; i < 100; ++i)
        {
            const auto value = parameter->convertFrom0to1 (((float) i + 0.37f) / 100.0f);
            whole = whole && value == std::round (value);
        }

        const auto symbol = "lv2:symbol \"" + Lv2PortLayout::symbolFor (parameter->getParameterID()) + "\"";
        const auto port = description.fromFirstOccurrenceOf (symbol, false, false).upToFirstOccurrenceOf ("] ,", false, false);
        ASSERT_TRUE (description.contains (symbol)) << symbol;
        EXPECT_EQ (port.contains ("lv2:integer"), whole) << parameter->getParameterID();
    }
}

TEST (Lv2Plugin, ThePluginWithASidechainFollowsItsPortsAndHearsSilenceWithoutThem)
{
    // The pad on the input, the kicks on the sidechain ports: the crush follows the kicks.
    // With the ports left unconnected (null), the follower hears silence and the output is
    // the plain plugin's with the same settings.
    const auto loop = test::makeDrumLoop (48000.0, 3.0);
    const auto render = [&] (bool withSidechain, const juce::AudioBuffer<float>* sidechain, float followBits)
    {
        Instance instance (noFeatures, 48000.0, withSidechain);
        EXPECT_NE (instance.handle, nullptr);
        instance.control ("drywet") = 1.0f;
        instance.control ("follow_source") = 1.0f;
        instance.control ("follow_release") = 50.0f;
        instance.control ("follow_bits") = followBits;
        instance.activate();
        return instance.process (loop.pad, 512, sidechain);
    };

    const auto reference = render (false, nullptr, -16.0f);
    const auto contrast = test::crushContrast (render (true, &loop.kicks, -16.0f), reference, loop);
    std::cout << "LV2 sidechain ports: crush noise " << contrast.afterHits << " dB after the hits, " << contrast.inGaps << " dB in the gaps" << std::endl;
    EXPECT_GE (contrast.decibels(), 20.0) << contrast.afterHits << " dB after the hits, " << contrast.inGaps << " dB in the gaps";
    EXPECT_TRUE (identical (render (true, nullptr, -16.0f), reference)) << "unconnected sidechain ports are not silence";
    EXPECT_TRUE (identical (render (false, nullptr, 0.0f), reference));
}
