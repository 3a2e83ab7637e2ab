// The built plugins, loaded by a host, never touch the heap while they process: the same
// counting as the processor's own allocation test, here through the plugin boundary (the
// plugin's calls to the allocator land in this program's counting functions).

#include "host/PluginLoaders.h"
#include "support/AudioThreadCounters.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

class PluginAllocation : public testing::TestWithParam<test::Format> {};

TEST_P (PluginAllocation, ProcessingNeverAllocates)
{
    juce::String error;
    auto plugin = GetParam().load (error, 48000.0, 256);
    ASSERT_NE (plugin, nullptr) << error;
    test::enableMainBuses (*plugin);
    plugin->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (7);

    // The counter must see the plugin's allocations at all: the program's own allocation
    // functions are the ones that every library loaded into it finds.
    ASSERT_EQ (dlsym (RTLD_DEFAULT, "malloc"), reinterpret_cast<void*> (&malloc));
    ASSERT_EQ (dlsym (RTLD_DEFAULT, "_Znwm"), reinterpret_cast<void*> (static_cast<void* (*) (size_t)> (&operator new)));

    if (juce::String (GetParam().name) == "VST3")
    {
        // And they do count inside the plugin: creating its editor allocates. (The framework's
        // LV2 hosting cannot create an editor without a display.)
        AllocationCounter counter;
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        EXPECT_GT (counter.count(), 0) << "allocations inside the plugin are not counted";
    }

    auto changeEverything = [&]
    {
        for (auto* parameter : plugin->getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
    };

    // Warm up with the same kind of changes: the host side sizes its parameter queues on
    // first use. Then count.
    for (int i = 0; i < 10; ++i)
    {
        changeEverything();
        plugin->processBlock (buffer, midi);
    }

    for (int block = 0; block < 200; ++block)
    {
        if (block % 20 == 0)
            changeEverything();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        AllocationCounter counter;
        plugin->processBlock (buffer, midi);
        ASSERT_EQ (counter.count(), 0) << "allocation: " << GetParam().name << " at 48000 Hz, block 256, block number " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginAllocation, testing::ValuesIn (test::formats()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
