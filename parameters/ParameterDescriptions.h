#pragma once

#include <juce_core/juce_core.h>

/**
    What each parameter does, in one sentence: the editor's tooltips, the renderer's
    --list-params and the manual's parameter reference all read it from here.
*/
class ParameterDescriptions
{
public:
    /** The description of a parameter by its identifier, or an empty string. */
    static juce::String of (const juce::String& parameterID);
};
