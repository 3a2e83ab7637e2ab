#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace test
{
    /** Runs the message loop until the condition holds, for at most the given time, and
        returns whether it holds: tests wait for what they need, never for a fixed time,
        so a busy machine only makes them slower. */
    inline bool dispatchUntil (const std::function<bool()>& condition, int limitMilliseconds = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }
}
