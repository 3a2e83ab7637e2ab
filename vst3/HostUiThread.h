#pragma once

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <atomic>
#include <functional>

/**
    Where a VST3 host wants to be called back: on its UI thread, the thread that gives the
    edit controller its component handler and shows the editor (on Linux, the thread that
    runs the host's run loop).

    On Linux the framework runs its message loop on a thread of the plugin's own until an
    editor is attached to the host's run loop, so "the message thread" is not the host's:
    a call made from there reaches the host on a thread it does not expect, and a host built
    on the framework hands such a call to its own message queue, where it may run after the
    plugin instance it was for has gone. Calls into the host are therefore made only where
    isCurrent() holds, and otherwise wait.

    A timer on the host's run loop gives the waiting calls their turn on the host's thread:
    onHostLoop runs from it. The loop comes from the editor's frame while an editor is
    attached, or from the component handler when the host offers it there (Ardour does,
    once it has shown a plugin's editor), which serves even while no editor is open. The
    framework's own messages are no way there: it moves its message loop between the
    host's thread and its own as editors come and go, and a message posted just before
    an editor closes may run on either.
*/
class HostUiThread
#if JUCE_LINUX || JUCE_BSD
    : private Steinberg::Linux::ITimerHandler
#endif
{
public:
    explicit HostUiThread (std::function<void()> onHostLoop);
    ~HostUiThread();

    /** The host gave the edit controller its component handler (or took it back, with
        nullptr): this thread is the host's UI thread, and the handler's run loop, if it
        offers one, is used from now on. Called on the host's UI thread. */
    void setHost (Steinberg::FUnknown* componentHandler);

    /** The host attached an editor in this frame: this thread is the host's UI thread, and
        the frame's run loop serves until editorRemoved(), unless the handler offers one (a
        host may offer it only once it shows an editor, so the handler is asked again). */
    void editorAttached (Steinberg::IPlugFrame* frame);

    /** The host removed the editor: its frame's run loop is left. */
    void editorRemoved();

    /** Whether the calling thread is the host's UI thread. */
    bool isCurrent() const noexcept;

private:
#if JUCE_LINUX || JUCE_BSD
    void PLUGIN_API onTimer() override;
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    static Steinberg::Linux::IRunLoop* joinRunLoopOf (Steinberg::FUnknown* host, Steinberg::Linux::ITimerHandler* timer);
    static void leave (Steinberg::Linux::IRunLoop*& loop, Steinberg::Linux::ITimerHandler* timer);

    Steinberg::Linux::IRunLoop* handlerLoop = nullptr;
    Steinberg::Linux::IRunLoop* frameLoop = nullptr;
#endif

    std::function<void()> onHostLoop;
    Steinberg::FUnknown* handler = nullptr;
    std::atomic<juce::Thread::ThreadID> hostThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE (HostUiThread)
};
