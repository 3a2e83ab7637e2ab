#include "vst3/HostUiThread.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
namespace Steinberg
{
    DEF_CLASS_IID (Linux::ITimerHandler)
}

namespace
{
    // Often enough that the host learns of a change before a user looks again, rarely
    // enough to cost nothing while there is nothing to tell.
    constexpr Steinberg::Linux::TimerInterval hostLoopIntervalMs = 50;
}
#endif

HostUiThread::HostUiThread (std::function<void()> onHostLoopToCall)
    : onHostLoop (std::move (onHostLoopToCall))
{
}

HostUiThread::~HostUiThread()
{
#if JUCE_LINUX || JUCE_BSD
    leaveRunLoop();
#endif
}

void HostUiThread::setHost (Steinberg::FUnknown* componentHandler)
{
    handler = componentHandler;

    if (componentHandler != nullptr)
        hostThread = juce::Thread::getCurrentThreadId();

#if JUCE_LINUX || JUCE_BSD
    leaveRunLoop();
    useRunLoopOf (componentHandler);
#endif
}

void HostUiThread::editorAttached()
{
    hostThread = juce::Thread::getCurrentThreadId();

#if JUCE_LINUX || JUCE_BSD
    if (runLoop == nullptr)
        useRunLoopOf (handler);
#endif
}

bool HostUiThread::isCurrent() const noexcept
{
#if JUCE_LINUX || JUCE_BSD
    const auto thread = hostThread.load();
    return thread != nullptr && thread == juce::Thread::getCurrentThreadId();
#else
    // Elsewhere the framework's message thread is the host's own.
    return juce::MessageManager::existsAndIsCurrentThread();
#endif
}

#if JUCE_LINUX || JUCE_BSD
void HostUiThread::useRunLoopOf (Steinberg::FUnknown* componentHandler)
{
    if (componentHandler == nullptr)
        return;

    Steinberg::Linux::IRunLoop* loop = nullptr;

    if (componentHandler->queryInterface (Steinberg::Linux::IRunLoop::iid, reinterpret_cast<void**> (&loop)) != Steinberg::kResultOk
        || loop == nullptr)
        return;

    if (loop->registerTimer (this, hostLoopIntervalMs) != Steinberg::kResultOk)
    {
        loop->release();
        return;
    }

    runLoop = loop;
}

void HostUiThread::leaveRunLoop()
{
    if (runLoop == nullptr)
        return;

    runLoop->unregisterTimer (this);
    runLoop->release();
    runLoop = nullptr;
}

void PLUGIN_API HostUiThread::onTimer()
{
    // The host's loop runs on its UI thread by definition.
    hostThread = juce::Thread::getCurrentThreadId();
    onHostLoop();
}

Steinberg::tresult PLUGIN_API HostUiThread::queryInterface (const Steinberg::TUID requested, void** object)
{
    if (Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::Linux::ITimerHandler::iid)
        || Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::FUnknown::iid))
    {
        *object = static_cast<Steinberg::Linux::ITimerHandler*> (this);
        return Steinberg::kResultOk;
    }

    *object = nullptr;
    return Steinberg::kNoInterface;
}
#endif
