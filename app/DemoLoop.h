#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/**
    The app's built-in loop, to try presets with before any file is chosen: two bars at
    120 BPM in A minor (Am, F, C, G), a kick on every beat, a snare on two and four, a hi-hat
    between, a plucked bass on the roots and a soft chord. Stereo, 48 kHz, four seconds,
    peaks at -3 dBFS. Made by the program, the same on every start, and silent at both ends
    so that it loops without a click.
*/
class DemoLoop
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int lengthInSamples = 4 * 48000;

    /** The loop's samples. */
    static juce::AudioBuffer<float> make();

    /** The loop as a 32-bit float WAV file's bytes (what the player and the export read). */
    static juce::MemoryBlock asWav();

    /** The name the app shows for it. */
    static juce::String name() { return "Demo loop"; }
};
