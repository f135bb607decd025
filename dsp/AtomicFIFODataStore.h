#pragma once
// The ring behind one meter key: a single-producer, single-consumer queue of
// records built once at registration. The producer (audio thread) writes the
// slot and then publishes the write index with release order; the consumer
// (render thread) reads the slot before publishing the read index. One slot
// always stays free, so a ring of capacity slots queues capacity - 1 records.

#include "dsp/MeterData.h"

#include <algorithm>
#include <atomic>
#include <vector>

/** Consumer-side interface of a meter ring. */
class DataStore
{
public:
    explicit DataStore(MeterData::Kind kind) noexcept : mKind(kind) {}
    virtual ~DataStore() = default;

    /** True when no record waits. Consumer thread. */
    virtual bool IsEmpty() const noexcept = 0;
    /** The oldest waiting record; valid until Pop(). Consumer thread. */
    virtual const MeterData& Front() const noexcept = 0;
    /** Releases the oldest record's slot to the producer. Consumer thread. */
    virtual void Pop() noexcept = 0;
    /** Waiting records, except that an empty ring reports its capacity
        (callers test IsEmpty() as well). Consumer thread. */
    virtual unsigned ReadLength() const noexcept = 0;

    /** Record type held, fixed at construction. */
    MeterData::Kind kind() const noexcept { return mKind; }

private:
    const MeterData::Kind mKind;
};

template <typename T>
class AtomicFIFODataStore final : public DataStore
{
public:
    /** A ring of max(ringLength, 2) slots, each record built with
        storageArgs (its fixed storage). Allocates; registration only. */
    template <typename... StorageArgs>
    explicit AtomicFIFODataStore(unsigned ringLength, const StorageArgs&... storageArgs)
        : DataStore(T::kKind), mCapacity(std::max(ringLength, 2u))
    {
        mSlots.reserve(mCapacity);
        for (unsigned i = 0; i < mCapacity; ++i)
            mSlots.emplace_back(storageArgs...);
    }

    /** Writes one record from args (the record's publish form) unless the
        ring is full. Returns false when full (nothing written). Producer
        thread; never allocates or locks. */
    template <typename... Args>
    bool Push(const Args&... args) noexcept
    {
        const unsigned w = mWriteIndex.load(std::memory_order_relaxed);
        const unsigned next = (w + 1 == mCapacity) ? 0 : w + 1;
        if (next == mReadIndex.load(std::memory_order_acquire))
            return false;
        mSlots[w].publish(args...);
        mWriteIndex.store(next, std::memory_order_release);
        return true;
    }

    bool IsEmpty() const noexcept override
    {
        return mReadIndex.load(std::memory_order_relaxed) == mWriteIndex.load(std::memory_order_acquire);
    }

    const MeterData& Front() const noexcept override
    {
        return mSlots[mReadIndex.load(std::memory_order_relaxed)];
    }

    void Pop() noexcept override
    {
        const unsigned r = mReadIndex.load(std::memory_order_relaxed);
        mReadIndex.store((r + 1 == mCapacity) ? 0 : r + 1, std::memory_order_release);
    }

    unsigned ReadLength() const noexcept override
    {
        const unsigned w = mWriteIndex.load(std::memory_order_acquire);
        const unsigned r = mReadIndex.load(std::memory_order_relaxed);
        return w > r ? w - r : w + mCapacity - r;
    }

    /** Ring size in slots. */
    unsigned capacity() const noexcept { return mCapacity; }

private:
    const unsigned mCapacity;
    std::atomic<unsigned> mReadIndex{0};
    std::atomic<unsigned> mWriteIndex{0};
    std::vector<T> mSlots;
};
