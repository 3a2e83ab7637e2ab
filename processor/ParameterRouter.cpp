/*
 * Every routed parameter has a lane that sits between the tree and the target listener and
 * remembers the last value handed over. The audio-thread path forwards a changed value itself,
 * marks an echo as pending and then requests the deferred notification. When the tree reports that
 * same value, the lane swallows it.
 */
#include "processor/ParameterRouter.h"

ParameterRouter::ParameterRouter (juce::AudioProcessorValueTreeState& tree, DeferredParameterNotifications& deferred)
    : parameters (tree),
      notifications (deferred)
{
    // Indexed by parameter index, so the parameters must already exist; a slot stays null until
    // add() fills it.
    lanes.resize ((size_t) tree.processor.getParameters().size());
}

ParameterRouter::~ParameterRouter()
{
    for (auto& lane : lanes)
        if (lane != nullptr)
            parameters.removeParameterListener (lane->parameter->getParameterID(), lane.get());
}

void ParameterRouter::add (const juce::String& parameterID, juce::AudioProcessorValueTreeState::Listener& listener)
{
    auto* parameter = parameters.getParameter (parameterID);
    jassert (parameter != nullptr);
    auto& lane = lanes[(size_t) parameter->getParameterIndex()];
    jassert (lane == nullptr);

    lane = std::make_unique<Lane>();
    lane->parameter = parameter;
    lane->target = &listener;
    lane->lastValue = parameter->convertFrom0to1 (parameter->getValue());
    parameters.addParameterListener (parameterID, lane.get());
}

void ParameterRouter::deliverFromAudioThread (int parameterIndex) noexcept
{
    auto* lane = lanes[(size_t) parameterIndex].get();

    if (lane == nullptr)
        return;

    // As the tree computes and compares it.
    const auto value = lane->parameter->convertFrom0to1 (lane->parameter->getValue());

    if (value == lane->lastValue.load())
        return;

    // Both are set before request(), because the echo may arrive on another thread soon after it.
    lane->lastValue = value;
    lane->echoPending = true;
    lane->target->parameterChanged (lane->parameter->paramID, value);
    notifications.request (parameterIndex);
}

void ParameterRouter::Lane::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The tree's notification of a value already handed over on the audio thread.
    if (echoPending.exchange (false) && newValue == lastValue.load())
        return;

    // With an echo of 8 pending, an incoming 5 clears the flag and is still forwarded.
    lastValue = newValue;
    target->parameterChanged (parameterID, newValue);
}
