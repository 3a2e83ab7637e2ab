#include "state/StateSanitiser.h"

#include "text/NumberText.h"

#include <cmath>
#include <set>

namespace
{
    const juce::Identifier paramTag { "PARAM" };
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };

    double defaultOf (const juce::RangedAudioParameter& parameter)
    {
        return (double) parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    /** What a broken value is replaced by: the setting as it is now, or, should even that be
        broken (a host may have sent a NaN), the parameter's default. */
    double currentOrDefault (juce::AudioProcessorValueTreeState& parameters, const juce::RangedAudioParameter& parameter)
    {
        const auto current = (double) parameters.getRawParameterValue (parameter.paramID)->load();
        return std::isfinite (current) ? StateSanitiser::limitToParameter (parameter, current) : defaultOf (parameter);
    }
}

std::optional<double> StateSanitiser::parseFiniteNumber (const juce::String& text)
{
    return NumberText::parse (text);
}

double StateSanitiser::limitToParameter (const juce::RangedAudioParameter& parameter, double value)
{
    const auto& range = parameter.getNormalisableRange();
    const auto limited = juce::jlimit ((double) range.start, (double) range.end, value);

    // Choices and switches hold whole indexes only.
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return std::round (limited);

    return limited;
}

void StateSanitiser::sanitiseIncoming (juce::XmlElement& state, juce::AudioProcessorValueTreeState& parameters)
{
    // Walk from the end, so that the last PARAM of an identifier is the one kept.
    std::set<juce::String> seen;

    for (auto index = state.getNumChildElements(); --index >= 0;)
    {
        auto* element = state.getChildElement (index);
        const auto id = element->getStringAttribute (idAttribute);
        auto* parameter = element->hasTagName (paramTag.toString()) ? parameters.getParameter (id) : nullptr;

        if (parameter == nullptr || ! seen.insert (id).second)
        {
            state.removeChildElement (element, true);
            continue;
        }

        // A PARAM holds its identifier and its value, nothing else: other attributes, a
        // second "value" (the tree would take the last one) and children are dropped.
        const auto text = element->getStringAttribute (valueAttribute);
        element->removeAllAttributes();
        element->deleteAllChildElements();
        element->setAttribute (idAttribute, id);

        // The value goes on in one spelling that every reader takes the same way, whatever
        // the locale of the process it runs in.
        const auto written = parseFiniteNumber (text);
        const auto value = written ? limitToParameter (*parameter, *written) : currentOrDefault (parameters, *parameter);
        element->setAttribute (valueAttribute, NumberText::format (value));
    }

    // A state written before a parameter existed (its version hint is above the first
    // release's) was made without it, so it means its default: the converter off, say, not
    // left as the instance had it. Missing parameters of the first release keep their value.
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || ranged->getVersionHint() <= 1 || seen.count (ranged->paramID) > 0)
            continue;

        auto* element = state.createNewChildElement (paramTag.toString());
        element->setAttribute (idAttribute, ranged->paramID);
        element->setAttribute (valueAttribute, NumberText::format (defaultOf (*ranged)));
    }
}

void StateSanitiser::sanitiseOutgoing (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idAttribute).toString());
        const auto& value = child.getProperty (valueAttribute);

        // Numbers are checked as numbers: their text would be made from the non-finite value.
        const auto finite = value.isDouble() || value.isInt() || value.isInt64() ? std::isfinite ((double) value)
                                                                                  : parseFiniteNumber (value.toString()).has_value();

        if (parameter != nullptr && ! finite)
            child.setProperty (valueAttribute, defaultOf (*parameter), nullptr);
    }
}

std::unique_ptr<juce::XmlElement> StateSanitiser::createXml (const juce::ValueTree& state)
{
    // As the tree's own createXml, but numbers are written by NumberText: the framework
    // writes them through a stream that takes the process's locale (a decimal comma).
    auto xml = std::make_unique<juce::XmlElement> (state.getType());

    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto name = state.getPropertyName (i);
        const auto& value = state.getProperty (name);
        xml->setAttribute (name, value.isDouble() ? NumberText::format ((double) value) : value.toString());
    }

    for (const auto& child : state)
        xml->addChildElement (createXml (child).release());

    return xml;
}
