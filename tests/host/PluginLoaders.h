#pragma once

// The built VST3 and LV2 bundles, loaded through the framework's own plugin hosting exactly
// as a host finds and opens them.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace test
{
    struct Format
    {
        const char* name;
        bool parametersInHostOrder;
        std::function<std::unique_ptr<juce::AudioPluginInstance> (juce::String&, double, int)> load;
    };

    inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::String& error, double sampleRate = 48000.0, int blockSize = 512)
    {
        // The binary sits in <bundle>.vst3/Contents/<architecture>/.
        const auto bundle = juce::File (VOZ_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());

        // On Windows the framework's hosting (7.0.5) takes the module inside the bundle, which
        // has the bundle's extension there, instead of the bundle.
        if (found.isEmpty())
            format.findAllTypesForFile (found, VOZ_VST3_BINARY);

        if (found.isEmpty())
        {
            error = "no plugin found in " + bundle.getFullPathName();
            return {};
        }

        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

#ifdef VOZ_LV2_BINARY
    inline std::unique_ptr<juce::AudioPluginInstance> loadLv2 (juce::String& error, double sampleRate = 48000.0, int blockSize = 512)
    {
        const auto bundle = juce::File (VOZ_LV2_BINARY).getParentDirectory();
        juce::LV2PluginFormat format;
        format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, VOZ_LV2_URI);

        if (found.isEmpty())
        {
            error = "no plugin " VOZ_LV2_URI " in " + bundle.getFullPathName();
            return {};
        }

        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

#endif

    /** Stereo in and out, every other bus off: what a host that knows nothing of the
        sidechain plays. */
    inline void enableMainBuses (juce::AudioPluginInstance& plugin)
    {
        auto layout = plugin.getBusesLayout();

        for (auto* buses : { &layout.inputBuses, &layout.outputBuses })
            for (int i = 0; i < buses->size(); ++i)
                buses->getReference (i) = i == 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();

        plugin.setBusesLayout (layout);
    }

    /** The formats under test: VST3 and LV2, or on Windows VST3 alone. */
    inline const std::vector<Format>& formats()
    {
        static const std::vector<Format> all {
            { "VST3", true, loadVst3 },
#ifdef VOZ_LV2_BINARY
            { "LV2", false, loadLv2 },
#endif
        };
        return all;
    }
}
