// Pushes from the audio thread must not allocate. The test counters replace
// the allocation functions of the whole executable, so these tests are kept
// apart from the other model tests.
#include "TLMClosureQueue.h"
#include "common/TestCounters.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace
{
using tlm_test::processAllocations;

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
        const long before = processAllocations();
        const bool pushed = queue.push ([beat, tempo] (Editor* e) { e->tempo = tempo + 0.0 * beat; });
        const long during = processAllocations() - before;
        ASSERT_TRUE (pushed);
        ASSERT_EQ (during, 0) << "block " << block;

        const long beforeDrain = processAllocations();
        queue.drain (&editor);
        ASSERT_EQ (processAllocations() - beforeDrain, 0);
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
        const long before = processAllocations();
        ASSERT_TRUE (queue.push ([record, weak] (Editor* e) { e->tempo = record[7] + *weak.lock(); }));
        queue.drain (&editor);
        ASSERT_EQ (processAllocations() - before, 0) << "round " << round;
        ASSERT_EQ (editor.tempo, 15.0);
    }
}

TEST (QueueAllocation, TheCounterSeesAllocations)
{
    const long before = processAllocations();
    std::function<void (Editor*)> large = [big = std::array<double, 8> {}] (Editor* e) { e->tempo = big[0]; };
    EXPECT_TRUE (large);
    EXPECT_EQ (processAllocations() - before, 1);
}
} // namespace
