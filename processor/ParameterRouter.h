#pragma once

#include "processor/DeferredParameterNotifications.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    Hands each parameter's value to the part of the signal path that uses it.

    Values normally arrive through the parameter tree's listeners, on whatever thread
    changed the parameter. The LV2 plugin takes its ports' values on the audio thread, where
    the framework's notification would lock: it sets the parameter quietly and calls
    deliverFromAudioThread(), which hands the value over at once, in the same way the tree
    would (the same value, and nothing when it did not change), and asks for the framework
    to be told later. When that notification comes back through the tree, the value is not
    handed over a second time.
*/
class ParameterRouter
{
public:
    ParameterRouter (juce::AudioProcessorValueTreeState& parameters, DeferredParameterNotifications& notifications);
    ~ParameterRouter();

    /** Sends the parameter's values to the listener; one listener per parameter. Call while
        constructing the processor. */
    void add (const juce::String& parameterID, juce::AudioProcessorValueTreeState::Listener& listener);

    /** Hands the parameter's current value over now; for the audio thread, where it never
        locks, allocates or waits. */
    void deliverFromAudioThread (int parameterIndex) noexcept;

private:
    struct Lane : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String& parameterID, float newValue) override;

        juce::RangedAudioParameter* parameter = nullptr;
        juce::AudioProcessorValueTreeState::Listener* target = nullptr;
        std::atomic<float> lastValue { 0.0f };
        std::atomic<bool> echoPending { false };
    };

    juce::AudioProcessorValueTreeState& parameters;
    DeferredParameterNotifications& notifications;
    std::vector<std::unique_ptr<Lane>> lanes;

    JUCE_DECLARE_NON_COPYABLE (ParameterRouter)
};
