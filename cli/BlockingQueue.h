#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

/**
    A first-in first-out queue between threads of the renderer: pop() waits until an item
    is there. Not for the audio thread, which never waits.
*/
template <typename ItemType>
class BlockingQueue
{
public:
    /** Appends an item and wakes one waiting pop(). */
    void push (ItemType item)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            items.push_back (std::move (item));
        }

        itemArrived.notify_one();
    }

    /** Takes the oldest item, waiting for one if the queue is empty. */
    ItemType pop()
    {
        std::unique_lock<std::mutex> lock (mutex);
        itemArrived.wait (lock, [this] { return ! items.empty(); });
        auto item = std::move (items.front());
        items.pop_front();
        return item;
    }

private:
    std::mutex mutex;
    std::condition_variable itemArrived;
    std::deque<ItemType> items;
};
