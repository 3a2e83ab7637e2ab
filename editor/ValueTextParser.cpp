#include "editor/ValueTextParser.h"

#include <cmath>
#include <cstdlib>

std::optional<double> ValueTextParser::parse (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();

    if (trimmed.empty())
        return {};

    char* end = nullptr;
    auto value = std::strtod (trimmed.c_str(), &end);

    // strtod also reads "nan", "inf" and hexadecimal numbers; none of them is a setting.
    if (end == trimmed.c_str() || ! std::isfinite (value) || trimmed.find_first_of ("xXnN") < (size_t) (end - trimmed.c_str()))
        return {};

    auto rest = juce::String (end).trim();

    if (rest.startsWithChar ('k') || rest.startsWithChar ('K'))
    {
        // "1.2k" and "1.2 kHz" are thousands; "1.2 k" alone too.
        value *= 1000.0;
        rest = rest.substring (1).trim();
    }

    // What is left may only be a unit, in letters.
    if (rest.isNotEmpty() && ! rest.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return {};

    return value;
}
