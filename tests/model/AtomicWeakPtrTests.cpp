// The weak reference that the message thread replaces while the audio thread
// locks it.
#include "TLMAtomicWeakPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
TEST (AtomicWeakPtr, LocksWhatWasStoredLast)
{
    TLMAtomicWeakPtr<int> reference;
    EXPECT_EQ (reference.lock(), nullptr);
    auto first = std::make_shared<int> (1);
    auto second = std::make_shared<int> (2);
    reference.store (first);
    EXPECT_EQ (reference.lock(), first);
    reference.store (second);
    EXPECT_EQ (reference.lock(), second);
    second.reset();
    EXPECT_EQ (reference.lock(), nullptr) << "a weak reference keeps nothing alive";
    reference.store (first);
    EXPECT_EQ (reference.lock(), first);
}

TEST (AtomicWeakPtr, ReplacedWhileAnotherThreadLocks)
{
    // The writer keeps every target alive, so a reader must always see one of
    // them whole, in the order they were stored.
    constexpr int kTargets = 2000;
    std::vector<std::shared_ptr<int>> targets;
    for (int i = 0; i < kTargets; ++i)
        targets.push_back (std::make_shared<int> (i));
    TLMAtomicWeakPtr<int> reference;
    reference.store (targets[0]);

    std::atomic<bool> started { false };
    std::atomic<bool> done { false };
    int seen = 0;
    bool ordered = true;
    std::thread reader ([&] {
        while (! done.load())
        {
            started.store (true);
            const auto target = reference.lock();
            ordered = ordered && target != nullptr && *target >= seen;
            seen = target != nullptr ? *target : seen;
        }
    });
    while (! started.load())
        std::this_thread::yield();
    for (int i = 1; i < kTargets; ++i)
        reference.store (targets[(std::size_t) i]);
    done.store (true);
    reader.join();
    EXPECT_TRUE (ordered);
    EXPECT_EQ (*reference.lock(), kTargets - 1);
}
} // namespace
