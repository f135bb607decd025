/*
 * Tests TLMClosureQueue, a ring of closures that producers push and drain runs in order, passing
 * each one the Owner it was given. record appends its id to Owner::ran, so the tests read the
 * order in which closures ran from there. The tests cover the capacity of 99, index wrap, closures
 * that throw, and queues that refuse work while no editor is attached. They also cover when
 * closures are destroyed and a two-thread run that pairs one producer with one consumer.
 */
#include "TLMAtomicFIFO.h"
#include "TLMClosureQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
struct Owner
{
    std::vector<int> ran;
};

using Queue = TLMClosureQueue<Owner>;

std::function<void (Owner*)> record (int id)
{
    return [id] (Owner* o) { o->ran.push_back (id); };
}

TEST (ClosureQueues, AThrowingClosureDoesNotJamTheRing)
{
    // false builds a queue that accepts pushes without an attached editor.
    Queue queue (false);
    Owner owner;
    queue.push (record (1));
    queue.push ([] (Owner*) { throw std::runtime_error ("first"); });
    queue.push ([] (Owner*) { throw std::runtime_error ("second"); });
    queue.push (record (4));
    // drain keeps running the closures after a throwing one and then rethrows only the first
    // exception, so closure 4 still runs.
    EXPECT_THROW (
        {
            try
            {
                queue.drain (&owner);
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ (e.what(), "first");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ (owner.ran, (std::vector<int> { 1, 4 }));
    // drain returns how many closures it ran, and the failed closures were removed too.
    EXPECT_EQ (queue.drain (&owner), 0u) << "the throwing closures are gone";
}

TEST (ClosureQueues, HoldAtMostNinetyNine)
{
    Queue queue (false);
    Owner owner;
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE (queue.push (record (i))) << i;
    // The hundredth push is refused while 99 closures wait.
    EXPECT_FALSE (queue.push (record (99)));

    queue.drain (&owner);
    EXPECT_EQ (owner.ran.size(), 99u);
    EXPECT_EQ (owner.ran.back(), 98);
}

TEST (ClosureQueues, OneDrainedClosureMakesRoomForOneMore)
{
    // While the second closure runs, the drain has taken exactly one closure
    // off the full ring: one push fits, the next does not.
    Queue queue (false);
    Owner owner;
    std::vector<bool> pushes;
    ASSERT_TRUE (queue.push (record (0)));
    ASSERT_TRUE (queue.push ([&] (Owner* o) {
        o->ran.push_back (1);
        pushes.push_back (queue.push (record (99)));
        pushes.push_back (queue.push (record (100)));
    }));
    for (int i = 2; i < 99; ++i)
        ASSERT_TRUE (queue.push (record (i))) << i;
    // The ring is full before the drain, so the two pushes inside closure 1 show how much room one
    // removed closure frees.
    ASSERT_FALSE (queue.push (record (-1)));

    queue.drain (&owner);
    EXPECT_EQ (pushes, (std::vector<bool> { true, false }));
    ASSERT_EQ (owner.ran.size(), 100u) << "the closure pushed during the drain runs in it";
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (owner.ran[(std::size_t) i], i);
}

TEST (ClosureQueues, IndicesWrapAndOrderHolds)
{
    Queue queue (false);
    Owner owner;
    // 250 pushes wrap the indices past the capacity more than twice, and the order must survive
    // the wrap.
    for (int i = 0; i < 250; ++i)
    {
        ASSERT_TRUE (queue.push (record (i)));
        queue.drain (&owner);
    }
    ASSERT_EQ (owner.ran.size(), 250u);
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ (owner.ran[(std::size_t) i], i);

    queue.drain (&owner); // empty: runs nothing
    EXPECT_EQ (owner.ran.size(), 250u);
}

TEST (ClosureQueues, EditorBoundQueuesRefuseWorkWithoutAnEditor)
{
    Queue queue (true);
    Owner owner;
    EXPECT_FALSE (queue.push (record (1)));
    // pushForced skips the editor check, so closure 2 waits even without an editor.
    EXPECT_TRUE (queue.pushForced (record (2)));

    // A new editor drops what was left, then attaches.
    queue.discard();
    queue.editorAttached.store (true);
    EXPECT_TRUE (queue.push (record (3)));
    queue.drain (&owner);
    EXPECT_EQ (owner.ran, std::vector<int> { 3 });

    queue.editorAttached.store (false);
    EXPECT_FALSE (queue.push (record (4)));
    queue.drain (&owner);
    EXPECT_EQ (owner.ran, std::vector<int> { 3 });
}

TEST (ClosureQueues, AClosurePushedDuringADrainRunsInThatDrain)
{
    Queue queue (false);
    Owner owner;
    queue.push ([&queue] (Owner* o) {
        o->ran.push_back (1);
        queue.push (record (2));
    });
    queue.drain (&owner);
    EXPECT_EQ (owner.ran, (std::vector<int> { 1, 2 }));
}

TEST (ClosureQueues, PendingClosuresAreDestroyedUnrun)
{
    auto token = std::make_shared<int> (0);
    {
        Queue queue (false);
        for (int i = 0; i < 5; ++i)
            queue.push ([token] (Owner*) { ++*token; });
        // Five pending copies plus the local one make six owners.
        EXPECT_EQ (token.use_count(), 6);
    }
    EXPECT_EQ (*token, 0);
    EXPECT_EQ (token.use_count(), 1);
}

TEST (ClosureQueues, ADrainedClosureLivesUntilItsSlotIsReused)
{
    auto token = std::make_shared<int> (0);
    Queue queue (false);
    Owner owner;
    queue.push ([token] (Owner*) { ++*token; });
    // After running, the closure is still held in its slot (two owners) until pushes come back
    // round to that slot.
    queue.drain (&owner);
    EXPECT_EQ (*token, 1);
    EXPECT_EQ (token.use_count(), 2);
    for (int i = 0; i < 100; ++i)
    {
        queue.push (record (i));
        queue.drain (&owner);
    }
    EXPECT_EQ (token.use_count(), 1);
}

// One producer and one consumer thread, as the audio and message threads use
// a queue; run under the thread sanitizer.
TEST (ClosureQueues, TwoThreadStress)
{
    constexpr int count = 200000;
    Queue queue (true);
    queue.editorAttached.store (true);
    Owner owner;
    owner.ran.reserve (count);

    // Spins with yield while the ring is full, so every id is pushed exactly once and in order.
    std::thread producer ([&queue] {
        for (int i = 0; i < count;)
            if (queue.push (record (i)))
                ++i;
            else
                std::this_thread::yield();
    });
    while (owner.ran.size() < (std::size_t) count)
    {
        queue.drain (&owner);
        std::this_thread::yield();
    }
    producer.join();

    for (int i = 0; i < count; ++i)
        ASSERT_EQ (owner.ran[(std::size_t) i], i);
}
} // namespace
