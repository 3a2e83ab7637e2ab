#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    Reads a value typed into a control's text box: a decimal number, optionally followed by
    a "k" for thousands and a unit ("8 bit", "-6 dB", "1.2k", "440 Hz", "20 samples", "35 %").
    Anything else is not a value. A decimal point is read in every locale, a decimal comma
    where the user's locale writes one.
*/
class ValueTextParser
{
public:
    /** The number in the text, or nothing when the text is not a number with a unit. */
    static std::optional<double> parse (const juce::String& text);

    /** The same, saying whether a decimal comma is read. */
    static std::optional<double> parse (const juce::String& text, bool decimalComma);
};
