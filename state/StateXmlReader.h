#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/**
    Parses the text of a state blob, which may come from a damaged or hostile session file,
    with expat, straight into the framework's XmlElement: the framework's own XML parser is
    made for trusted text (some malformed text makes it loop for ever) and never sees it.

    Only text of the shape that states and presets have is accepted: well-formed XML with one
    root element, nested at most maxDepth deep, at most maxBytes long. A document type
    declaration (and with it every entity declaration) and processing instructions are
    refused, so references are only to the five predefined entities and to characters.
    Comments are allowed and dropped; text that is not only whitespace is kept.
*/
class StateXmlReader
{
public:
    /** The XML of the first length bytes of text (up to a NUL, as the framework's reader
        stops there), or nothing for text of any other shape. */
    static std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length);

    /** How deep elements may nest. */
    static constexpr int maxDepth = 32;

    /** The longest text read; a state is about 2 kB. */
    static constexpr size_t maxBytes = 1 << 20;
};
