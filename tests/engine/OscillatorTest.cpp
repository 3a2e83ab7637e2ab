/*
 * Drives an Oscillator directly, without a processor, and reads its phase and frequency off the
 * samples it writes. Most checks use the rising saw, whose value is 2 × phase - 1, so that a
 * sample gives the phase and a difference gives the frequency. Settings go in by parameter
 * identifier, then prepare, then run; phase carries over from one run to the next. A rate set
 * after prepare glides instead of jumping, which the last test relies on.
 */
#include "dsp/Oscillator.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct OscillatorFixture
    {
        explicit OscillatorFixture (double rate = 48000.0) : sampleRate (rate) {}

        // The one Oscillator answers to the identifiers of all three LFOs, which is why the tests
        // can pick waveform1, waveform2 or waveform3 freely.
        void set (const char* id, float value) { lfo.parameterChanged (id, value); }

        juce::AudioBuffer<float> run (int numSamples, double bpm = 120.0, bool playing = false, double ppq = 0.0)
        {
            juce::AudioBuffer<float> out (1, numSamples);
            lfo.process (out, numSamples, bpm, playing, ppq);
            return out;
        }

        double sampleRate;
        Oscillator lfo;
    };

    // Frequency from a rising saw, which steps by 2 × (frequency / sample rate) per sample,
    // measured over a span of samples without a wrap.
    double sawFrequencyAt (const juce::AudioBuffer<float>& saw, int i, double sampleRate, int span = 1)
    {
        // A wrap inside the span would give a negative or far too small result. A wider span also
        // spreads out the float rounding of samples near -1, where a step at 2 Hz and 48 kHz is
        // only about 0.00008.
        return (saw.getSample (0, i + span) - saw.getSample (0, i)) / (2.0 * span) * sampleRate;
    }
}

TEST (Oscillator, WaveformsStartAtTheirPhaseZeroValues)
{
    struct Case { int waveform; float first; };

    // Sample and hold starts at 0 because it has drawn nothing before its first wrap.
    for (const auto& c : { Case { 0, 0.0f }, Case { 1, 1.0f }, Case { 2, -1.0f }, Case { 3, 1.0f }, Case { 4, 0.0f } })
    {
        OscillatorFixture fixture;
        fixture.set ("waveform1", (float) c.waveform);
        fixture.lfo.prepare (fixture.sampleRate);
        const auto out = fixture.run (4);
        EXPECT_FLOAT_EQ (out.getSample (0, 0), c.first) << "waveform " << c.waveform;
    }
}

TEST (Oscillator, SyncedFrequencyFollowsTempoAndNoteValue)
{
    struct Case { int noteIndex; const char* note; double hz; };

    // At 120 bpm there are two beats a second, and a note's frequency is 2 / its length in beats:
    // "1" lasts 4 beats and gives 0.5 Hz, "3/2" lasts 6 and gives 1/3 Hz.
    for (const auto& c : { Case { 2, "1/4", 2.0 }, Case { 0, "1", 0.5 }, Case { 8, "3/16", 2.0 / 0.75 }, Case { 5, "3/2", 1.0 / 3.0 } })
    {
        OscillatorFixture fixture;
        fixture.set ("waveform2", 2.0f);
        fixture.set ("sync rate", 1.0f);
        fixture.set ("sync rate speed", (float) c.noteIndex);
        fixture.lfo.prepare (fixture.sampleRate);
        const auto saw = fixture.run (2000);
        EXPECT_NEAR (sawFrequencyAt (saw, 5, fixture.sampleRate, 1000), c.hz, c.hz * 1.0e-3) << c.note;
    }
}

TEST (Oscillator, PlayingTransportRealignsThePhase)
{
    struct Case { int noteIndex; double phase; };

    // The phase is the fraction of position / beats per cycle: at beat 5.5 a quarter note gives
    // 5.5 / 1, so 0.5, and a whole note 5.5 / 4 = 1.375, so 0.375.
    for (const auto& c : { Case { 2, 0.5 }, Case { 0, 0.375 } })
    {
        OscillatorFixture fixture;
        fixture.set ("waveform3", 2.0f);
        fixture.set ("sync filter", 1.0f);
        fixture.set ("sync filterFreq speed", (float) c.noteIndex);
        fixture.lfo.prepare (fixture.sampleRate);
        const auto saw = fixture.run (4, 120.0, true, 5.5);

        // The first sample uses the phase left over; the second the re-aligned phase plus a step.
        const auto step = 120.0 / 60.0 / Oscillator::beatsPerCycleForIndex (c.noteIndex) / fixture.sampleRate;
        EXPECT_FLOAT_EQ (saw.getSample (0, 0), -1.0f);
        EXPECT_NEAR (saw.getSample (0, 1), 2.0 * (c.phase + step) - 1.0, 1.0e-5);
    }

    // A stopped transport leaves a synced LFO running on from its own phase.
    OscillatorFixture stopped;
    stopped.set ("waveform1", 2.0f);
    stopped.set ("sync bit", 1.0f);
    stopped.lfo.prepare (stopped.sampleRate);
    stopped.run (100, 120.0, false, 5.5);
    // 100 samples at 2 Hz bring the phase to 200 / 48000, so the saw is at about -0.992. Following
    // the position of 5.5 would have put it near 0.
    EXPECT_NEAR (stopped.run (1, 120.0, false, 5.5).getSample (0, 0), 2.0 * 100.0 * 2.0 / 48000.0 - 1.0, 1.0e-5);
}

TEST (Oscillator, SampleAndHoldDrawsExactlyAtEachWrap)
{
    // 20 Hz at 1 kHz: a wrap every 50 samples; a saw at the same rate shows where.
    OscillatorFixture sampleHold (1000.0), saw (1000.0);
    sampleHold.set ("waveform1", 4.0f);
    saw.set ("waveform1", 2.0f);

    for (auto* fixture : { &sampleHold, &saw })
    {
        fixture->set ("rate1", 20.0f);
        fixture->lfo.prepare (1000.0);
    }

    sampleHold.lfo.setRandomSeed (99);
    const auto held = sampleHold.run (500);
    const auto phase = saw.run (500);

    int draws = 0;
    for (int i = 1; i < 500; ++i)
    {
        const auto wrapped = phase.getSample (0, i) < phase.getSample (0, i - 1);

        if (wrapped)
        {
            ++draws;
            // Relies on neighbouring draws being different, which the fixed seed makes repeatable.
            EXPECT_NE (held.getSample (0, i), held.getSample (0, i - 1)) << i;
            EXPECT_GE (held.getSample (0, i), -1.0f);
            EXPECT_LT (held.getSample (0, i), 1.0f);
        }
        else
        {
            EXPECT_EQ (held.getSample (0, i), held.getSample (0, i - 1)) << i;
        }

        if (draws == 0)
        {
            EXPECT_EQ (held.getSample (0, i), 0.0f);
        }
    }

    // A step of 0.02 wraps near samples 50, 100 and so on to 450; the tenth wrap would fall at
    // 500, just past the end.
    EXPECT_GE (draws, 9);

    // The same seed gives the same draws.
    OscillatorFixture again (1000.0);
    again.set ("waveform1", 4.0f);
    again.set ("rate1", 20.0f);
    again.lfo.prepare (1000.0);
    again.lfo.setRandomSeed (99);
    EXPECT_EQ (test::maxDifference (again.run (500), held), 0.0f);
}

TEST (Oscillator, FreeRateGlidesExponentiallyOverFiftyMilliseconds)
{
    OscillatorFixture fixture;
    fixture.set ("waveform1", 2.0f);
    fixture.lfo.prepare (fixture.sampleRate);
    fixture.run (100);

    fixture.set ("rate1", 10.0f);
    const auto saw = fixture.run (3000);
    const auto frequencyAt = [&] (int i) { return sawFrequencyAt (saw, i, fixture.sampleRate); };

    // The glide goes from 1 to 10 Hz in 2400 samples, each multiplying the rate by 10^(1/2400).
    // Half way, after 1200 steps, it is at √10, about 3.16 Hz. The phase covers only about a third
    // of a cycle in the whole run, so no wrap disturbs the differences.
    EXPECT_NEAR (frequencyAt (0), std::pow (10.0, 1.0 / 2400.0), 1.0e-3);
    EXPECT_NEAR (frequencyAt (1199), std::sqrt (10.0), 0.01);
    EXPECT_NEAR (frequencyAt (2500), 10.0, 1.0e-3);
}
