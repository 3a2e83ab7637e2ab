#pragma once

#include <atomic>

/**
    Hands a parameter value from the thread that changes it (the message thread, or a
    host's automation or audio thread) to the audio thread, without locks.

    The writer calls set(); the audio thread calls take() at the start of a block and
    applies the value only when a new one arrived. Every set() is seen by a later take(),
    so a notification that must have an effect even when the value did not change (such
    as clearing the hold counters) is never lost. When several values arrive between two
    blocks, the audio thread sees the latest.
*/
template <typename ValueType>
class PendingValue
{
public:
    /** Creates a hand-over holding the given value, with nothing pending. */
    explicit PendingValue (ValueType initialValue = {}) noexcept : value (initialValue) {}

    /** Stores a new value and marks it pending; safe from any thread. */
    void set (ValueType newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        pending.store (true, std::memory_order_release);
    }

    /** If a value was set since the last call, copies the latest into result and returns true. */
    bool take (ValueType& result) noexcept
    {
        // A plain read first: most blocks find nothing pending, and a read costs less than
        // an exchange. A value set just after it is taken by the next call.
        if (! pending.load (std::memory_order_relaxed) || ! pending.exchange (false, std::memory_order_acquire))
            return false;

        result = value.load (std::memory_order_relaxed);
        return true;
    }

    /** Returns the latest value, pending or not. */
    ValueType getLatest() const noexcept { return value.load (std::memory_order_relaxed); }

private:
    std::atomic<ValueType> value;
    std::atomic<bool> pending { false };

    static_assert (std::atomic<ValueType>::is_always_lock_free, "the hand-over must not lock");
};
