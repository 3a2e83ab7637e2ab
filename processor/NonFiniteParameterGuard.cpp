#include "processor/NonFiniteParameterGuard.h"

#include <cmath>

NonFiniteParameterGuard::NonFiniteParameterGuard (juce::AudioProcessor& owner) : processor (owner)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

NonFiniteParameterGuard::~NonFiniteParameterGuard()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void NonFiniteParameterGuard::parameterValueChanged (int parameterIndex, float newValue)
{
    // The value is a normalised one; only a NaN or an infinity is no setting at all.
    if (std::isfinite (newValue) && std::isfinite (processor.getParameters()[parameterIndex]->getValue()))
        return;

    auto* parameter = processor.getParameters()[parameterIndex];
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
}
