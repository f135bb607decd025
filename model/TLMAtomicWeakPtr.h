#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

/**
 * A weak reference that one thread may replace while others lock it, with a
 * lock-free `lock` for the audio thread.
 *
 * Two slots hold weak references; `current` names the one readers use. A
 * reader announces itself on the slot it is about to read, then checks that
 * the slot is still current before reading it (and tries again otherwise). A
 * writer fills the other slot once no reader is announced on it, then makes
 * it current. Readers never wait; writers wait only for the few instructions
 * that a reader of the old slot takes.
 */
template <typename T>
class TLMAtomicWeakPtr
{
public:
    /** Replaces the reference. Any thread (writers are serialised); may wait
        briefly for readers of the slot it fills. */
    void store (std::weak_ptr<T> target)
    {
        const std::lock_guard<std::mutex> serialise (writerLock);
        const std::uint32_t next = 1u - current.load();
        while (readers[next].load() != 0)
            std::this_thread::yield();
        slots[next] = std::move (target);
        current.store (next);
    }

    /** A strong reference to the current target, or null when there is none.
        Any thread; lock-free, never allocates. */
    std::shared_ptr<T> lock() const noexcept
    {
        for (;;)
        {
            const std::uint32_t slot = current.load();
            readers[slot].fetch_add (1);
            if (current.load() == slot)
            {
                auto strong = slots[slot].lock();
                readers[slot].fetch_sub (1);
                return strong;
            }
            readers[slot].fetch_sub (1);
        }
    }

private:
    std::weak_ptr<T> slots[2];
    // Sequentially consistent throughout: a reader's announcement and a
    // writer's check of it must not pass each other.
    std::atomic<std::uint32_t> current { 0 };
    mutable std::atomic<std::uint32_t> readers[2] { { 0 }, { 0 } };
    std::mutex writerLock;
};
