#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/**
    Tells a parameter's framework listeners (the parameter tree, the editor's controls, the
    plugin wrapper and through it the host) about a value that changed without their
    notification, later and from the message thread.

    The framework's notification takes locks and, with an editor open, posts messages:
    nothing the audio thread may do. Code there changes a parameter's value quietly and asks
    for the notification here, which only sets a flag. A timer on the message thread sends
    what was asked for, at the pace of the parameter tree's own timer: 50 times a second
    while values change, slowing to twice a second while nothing happens.
*/
class DeferredParameterNotifications : private juce::Timer
{
public:
    explicit DeferredParameterNotifications (juce::AudioProcessor& processor);
    ~DeferredParameterNotifications() override;

    /** Asks for the parameter's listeners to be told its current value; any thread,
        never locks, allocates or waits. */
    void request (int parameterIndex) noexcept;

    /** Tells the listeners of every parameter asked for now; returns whether there were
        any. On the message thread, or on another thread that may lock (before a state is
        saved, so that the parameter tree holds every value); never on the audio thread. */
    bool sendPending();

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    std::unique_ptr<std::atomic<bool>[]> pending;
    std::atomic<bool> anyPending { false };

    static constexpr int busyIntervalMs = 20, restIntervalMs = 500;

    JUCE_DECLARE_NON_COPYABLE (DeferredParameterNotifications)
};
