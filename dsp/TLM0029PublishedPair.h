#pragma once
// A record of N floats handed from the audio thread to any other thread
// without a lock: two slots, the latest publication and the one before it.
// Publishing first copies the latest slot into the previous one, then writes
// the new record into the latest slot; each slot carries a valid flag that is
// cleared while it is written. A reader takes the latest slot when it is
// valid, otherwise the previous one.
//
// Each slot also carries a sequence number that is odd while the slot is
// being written, and a reader only accepts a slot whose number was even and
// unchanged across its reads of the fields: a record is never read torn, even
// when the writer replaces it at the very moment it is read. A reader never
// waits; after a few failed attempts (the writer publishes once per audio
// block, so this needs two publications to overlap one read) it reports
// nothing.
//
// Threads: one writer (the audio thread), any number of readers. Nothing
// allocates, locks or waits. All accesses are sequentially consistent atomics.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <std::size_t N>
class TLM0029PublishedPair
{
public:
    using Record = std::array<float, N>;

    TLM0029PublishedPair() noexcept
    {
        for (Slot& s : mSlots)
            for (std::atomic<float>& f : s.fields)
                f.store(0.0f);
    }

    TLM0029PublishedPair(const TLM0029PublishedPair&) = delete;
    TLM0029PublishedPair& operator=(const TLM0029PublishedPair&) = delete;

    /** Publishes record: the latest slot moves to the previous one, record
        becomes the latest (a record equal, bit for bit, to the last two
        publications is already in both and is not written again). Audio
        thread; never allocates, locks or waits. */
    void publish(const Record& record) noexcept
    {
        // Once a record was published twice in a row both slots hold it, and
        // publishing it again would write every field as it is: the writes
        // (a dozen locked instructions each block) are left out.
        const bool same = mSameInARow > 0 && std::memcmp(&record, &mLastRecord, sizeof(Record)) == 0;
        if (same && mSameInARow >= 2)
            return;
        mSameInARow = same ? mSameInARow + 1 : 1;
        mLastRecord = record;
        Slot& latest = mSlots[0];
        Slot& previous = mSlots[1];
        Record old;
        for (std::size_t i = 0; i < N; ++i)
            old[i] = latest.fields[i].load();
        const bool hadLatest = latest.valid.load();
        write(previous, old, hadLatest);
        write(latest, record, true);
    }

    /** The latest valid record into out, else the previous one. Returns false
        (out untouched) when nothing was published yet or no consistent record
        could be read. Any thread; never waits. */
    bool read(Record& out) const noexcept
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            bool anyValid = false;
            for (const Slot& s : mSlots)
                if (readSlot(s, out, anyValid))
                    return true;
            if (!anyValid && mSlots[0].sequence.load() == 0 && mSlots[1].sequence.load() == 0)
                return false;
        }
        return false;
    }

    /** The valid flags of the latest and the previous slot. Any thread. */
    bool latestValid() const noexcept { return mSlots[0].valid.load(); }
    bool previousValid() const noexcept { return mSlots[1].valid.load(); }

private:
    struct Slot
    {
        std::atomic<std::uint32_t> sequence{0};
        std::array<std::atomic<float>, N> fields;
        std::atomic<bool> valid{false};
    };

    static void write(Slot& slot, const Record& record, bool validAfter) noexcept
    {
        slot.valid.exchange(false);
        slot.sequence.fetch_add(1);
        for (std::size_t i = 0; i < N; ++i)
            slot.fields[i].exchange(record[i]);
        slot.sequence.fetch_add(1);
        slot.valid.exchange(validAfter);
    }

    static bool readSlot(const Slot& slot, Record& out, bool& anyValid) noexcept
    {
        const std::uint32_t before = slot.sequence.load();
        if (!slot.valid.load())
            return false;
        anyValid = true;
        Record fields;
        for (std::size_t i = 0; i < N; ++i)
            fields[i] = slot.fields[i].load();
        const bool stillValid = slot.valid.load();
        if ((before & 1u) != 0 || !stillValid || slot.sequence.load() != before)
            return false;
        out = fields;
        return true;
    }

    Slot mSlots[2]; // latest, previous
    // The writer's own: the last record published and how many times in a row.
    Record mLastRecord{};
    unsigned mSameInARow = 0;
};
