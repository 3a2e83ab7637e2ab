#include "processor/ParameterValueGuard.h"

#include <cmath>

ParameterValueGuard::ParameterValueGuard (juce::AudioProcessor& owner)
    : processor (owner),
      hostToBeTold (std::make_unique<std::atomic<bool>[]> ((size_t) owner.getParameters().size()))
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

ParameterValueGuard::~ParameterValueGuard()
{
    cancelPendingUpdate();

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void ParameterValueGuard::parameterValueChanged (int parameterIndex, float newValue)
{
    auto* parameter = processor.getParameters()[parameterIndex];
    const auto value = parameter->getValue();

    // The value is a normalised one; a NaN or an infinity is no setting at all.
    if (! std::isfinite (newValue) || ! std::isfinite (value))
    {
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        return;
    }

    if (! parameter->isBoolean() || value == 0.0f || value == 1.0f)
        return;

    // A switch is on from one half up, as the signal path reads it.
    parameter->setValueNotifyingHost (value >= 0.5f ? 1.0f : 0.0f);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        hostToBeTold[(size_t) parameterIndex].store (true);
        triggerAsyncUpdate();
    }
}

void ParameterValueGuard::handleAsyncUpdate()
{
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (hostToBeTold[(size_t) i].exchange (false))
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
}
