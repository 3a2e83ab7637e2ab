#include "lv2/HostDrivenMessageLoop.h"

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

HostDrivenMessageLoop::HostDrivenMessageLoop()
{
    messageThread->pause();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

HostDrivenMessageLoop::~HostDrivenMessageLoop()
{
    messageThread->resume();
}

void HostDrivenMessageLoop::deliverPendingMessages()
{
    // A host may call idle from another thread than it created the UI on.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
