// Parameters and state change on other threads while the audio thread runs blocks, as in a
// host that automates from its own threads. Run it in the ThreadSanitizer build
// (scripts/tsan.sh): any data race makes that run fail.

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (Concurrency, ParameterChangesFromOtherThreadsWhileProcessing)
{
    test::ProcessorFixture fixture (48000.0, 128);
    fixture.prepare();
    auto& processor = *fixture.processor;

    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio ([&]
    {
        auto block = test::makeSine (440.0, 48000.0, 128);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            processor.processBlock (block, midi);

            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                        allFinite = false;

            block = test::makeSine (440.0, 48000.0, 128);
            ++blocksProcessed;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (1);
        const auto& parameters = processor.getParameters();

        for (int i = 0; i < 20000; ++i)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
    });

    // Meanwhile this thread saves and restores the whole state, as a host or preset load does,
    // and draws the analyser as its timer would.
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
        processor.analyser.drawPendingBlock();
    }

    automation.join();

    while (blocksProcessed.load() < 500)
        processor.analyser.drawPendingBlock();

    stop = true;
    audio.join();
    EXPECT_TRUE (allFinite.load());

    // The last values written reach the audio path: dry only and unity gain give the input back.
    fixture.set ("drywet", 0.0f);
    fixture.set ("Gain In", 0.0f);
    fixture.set ("Gain Out", 0.0f);
    fixture.runSilence (48000);

    const auto in = test::makeSine (440.0, 48000.0, 128);
    auto out = in;
    fixture.process (out);
    EXPECT_LT (test::maxDifference (in, out), 1.0e-6f);
}
