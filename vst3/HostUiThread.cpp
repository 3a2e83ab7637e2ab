#include "vst3/HostUiThread.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
namespace Steinberg
{
    DEF_CLASS_IID (Linux::ITimerHandler)
}

namespace
{
    // Often enough that the host learns of a change before a user (or a validator) looks
    // again, rarely enough to cost nothing while there is nothing to tell.
    constexpr Steinberg::Linux::TimerInterval hostLoopIntervalMs = 20;
}
#endif

HostUiThread::HostUiThread (std::function<void()> onHostLoopToCall)
    : onHostLoop (std::move (onHostLoopToCall))
{
}

HostUiThread::~HostUiThread()
{
#if JUCE_LINUX || JUCE_BSD
    leave (frameLoop, this);
    leave (handlerLoop, this);
#endif
}

void HostUiThread::setHost (Steinberg::FUnknown* componentHandler)
{
    handler = componentHandler;

    if (componentHandler != nullptr)
        hostThread = juce::Thread::getCurrentThreadId();

#if JUCE_LINUX || JUCE_BSD
    leave (handlerLoop, this);
    handlerLoop = joinRunLoopOf (componentHandler, this);

    // One loop at a time: a host may hand both the handler and the frame the same loop, and
    // leaving one registration there would end the other too.
    if (componentHandler == nullptr || handlerLoop != nullptr)
        leave (frameLoop, this);
#endif
}

void HostUiThread::editorAttached ([[maybe_unused]] Steinberg::IPlugFrame* frame)
{
    hostThread = juce::Thread::getCurrentThreadId();

#if JUCE_LINUX || JUCE_BSD
    if (handlerLoop == nullptr)
        handlerLoop = joinRunLoopOf (handler, this);

    leave (frameLoop, this);

    if (handlerLoop == nullptr)
        frameLoop = joinRunLoopOf (frame, this);
#endif
}

void HostUiThread::editorRemoved()
{
#if JUCE_LINUX || JUCE_BSD
    leave (frameLoop, this);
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
Steinberg::Linux::IRunLoop* HostUiThread::joinRunLoopOf (Steinberg::FUnknown* host, Steinberg::Linux::ITimerHandler* timer)
{
    if (host == nullptr)
        return nullptr;

    Steinberg::Linux::IRunLoop* loop = nullptr;

    if (host->queryInterface (Steinberg::Linux::IRunLoop::iid, reinterpret_cast<void**> (&loop)) != Steinberg::kResultOk
        || loop == nullptr)
        return nullptr;

    if (loop->registerTimer (timer, hostLoopIntervalMs) != Steinberg::kResultOk)
    {
        loop->release();
        return nullptr;
    }

    return loop;
}

void HostUiThread::leave (Steinberg::Linux::IRunLoop*& loop, Steinberg::Linux::ITimerHandler* timer)
{
    if (loop == nullptr)
        return;

    loop->unregisterTimer (timer);
    loop->release();
    loop = nullptr;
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
