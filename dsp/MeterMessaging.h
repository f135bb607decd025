#pragma once
// MeterMessaging: the meter channel from the DSP (audio thread) to the
// display (OpenGL render thread). Values are addressed by a key (meter id,
// sub-index); each registered key has one single-producer, single-consumer
// ring of preallocated records: 46 (45 usable), or as many as its
// registration asks for (the keys the display draws over time hold what
// comes between two drains seconds apart). The DSP publishes with
// SourceMeterDSP, which writes only keys with a connected sink and drops a
// value when the ring is full, raising one shared overflow flag and telling
// the caller, who may fold the value into its next one. Once per frame the
// render thread drains every ring into the key's sinks.
//
// Threads: one producer (audio thread: SourceMeterDSP) and one consumer
// (render thread: AddMeterSink, DisconnectAllSinks, Drain). The producer
// never locks, waits or allocates. The table of keys is sized for every key
// up front, and a ring replaced by a new registration is freed only once the
// producer can no longer be writing into it.

#include "dsp/AtomicFIFODataStore.h"
#include "dsp/MeterData.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class MeterMessaging
{
public:
    /** A sink receives each delivered record by reference, valid only during
        the call. */
    using Sink = std::function<void(const MeterData&)>;

    static constexpr int kNumIds = 14;            ///< meter ids 0 .. 13
    static constexpr int kNumSubs = 20;           ///< sub-indices 0 .. 19
    static constexpr unsigned kRingLength = 46;   ///< slots per ring (45 usable)

    /** No key registered, nothing connected, not live. Allocates the key
        table. */
    MeterMessaging();

    /** Clears the live flag under the drain's lock, then frees everything. */
    ~MeterMessaging();

    MeterMessaging(const MeterMessaging&) = delete;
    MeterMessaging& operator=(const MeterMessaging&) = delete;

    /** Publishes one record of type Record (DataPoint: a value; DataArray:
        an array and a count; TLMAudioBufferMeter: a block and a frame count)
        for (id, sub). Does nothing for a key out of range, without a
        connected sink, or registered for another record type. A full ring
        drops the value, sets the overflow flag and returns false; true
        otherwise. Counts and frames are clamped to the storage registered
        for the key. Audio thread; never allocates, locks or waits. */
    template <typename Record, typename... Args>
    bool SourceMeterDSP(int id, int sub, const Args&... args) noexcept;

    /** Bracket the SourceMeterDSP calls of one audio block: the producer
        counts as inside from beginPublishing to endPublishing, so the calls
        in between skip their own entry and exit (two locked instructions
        each). A ring replaced meanwhile is freed after endPublishing. Audio
        thread, in pairs, not nested; never allocates, locks or waits. */
    void beginPublishing() noexcept
    {
        mProducerEpoch.fetch_add(1, std::memory_order_seq_cst);
        mPublishing = true;
    }
    void endPublishing() noexcept
    {
        mPublishing = false;
        mProducerEpoch.fetch_add(1, std::memory_order_release);
    }

    /** Registers sink for (id, sub) with records of type Record built with
        storageArgs (DataArray: int length; TLMAudioBufferMeter: unsigned
        channels, unsigned frames >= 1). Gives the key a fresh, empty ring
        (values waiting in a previous ring are lost), marks it connected and
        sets the channel live. An empty sink, a key out of range or an audio
        block without frames is refused (nothing changes). Render thread;
        allocates and takes the drain's lock. */
    template <typename Record, typename... StorageArgs>
    void AddMeterSink(int id, int sub, Sink sink, StorageArgs... storageArgs)
    {
        AddMeterSinkWithRing<Record>(id, sub, kRingLength, std::move(sink), storageArgs...);
    }

    /** As AddMeterSink, with a ring of `ringLength` slots (at least 2; one
        stays free) for a key whose every value the display needs even when
        its frames come seconds apart. Allocates `ringLength` records. */
    template <typename Record, typename... StorageArgs>
    void AddMeterSinkWithRing(int id, int sub, unsigned ringLength, Sink sink, StorageArgs... storageArgs);

    /** As above with a member function of a shared widget; the sink keeps the
        widget alive while registered. A null widget or function is refused. */
    template <typename Record, typename Widget>
    void AddMeterSink(int id, int sub, void (Widget::*member)(const MeterData&), std::shared_ptr<Widget> widget);

    /** Registers `listener`, called at the end of every drain, whether or
        not it brought records, under the drain's lock: a sink that must
        know how far the drains have seen (values that stopped coming)
        hears it there. An empty listener is refused. One that throws is
        ignored. Render thread; allocates and takes the drain's lock. */
    void AddDrainListener(std::function<void()> listener);

    /** Clears every connected flag, drops every sink and drain listener
        (releasing what they hold), clears the live flag and frees every
        ring with what it holds. A ring that a block being published may
        still write into is waited for up to `kProducerWait` (a block's
        publishing takes microseconds), and freed at the next registration
        or with the channel when the producer is inside even then. Render
        thread (or the message thread once the render thread has stopped);
        takes the drain's lock. */
    void DisconnectAllSinks();

    /** The longest DisconnectAllSinks waits for the producer to leave a
        block's publishing. */
    static constexpr std::chrono::milliseconds kProducerWait { 20 };

    /** Delivers the waiting records of every registered key, in key order,
        to the key's sinks, oldest first, and releases their slots, then
        tells the drain listeners; clears the overflow flag. Every waiting
        record is delivered even after an overflow: sinks that sum block
        lengths (the level indicator's intervals) would otherwise lose all
        but one block per frame whenever any ring overflowed. A sink that
        throws loses that record only. Does nothing while not live. Render
        thread, once per frame or more; locks the drain's mutex (never
        taken by the producer). */
    void Drain();

    /** True while at least one sink is registered and not disconnected. Any
        thread; one atomic load. */
    bool isLive() const noexcept { return mLive.load(std::memory_order_acquire); }

    /** True when a value was dropped since the last drain. Any thread. */
    bool hasOverflowed() const noexcept { return mOverflow.load(std::memory_order_acquire); }

private:
    struct Key
    {
        std::atomic<DataStore*> store{nullptr};   // owned
        std::atomic<bool> connected{false};
        std::vector<Sink> sinks;                   // consumer side only
    };

    static bool inRange(int id, int sub) noexcept { return id >= 0 && id < kNumIds && sub >= 0 && sub < kNumSubs; }
    Key& key(int id, int sub) noexcept { return mKeys[static_cast<std::size_t>(id * kNumSubs + sub)]; }

    void registerRing(int id, int sub, Sink sink, std::unique_ptr<DataStore> ring);
    void freeRetiredRings() noexcept;

    std::vector<Key> mKeys;
    std::vector<std::function<void()>> mDrainListeners;  // consumer side only

    // Odd while the producer is inside SourceMeterDSP. A replaced ring is
    // retired with the value seen just after the swap and freed once that
    // value was even (the producer was outside) or has moved on.
    std::atomic<std::uint64_t> mProducerEpoch{0};
    bool mPublishing = false;  // producer only: inside beginPublishing .. endPublishing
    std::vector<std::pair<DataStore*, std::uint64_t>> mRetired;

    std::atomic<bool> mOverflow{false};
    std::atomic<bool> mLive{false};
    std::mutex mMutex;
};

template <typename Record, typename... Args>
bool MeterMessaging::SourceMeterDSP(int id, int sub, const Args&... args) noexcept
{
    if (!inRange(id, sub))
        return true;
    Key& k = key(id, sub);
    if (!k.connected.load(std::memory_order_acquire))
        return true;
    bool stored = true;
    const bool alone = !mPublishing;
    if (alone)
        mProducerEpoch.fetch_add(1, std::memory_order_seq_cst);
    DataStore* store = k.store.load(std::memory_order_seq_cst);
    if (store != nullptr && store->kind() == Record::kKind)
        if (!static_cast<AtomicFIFODataStore<Record>*>(store)->Push(args...))
        {
            stored = false;
            mOverflow.exchange(true, std::memory_order_acq_rel);
        }
    if (alone)
        mProducerEpoch.fetch_add(1, std::memory_order_release);
    return stored;
}

template <typename Record, typename... StorageArgs>
void MeterMessaging::AddMeterSinkWithRing(int id, int sub, unsigned ringLength, Sink sink, StorageArgs... storageArgs)
{
    if (!sink || !inRange(id, sub))
        return;
    if constexpr (Record::kKind == MeterData::Kind::AudioBlock)
    {
        static_assert(sizeof...(StorageArgs) == 2, "an audio block registers channels and frames");
        const unsigned shape[] = {static_cast<unsigned>(storageArgs)...};
        if (shape[1] == 0)
            return;
    }
    registerRing(id, sub, std::move(sink),
                 std::make_unique<AtomicFIFODataStore<Record>>(ringLength, storageArgs...));
}

template <typename Record, typename Widget>
void MeterMessaging::AddMeterSink(int id, int sub, void (Widget::*member)(const MeterData&),
                                  std::shared_ptr<Widget> widget)
{
    if (member == nullptr || widget == nullptr)
        return;
    AddMeterSink<Record>(id, sub, [member, widget](const MeterData& data) { ((*widget).*member)(data); });
}
