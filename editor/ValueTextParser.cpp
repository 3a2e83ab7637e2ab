#include "editor/ValueTextParser.h"

#include "text/NumberText.h"

std::optional<double> ValueTextParser::parse (const juce::String& text)
{
    return parse (text, NumberText::userWritesDecimalComma());
}

std::optional<double> ValueTextParser::parse (const juce::String& text, bool decimalComma)
{
    auto trimmed = text.trim();

    // "4.5" is read everywhere; "4,5" too where the user writes a decimal comma.
    if (decimalComma && ! trimmed.containsChar ('.'))
        trimmed = trimmed.replaceCharacter (',', '.');

    const auto utf8 = trimmed.toStdString();
    const auto number = NumberText::parsePrefix (utf8);

    if (! number)
        return {};

    auto value = number->value;
    auto rest = juce::String (utf8.substr (number->length)).trim();

    if (rest.startsWithChar ('k') || rest.startsWithChar ('K'))
    {
        // "1.2k" and "1.2 kHz" are thousands; "1.2 k" alone too.
        value *= 1000.0;
        rest = rest.substring (1).trim();
    }

    // What is left may only be a unit, in letters, or a per cent or degree sign.
    if (rest.isNotEmpty() && rest != "%" && rest != juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"))
        && ! rest.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return {};

    return value;
}
