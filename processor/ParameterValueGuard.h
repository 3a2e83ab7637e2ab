#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/**
    Keeps every parameter at a value it can really have, whatever a host writes.

    A plugin wrapper hands the host's normalised value to the parameter as it is. The
    framework's parameters keep even a NaN, which the parameter tree would then carry into
    every later save: such a value is answered at once with the default. And a switch keeps
    a value such as 0.58 as it is, playing as "on" but reading back as 0.58 until a restored
    state turns it into 1: a switch is put to exactly 0 or 1 at once, and the host is told
    the value it now has (from the message thread; a change made while the wrapper is
    delivering the host's own value would not reach the host).
*/
class ParameterValueGuard : private juce::AudioProcessorParameter::Listener,
                            private juce::AsyncUpdater
{
public:
    /** Starts guarding every parameter of the processor. */
    explicit ParameterValueGuard (juce::AudioProcessor& processor);

    /** Stops guarding. */
    ~ParameterValueGuard() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    std::unique_ptr<std::atomic<bool>[]> hostToBeTold;

    JUCE_DECLARE_NON_COPYABLE (ParameterValueGuard)
};
