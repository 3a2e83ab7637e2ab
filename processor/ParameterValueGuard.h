#pragma once

#include "processor/DeferredParameterNotifications.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Keeps every parameter at a value it can really have, whatever a host writes.

    A plugin wrapper hands the host's normalised value to the parameter as it is. The
    framework's parameters keep even a NaN, which the parameter tree would then carry into
    every later save: such a value is answered at once with the default. And a switch keeps
    a value such as 0.58 as it is, playing as "on" but reading back as 0.58 until a restored
    state turns it into 1: a switch is put to exactly 0 or 1 at once.

    The correction is made quietly, on the thread that wrote the value (often the audio
    thread, where the framework's notification would lock): the parameter tree, which hears
    of the change after this guard, reads the corrected value, and so does every saved
    state. While an editor is open, its controls and the host (through the plugin wrapper)
    are told the corrected value from the message thread (DeferredParameterNotifications);
    otherwise the host keeps the value it wrote, as an LV2 host keeps its port's.
*/
class ParameterValueGuard : private juce::AudioProcessorParameter::Listener
{
public:
    /** Starts guarding every parameter of the processor. Make it after the parameter tree,
        so that it hears of each change first. */
    ParameterValueGuard (juce::AudioProcessor& processor, DeferredParameterNotifications& notifications);

    ~ParameterValueGuard() override;

    /** The value the parameter may hold for a normalised value written to it: the default
        for a value that is no number, exactly 0 or 1 for a switch (on from one half up, as
        the signal path reads it), otherwise the value itself. */
    static float validValue (const juce::AudioProcessorParameter& parameter, float normalised) noexcept;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    DeferredParameterNotifications& notifications;

    JUCE_DECLARE_NON_COPYABLE (ParameterValueGuard)
};
