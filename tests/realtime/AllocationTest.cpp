// Fails if the audio path touches the heap. Every allocation function is replaced here and
// counts while the current thread is "armed"; only processBlock runs armed.

#include "support/TestSignals.h"

#include <gtest/gtest.h>

// After every other header: it defines the allocation functions those declare.
#include "support/AudioThreadCounters.h"

namespace
{
    int allocationsDuring (test::ProcessorFixture& fixture, juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        AllocationCounter counter;
        fixture.processor->processBlock (block, midi);
        return counter.count();
    }
}

TEST (Allocation, CounterSeesHeapUse)
{
    AllocationCounter counter;
    juce::AudioBuffer<float> buffer (2, 100);
    auto vector = std::make_unique<std::vector<int>> (10);
    EXPECT_GE (counter.count(), 2);
}

TEST (Allocation, ProcessBlockNeverAllocates)
{
    test::ProcessorFixture fixture (48000.0, 256);
    fixture.prepare();

    auto block = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize);
    EXPECT_EQ (allocationsDuring (fixture, block), 0) << "first block";

    // Every parameter moved, then blocks run with all the glides and the cross-fade active,
    // the filter on, every LFO moving and the host's transport playing.
    test::FixedPlayHead playHead (133.0, 17.25, true);
    fixture.processor->setPlayHead (&playHead);
    juce::Random random (7);
    for (auto* parameter : fixture.processor->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    for (const auto& [id, value] : { std::pair { "bits", 4.0f }, { "Rate", 5.0f }, { "filter_active", 1.0f },
                                     { "pre / post", 1.0f }, { "amount1", 6.0f }, { "amount2", 30.0f },
                                     { "amount3", 3000.0f }, { "waveform2", 4.0f }, { "sync bit", 1.0f },
                                     { "rate_unit", 1.0f }, { "rate_hz", 9000.0f }, { "antialias", 1.0f },
                                     { "curve", 1.0f }, { "dither", 1.0f }, { "jitter", 30.0f } })
        fixture.set (id, value);

    for (int i = 0; i < 20; ++i)
    {
        auto next = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize);
        EXPECT_EQ (allocationsDuring (fixture, next), 0) << "block " << i << " after changes";
    }

    // The converter with its hold counted in samples, then in Hz again with anti-aliasing.
    for (const auto unit : { 0.0f, 1.0f })
    {
        fixture.set ("rate_unit", unit);
        fixture.set ("antialias", unit);
        auto next = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize);
        EXPECT_EQ (allocationsDuring (fixture, next), 0) << "after switching the rate unit to " << unit;
    }

    auto longer = test::makeSine (440.0, fixture.sampleRate, 3 * fixture.blockSize + 17);
    EXPECT_EQ (allocationsDuring (fixture, longer), 0) << "block longer than prepared";

    auto mono = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize, 1);
    EXPECT_EQ (allocationsDuring (fixture, mono), 0) << "mono block";

    fixture.processor->setPlayHead (nullptr);
}
