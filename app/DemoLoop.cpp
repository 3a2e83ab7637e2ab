/*
 * Synthesises the loop by adding one note after another into a single stereo buffer. The voices
 * share a Mixer, which places a sample by index and pan, and take their start in seconds. make()
 * lays the drums first, then bass and chords, and scales the finished sum once; asWav() wraps that
 * result as a file in memory. The hat and the snare draw from one noise generator, so the order of
 * their calls is part of the sound.
 */
#include "app/DemoLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double beatSeconds = 0.5;

    // Equal temperament around note 69 at 440 Hz: note 57 is twelve steps lower and gives 220 Hz.
    double noteHz (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

    /** Adds to both channels, placed by pan (-1 left to 1 right, equal power). */
    struct Mixer
    {
        juce::AudioBuffer<float>& out;

        void add (int sample, double value, double pan = 0.0) const
        {
            // Samples outside the buffer are dropped, so a note running past the end would be cut
            // there, not wrapped to the start.
            if (sample < 0 || sample >= out.getNumSamples())
                return;

            // Maps pan -1 to 1 onto angles 0 to pi/2. The squares of cosine and sine add up to
            // one, so the power stays the same; the centre gives both sides about 0.707.
            const auto angle = (pan + 1.0) * juce::MathConstants<double>::pi / 4.0;
            out.addSample (0, sample, (float) (value * std::cos (angle)));
            out.addSample (1, sample, (float) (value * std::sin (angle)));
        }
    };

    /** A fade over the last few milliseconds of a note, so that none ends with a step. */
    double tail (double t, double length, double fadeSeconds = 0.01)
    {
        // Stays at 1 until fadeSeconds before the end, then falls in a line: with 0.01, a sample 5
        // ms before the end is halved.
        return juce::jlimit (0.0, 1.0, (length - t) / fadeSeconds);
    }

    void kick (const Mixer& mix, double start)
    {
        const auto first = (int) std::lround (start * DemoLoop::sampleRate);
        const double length = 0.45;
        double phase = 0.0;

        for (int i = 0; i < (int) (length * DemoLoop::sampleRate); ++i)
        {
            const auto t = i / DemoLoop::sampleRate;
            // The pitch drops from 140 Hz at the start towards 45 Hz; after 0.03 s it is near 80
            // Hz.
            const auto hz = 45.0 + 95.0 * std::exp (-t / 0.03);
            mix.add (first + i, 0.9 * std::sin (phase) * std::exp (-t / 0.12) * tail (t, length));
            // The phase is summed step by step because the frequency changes; sin (twoPi * hz * t)
            // would bend the pitch by more than hz says.
            phase += twoPi * hz / DemoLoop::sampleRate;
        }
    }

    /** Deterministic white noise, -1 to 1. */
    struct Noise
    {
        // The fixed seed makes the loop come out the same on each call of make().
        uint32_t state = 0x2545f491u;

        double next()
        {
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits, divided by 2 to the 23rd, run from 0 to just under 2 before the 1
            // comes off. The unsigned state wraps on overflow by the rules of the language.
            return (double) (state >> 8) / (double) (1u << 23) - 1.0;
        }
    };

    void hat (const Mixer& mix, Noise& noise, double start)
    {
        const auto first = (int) std::lround (start * DemoLoop::sampleRate);
        const double length = 0.06;
        double previous = 0.0, previousDifference = 0.0;

        for (int i = 0; i < (int) (length * DemoLoop::sampleRate); ++i)
        {
            const auto t = i / DemoLoop::sampleRate;
            // Two first differences: white noise tilted to the highs.
            const auto x = noise.next();
            const auto difference = x - previous;
            const auto high = difference - previousDifference;
            previous = x;
            previousDifference = difference;
            mix.add (first + i, 0.06 * high * std::exp (-t / 0.015) * tail (t, length), 0.3);
        }
    }

    void snare (const Mixer& mix, Noise& noise, double start)
    {
        const auto first = (int) std::lround (start * DemoLoop::sampleRate);
        const double length = 0.25;
        double previous = 0.0;

        for (int i = 0; i < (int) (length * DemoLoop::sampleRate); ++i)
        {
            const auto t = i / DemoLoop::sampleRate;
            const auto x = noise.next();
            // Halving the difference of two values between -1 and 1 keeps the result in that
            // range.
            const auto rattle = 0.5 * (x - previous);
            previous = x;
            const auto body = std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.04);
            mix.add (first + i, (0.35 * rattle * std::exp (-t / 0.07) + 0.3 * body) * tail (t, length), -0.1);
        }
    }

    /** A plucked tone: a few harmonics that die away faster the higher they are. */
    void pluck (const Mixer& mix, double start, double length, int midiNote, double level, double pan)
    {
        const auto first = (int) std::lround (start * DemoLoop::sampleRate);
        const auto hz = noteHz (midiNote);

        for (int i = 0; i < (int) (length * DemoLoop::sampleRate); ++i)
        {
            const auto t = i / DemoLoop::sampleRate;
            double value = 0.0;

            // Harmonic 1 decays at 7 per second and harmonic 6 at 27, so the tone starts bright
            // and soon becomes mellow.
            for (int harmonic = 1; harmonic <= 6; ++harmonic)
                value += std::sin (twoPi * hz * harmonic * t) / harmonic * std::exp (-t * (3.0 + 4.0 * harmonic));

            mix.add (first + i, level * value * tail (t, length), pan);
        }
    }

    /** A soft chord note: a slow attack, two slightly detuned sines. */
    void pad (const Mixer& mix, double start, double length, int midiNote, double level, double pan)
    {
        const auto first = (int) std::lround (start * DemoLoop::sampleRate);
        const auto hz = noteHz (midiNote);

        for (int i = 0; i < (int) (length * DemoLoop::sampleRate); ++i)
        {
            const auto t = i / DemoLoop::sampleRate;
            const auto attack = juce::jmin (1.0, t / 0.08);
            // At 220 Hz the two sines lie at 219.56 and 220.44 Hz and beat slowly, not quite once
            // a second.
            const auto value = std::sin (twoPi * hz * 0.998 * t) + std::sin (twoPi * hz * 1.002 * t);
            mix.add (first + i, level * value * attack * tail (t, length, 0.06), pan);
        }
    }
}

juce::AudioBuffer<float> DemoLoop::make()
{
    juce::AudioBuffer<float> loop (2, lengthInSamples);
    // Needed because a new AudioBuffer's samples are not initialised and the voices only add to
    // them.
    loop.clear();
    const Mixer mix { loop };
    Noise noise;

    // Am, F, C, G: a second each, the root and the chord's three notes.
    const int chords[4][4] = { { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 48, 60, 64, 67 }, { 43, 59, 62, 67 } };

    for (int beat = 0; beat < 8; ++beat)
    {
        const auto start = beat * beatSeconds;
        kick (mix, start);
        hat (mix, noise, start + beatSeconds / 2.0);

        if (beat % 2 == 1)
            snare (mix, noise, start);
    }

    for (int bar = 0; bar < 4; ++bar)
    {
        const auto* chord = chords[bar];
        const auto start = bar * 1.0;

        // Plucks start 0.25 s apart and last 0.24 s, so one has faded out before the next begins.
        for (int eighth = 0; eighth < 4; ++eighth)
            pluck (mix, start + eighth * 0.25, 0.24, chord[0], 0.22, 0.0);

        // Entry 0 is the bass root and is left out here; notes 1, 2 and 3 are panned to -0.5, 0
        // and 0.5.
        for (int note = 1; note < 4; ++note)
            pad (mix, start, 0.98, chord[note], 0.035, (note - 2) * 0.5);
    }

    // Peaks at -3 dBFS.
    const auto peak = juce::jmax (loop.getMagnitude (0, 0, lengthInSamples), loop.getMagnitude (1, 0, lengthInSamples));

    // One gain for both channels keeps the stereo balance; the test avoids a division by zero on a
    // silent buffer.
    if (peak > 0.0f)
        loop.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);

    return loop;
}

juce::MemoryBlock DemoLoop::asWav()
{
    const auto loop = make();
    juce::MemoryBlock bytes;

    {
        // The inner scope ends the writer before bytes is returned: its destructor completes the
        // WAV header, and the stream it owns then trims the block to the size written.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate, 2, 32, {}, 0));
        jassert (writer != nullptr);

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (loop, 0, loop.getNumSamples());
    }

    return bytes;
}
