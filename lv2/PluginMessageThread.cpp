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
    signalThreadShouldExit();
    stopThread (-1);
}

void PluginMessageThread::pause()
{
    const juce::ScopedLock sl (lock);

    if (pauses++ == 0)
    {
        signalThreadShouldExit();
        stopThread (-1);
    }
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

    while (! threadShouldExit())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}
