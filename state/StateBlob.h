#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The state blob: the parameter tree as XML text in the framework's binary wrapper (a magic
    number, the text's length, the text and a NUL). Hosts keep it for a session, preset files
    are exactly one, and every factory preset is one. Numbers in it are written and read the
    same in every locale.
*/
class StateBlob
{
public:
    /** The type of the parameter tree: the root element of every state. */
    static const juce::Identifier stateType;

    /** The blob of a parameter tree, its values cleaned first (StateSanitiser). */
    static juce::MemoryBlock fromState (juce::ValueTree state, juce::AudioProcessorValueTreeState& parameters);

    /** The XML of a blob, or nothing for a blob whose text is not well-formed UTF-8 XML of
        the shape states have (StateXmlReader). */
    static std::unique_ptr<juce::XmlElement> toXml (const void* data, int sizeInBytes);

    /** True for a blob that holds a state of this plugin: XML whose root is the tree type
        (in any letter case). */
    static bool isStateBlob (const void* data, int sizeInBytes);
};
