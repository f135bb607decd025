// Pushes from the audio thread must not allocate. This executable replaces the
// global operator new to count allocations, so it is kept apart from the other
// model tests.
#include "TLMClosureQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

namespace
{
std::atomic<long> allocations { 0 };
}

void* operator new (std::size_t size)
{
    allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
struct Editor
{
    double tempo = 0.0;
};

TEST (QueueAllocation, ATempoPushAllocatesNothing)
{
    TLMClosureQueue<Editor> queue (true);
    queue.editorAttached.store (true);
    Editor editor;

    // A block pushes a closure carrying the beat position and the tempo; run
    // the ring round more than once so every slot has been filled before.
    for (int block = 0; block < 250; ++block)
    {
        const double beat = block * 0.5;
        const double tempo = 120.0 + block;
        const long before = allocations.load();
        const bool pushed = queue.push ([beat, tempo] (Editor* e) { e->tempo = tempo + 0.0 * beat; });
        const long during = allocations.load() - before;
        ASSERT_TRUE (pushed);
        ASSERT_EQ (during, 0) << "block " << block;

        const long beforeDrain = allocations.load();
        queue.drain (&editor);
        ASSERT_EQ (allocations.load() - beforeDrain, 0);
        ASSERT_EQ (editor.tempo, tempo);
    }
}

TEST (QueueAllocation, AClosureWithLargeCapturesAllocatesNothing)
{
    // The audio settings sent to an editor carry a record of several fields and
    // a weak reference: far more than std::function keeps inline.
    TLMClosureQueue<Editor> queue (false);
    Editor editor;
    auto owner = std::make_shared<int> (7);
    const std::weak_ptr<int> weak = owner;
    const std::array<double, 8> record { 1, 2, 3, 4, 5, 6, 7, 8 };

    for (int round = 0; round < 250; ++round)
    {
        const long before = allocations.load();
        ASSERT_TRUE (queue.push ([record, weak] (Editor* e) { e->tempo = record[7] + *weak.lock(); }));
        queue.drain (&editor);
        ASSERT_EQ (allocations.load() - before, 0) << "round " << round;
        ASSERT_EQ (editor.tempo, 15.0);
    }
}

TEST (QueueAllocation, TheCounterSeesAllocations)
{
    const long before = allocations.load();
    std::function<void (Editor*)> large = [big = std::array<double, 8> {}] (Editor* e) { e->tempo = big[0]; };
    EXPECT_TRUE (large);
    EXPECT_EQ (allocations.load() - before, 1);
}
} // namespace
