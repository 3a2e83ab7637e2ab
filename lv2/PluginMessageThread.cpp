#include "lv2/PluginMessageThread.h"

namespace juce
{
    // Delivers one pending message of the Linux message queue (the framework's own loop
    // is built on it). Not declared in the framework's public headers.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

PluginMessageThread::PluginMessageThread() : juce::Thread ("vozareZOZA messages")
{
    resume();
}

PluginMessageThread::~PluginMessageThread()
{
    pause();
}

void PluginMessageThread::pause()
{
    signalThreadShouldExit();
    stopThread (-1);
}

void PluginMessageThread::resume()
{
    if (isThreadRunning())
        return;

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
