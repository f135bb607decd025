#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/**
 * Hands the newest value record from one writer thread (the message thread)
 * to one reader thread (the render thread) through three fixed slots, without
 * locks, waits or allocation.
 *
 * The writer owns one slot, the reader one, and the third is in hand-over.
 * The hand-over slot's index and whether it holds something the reader has
 * not taken yet live in one atomic word, so the writer's publish and the
 * reader's take are each a single exchange: a reader can never take back its
 * own older slot as if it were new.
 */
template <typename T>
class TLMDataMover
{
public:
    /** The writer's working copy; fill it, then call performUpdate. Writer thread. */
    T staged {};

    /** Publishes a copy of `staged`; a record the reader has not taken yet is
        replaced. Writer thread; copies T, otherwise no allocation. */
    void performUpdate()
    {
        slots[back] = staged;
        back = middle.exchange (back | freshBit) & indexMask;
    }

    /** The newest published record, or the one returned last time when nothing
        new came; null before the first publish. The record stays valid and
        unchanged until the next call. Reader thread; no allocation. */
    const T* readLatest()
    {
        if ((middle.load() & freshBit) != 0)
        {
            // Only the writer sets the bit, so the exchange takes a fresh slot.
            front = middle.exchange (front) & indexMask;
            current = &slots[front];
        }
        return current;
    }

private:
    static constexpr std::uint32_t indexMask = 3;
    static constexpr std::uint32_t freshBit = 4;

    std::array<T, 3> slots {};
    std::uint32_t front = 2;           // reader's slot
    std::uint32_t back = 0;            // writer's slot
    std::atomic<std::uint32_t> middle { 1 }; // hand-over slot | freshBit
    const T* current = nullptr;        // reader's last record
};
