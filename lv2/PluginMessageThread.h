#pragma once

#include <juce_events/juce_events.h>

/**
    The framework's message thread inside an LV2 host, shared by every instance of the
    plugin in the process (hold it through a juce::SharedResourcePointer).

    An LV2 host has no framework message loop, yet the parameter tree, timers and
    asynchronous updates post messages that must be delivered, or they pile up. While no
    editor is open this thread is the message thread and delivers them. An open editor
    lives on the host's UI thread instead; it calls pause() so that the host's thread can
    take over (see HostDrivenMessageLoop) and resume() when it closes.
*/
class PluginMessageThread : private juce::Thread
{
public:
    PluginMessageThread();
    ~PluginMessageThread() override;

    /** Stops delivering messages on this thread (another thread takes over). */
    void pause();

    /** Becomes the message thread again and delivers messages. */
    void resume();

private:
    void run() override;

    juce::WaitableEvent started;
};
