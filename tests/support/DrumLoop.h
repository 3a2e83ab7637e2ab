#pragma once

// A drum loop for the envelope follower: a kick every 500 ms on a quiet pad, each part on its
// own (so the kicks can go to the sidechain and the pad to the input), and the measure the
// follower is judged by: how much louder the crush noise is just after each kick than in the
// middle of the gaps. Header only: the host tests, which link none of the product, use it too.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace test
{
    struct DrumLoop
    {
        juce::AudioBuffer<float> kicks, pad;
        std::vector<int> hits;
        double sampleRate = 48000.0;

        /** The kicks on the pad, as one track. */
        juce::AudioBuffer<float> mixed() const
        {
            auto both = pad;

            for (int c = 0; c < both.getNumChannels(); ++c)
                both.addFrom (c, 0, kicks, c, 0, kicks.getNumSamples());

            return both;
        }
    };

    /** Stereo, seconds long: a kick (a sine falling from 150 to 45 Hz, peak 0.9, dying away
        in about 100 ms) every 500 ms from 250 ms on, and a pad (an A major chord of three
        sines) at about -30 dBFS throughout. */
    inline DrumLoop makeDrumLoop (double sampleRate, double seconds)
    {
        DrumLoop loop;
        loop.sampleRate = sampleRate;
        const auto length = (int) std::lround (seconds * sampleRate);
        loop.kicks.setSize (2, length);
        loop.pad.setSize (2, length);
        loop.kicks.clear();

        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto chord = std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                             + std::sin (juce::MathConstants<double>::twoPi * 277.18 * t)
                             + std::sin (juce::MathConstants<double>::twoPi * 329.63 * t);

            for (int c = 0; c < 2; ++c)
                loop.pad.setSample (c, i, (float) (0.012 * chord));
        }

        for (auto hit = 0.25; hit < seconds - 0.25; hit += 0.5)
        {
            const auto start = (int) std::lround (hit * sampleRate);
            loop.hits.push_back (start);
            double phase = 0.0;

            for (int i = 0; i < (int) (0.3 * sampleRate) && start + i < length; ++i)
            {
                const auto t = (double) i / sampleRate;
                phase += juce::MathConstants<double>::twoPi * (45.0 + 105.0 * std::exp (-t / 0.03)) / sampleRate;
                const auto value = (float) (0.9 * std::exp (-t / 0.05) * std::sin (phase));

                for (int c = 0; c < 2; ++c)
                    loop.kicks.setSample (c, start + i, value);
            }
        }

        return loop;
    }

    /** RMS in dB of output − reference over both channels, from sample start for length. */
    inline double differenceDecibels (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, int start, int length)
    {
        double sum = 0.0;
        int count = 0;

        for (int c = 0; c < juce::jmin (output.getNumChannels(), reference.getNumChannels()); ++c)
            for (int i = start; i < start + length && i < output.getNumSamples(); ++i, ++count)
                sum += juce::square ((double) output.getSample (c, i) - (double) reference.getSample (c, i));

        return 10.0 * std::log10 (sum / juce::jmax (1, count) + 1.0e-30);
    }

    struct Contrast
    {
        double afterHits, inGaps;
        double decibels() const { return afterHits - inGaps; }
    };

    /** How loud the crush noise (output − reference) is in the 10 ms after each hit, and in
        the middle 100 ms of the gaps between them, on average over the loop. */
    inline Contrast crushContrast (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, const DrumLoop& loop)
    {
        const auto afterHit = (int) std::lround (0.01 * loop.sampleRate);
        const auto gap = (int) std::lround (0.1 * loop.sampleRate);
        double hits = 0.0, gaps = 0.0;

        for (const auto hit : loop.hits)
        {
            hits += std::pow (10.0, differenceDecibels (output, reference, hit, afterHit) / 10.0);
            gaps += std::pow (10.0, differenceDecibels (output, reference, hit + (int) std::lround (0.2 * loop.sampleRate), gap) / 10.0);
        }

        const auto n = (double) juce::jmax<size_t> (1, loop.hits.size());
        return { 10.0 * std::log10 (hits / n + 1.0e-30), 10.0 * std::log10 (gaps / n + 1.0e-30) };
    }
}
