#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Cleans a parameter tree read from a state blob before it replaces the current state, and
    a tree about to be written, so that damage in a session file or a preset never reaches
    the sound and is never written back.

    On the way in, for every PARAM element:
    - an unknown identifier, or an element of another kind, is dropped, and so is anything
      in a PARAM besides its identifier and one value;
    - of several PARAMs with the same identifier the last one counts;
    - a value that is not a finite number (missing, "nan", "inf", "abc") is replaced by the
      parameter's current value;
    - a finite value is limited to the parameter's range; choices and switches become a
      valid index.
    Values are read and written by NumberText, the same in every locale.
*/
class StateSanitiser
{
public:
    /** Cleans the children of a state tree's XML in place, against the tree's parameters. */
    static void sanitiseIncoming (juce::XmlElement& state, juce::AudioProcessorValueTreeState& parameters);

    /** Replaces any value that is not a finite number in a copy of the tree about to be
        saved by the parameter's default (a host may have set a parameter to NaN). Runs on
        the tree, before it becomes text. */
    static void sanitiseOutgoing (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters);

    /** The tree as XML, its numbers written the same in every locale. */
    static std::unique_ptr<juce::XmlElement> createXml (const juce::ValueTree& state);

    /** Reads a whole text as a finite decimal number; nothing for anything else. */
    static std::optional<double> parseFiniteNumber (const juce::String& text);

    /** The nearest value that the parameter can hold, in its own units. */
    static double limitToParameter (const juce::RangedAudioParameter& parameter, double value);
};
