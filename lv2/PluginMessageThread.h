#pragma once

#include <juce_events/juce_events.h>

/**
    The framework's message thread inside an LV2 host, shared by every instance of the
    plugin in the process (hold it through a juce::SharedResourcePointer).

    An LV2 host has no framework message loop, yet the parameter tree, timers and
    asynchronous updates post messages that must be delivered, or they pile up. While no
    editor is open this thread is the message thread and delivers them. An open editor
    lives on the host's UI thread instead, which then delivers them (see
    HostDrivenMessageLoop), and a processor must not be destroyed while one of its timers
    runs here: both pause the thread, and it runs again once nobody holds it paused.
*/
class PluginMessageThread : private juce::Thread
{
public:
    PluginMessageThread();
    ~PluginMessageThread() override;

    /** Stops delivering messages on this thread; returns once no message is being
        delivered here any more. Pauses nest. */
    void pause();

    /** Ends one pause; the last one makes this the message thread again. */
    void resume();

private:
    void run() override;
    void start();
    void stop();

    juce::CriticalSection lock;
    int pauses = 0;
    juce::WaitableEvent started;
};
