#include "dsp/MeterMessaging.h"

#include <chrono>
#include <thread>

MeterMessaging::MeterMessaging() : mKeys(static_cast<std::size_t>(kNumIds * kNumSubs)) {}

MeterMessaging::~MeterMessaging()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLive.exchange(false);
    }
    for (Key& k : mKeys)
    {
        k.connected.exchange(false);
        delete k.store.exchange(nullptr);
    }
    for (auto& retired : mRetired)
        delete retired.first;
}

void MeterMessaging::registerRing(int id, int sub, Sink sink, std::unique_ptr<DataStore> ring)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Key& k = key(id, sub);
    k.sinks.push_back(std::move(sink));
    mRetired.reserve(mRetired.size() + 1);

    DataStore* old = k.store.exchange(ring.release(), std::memory_order_seq_cst);
    if (old != nullptr)
        mRetired.emplace_back(old, mProducerEpoch.load(std::memory_order_seq_cst));
    freeRetiredRings();

    k.connected.exchange(true, std::memory_order_acq_rel);
    mLive.exchange(true, std::memory_order_acq_rel);
}

void MeterMessaging::AddDrainListener(std::function<void()> listener)
{
    if (!listener)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mDrainListeners.push_back(std::move(listener));
}

void MeterMessaging::freeRetiredRings() noexcept
{
    const std::uint64_t now = mProducerEpoch.load(std::memory_order_seq_cst);
    std::size_t kept = 0;
    for (auto& retired : mRetired)
    {
        const bool producerWasOutside = (retired.second & 1u) == 0;
        if (producerWasOutside || now != retired.second)
            delete retired.first;
        else
            mRetired[kept++] = retired;
    }
    mRetired.resize(kept);
}

void MeterMessaging::DisconnectAllSinks()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (Key& k : mKeys)
        k.connected.exchange(false, std::memory_order_acq_rel);
    for (Key& k : mKeys)
        k.sinks.clear();
    mDrainListeners.clear();
    mLive.exchange(false, std::memory_order_acq_rel);

    // Nothing drains the rings any more, and a display built later
    // registers fresh ones: they go now (the long ones a window's history
    // keeps are megabytes). A block being published may still be writing
    // into one; its publishing takes microseconds, so it is waited for,
    // briefly: what it still holds then goes at the next registration, or
    // with the channel.
    mRetired.reserve(mRetired.size() + mKeys.size());
    for (Key& k : mKeys)
        if (DataStore* old = k.store.exchange(nullptr, std::memory_order_seq_cst))
            mRetired.emplace_back(old, mProducerEpoch.load(std::memory_order_seq_cst));
    const auto giveUp = std::chrono::steady_clock::now() + kProducerWait;
    for (freeRetiredRings(); !mRetired.empty() && std::chrono::steady_clock::now() < giveUp; freeRetiredRings())
        std::this_thread::yield();
}

void MeterMessaging::Drain()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mLive.load(std::memory_order_acquire))
        return;
    freeRetiredRings();
    const bool overflowed = mOverflow.load(std::memory_order_acquire);

    for (Key& k : mKeys)
    {
        DataStore* ring = k.store.load(std::memory_order_acquire);
        if (ring == nullptr)
            continue;
        // At most as many records as the ring held when the drain reached it,
        // so a producer that keeps writing cannot hold the drain here.
        for (unsigned n = ring->ReadLength(); n > 0 && !ring->IsEmpty(); --n)
        {
            for (const Sink& sink : k.sinks)
            {
                // A sink that fails loses this record only: the ring moves
                // on and the other sinks and keys are still served.
                try
                {
                    sink(ring->Front());
                }
                catch (...)
                {
                }
            }
            ring->Pop();
        }
    }
    for (const std::function<void()>& listener : mDrainListeners)
    {
        try
        {
            listener();
        }
        catch (...)
        {
        }
    }
    if (overflowed)
        mOverflow.exchange(false, std::memory_order_acq_rel);
}
