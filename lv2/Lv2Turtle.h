#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Writes the LV2 bundle's description files from the processor's parameter layout, so
    that names, ranges, defaults, choices and port order can never drift from the code.

    Besides what the layout holds, only the units shown to users are added here.
*/
class Lv2Turtle
{
public:
    /** manifest.ttl: the plugin, its UI and the files that describe them. */
    static juce::String manifest (const juce::String& binaryName);

    /** The plugins' and the UI's description, with one control port per parameter: the
        effect, and the same effect with two sidechain inputs. */
    static juce::String description (const juce::AudioProcessor& processor);

    /** One of the two plugins' descriptions. */
    static juce::String plugin (const juce::AudioProcessor& processor, bool withSidechain);

    /** The factory presets as LV2 presets: each one's port values and its state blob, so
        that hosts which restore either get the same sound. */
    static juce::String presets (juce::AudioProcessor& processor);

    /** The name of the description file that the manifest refers to. */
    static constexpr const char* descriptionFileName = "vozareZOZA.ttl";

    /** The name of the presets file that the manifest refers to. */
    static constexpr const char* presetsFileName = "presets.ttl";

    /** The URI of a factory preset. */
    static juce::String presetUri (int index);

    /** A number as a Turtle decimal literal (always with a point or an exponent). */
    static juce::String number (double value);
};
