#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Puts a parameter that a host set to NaN or infinity back to its default.

    A plugin wrapper hands the host's normalised value to the parameter as it is, and the
    framework's parameters keep even a NaN; the parameter tree would then carry it into
    every later save. Listening to every parameter, this guard answers such a value at once
    with the default, notifying the host, so no stage, no saved state and no control ever
    sees it.
*/
class NonFiniteParameterGuard : private juce::AudioProcessorParameter::Listener
{
public:
    /** Starts guarding every parameter of the processor. */
    explicit NonFiniteParameterGuard (juce::AudioProcessor& processor);

    /** Stops guarding. */
    ~NonFiniteParameterGuard() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (NonFiniteParameterGuard)
};
