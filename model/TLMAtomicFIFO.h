#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

/**
 * Bounded single-producer, single-consumer ring of elements.
 *
 * `capacity` slots are built once at construction and never move or grow, so
 * pushing and draining take no lock, never wait and never allocate (a push
 * move-assigns into an existing slot). The ring is full one slot early: it holds
 * at most capacity - 1 pending elements. A slot keeps its element after it was
 * drained until a later push reuses it.
 *
 * Threads: one producer and one consumer at a time. The producer is the only
 * writer of the write index and of the slot it fills; the consumer the only
 * writer of the read index. Indices are published with release stores and read
 * with acquire loads.
 */
template <typename E>
class TLMAtomicFIFO
{
public:
    /** `capacity` slots, each constructed from `args`; capacity must be at least 2. */
    template <typename... A>
    explicit TLMAtomicFIFO (std::uint32_t capacity, const A&... args) : capacity (capacity)
    {
        slots.reserve (capacity);
        for (std::uint32_t i = 0; i < capacity; ++i)
            slots.emplace_back (args...);
    }

    TLMAtomicFIFO (const TLMAtomicFIFO&) = delete;
    TLMAtomicFIFO& operator= (const TLMAtomicFIFO&) = delete;

    /** Producer: builds an element from `args` into the next slot. Returns false
        and changes nothing (the arguments untouched) when the ring is full. */
    template <typename... A>
    bool Push (A&&... args)
    {
        const std::uint32_t write = writeIndex.load (std::memory_order_relaxed);
        const std::uint32_t next = advance (write);
        if (next == readIndex.load (std::memory_order_acquire))
            return false;
        slots[write] = E (std::forward<A> (args)...);
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer: calls `run(element)` for each pending element in push order,
        including elements pushed while the drain runs. */
    template <typename Run>
    void Drain (Run&& run)
    {
        std::uint32_t read = readIndex.load (std::memory_order_relaxed);
        while (read != writeIndex.load (std::memory_order_acquire))
        {
            run (slots[read]);
            read = advance (read);
            readIndex.store (read, std::memory_order_release);
        }
    }

    /** Consumer: drops every pending element without running or destroying it. */
    void Discard()
    {
        readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    }

private:
    std::uint32_t advance (std::uint32_t index) const noexcept
    {
        return index + 1 == capacity ? 0 : index + 1;
    }

    const std::uint32_t capacity;
    std::atomic<std::uint32_t> readIndex { 0 };
    std::atomic<std::uint32_t> writeIndex { 0 };
    std::vector<E> slots;
};
