/*
 * Requests are kept as one flag per parameter plus a shared flag that spares sendPending() the
 * scan when nothing was asked for. Values are read at sending, so several requests for a parameter
 * between two sends become one notification carrying the latest value.
 */
#include "processor/DeferredParameterNotifications.h"

DeferredParameterNotifications::DeferredParameterNotifications (juce::AudioProcessor& owner)
    : processor (owner),
      pending (std::make_unique<std::atomic<bool>[]> ((size_t) owner.getParameters().size()))
{
}

DeferredParameterNotifications::~DeferredParameterNotifications()
{
    stopTimer();
}

void DeferredParameterNotifications::request (int parameterIndex) noexcept
{
    // The parameter's own flag is set first, so a sender that sees the shared flag finds it too.
    pending[(size_t) parameterIndex].store (true, std::memory_order_release);
    anyPending.store (true, std::memory_order_release);
}

bool DeferredParameterNotifications::sendPending()
{
    if (! anyPending.exchange (false, std::memory_order_acq_rel))
        return false;

    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (pending[(size_t) i].exchange (false, std::memory_order_acq_rel))
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());

    return true;
}

void DeferredParameterNotifications::startSending()
{
    startTimer (busyIntervalMs);
}

void DeferredParameterNotifications::stopSending()
{
    stopTimer();
    sendPending();
}

void DeferredParameterNotifications::timerCallback()
{
    // Each idle tick lengthens the interval by 20 ms (20, 40, 60 … 500); one send brings it back
    // to 20.
    startTimer (sendPending() ? busyIntervalMs : juce::jmin (restIntervalMs, getTimerInterval() + busyIntervalMs));
}
