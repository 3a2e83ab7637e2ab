/*
 * Converts doubles to and from text with std::from_chars and std::to_chars, which take no notice
 * of any locale. Reading rests on parsePrefix(), which stops where the number ends; parse() trims
 * the text first and then insists that nothing is left over. Failed reads give an empty optional.
 * Locales are consulted just to report whether the user writes a decimal comma, which leaves the
 * conversions themselves unchanged.
 */
#include "text/NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <locale>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <langinfo.h>
 #include <locale.h>
#endif

namespace
{
    // std::isspace would follow the C locale, so the accepted characters are spelt out.
    bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view trimmed (std::string_view text) noexcept
    {
        while (! text.empty() && isSpace (text.front()))
            text.remove_prefix (1);

        while (! text.empty() && isSpace (text.back()))
            text.remove_suffix (1);

        return text;
    }

    /** The value in the given form and precision; the shortest form should it not fit. */
    juce::String formatWithPrecision (double value, std::chars_format form, int precision)
    {
        // Room for the longest fixed form: a sign, 309 digits before the point, the point and the
        // 30 decimals that callers are limited to make 341 characters.
        char buffer[400];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, form, precision);

        if (result.ec != std::errc())
            return NumberText::format (value);

        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }

    /** The environment's decimal point, read without touching the process's locale. */
    bool environmentWritesDecimalComma()
    {
       #if JUCE_WINDOWS
        wchar_t separator[8] {};
        // The call returns 0 when it fails, which counts as no comma.
        return GetLocaleInfoEx (LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 0 && separator[0] == L',';
       #else
        const auto numeric = newlocale (LC_NUMERIC_MASK, "", static_cast<locale_t> (nullptr));

        if (numeric == static_cast<locale_t> (nullptr))
            return false;

        const auto* radix = nl_langinfo_l (RADIXCHAR, numeric);
        // Compared before the locale is freed, since radix may point into its data.
        const auto comma = radix != nullptr && radix[0] == ',';
        freelocale (numeric);
        return comma;
       #endif
    }
}

std::optional<NumberText::Prefix> NumberText::parsePrefix (std::string_view text)
{
    // from_chars takes no plus sign; a number may still be written with one.
    const auto plus = ! text.empty() && text.front() == '+';
    // Still a view into the same characters, so the length returned below includes the plus: "+4.5
    // dB" gives 4.5 and length 4.
    const auto digits = plus ? text.substr (1) : text;

    // Without the second test "+-5" would pass, as from_chars accepts the minus left after the
    // plus.
    if (digits.empty() || (plus && digits.front() == '-'))
        return {};

    double value = 0.0;
    const auto [end, error] = std::from_chars (digits.data(), digits.data() + digits.size(), value, std::chars_format::general);

    // An exponent too large for a double, as in "1e999", is reported as an error and refused too.
    if (error != std::errc() || ! std::isfinite (value))
        return {};

    // from_chars also reads "inf", "nan" and "infinity"; those are not finite and were
    // refused above. What it does not read (a hexadecimal "0x", a comma) ends the number.
    return Prefix { value, (size_t) (end - text.data()) };
}

std::optional<double> NumberText::parse (std::string_view text)
{
    const auto number = trimmed (text);
    const auto prefix = parsePrefix (number);

    // "4.5 dB" stops after 3 of its 6 characters and is refused.
    if (! prefix || prefix->length != number.size())
        return {};

    return prefix->value;
}

std::optional<double> NumberText::parse (const juce::String& text)
{
    return parse (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::String NumberText::format (double value)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    jassert (result.ec == std::errc());
    std::string_view text (buffer, (size_t) (result.ptr - buffer));

    // 3 becomes "3.0", while "1e+30" already shows an exponent. The finite test keeps the suffix
    // off "inf".
    if (std::isfinite (value) && text.find_first_of (".e") == std::string_view::npos)
        return juce::String (text.data(), text.size()) + ".0";

    return juce::String (text.data(), text.size());
}

juce::String NumberText::format (double value, int decimalPlaces)
{
    return formatWithPrecision (value, std::chars_format::fixed, juce::jlimit (0, 30, decimalPlaces));
}

juce::String NumberText::formatSignificant (double value, int significantDigits)
{
    // At least one digit, since the general form treats a precision of 0 as 1.
    return formatWithPrecision (value, std::chars_format::general, juce::jlimit (1, 30, significantDigits));
}

bool NumberText::userWritesDecimalComma()
{
    // The C and C++ locales can be set separately, so both are asked before the environment. The
    // first comma found settles it.
    if (const auto* conventions = std::localeconv(); conventions != nullptr && conventions->decimal_point != nullptr
                                                     && conventions->decimal_point[0] == ',')
        return true;

    if (std::use_facet<std::numpunct<char>> (std::locale()).decimal_point() == ',')
        return true;

    return environmentWritesDecimalComma();
}
