// Loads the built VST3 and LV2 bundles the way a host does and runs audio through them.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

#include "host/PluginLoaders.h"

namespace
{
    juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* p : processor.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    // Peak of the last of several 512-sample blocks of a 0.5 sine, once the glides are over.
    float settledPeak (juce::AudioPluginInstance& plugin, std::vector<float>* lastBlock = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double phase = 0.0;

        for (int block = 0; block < 20; ++block)
        {
            for (int i = 0; i < 512; ++i, phase += juce::MathConstants<double>::twoPi * 441.0 / 48000.0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (phase));

            plugin.processBlock (buffer, midi);
        }

        if (lastBlock != nullptr)
            lastBlock->assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);

        return buffer.getMagnitude (0, 512);
    }
}

class PluginHost : public testing::TestWithParam<test::Format> {};

TEST_P (PluginHost, LoadsRunsAndKeepsItsState)
{
    juce::String error;
    auto plugin = GetParam().load (error, 48000.0, 512);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getName(), "vozareZOZA");
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_FALSE (plugin->acceptsMidi());

    // The host-facing parameters; LV2 hosts list them by their own order, so only VST3's is checked.
    const juce::StringArray names { "Dry/Wet", "Rate", "Bit quality", "Gain In", "Gain Out", "Filter quality", "freq",
                                    "Filter active", "filter type", "pre / post", "LFO BIT freq.", "Mod. BIT amount",
                                    "Waveform BIT", "LFO RATE freq.", "Mod. RATE amount", "Waveform RATE",
                                    "LFO FILTER freq.", "Mod. FILTER amount", "Waveform FILTER", "sync bit active",
                                    "sync rate active", "sync filterFreq active", "time signature bit",
                                    "time signature rate", "time signature filterFreq" };
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), names.size());

    for (int i = 0; i < names.size(); ++i)
    {
        if (GetParam().parametersInHostOrder)
            EXPECT_EQ (parameters[i]->getName (100), names[i]) << "index " << i;
        else
            EXPECT_NE (parameterNamed (*plugin, names[i]), nullptr) << names[i];
    }

    // Stereo in and out, and the default patch's +3 dB.
    test::enableMainBuses (*plugin);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (settledPeak (*plugin), 0.5f * std::sqrt (2.0f), 2.0e-3f);

    // One bit, fully wet: five levels only.
    parameterNamed (*plugin, "Bit quality")->setValueNotifyingHost (0.0f);
    parameterNamed (*plugin, "Dry/Wet")->setValueNotifyingHost (1.0f);
    std::vector<float> block;
    settledPeak (*plugin, &block);

    for (const auto sample : block)
        ASSERT_TRUE (sample == 0.0f || std::abs (sample) == 0.5f) << sample;

    // The state goes to a fresh instance of the plugin and back.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 100u);
    plugin->releaseResources();

    auto second = GetParam().load (error, 48000.0, 512);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (state.getData(), (int) state.getSize());
    test::enableMainBuses (*second);
    second->prepareToPlay (48000.0, 512);

    // LV2 reports restored values to its host from the audio run, so listen after some blocks.
    settledPeak (*second, &block);

    for (const auto sample : block)
        ASSERT_TRUE (sample == 0.0f || std::abs (sample) == 0.5f) << sample;

    EXPECT_FLOAT_EQ (parameterNamed (*second, "Bit quality")->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameterNamed (*second, "Dry/Wet")->getValue(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost,
                          testing::ValuesIn (test::formats()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
