/*
 * Turns a parameter ID into an LV2 port symbol, keeping ASCII letters, digits and underscores and
 * folding each run of other characters into one underscore: "a - b" becomes "a_b", "2x" becomes
 * "_2x".
 */
#include "lv2/Lv2PortLayout.h"

juce::String Lv2PortLayout::symbolFor (const juce::String& parameterID)
{
    juce::String symbol;
    bool lastWasSeparator = false;

    for (auto c : parameterID)
    {
        const auto isSymbolCharacter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';

        if (isSymbolCharacter)
            symbol << juce::String::charToString (c);
        else if (! lastWasSeparator)
            symbol << "_";

        // An underscore from the ID is no separator here, so "a_ b" gives "a__b".
        lastWasSeparator = ! isSymbolCharacter;
    }

    // A symbol may not begin with a digit.
    if (symbol.isEmpty() || (symbol[0] >= '0' && symbol[0] <= '9'))
        symbol = "_" + symbol;

    return symbol;
}
