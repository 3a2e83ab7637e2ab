/*
 * Feeds known sines, constants and silence through the processor and compares the output samples,
 * the level meters and the MIDI with values worked out here. Processing works in place, so a test
 * that must compare input and output hands over a copy. Order matters: a parameter set before any
 * block has played takes effect at once, while one set after audio has played glides or fades.
 * Several tests therefore run silence first to reach the state they need.
 */
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // Rounding to steps of 0.5 leaves only these five values for input within ±1. All are exact in
    // binary, so the comparison needs no tolerance.
    bool isOneBitLevel (float value)
    {
        return value == -1.0f || value == -0.5f || value == 0.0f || value == 0.5f || value == 1.0f;
    }
}

TEST (ProcessorSignal, DefaultPatchIsAboutThreeDecibelsUpOnceSettled)
{
    for (const auto channels : { 1, 2 })
    {
        test::ProcessorFixture fixture;
        fixture.prepare();
        fixture.runSilence (4800);

        const auto in = test::makeSine (1000.0, fixture.sampleRate, fixture.blockSize, channels, 0.5f);
        auto out = in;
        fixture.process (out);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (c, i), std::sqrt (2.0f) * in.getSample (c, i), 1.0e-5f)
                    << channels << " channel(s), sample " << i;

        EXPECT_NEAR (fixture.processor->inputLevel.load(), 0.5f, 1.0e-3f);
        EXPECT_NEAR (fixture.processor->outputLevel.load(), 0.5f * std::sqrt (2.0f), 1.0e-3f);
    }
}

TEST (ProcessorSignal, DryWetEndsAndOneBlockCrossFade)
{
    test::ProcessorFixture fixture;
    fixture.set ("bits", 1.0f);
    fixture.set ("drywet", 0.0f);
    fixture.prepare();
    // One block has to play first; without it the later change of drywet would start at its new
    // value and there would be no fade to measure.
    fixture.runSilence (fixture.blockSize);

    const auto in = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize, 2, 0.8f);

    // Dry only: the input comes back untouched.
    auto dry = in;
    fixture.process (dry);
    EXPECT_EQ (test::maxDifference (dry, in), 0.0f);

    // 0 → 1 between blocks: the next block cross-fades linearly over its length.
    fixture.set ("drywet", 1.0f);
    auto fade = in;
    fixture.process (fade);

    auto crushed = in;
    // The expected 1-bit signal is rounded to steps of 0.5: 0.3 becomes 0.5 · round (0.6) = 0.5,
    // while 0.2 becomes 0.5 · round (0.4) = 0.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < crushed.getNumSamples(); ++i)
            crushed.setSample (c, i, 0.5f * std::round (2.0f * in.getSample (c, i)));

    const auto n = (float) fixture.blockSize;
    for (int i = 0; i < fixture.blockSize; ++i)
    {
        // The weight starts at 0 and stops one step short of 1: with n = 4 it would be 0, 0.25,
        // 0.5, 0.75.
        const auto wet = (float) i / n;
        ASSERT_NEAR (fade.getSample (1, i), wet * crushed.getSample (1, i) + (1.0f - wet) * in.getSample (1, i), 1.0e-5f) << i;
    }

    // The block after it is wet only, with flat gains.
    auto wetOnly = in;
    fixture.process (wetOnly);
    for (int i = 0; i < fixture.blockSize; ++i)
        ASSERT_TRUE (isOneBitLevel (wetOnly.getSample (0, i))) << i;
    EXPECT_EQ (test::maxDifference (wetOnly, crushed), 0.0f);
}

TEST (ProcessorSignal, ValuesGivenBeforeTheFirstBlockPlayFromItsFirstSample)
{
    // Nothing has played before the first block, so nothing is faded or glided from: values
    // given before it, before or after the preparation (a plugin host may write them only
    // then), are where the sound starts. Changes once audio has played still glide.
    const auto in = test::makeSine (440.0, 48000.0, 512, 2, 0.8f);
    const auto gain = juce::Decibels::decibelsToGain (-20.0f);

    for (const auto afterPreparing : { false, true })
    {
        const auto when = afterPreparing ? "set after preparing" : "set before preparing";
        // Applies the same values on either side of prepare(), depending on afterPreparing, so
        // that both orders face identical checks.
        auto start = [&] (test::ProcessorFixture& fixture, const std::vector<std::pair<const char*, float>>& values)
        {
            if (afterPreparing)
                fixture.prepare();

            for (const auto& [id, value] : values)
                fixture.set (id, value);

            if (! afterPreparing)
                fixture.prepare();
        };

        test::ProcessorFixture dryOnly;
        start (dryOnly, { { "drywet", 0.0f }, { "Gain In", -20.0f } });
        auto dry = in;
        dryOnly.process (dry);

        // -20 dB is a factor of 0.1. The exact comparison from sample 0 fails if the gain glides
        // down from another value.
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (dry.getSample (1, i), in.getSample (1, i) * gain) << when << ", dry only, sample " << i;

        test::ProcessorFixture wetOneBit;
        start (wetOneBit, { { "drywet", 1.0f }, { "bits", 1.0f } });
        auto wet = in;
        wetOneBit.process (wet);

        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_TRUE (isOneBitLevel (wet.getSample (0, i))) << when << ", wet 1 bit, sample " << i << ": " << wet.getSample (0, i);
    }
}

TEST (ProcessorSignal, InputGainRampReachesTargetAfterExactly479Samples)
{
    test::ProcessorFixture fixture;
    fixture.set ("drywet", 0.0f);
    fixture.prepare();
    fixture.runSilence (fixture.blockSize);

    fixture.set ("Gain In", -20.0f);
    auto block = test::makeConstant (1.0f, 1024);
    fixture.process (block);
    const auto* out = block.getReadPointer (0);

    // The ramp is geometric: each sample multiplies the gain by 0.1^(1/479) ≈ 0.9952, and sample 0
    // already carries one step. So out[i] is ratio^(i + 1), and the 479th step falls on index 478.
    const auto ratio = std::pow (0.1, 1.0 / 479.0);
    EXPECT_NEAR (out[0], ratio, 1.0e-6);

    for (int i = 1; i < 478; ++i)
        ASSERT_NEAR (out[i] / out[i - 1], ratio, 1.0e-5) << i;

    // Index 477 is one step early, at about 0.1005. From 478 on the match is exact, so no rounding
    // gathered over the multiplications may remain.
    EXPECT_NE (out[477], 0.1f);
    for (int i = 478; i < 1024; ++i)
        ASSERT_EQ (out[i], 0.1f) << i;
}

TEST (ProcessorSignal, LevelsAreTakenAfterEachGain)
{
    test::ProcessorFixture fixture;
    fixture.set ("drywet", 0.0f);
    fixture.set ("Gain In", 6.0f);
    fixture.set ("Gain Out", -12.0f);
    fixture.prepare();
    fixture.runSilence (4800);

    auto block = test::makeSine (1000.0, fixture.sampleRate, fixture.blockSize, 2, 0.25f);
    fixture.process (block);

    const auto gainIn = juce::Decibels::decibelsToGain (6.0f);
    const auto gainOut = juce::Decibels::decibelsToGain (-12.0f);
    EXPECT_NEAR (fixture.processor->inputLevel.load(), 0.25f * gainIn, 1.0e-3f);
    EXPECT_NEAR (fixture.processor->outputLevel.load(), 0.25f * gainIn * gainOut, 1.0e-3f);
}

TEST (ProcessorSignal, LongerBlocksThanPreparedMatchPreparedSizeBlocks)
{
    // Both processors need the same settings and their own fresh state. A hold of 3 does not
    // divide 64 (21 · 3 + 1), so holds straddle the piece boundaries and a restart at one would
    // show.
    auto makeCrushed = []
    {
        auto fixture = std::make_unique<test::ProcessorFixture> (44100.0, 64);
        fixture->set ("bits", 3.3f);
        fixture->set ("Rate", 3.0f);
        fixture->set ("drywet", 0.7f);
        fixture->prepare();
        return fixture;
    };

    const auto in = test::makeSine (220.0, 44100.0, 1000, 2, 0.9f);

    auto whole = in;
    auto longBlocks = makeCrushed();
    longBlocks->process (whole);

    auto pieces = in;
    auto shortBlocks = makeCrushed();
    for (int start = 0; start < pieces.getNumSamples(); start += 64)
    {
        // This buffer refers to the samples of pieces without copying them, so processing writes
        // back there. The sizes are 15 times 64 and a final 40.
        juce::AudioBuffer<float> piece (pieces.getArrayOfWritePointers(), 2, start, std::min (64, 1000 - start));
        shortBlocks->process (piece);
    }

    EXPECT_EQ (test::maxDifference (whole, pieces), 0.0f);
    EXPECT_GT (test::maxDifference (whole, in), 0.01f);

    // The meters see the peak of the whole long block, not only of its last piece.
    auto loudThenQuiet = test::makeSine (220.0, 44100.0, 1000, 2, 0.9f);
    // The second half now peaks at 0.09, so a meter that kept only the final piece would miss the
    // expected 0.9.
    loudThenQuiet.applyGain (500, 500, 0.1f);
    longBlocks->process (loudThenQuiet);
    EXPECT_NEAR (longBlocks->processor->inputLevel.load(), 0.9f, 0.01f);
}

TEST (ProcessorSignal, MidiPassesUnchangedAndUnpreparedBlocksAreLeftAlone)
{
    test::ProcessorFixture fixture;
    auto block = test::makeSine (1000.0, fixture.sampleRate, 256);
    const auto original = block;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 90), 100);
    const auto midiCopy = midi;

    // prepare() has not run yet, so the audio must come back bit for bit. The same MIDI buffer
    // goes on to the second call, so the comparison at the end covers both.
    fixture.processor->processBlock (block, midi);
    EXPECT_EQ (test::maxDifference (block, original), 0.0f);

    fixture.prepare();
    fixture.processor->processBlock (block, midi);

    ASSERT_EQ (midi.getNumEvents(), midiCopy.getNumEvents());
    auto expected = midiCopy.cbegin();
    for (const auto metadata : midi)
    {
        const auto other = *expected++;
        EXPECT_EQ (metadata.samplePosition, other.samplePosition);
        EXPECT_EQ (metadata.getMessage().getDescription(), other.getMessage().getDescription());
    }
}
