/*
 * Plays blocks through a whole processor and checks how far its LFOs move the settings they
 * modulate. One test compares two renders sample by sample; the others feed in a rising ramp and
 * count the flat steps that come out, which gives the hold length in samples. Each test sets its
 * parameters before it prepares the fixture and processes only after that.
 */
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // Each sample is 1.8 / numSamples above the last, 0.000375 for 4800, so a pair of equal
    // neighbours in the output comes from the hold and not from the input.
    juce::AudioBuffer<float> rampBlock (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, -0.9f + 1.8f * (float) i / (float) numSamples);

        return buffer;
    }

    // Lengths of the runs of equal samples on channel 0.
    std::vector<int> runLengths (const juce::AudioBuffer<float>& block)
    {
        std::vector<int> runs { 1 };

        for (int i = 1; i < block.getNumSamples(); ++i)
        {
            if (block.getSample (0, i) == block.getSample (0, i - 1))
                ++runs.back();
            else
                runs.push_back (1);
        }

        return runs;
    }
}

TEST (Modulation, ZeroAmountLeavesTheSettingsAtTheirBase)
{
    auto render = [] (bool lfosMoving)
    {
        test::ProcessorFixture fixture;
        fixture.set ("bits", 3.5f);
        fixture.set ("Rate", 3.0f);
        fixture.set ("filter_active", 1.0f);

        if (lfosMoving)
        {
            for (const auto* id : { "rate1", "rate2", "rate3" })
                fixture.set (id, 20.0f);

            for (const auto* id : { "waveform1", "waveform2", "waveform3" })
                fixture.set (id, 4.0f);
        }

        fixture.prepare();
        auto block = test::makeSine (330.0, fixture.sampleRate, 4096, 2, 0.7f);
        fixture.process (block);
        return block;
    };

    // Exact equality, not a tolerance: with the amounts untouched, fast sample-and-hold LFOs must
    // not change a single bit of the result.
    EXPECT_EQ (test::maxDifference (render (true), render (false)), 0.0f);
}

TEST (Modulation, FullRateAmountReachesAFourHundredSampleHold)
{
    test::ProcessorFixture fixture (48000.0, 4800);
    // Fully wet, because dry ramp mixed in would make neighbouring samples differ and break up the
    // runs.
    fixture.set ("drywet", 1.0f);
    fixture.set ("Rate", 200.0f);
    fixture.set ("amount2", 200.0f);
    fixture.set ("waveform2", 2.0f);
    fixture.set ("rate2", 10.0f);
    fixture.prepare();

    // A rising saw at 10 Hz sweeps the hold from 200 to 400 samples every 4800 samples.
    int longest = 0;
    for (int block = 0; block < 4; ++block)
    {
        auto ramp = rampBlock (4800);
        fixture.process (ramp);
        const auto runs = runLengths (ramp);
        // The first and last runs may be cut by the block's edges, so they don't count. Holds of
        // at most 400 samples leave plenty of whole runs in 4800.
        longest = std::max (longest, *std::max_element (runs.begin() + 1, runs.end() - 1));
    }

    EXPECT_GE (longest, 390);
    EXPECT_LE (longest, 400);
}

TEST (Modulation, SyncedLfoFollowsThePlayHead)
{
    // A synced rising saw over one bar on the hold length: at beat 2 of 4 the phase is 0.5,
    // so the hold is about 1 + 0.5 × 200 samples; at beat 0 it is about 1.
    struct Case { double ppq; int minimumRun, maximumRun; };

    for (const auto& c : { Case { 2.0, 95, 102 }, Case { 0.0, 1, 3 } })
    {
        test::ProcessorFixture fixture;
        test::FixedPlayHead playHead (120.0, c.ppq, true);
        fixture.processor->setPlayHead (&playHead);
        fixture.set ("drywet", 1.0f);
        fixture.set ("amount2", 200.0f);
        fixture.set ("waveform2", 2.0f);
        fixture.set ("sync rate", 1.0f);
        fixture.set ("sync rate speed", 0.0f);
        fixture.prepare();
        fixture.runSilence (fixture.blockSize);

        auto ramp = rampBlock (fixture.blockSize);
        fixture.process (ramp);
        const auto runs = runLengths (ramp);
        // The run halfway through the block, clear of the cut runs at its edges.
        const auto typical = runs[runs.size() / 2];
        EXPECT_GE (typical, c.minimumRun) << c.ppq;
        EXPECT_LE (typical, c.maximumRun) << c.ppq;
        // The play head is declared after the fixture and so is destroyed first; the processor
        // must let go of it before then.
        fixture.processor->setPlayHead (nullptr);
    }
}
