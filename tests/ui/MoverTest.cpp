// The lock-free hand-overs between the message thread and the render thread:
// newest record wins, repeated reads are stable, and under a writer and a
// reader running flat out the reader never sees a record older than one it
// already saw, nor a half-written one.
#include "ui/TLMAtomicSharedPtr.h"
#include "ui/TLMDataMover.h"
#include "ui/TLMTripleBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Record
{
    long sequence = 0;
    long copy = 0; // always equals sequence in a whole record
};
} // namespace

TEST (DataMover, TwoWritesBeforeAReadDeliverTheSecond)
{
    TLMDataMover<Record> mover;
    EXPECT_EQ (mover.readLatest(), nullptr);
    mover.staged = { 1, 1 };
    mover.performUpdate();
    mover.staged = { 2, 2 };
    mover.performUpdate();
    const Record* r = mover.readLatest();
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->sequence, 2);
}

TEST (DataMover, TwoReadsReturnTheSameRecord)
{
    TLMDataMover<Record> mover;
    mover.staged = { 7, 7 };
    mover.performUpdate();
    const Record* first = mover.readLatest();
    const Record* second = mover.readLatest();
    EXPECT_EQ (first, second);
    EXPECT_EQ (second->sequence, 7);

    // Alternating writes and reads keep delivering the newest record.
    for (long s = 8; s < 20; ++s)
    {
        mover.staged = { s, s };
        mover.performUpdate();
        EXPECT_EQ (mover.readLatest()->sequence, s);
        EXPECT_EQ (mover.readLatest()->sequence, s);
    }
}

TEST (DataMover, SequenceNeverGoesBackwardsUnderAWriterAndAReader)
{
    constexpr long writes = 100000;
    TLMTripleBuffer<Record> buffer;
    buffer.staged = { 0, 0 };
    buffer.performUpdate();

    std::thread writer ([&] {
        for (long s = 1; s <= writes; ++s)
        {
            buffer.staged = { s, s };
            buffer.performUpdate();
        }
    });

    long last = 0, backwards = 0, torn = 0;
    while (last < writes)
    {
        const Record* r = buffer.readLatest();
        backwards += r->sequence < last;
        torn += r->sequence != r->copy;
        last = r->sequence;
    }
    writer.join();
    EXPECT_EQ (backwards, 0);
    EXPECT_EQ (torn, 0);
}

TEST (AtomicSharedPtr, ReadersKeepWhatTheyLoadedWhileTheWriterReplacesIt)
{
    TLMAtomicSharedPtr<Record> shared;
    EXPECT_EQ (shared.load(), nullptr);
    shared.store (std::make_shared<Record> (Record { 1, 1 }));
    const auto held = shared.load();

    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (long s = 2; s < 2000; ++s)
            shared.store (std::make_shared<Record> (Record { s, s }));
        done = true;
    });
    long last = 0, backwards = 0;
    while (! done.load())
    {
        const auto r = shared.load();
        backwards += r->sequence < last;
        last = r->sequence;
    }
    writer.join();
    EXPECT_EQ (backwards, 0);
    EXPECT_EQ (held->sequence, 1);
    EXPECT_EQ (shared.load()->sequence, 1999);
}
