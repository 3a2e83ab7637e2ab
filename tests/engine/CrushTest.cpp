#include "dsp/Crush.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    constexpr double sampleRate = 48000.0;

    // A crusher fed directly, with control buffers that carry no LFO contribution.
    struct CrushFixture
    {
        explicit CrushFixture (float bits = 24.0f, float rate = 1.0f, bool notifyBeforePrepare = true)
        {
            if (notifyBeforePrepare)
            {
                crush.parameterChanged ("bits", bits);
                crush.parameterChanged ("Rate", rate);
            }

            crush.prepare (sampleRate, 4096);
        }

        juce::AudioBuffer<float> run (juce::AudioBuffer<float> block)
        {
            bitDepth.setSize (1, block.getNumSamples());
            holdLength.setSize (1, block.getNumSamples());
            bitDepth.clear();
            holdLength.clear();
            crush.process (block, bitDepth, holdLength);
            return block;
        }

        Crush crush;
        juce::AudioBuffer<float> bitDepth, holdLength;
    };

    // Distinct values on the 24-bit grid, so the quantiser leaves them exact.
    juce::AudioBuffer<float> ramp (int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, (float) (i + 1) / 1024.0f * (c == 0 ? 1.0f : -1.0f));

        return buffer;
    }
}

TEST (Crush, OneBitGivesFiveLevelsAndRoundsHalvesAwayFromZero)
{
    CrushFixture fixture (1.0f);
    juce::AudioBuffer<float> sine (1, 480);

    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample (0, i, std::sin (juce::MathConstants<float>::twoPi * (float) i / 480.0f));

    const auto out = fixture.run (sine);
    std::set<float> levels (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
    EXPECT_EQ (levels, (std::set<float> { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f }));

    struct Case { float in, out; };
    for (const auto& c : { Case { 0.25f, 0.5f }, Case { -0.25f, -0.5f }, Case { 0.24f, 0.0f },
                           Case { 0.76f, 1.0f }, Case { 1.3f, 1.5f } })
    {
        juce::AudioBuffer<float> one (1, 1);
        one.setSample (0, 0, c.in);
        EXPECT_FLOAT_EQ (fixture.run (one).getSample (0, 0), c.out) << c.in;
    }
}

TEST (Crush, TwentyFourBitsStayWithinHalfAStep)
{
    CrushFixture fixture (24.0f);
    const auto in = test::makeSine (997.0, sampleRate, 1000, 2, 0.9f);
    const auto out = fixture.run (in);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_LE (std::abs (out.getSample (c, i) - in.getSample (c, i)), std::ldexp (1.0f, -25)) << i;
}

TEST (Crush, RateFourHoldsEveryFourthSampleAndRestartsOnRateChange)
{
    CrushFixture fixture (24.0f, 4.0f);
    const auto in = ramp (16);
    const auto out = fixture.run (in);

    for (int c = 0; c < 2; ++c)
    {
        // Nothing held yet for the first three samples; then a new value every fourth.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (out.getSample (c, i), 0.0f);

        for (int i = 3; i < 16; ++i)
            EXPECT_FLOAT_EQ (out.getSample (c, i), in.getSample (c, 3 + 4 * ((i - 3) / 4))) << c << ":" << i;
    }

    // Mid-period (counter at 2), a "Rate" notification restarts the period, even unchanged:
    // three more samples of the held value, then a new one.
    fixture.run (ramp (2));
    fixture.crush.parameterChanged ("Rate", 4.0f);
    const auto next = ramp (8);
    const auto after = fixture.run (next);

    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (after.getSample (0, i), in.getSample (0, 15)) << i;

    EXPECT_FLOAT_EQ (after.getSample (0, 3), next.getSample (0, 3));
}

TEST (Crush, ShrinkingHoldLengthWrapsTheCounter)
{
    CrushFixture fixture (24.0f, 1.0f);
    const auto in = ramp (12, 1);
    auto block = in;
    juce::AudioBuffer<float> bitDepth (1, 12), holdLength (1, 12);
    bitDepth.clear();

    // Base 1 plus 9 from the LFO: a hold of 10 for seven samples, then 1 + 2 = 3.
    for (int i = 0; i < 12; ++i)
        holdLength.setSample (0, i, i < 7 ? 9.0f : 2.0f);

    fixture.crush.process (block, bitDepth, holdLength);

    // Counter 7 with a hold of 3 goes to (7 + 1) mod 3 = 2, then wraps to 0 at sample 8.
    EXPECT_EQ (block.getSample (0, 7), 0.0f);
    EXPECT_FLOAT_EQ (block.getSample (0, 8), in.getSample (0, 8));
    EXPECT_FLOAT_EQ (block.getSample (0, 11), in.getSample (0, 11));

    // The control buffers come back holding the final per-sample settings.
    EXPECT_FLOAT_EQ (holdLength.getSample (0, 0), 10.0f);
    EXPECT_FLOAT_EQ (holdLength.getSample (0, 11), 3.0f);
    EXPECT_FLOAT_EQ (bitDepth.getSample (0, 0), 24.0f);
}

TEST (Crush, BitDepthSweepsUpOverFiftyMillisecondsWhenNeverNotified)
{
    CrushFixture swept (24.0f, 1.0f, false);
    swept.run (juce::AudioBuffer<float> (2, 2400));
    const auto& control = swept.bitDepth;

    EXPECT_FLOAT_EQ (control.getSample (0, 0), 1.0f);
    EXPECT_NEAR (control.getSample (0, 1199), 12.0f, 0.01f);
    EXPECT_FLOAT_EQ (control.getSample (0, 2399), 24.0f);

    for (int i = 100; i < 2399; ++i)
        ASSERT_NEAR (control.getSample (0, i) - control.getSample (0, i - 1), 0.01f, 1.0e-4f) << i;

    // A notification before the first preparation starts the control at its value.
    CrushFixture direct (24.0f, 1.0f, true);
    direct.run (juce::AudioBuffer<float> (2, 16));
    EXPECT_FLOAT_EQ (direct.bitDepth.getSample (0, 0), 24.0f);
}
