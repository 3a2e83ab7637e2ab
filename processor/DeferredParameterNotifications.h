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
    for the notification here, which only sets a flag.

    What was asked for is sent while an editor is open, from a timer on the message thread
    at the pace of the parameter tree's own: 50 times a second while values change, slowing
    to twice a second while nothing happens. Only then: a VST3 on Linux runs the framework's
    message loop on a thread of its own until the host shows the editor, and the wrapper
    would tell the host from that thread, racing the host's own calls into its edit
    controller (ThreadSanitizer caught exactly that). Without an editor nobody else needs to
    hear of it, and the timer does not run; a state about to be saved asks for sendPending().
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

    /** Starts sending from the message thread: an editor has opened. */
    void startSending();

    /** Stops sending from the message thread, after sending what is pending: the editor
        is closing. */
    void stopSending();

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    std::unique_ptr<std::atomic<bool>[]> pending;
    std::atomic<bool> anyPending { false };

    static constexpr int busyIntervalMs = 20, restIntervalMs = 500;

    JUCE_DECLARE_NON_COPYABLE (DeferredParameterNotifications)
};
