#pragma once

#include "lv2/PluginMessageThread.h"

/**
    Makes the host's UI thread the framework's message thread while an editor is open:
    LV2 UIs are created, called and destroyed on that thread, and the editor's components
    must live on the message thread. Messages are delivered when the host calls the UI's
    idle function. Shared by all open editors (hold it through a juce::SharedResourcePointer);
    the plugin's own message thread pauses while it exists.
*/
class HostDrivenMessageLoop
{
public:
    HostDrivenMessageLoop();
    ~HostDrivenMessageLoop();

    /** Delivers every pending message; called from the host's idle callback. */
    void deliverPendingMessages();

private:
    juce::SharedResourcePointer<PluginMessageThread> messageThread;
};
