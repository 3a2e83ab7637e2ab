#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/**
    Numbers as text, the same in every locale.

    Hosts run plugins inside their own process, and many set that process's C and C++
    locales to the user's (a decimal comma in most of Europe). The C library's and the
    standard streams' conversions follow those locales, and so does the framework's
    String (double); a state written or read through them would change its meaning with
    the host. Everything the product stores, loads or is given on a command line goes
    through these functions instead, which always write and read a decimal point.
*/
class NumberText
{
public:
    /** A finite decimal number, the whole text (spaces around it aside): an optional sign,
        digits with an optional point, an optional exponent. Hexadecimal numbers, "inf",
        "nan" and anything after the number are refused. */
    static std::optional<double> parse (std::string_view text);
    static std::optional<double> parse (const juce::String& text);

    /** Reads the decimal number at the start of the text and says where it stops: for
        numbers followed by a unit ("4.5 dB"). */
    struct Prefix
    {
        double value;
        size_t length;
    };

    static std::optional<Prefix> parsePrefix (std::string_view text);

    /** The shortest text that reads back as exactly the same double; whole numbers keep a
        ".0" so that they still look like numbers of a continuous setting. */
    static juce::String format (double value);

    /** The value with a fixed number of digits after the point. */
    static juce::String format (double value, int decimalPlaces);

    /** The value with at most the given number of significant digits, as C's "%g" writes
        it in the "C" locale. */
    static juce::String formatSignificant (double value, int significantDigits);

    /** True when the user's locale (the process's or, failing that, the environment's)
        writes a decimal comma, so that typed text may use one. */
    static bool userWritesDecimalComma();
};
