#pragma once

#include "cli/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Checks and applies "ID=VALUE" assignments against the processor's parameters, with
    values in each parameter's own units: a number within the range for a float, a choice
    index for a choice, 0 or 1 for a switch. Also describes the parameters for --list-params.
*/
class ParameterAssignment
{
public:
    /** Returns an empty string if the assignment is valid, else what is wrong with it. */
    static juce::String check (juce::AudioProcessorValueTreeState& parameters,
                               const RenderOptions::Assignment& assignment);

    /** Sets the parameter as a host's automation does; the assignment must pass check(). */
    static void apply (juce::AudioProcessorValueTreeState& parameters,
                       const RenderOptions::Assignment& assignment);

    /** A tab-separated table of every parameter: identifier, name, kind, minimum, maximum,
        step, default and choices. */
    static juce::String describe (juce::AudioProcessor& processor);
};
