/*
 * Checks typed parameter values, sets them and lists what can be typed. check() finds the
 * parameter by identifier, reads the text as a number and picks its test by the parameter's
 * concrete type. apply() repeats the lookup and the reading, so it relies on check() having
 * returned an empty string for the same assignment first. describe() sorts parameters by the same
 * type tests and prints bounds and defaults in the units check() compares against.
 */
#include "cli/ParameterAssignment.h"

#include "parameters/ParameterDescriptions.h"

#include "text/NumberText.h"

#include <cmath>

namespace
{
    juce::String knownIdentifiers (juce::AudioProcessorValueTreeState& parameters)
    {
        // The base parameter type has no identifier, so the cast both gives access to it and skips
        // parameters of other kinds.
        juce::StringArray ids;

        for (auto* parameter : parameters.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ids.add ("\"" + ranged->getParameterID() + "\"");

        return ids.joinIntoString (", ");
    }

    juce::String number (double value)
    {
        // Zeros go before the point: "0.200000" becomes "0.2", and "20.000000" becomes "20." and
        // then "20". The text must contain a decimal point, or a whole number would lose its own
        // zeros.
        return NumberText::format (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }
}

juce::String ParameterAssignment::check (juce::AudioProcessorValueTreeState& parameters,
                                         const RenderOptions::Assignment& assignment)
{
    auto* parameter = parameters.getParameter (assignment.parameterID);

    if (parameter == nullptr)
        return "unknown parameter \"" + assignment.parameterID + "\"; valid identifiers are "
             + knownIdentifiers (parameters);

    const auto value = RenderOptions::parseNumber (assignment.valueText);
    const auto label = "\"" + assignment.parameterID + "\"";

    if (! value)
        return label + " expects a number, got \"" + assignment.valueText + "\"";

    // The switch and choice tests come before the general one because these types have a range
    // too, and a range test alone would let 0.5 through for a switch.
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        if (*value != 0.0 && *value != 1.0)
            return label + " is a switch: 0 or 1, got " + assignment.valueText;
    }
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // With three choices 0, 1 and 2 pass, while 3, -1 and 1.5 are refused.
        if (*value != std::floor (*value) || *value < 0.0 || *value >= choice->choices.size())
            return label + " is a choice: an index from 0 to " + juce::String (choice->choices.size() - 1)
                 + " (" + choice->choices.joinIntoString (", ") + "), got " + assignment.valueText;
    }
    else
    {
        // Compared as the float the parameter will hold: a bound as --list-params prints it
        // ("0.2") is a double just outside the float bound (0.2f is 0.2000000030), and is
        // the bound all the same; the next float beyond it is outside.
        const auto& range = parameter->getNormalisableRange();
        const auto held = (float) *value;

        if (held < range.start || held > range.end)
            return label + " must be in the range " + number (range.start) + " to " + number (range.end)
                 + ", got " + assignment.valueText;
    }

    return {};
}

void ParameterAssignment::apply (juce::AudioProcessorValueTreeState& parameters,
                                 const RenderOptions::Assignment& assignment)
{
    auto* parameter = parameters.getParameter (assignment.parameterID);
    jassert (parameter != nullptr);
    // The same reading of the text as the check's, so that what was checked is what plays.
    const auto value = (float) RenderOptions::parseNumber (assignment.valueText).value_or (0.0);
    // Hosts exchange normalised values from 0 to 1, so the value in the parameter's own units is
    // converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::String ParameterAssignment::describe (juce::AudioProcessor& processor)
{
    juce::String table = "identifier\tname\tkind\tminimum\tmaximum\tstep\tdefault\tchoices\tdescription\n";

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto& range = ranged->getNormalisableRange();
        // getDefaultValue() is normalised, unlike the range's bounds, so it is converted to match
        // the other columns.
        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        // Stays "float" for a ranged parameter that is neither a switch nor a choice.
        juce::String kind = "float", choices;

        if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
        {
            kind = "switch";
        }
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
        {
            kind = "choice";

            // Choices A and B give "0=A, 1=B", the index being what an assignment takes.
            for (int i = 0; i < choice->choices.size(); ++i)
                choices << (i > 0 ? ", " : "") << i << "=" << choice->choices[i];
        }

        // The fields must keep the header's order; an empty choices field still gets its tab, so
        // the description stays in its column.
        table << ranged->getParameterID() << "\t" << ranged->getName (100) << "\t" << kind << "\t"
              << number (range.start) << "\t" << number (range.end) << "\t" << number (range.interval) << "\t"
              << number (defaultValue) << "\t" << choices << "\t"
              << ParameterDescriptions::of (ranged->getParameterID()) << "\n";
    }

    return table;
}
