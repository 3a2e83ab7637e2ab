// Every parameter's minimum, maximum and default, as --list-params prints them, is taken
// exactly as printed by the renderer's --set and --at and from a preset file; the next float
// beyond a bound is refused by the options and limited to the bound in a preset file.

#include "cli/RenderCliFixture.h"
#include "processor/BitCrusherAudioProcessor.h"
#include "support/ListedParameters.h"
#include "text/NumberText.h"

#include <cmath>
#include <map>

using test::RenderCli;

namespace
{
    /** The values of a state blob's parameters, as the numbers they hold. */
    std::map<juce::String, float> valuesIn (const juce::File& blobFile)
    {
        juce::MemoryBlock blob;
        std::map<juce::String, float> values;

        if (! blobFile.loadFileAsData (blob))
            return values;

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
            for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = (float) NumberText::parse (param->getStringAttribute ("value")).value_or (NAN);

        return values;
    }

    /** A preset file that holds each parameter's value as the given text. */
    bool writePreset (const juce::File& target, const std::map<juce::String, juce::String>& texts)
    {
        juce::XmlElement state ("BitcrushOutputParams");

        for (const auto& [id, text] : texts)
        {
            auto* param = state.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", text);
        }

        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (state, blob);
        return target.replaceWithData (blob.getData(), blob.getSize());
    }

    /** The float nearest the decimal number. */
    float asFloat (const juce::String& text)
    {
        return (float) NumberText::parse (text).value_or (NAN);
    }

    /** What the parameter holds at its minimum, maximum or default (0, 1, 2): on its steps,
        which a float cannot always place exactly on the decimal (an LFO's 1 Hz is
        0.99999994 Hz). */
    float heldAt (juce::AudioProcessor& processor, const juce::String& id, int bound)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                return ranged->convertFrom0to1 (bound == 0 ? 0.0f : bound == 1 ? 1.0f : ranged->getDefaultValue());

        ADD_FAILURE() << "no parameter " << id;
        return NAN;
    }

    /** What the parameter holds now. */
    float held (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                return ranged->convertFrom0to1 (ranged->getValue());

        return NAN;
    }
}

TEST_F (RenderCli, EveryListedBoundIsTakenAsPrintedByTheOptionsAndPresetFiles)
{
    const auto listed = test::listedParameters();
    const auto input = sineInput (2, 0.05);
    BitCrusherAudioProcessor processor;

    for (const auto bound : { 0, 1, 2 })
    {
        juce::StringArray sets, ats;
        std::map<juce::String, juce::String> texts;

        for (const auto& parameter : listed)
        {
            const auto text = parameter.bounds()[(size_t) bound].second;
            sets.addArray ({ "--set", parameter.id + "=" + text });
            ats.addArray ({ "--at", "0.01:" + parameter.id + "=" + text });
            texts[parameter.id] = text;
        }

        const auto what = juce::String (listed.front().bounds()[(size_t) bound].first);

        // --set, every parameter at once: the state saved then holds every value as printed.
        auto arguments = sets;
        arguments.addArray ({ "--save-preset", file ("set.xml").getFullPathName() });
        auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << "--set at every " << what << ": " << result.output;
        auto values = valuesIn (file ("set.xml"));

        for (const auto& parameter : listed)
            EXPECT_EQ (values[parameter.id], heldAt (processor, parameter.id, bound)) << "--set " << parameter.id << "=" << texts[parameter.id];

        // A preset file holding the values as printed, loaded as the renderer, the editor
        // and the plugins load one.
        ASSERT_TRUE (writePreset (file ("printed.xml"), texts));
        ASSERT_TRUE (processor.loadPresetFile (file ("printed.xml")).wasOk());

        for (const auto& parameter : listed)
            EXPECT_EQ (held (processor, parameter.id), heldAt (processor, parameter.id, bound)) << "preset file " << parameter.id << "=" << texts[parameter.id];

        // --at, every parameter at once, in a render.
        arguments = ats;
        arguments.addArray ({ input.getFullPathName(), file ("out.wav").getFullPathName() });
        result = run (arguments);
        EXPECT_EQ (result.exitCode, 0) << "--at at every " << what << ": " << result.output;
    }

    // The next float beyond a bound of a continuous parameter: refused by the options as
    // before, limited to the bound by a preset file as before.
    for (const auto& parameter : listed)
    {
        if (parameter.kind != "float")
            continue;

        for (const auto& [bound, towards, limit] : { std::tuple { parameter.minimum, -INFINITY, heldAt (processor, parameter.id, 0) },
                                                     std::tuple { parameter.maximum, INFINITY, heldAt (processor, parameter.id, 1) } })
        {
            const auto beyond = NumberText::formatSignificant (std::nextafter (asFloat (bound), (float) towards), 9);
            ASSERT_NE (asFloat (beyond), asFloat (bound)) << beyond;

            auto result = run ({ "--set", parameter.id + "=" + beyond, "--save-preset", file ("beyond.xml").getFullPathName() });
            EXPECT_EQ (result.exitCode, 2) << "--set " << parameter.id << "=" << beyond;
            EXPECT_TRUE (result.output.contains ("must be in the range")) << result.output;

            result = run ({ "--at", "0.01:" + parameter.id + "=" + beyond, input.getFullPathName(), file ("out.wav").getFullPathName() });
            EXPECT_EQ (result.exitCode, 2) << "--at " << parameter.id << "=" << beyond;

            ASSERT_TRUE (writePreset (file ("beyond.xml"), { { parameter.id, beyond } }));
            ASSERT_TRUE (processor.loadPresetFile (file ("beyond.xml")).wasOk());
            EXPECT_EQ (held (processor, parameter.id), limit) << "preset file " << parameter.id << "=" << beyond;
        }
    }
}

TEST_F (RenderCli, AParameterThatHoldsWholeNumbersListsAWholeStep)
{
    // Whatever makes the values whole (a step of 1, or a mapping that rounds, as the rate in
    // hertz has), the table says so with its step.
    BitCrusherAudioProcessor processor;

    for (const auto& parameter : test::listedParameters())
    {
        if (parameter.kind != "float")
            continue;

        auto* ranged = processor.parameters.getParameter (parameter.id);
        auto whole = true;

        // Off the round proportions, where a continuous range may land on whole numbers too.
        for (int i = 0; i < 100; ++i)
        {
            const auto value = ranged->convertFrom0to1 (((float) i + 0.37f) / 100.0f);
            whole = whole && value == std::round (value);
        }

        EXPECT_EQ (parameter.step == "1", whole) << parameter.id << " lists a step of " << parameter.step;
    }
}
