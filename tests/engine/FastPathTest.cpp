// Every fast path must give exactly what the plain per-sample loop it replaces gives: the
// processor renders the same input with the fast paths on and off, through patches and
// mid-stream changes that push each stage in and out of its fast paths.

#include "dsp/Oscillator.h"
#include "dsp/Quantiser.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // One parameter change, made just before the given block is processed. Time is counted in
    // blocks, so the same change falls at different samples in different settings: block 20 starts
    // at sample 10240 with blocks of 512, but at sample 740 with blocks of 37.
    struct Change
    {
        int block;
        const char* id;
        float value;
    };

    // The changes need not be sorted by block, since render scans the whole list for every block.
    // Changes in the same block are made in list order.
    struct Scenario
    {
        const char* name;
        std::vector<Change> changes; // block 0 changes are made before preparation
    };

    // Renders about 1.2 seconds of a fixed test signal and returns the output. Two calls that
    // differ only in fastPaths get the same seed, input, changes and positions, so a difference
    // between their results points to the fast paths. playHead may be null and stays the caller's.
    juce::AudioBuffer<float> render (const Scenario& scenario, bool fastPaths, double sampleRate, int blockSize,
                                     test::FixedPlayHead* playHead)
    {
        test::ProcessorFixture fixture (sampleRate, blockSize);
        fixture.processor->setRandomSeed (11);
        fixture.processor->setUseFastPaths (fastPaths);
        fixture.processor->setPlayHead (playHead);

        for (const auto& change : scenario.changes)
            if (change.block == 0)
                fixture.set (change.id, change.value);

        fixture.prepare();

        // The cast applies to 1.2 * sampleRate, so the division is between integers and drops the
        // remainder: 57600 / 512 gives 112. Every block is therefore full length, and each setting
        // below has enough blocks to reach block 95, the last one with a change.
        const auto numBlocks = (int) (1.2 * sampleRate) / blockSize;
        auto signal = test::makeSine (187.0, sampleRate, numBlocks * blockSize, 2, 0.7f);

        // The right channel becomes half the left plus a second sine, so a fast path that treated
        // both channels as one would show up.
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (1, i, signal.getSample (1, i) * 0.5f + 0.3f * std::sin ((float) i * 0.37f));

        for (int b = 0; b < numBlocks; ++b)
        {
            // Block 0 is left out because its changes were made before preparation.
            for (const auto& change : scenario.changes)
                if (change.block == b && b > 0)
                    fixture.set (change.id, change.value);

            // The position moves on by two quarter notes per second: block 10 of 512 samples at 48
            // kHz starts at 5120 / 48000 * 2 = 0.213.
            if (playHead != nullptr)
                playHead->position.setPpqPosition (b * blockSize / sampleRate * 2.0);

            // This buffer refers to the samples of signal instead of copying them, so processing
            // in place turns signal itself into the output.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
            fixture.process (block);
        }

        // The play head belongs to the caller, so the processor lets go of it before the fixture
        // ends.
        fixture.processor->setPlayHead (nullptr);
        return signal;
    }
}

TEST (FastPaths, MatchThePlainLoopsBitForBit)
{
    // Several scenarios let an LFO run unheard and bring it in later. With the rates gliding, they
    // change at blocks 10 and 12 but the amounts only at 30, so a phase that went wrong in between
    // gives wrong samples from block 30 on. Others take an amount back to 0 or a hold back to 1,
    // so that stages also return to their fast paths.
    const Scenario scenarios[] {
        { "defaults", {} },
        { "crushed, hold changing mid-stream", { { 0, "bits", 8.0f }, { 0, "Rate", 4.0f }, { 20, "Rate", 7.0f },
                                                 { 40, "Rate", 3.0f }, { 60, "Rate", 1.0f }, { 70, "Rate", 200.0f } } },
        { "bits gliding", { { 10, "bits", 3.5f }, { 30, "bits", 17.0f } } },
        { "LFOs heard after running unheard", { { 0, "waveform1", 1.0f }, { 0, "waveform2", 4.0f }, { 0, "waveform3", 0.0f },
                                                { 0, "rate1", 7.0f }, { 0, "rate2", 13.0f }, { 0, "rate3", 3.0f },
                                                { 0, "filter_active", 1.0f }, { 15, "amount1", 9.0f },
                                                { 25, "amount2", 30.0f }, { 35, "amount3", 5000.0f }, { 60, "amount1", 0.0f },
                                                { 70, "amount2", 0.0f } } },
        { "waveform switched while unheard", { { 0, "waveform2", 2.0f }, { 0, "rate2", 17.0f }, { 30, "waveform2", 4.0f },
                                               { 45, "amount2", 50.0f }, { 55, "waveform1", 3.0f }, { 56, "amount1", 5.0f } } },
        { "sample-and-hold taking over an unheard saw", { { 0, "waveform1", 2.0f }, { 0, "rate1", 0.3f },
                                                          { 30, "waveform1", 4.0f }, { 31, "amount1", 12.0f } } },
        { "rate gliding while unheard", { { 10, "rate1", 20.0f }, { 12, "rate2", 0.01f }, { 30, "amount1", 8.0f },
                                          { 30, "amount2", 40.0f } } },
        { "synced LFOs", { { 0, "sync bit", 1.0f }, { 0, "sync rate", 1.0f }, { 0, "sync filter", 1.0f },
                           { 0, "sync rate speed", 4.0f }, { 0, "waveform2", 4.0f }, { 0, "filter_active", 1.0f },
                           { 20, "amount2", 60.0f }, { 40, "amount3", 3000.0f }, { 50, "sync bit speed", 8.0f },
                           { 55, "amount1", 4.0f }, { 80, "sync rate", 0.0f } } },
        { "filter types, positions and cutoffs", { { 0, "filter_active", 1.0f }, { 0, "quality", 9.0f },
                                                   { 15, "filter type", 1.0f }, { 25, "frequency", 300.0f },
                                                   { 35, "pre / post", 1.0f }, { 45, "filter type", 2.0f },
                                                   { 55, "frequency", 20000.0f }, { 60, "amount3", 20000.0f },
                                                   { 75, "filter_active", 0.0f } } },
        { "converter in samples, hold and anti-alias changing", { { 0, "antialias", 1.0f }, { 0, "Rate", 4.0f },
                                                                  { 0, "curve", 1.0f }, { 0, "bits", 7.0f },
                                                                  { 20, "Rate", 9.0f }, { 30, "amount2", 20.0f },
                                                                  { 50, "amount2", 0.0f }, { 60, "jitter", 30.0f } } },
        { "converter in Hz, rate gliding and swept", { { 0, "rate_unit", 1.0f }, { 0, "rate_hz", 9000.0f },
                                                       { 0, "antialias", 1.0f }, { 0, "dither", 1.0f }, { 20, "rate_hz", 3000.0f },
                                                       { 40, "amount2", 60.0f }, { 55, "amount2", 0.0f },
                                                       { 70, "curve", 2.0f } } },
        { "depth anti-aliased, hold and depth moving", { { 0, "antialias_depth", 1.0f }, { 0, "bits", 5.0f },
                                                         { 20, "Rate", 3.0f }, { 30, "amount1", 6.0f },
                                                         { 45, "Rate", 1.0f }, { 60, "amount1", 0.0f },
                                                         { 70, "curve", 1.0f }, { 80, "curve", 0.0f },
                                                         { 90, "antialias_depth", 0.0f }, { 95, "antialias_depth", 1.0f } } },
        { "width: spread, stereo LFOs and bias moving", { { 0, "spread", 100.0f }, { 0, "Rate", 6.0f }, { 0, "bits", 5.0f },
                                                          { 0, "bias", 0.6f }, { 10, "amount2", 30.0f }, { 10, "lfo_phase", 90.0f },
                                                          { 20, "amount1", 4.0f }, { 25, "waveform1", 4.0f }, { 30, "filter_active", 1.0f },
                                                          { 30, "amount3", 3000.0f }, { 40, "antialias_depth", 1.0f },
                                                          { 50, "rate_unit", 1.0f }, { 55, "antialias", 1.0f }, { 65, "lfo_phase", 0.0f },
                                                          { 75, "spread", 0.0f }, { 85, "bias", 0.0f } } },
        { "everything at once", { { 0, "bits", 6.0f }, { 0, "Rate", 9.0f }, { 0, "filter_active", 1.0f },
                                  { 0, "amount1", 10.0f }, { 0, "amount2", 100.0f }, { 0, "amount3", 8000.0f },
                                  { 0, "waveform1", 4.0f }, { 0, "waveform3", 1.0f }, { 0, "Gain In", 6.0f },
                                  { 0, "drywet", 0.9f }, { 30, "Gain Out", -12.0f }, { 50, "drywet", 0.2f } } },
    };

    struct Setting { double sampleRate; int blockSize; bool playing; };
    // With the odd length of 37, any work done in even-sized groups of samples has a remainder to
    // deal with in every block.
    const Setting settings[] { { 48000.0, 512, false }, { 44100.0, 64, false }, { 96000.0, 1024, true }, { 22050.0, 37, true } };

    for (const auto& setting : settings)
    {
        for (const auto& scenario : scenarios)
        {
            // Each render gets its own play head because render moves the position. With a shared
            // one, the second render would be prepared at the place where the first had stopped.
            test::FixedPlayHead fastHead (133.0, 0.0, setting.playing), plainHead (133.0, 0.0, setting.playing);
            const auto fast = render (scenario, true, setting.sampleRate, setting.blockSize, &fastHead);
            const auto plain = render (scenario, false, setting.sampleRate, setting.blockSize, &plainHead);
            // An expectation rather than an assertion, so one mismatch does not hide the results
            // of the other scenarios and settings.
            EXPECT_TRUE (test::bitIdentical (fast, plain)) << scenario.name << " at " << setting.sampleRate << " Hz, block "
                                                     << setting.blockSize << (setting.playing ? ", playing" : "");
        }
    }
}

// Checks that stepPhase, which takes a number of steps in one call, lands on the very float that
// single steps reach. Multiplying the increment by the steps would not do: each addition rounds to
// a float, and those roundings add up.
TEST (FastPaths, PhaseStepsMatchSingleStepsForAnyStartAndIncrement)
{
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // Increments run from 2^-30 to about 0.7. Between 0.5 and 1 floats are 2^-24 apart, so a step
    // below half of that is lost in rounding and the phase stands still.
    std::uniform_real_distribution<float> exponent (-30.0f, -0.5f);
    // The range includes 0, where the start must come back untouched, even a start of 1.
    std::uniform_int_distribution<int> length (0, 5000);

    for (int trial = 0; trial < 20000; ++trial)
    {
        auto start = unit (generator);
        auto increment = std::exp2 (exponent (generator));

        // Edges: starting at 0 or 1, steps of exact powers of two or halfway between units.
        switch (trial % 8)
        {
            case 0: start = 0.0f; break;
            case 1: start = 1.0f; break;
            // The cast cuts towards zero, so -7.6 gives a step of 2^-7, and an exponent above -1
            // gives a step of 1, a whole cycle.
            case 2: increment = std::exp2 ((float) (int) exponent (generator)); break;
            // At 0.75 this step is three quarters of the distance between floats, so each addition
            // rounds up to a whole unit: 4000 steps move the phase by 4000 units, not 3000.
            case 3: increment = 3.0f * std::exp2 (-26.0f); start = 0.75f; break;
            default: break;
        }

        const auto steps = length (generator);
        auto expected = start;

        for (int i = 0; i < steps; ++i)
        {
            const auto x = expected + increment;
            // The phase is never negative, so cutting off the whole part wraps it: 1.2 becomes
            // 0.2, and exactly 1 becomes 0.
            expected = x - (float) (int) x;
        }

        const auto actual = Oscillator::stepPhase (start, increment, steps);
        ASSERT_EQ (actual, expected) << "start " << start << " increment " << increment << " steps " << steps;
    }
}

TEST (FastPaths, RoundingWithoutTheLibraryMatchesRoundf)
{
    // Values where shortcuts go wrong. Adding 0.5 to 0.49999997f rounds up to 1 in float, though
    // the answer is 0. From 8388608 (2^23) on, every float is whole and must come back as it is.
    std::vector<float> values { 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 0.49999997f, 8388607.5f, 8388608.0f,
                                -8388609.0f, 16777217.0f, 1.0e30f, std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() };

    std::mt19937 generator (3);
    std::uniform_int_distribution<juce::uint32> bits;

    for (int i = 0; i < 2000000; ++i)
    {
        const auto pattern = bits (generator);
        float value;
        // Copying random bits into a float reaches every exponent, including denormals and
        // infinities, which a uniform range of values would hardly touch.
        std::memcpy (&value, &pattern, sizeof (value));

        // NaNs are left out because the bits of a NaN result need not agree; the last check covers
        // them.
        if (! std::isnan (value))
            values.push_back (value);

        // And the ordinary range, with exact halves.
        const auto scaled = (float) (pattern % 33554432u) * 0.5f - 8388608.0f;
        // The remainder is below 2^25, so the values lie within ±8388608. A remainder of 5 gives
        // 2.5 - 8388608 = -8388605.5, an exact half.
        values.push_back (scaled);
        values.push_back (scaled * 0.001f);
    }

    for (const auto value : values)
    {
        const auto expected = roundf (value);
        const auto actual = Quantiser::roundHalfAwayFromZero (value);
        // Comparing bytes also tells -0 from 0, which == does not: -0.3 must round to -0.
        ASSERT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0) << value;
    }

    EXPECT_TRUE (std::isnan (Quantiser::roundHalfAwayFromZero (std::numeric_limits<float>::quiet_NaN())));
}
