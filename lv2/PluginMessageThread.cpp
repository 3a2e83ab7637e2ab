#include "lv2/PluginMessageThread.h"

namespace juce
{
    // Delivers one pending message of the Linux message queue (the framework's own loop
    // is built on it). Not declared in the framework's public headers.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

PluginMessageThread::PluginMessageThread() : juce::Thread ("vozareZOZA messages")
{
    start();
}

PluginMessageThread::~PluginMessageThread()
{
    if (isThreadRunning())
        stop();
}

void PluginMessageThread::pause()
{
    const juce::ScopedLock sl (lock);

    if (pauses++ == 0)
        stop();
}

void PluginMessageThread::stop()
{
    // The thread sleeps until a message arrives: an empty one wakes it to see that it is
    // to stop (it stays queued for whichever loop delivers messages next).
    signalThreadShouldExit();
    juce::MessageManager::callAsync ([] {});
    stopThread (-1);
}

void PluginMessageThread::resume()
{
    const juce::ScopedLock sl (lock);
    jassert (pauses > 0);

    if (--pauses == 0)
        start();
}

void PluginMessageThread::start()
{
    started.reset();
    startThread();
    started.wait (10000);
}

void PluginMessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    started.signal();

    // Each call delivers what is pending or else sleeps until something arrives (a message,
    // a timer's, the display): an instance that nothing happens to does not wake up.
    while (! threadShouldExit())
        juce::dispatchNextMessageOnSystemQueue (false);
}
