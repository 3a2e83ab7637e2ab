#pragma once

// Patches that every format must play exactly as the renderer does from the first sample
// on, when a host sets them before the first block, and the programme material they run on.
// Every value differs from its parameter's default, so each one is a real change for every
// host (a host writes a port only where it differs).

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace test
{
    struct PatchValue
    {
        const char* id;    // the parameter's identifier, as the renderer's --set takes it
        const char* name;  // the parameter's name, as hosts list it
        float value;       // in the parameter's own units; a choice's index
        const char* text;  // what a host's text entry takes: the number, or the choice's name
    };

    struct StartPatch
    {
        const char* name;
        std::vector<PatchValue> values;
    };

    inline const std::vector<StartPatch>& startPatches()
    {
        static const std::vector<StartPatch> patches {
            { "defaults", {} },
            { "wet 3 bits, triangle LFO on the depth",
              { { "bits", "Bit quality", 3.0f, "3" }, { "drywet", "Dry/Wet", 1.0f, "1" },
                { "amount1", "Mod. BIT amount", 6.0f, "6" }, { "rate1", "LFO BIT freq.", 2.5f, "2.5" },
                { "waveform1", "Waveform BIT", 1.0f, "Triangular" } } },
            { "hold 4", { { "Rate", "Rate", 4.0f, "4" }, { "drywet", "Dry/Wet", 0.8f, "0.8" } } },
            { "low-pass, Q 5",
              { { "filter_active", "Filter active", 1.0f, "1" }, { "quality", "Filter quality", 5.0f, "5" },
                { "frequency", "freq", 900.0f, "900" }, { "bits", "Bit quality", 8.0f, "8" } } },
            { "high-pass, Q 2",
              { { "filter_active", "Filter active", 1.0f, "1" }, { "filter type", "filter type", 1.0f, "highpass" },
                { "quality", "Filter quality", 2.0f, "2" }, { "frequency", "freq", 2500.0f, "2500" } } },
            { "band-pass, Q 8, LFO on the cutoff",
              { { "filter_active", "Filter active", 1.0f, "1" }, { "filter type", "filter type", 2.0f, "bandpass" },
                { "quality", "Filter quality", 8.0f, "8" }, { "frequency", "freq", 1200.0f, "1200" },
                { "amount3", "Mod. FILTER amount", 3000.0f, "3000" }, { "rate3", "LFO FILTER freq.", 1.5f, "1.5" } } },
            { "post filter",
              { { "filter_active", "Filter active", 1.0f, "1" }, { "pre / post", "pre / post", 1.0f, "post" },
                { "bits", "Bit quality", 6.0f, "6" }, { "frequency", "freq", 3000.0f, "3000" },
                { "quality", "Filter quality", 1.5f, "1.5" } } },
            { "gains", { { "Gain In", "Gain In", 6.0f, "6" }, { "Gain Out", "Gain Out", -4.5f, "-4.5" },
                         { "bits", "Bit quality", 5.0f, "5" }, { "drywet", "Dry/Wet", 0.3f, "0.3" } } },
            { "saw LFO on the hold",
              { { "amount2", "Mod. RATE amount", 20.0f, "20" }, { "rate2", "LFO RATE freq.", 3.0f, "3" },
                { "waveform2", "Waveform RATE", 2.0f, "Saw up" }, { "drywet", "Dry/Wet", 1.0f, "1" } } },
            { "synced LFO, transport stopped",
              { { "sync bit", "sync bit active", 1.0f, "1" }, { "sync bit speed", "time signature bit", 4.0f, "1/16" },
                { "amount1", "Mod. BIT amount", 10.0f, "10" }, { "bits", "Bit quality", 10.0f, "10" },
                { "drywet", "Dry/Wet", 1.0f, "1" } } },
        };

        return patches;
    }

    /** One second of stereo programme at 48 kHz: two tones, a little noise, and another
        phase on each channel. */
    inline juce::AudioBuffer<float> makeStartProgramme()
    {
        constexpr double sampleRate = 48000.0;
        juce::AudioBuffer<float> buffer (2, 48000);
        juce::uint32 noise = 777;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const auto white = (double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0;

            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, (float) (0.45 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t + c)
                                                 + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 2710.0 * t)
                                                 + 0.05 * white));
        }

        return buffer;
    }

    /** Where two equally sized buffers first differ, as "none" or "sample N, largest
        difference D". */
    inline juce::String describeDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return "sizes differ: " + juce::String (a.getNumChannels()) + " x " + juce::String (a.getNumSamples()) + " and "
                 + juce::String (b.getNumChannels()) + " x " + juce::String (b.getNumSamples());

        int first = -1;
        float largest = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
        {
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto x = a.getSample (c, i), y = b.getSample (c, i);

                if (std::memcmp (&x, &y, sizeof (float)) != 0)
                {
                    first = first < 0 ? i : juce::jmin (first, i);
                    largest = juce::jmax (largest, std::abs (x - y));
                }
            }
        }

        return first < 0 ? juce::String ("none") : "from sample " + juce::String (first) + ", largest difference " + juce::String (largest);
    }
}
