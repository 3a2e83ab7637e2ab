/*
 * Each change makes the guard read the stored value back, pass it through validValue() and, where
 * the result differs, overwrite it quietly and request a deferred notification.
 */
#include "processor/ParameterValueGuard.h"

#include <cmath>

ParameterValueGuard::ParameterValueGuard (juce::AudioProcessor& owner, DeferredParameterNotifications& deferred)
    : processor (owner),
      notifications (deferred)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

ParameterValueGuard::~ParameterValueGuard()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

float ParameterValueGuard::validValue (const juce::AudioProcessorParameter& parameter, float normalised) noexcept
{
    if (! std::isfinite (normalised))
        return parameter.getDefaultValue();

    // 0.49 becomes 0 and 0.5 becomes 1; an exact 0 or 1 falls through unchanged.
    if (parameter.isBoolean() && normalised != 0.0f && normalised != 1.0f)
        return normalised >= 0.5f ? 1.0f : 0.0f;

    return normalised;
}

void ParameterValueGuard::parameterValueChanged (int parameterIndex, float newValue)
{
    auto* parameter = processor.getParameters()[parameterIndex];
    const auto value = parameter->getValue();

    // The notified value is a normalised one too; a NaN there is no setting either.
    const auto valid = std::isfinite (newValue) ? validValue (*parameter, value) : parameter->getDefaultValue();

    // A stored NaN equals nothing, not even itself, so it gets past this test and is replaced.
    if (valid == value)
        return;

    parameter->setValue (valid);
    notifications.request (parameterIndex);
}
