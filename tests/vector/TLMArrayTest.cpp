// TLMArray: aligned owning storage, copying and resizing by assignment,
// checked access.

#include "vector/TLMArray.h"
#include "vector/vTLM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/resource.h>
#include <stdexcept>

namespace
{
// True when p is a multiple of vTLM_alignment(); a null pointer also passes, since 0 divides
// evenly, so callers check for null separately where it matters.
bool alignedToKernels(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % vTLM_alignment() == 0;
}

TEST(TLMArray, ConstructionAllocatesAlignedZeros)
{
    TLMArray<float> a(5);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_NE(a.data(), nullptr);
    EXPECT_TRUE(alignedToKernels(a.data()));
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(a.at(i), 0.0f);
    TLMArray<double> d(3);
    EXPECT_TRUE(alignedToKernels(d.data()));
    TLMArray<char> c(7);
    EXPECT_TRUE(alignedToKernels(c.data()));

    // A size of 0 allocates nothing: data() is null rather than a zero-length block.
    const TLMArray<float> empty(0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.data(), nullptr);
}

TEST(TLMArray, AssigningEqualSizeCopiesIntoTheSameStorage)
{
    TLMArray<float> a(4), b(4);
    for (unsigned i = 0; i < 4; ++i)
        b.at(i) = float(i) + 0.5f;
    const float* storage = a.data();
    // With equal sizes, assignment must copy element by element into a's existing block; the
    // pointer check below fails if it reallocates.
    a = b;
    EXPECT_EQ(a.data(), storage);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(a.at(i), float(i) + 0.5f);
    // Copying from itself must leave every element as it was.
    a = a; // self-assignment keeps the contents
    EXPECT_EQ(a.at(3), 3.5f);
}

TEST(TLMArray, AssigningAnotherSizeResizesAndCopies)
{
    TLMArray<double> a(2), b(9);
    b.at(8) = -1.25;
    a = b;
    ASSERT_EQ(a.size(), 9u);
    // A size change gives a a block of its own, distinct from b's, and still kernel-aligned.
    EXPECT_NE(a.data(), b.data());
    EXPECT_TRUE(alignedToKernels(a.data()));
    EXPECT_EQ(a.at(8), -1.25);

    // Assigning a default-constructed array empties the target down to size 0 and a null block.
    a = TLMArray<double>(); // clearing
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(TLMArray, CopiesOwnTheirStorage)
{
    // A copy sharing the block would free it twice (the sanitizer build
    // reports that) and would see the original's writes.
    TLMArray<float> original(3);
    original.at(1) = 2.0f;
    {
        const TLMArray<float> copy(original);
        ASSERT_EQ(copy.size(), 3u);
        EXPECT_NE(copy.data(), original.data());
        EXPECT_TRUE(alignedToKernels(copy.data()));
        original.at(1) = 5.0f;
        EXPECT_EQ(copy.at(1), 2.0f);
    }
    EXPECT_EQ(original.at(1), 5.0f);
    // Copy-constructing from an empty temporary must give an empty array as well.
    const TLMArray<char> emptyCopy{TLMArray<char>()};
    EXPECT_EQ(emptyCopy.size(), 0u);
}

TEST(TLMArray, AllocateArrayReportsEmptyAndNeverKeepsAStaleSize)
{
    TLMArray<float> a(6);
    // allocateArray returns true when the requested size leaves the array empty, and false after a
    // real allocation (see the call with 3 below).
    EXPECT_TRUE(a.allocateArray(0));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u); // an empty array never reports elements it does not hold
    EXPECT_FALSE(a.allocateArray(3));
    EXPECT_EQ(a.size(), 3u);
    EXPECT_TRUE(alignedToKernels(a.data()));
}

TEST(TLMArray, FailedAllocationThrowsAndLeavesAnEmptyArray)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator reserves address space of its own";
#else
    // Cap the address space so that a 4 GiB block cannot be had on any machine.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit capped = saved;
    // The soft limit is set to 2 << 30 bytes (2 GiB), or to the hard limit when that is lower,
    // because the soft limit may not exceed the hard one.
    capped.rlim_cur = rlim_t(2) << 30;
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < capped.rlim_cur)
        capped.rlim_cur = saved.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    TLMArray<double> a(4);
    bool threw = false;
    try
    {
        // 1 << 29 doubles of 8 bytes each is 4 GiB, twice the cap, so the allocation cannot
        // succeed.
        a.allocateArray(1u << 29); // 4 GiB
    }
    catch (const std::bad_alloc&)
    {
        threw = true;
    }
    // The saved limit is restored before any check so that the rest of the test binary runs
    // without the cap.
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_TRUE(threw);
    // After the throw the array holds nothing: size 0, null data, and at(0) reports out of range.
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_THROW(a.at(0), std::out_of_range);
#endif
}

TEST(TLMArray, AtChecksTheIndex)
{
    TLMArray<float> a(3);
    EXPECT_NO_THROW(a.at(2));
    try
    {
        a.at(3);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        // The message text is part of the contract and is compared exactly.
        EXPECT_STREQ(e.what(), "TLMArray::at() : index is out of range");
    }
    // The const overload of at() checks the index too.
    const TLMArray<float>& constant = a;
    EXPECT_THROW(constant.at(100), std::out_of_range);
}
} // namespace
