// vTLM_ copies, conversions, moves, clears, fills, swaps and reversal.
#include "vector/vTLM_DataMovement.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace
{

template <typename T>
class SameTypeCopy : public ::testing::Test
{
};

using CopyTypes = ::testing::Types<int, unsigned long, unsigned int, bool, char, short, float, double>;
TYPED_TEST_SUITE(SameTypeCopy, CopyTypes);

TYPED_TEST(SameTypeCopy, CopiesExactlyTheElementsAsked)
{
    using T = TypeParam;
    // The sizes include n = 0, where nothing may be written. Each array holds n + 2 elements, so
    // dst[n] always exists as a guard slot that must keep its 0.
    for (unsigned n : {0u, 1u, 7u, 100u})
    {
        // Plain arrays: std::vector<bool> has no element storage to point at.
        std::unique_ptr<T[]> src(new T[n + 2]), dst(new T[n + 2]);
        for (unsigned i = 0; i < n + 2; ++i)
        {
            // Values run from 1 to 101, so none is zero and every copied element differs from the
            // cleared destination; for i = 0 the value is 11 % 101 + 1 = 12.
            src[i] = static_cast<T>((i * 37 + 11) % 101 + 1);
            dst[i] = T(0);
        }
        vTLM_vCopy(src.get(), dst.get(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(dst[i], src[i]);
        EXPECT_EQ(dst[n], T(0)) << "copied past n";
    }
}

template <typename T>
class RealTypes : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(RealTypes, Reals);

TYPED_TEST(RealTypes, StridedCopyWalksBothArrays)
{
    using T = TypeParam;
    std::vector<T> src(12);
    std::iota(src.begin(), src.end(), T(1));
    std::vector<T> dst(12, T(0));
    // The source is read with stride 3 and the destination written with stride 2. src[0], src[3],
    // src[6] and src[9] (1, 4, 7, 10) land in dst[0], dst[2], dst[4] and dst[6], and the gaps keep
    // their 0.
    vTLM_vCopy(src.data(), 3u, dst.data(), 2u, 4);
    EXPECT_EQ(dst, (std::vector<T>{1, 0, 4, 0, 7, 0, 10, 0, 0, 0, 0, 0}));
}

TYPED_TEST(RealTypes, StridedCopyHandsLargeStridesToBlasAsNegative)
{
    // 0xFFFFFFFF is -1 as BLAS's signed increment: the destination is walked
    // from its far end, which reverses the copy.
    using T = TypeParam;
    const std::vector<T> src{1, 2, 3, 4};
    std::vector<T> dst(4, T(0));
    // Under BLAS's rule for a negative increment, the first source element lands in dst[3] and the
    // last in dst[0].
    vTLM_vCopy(src.data(), 1u, dst.data(), 0xFFFFFFFFu, 4);
    EXPECT_EQ(dst, (std::vector<T>{4, 3, 2, 1}));
}

TYPED_TEST(RealTypes, IntegersConvertWithoutScaling)
{
    using T = TypeParam;
    // INT_MAX may not be exact in float. The expected entry uses the same static_cast, so this
    // asks only for the ordinary conversion, with no scaling and no particular rounding.
    const std::vector<int> ints{0, 1000, -7, INT_MAX};
    std::vector<T> fromInt(4);
    vTLM_vCopy(ints.data(), fromInt.data(), 4);
    EXPECT_EQ(fromInt, (std::vector<T>{0, 1000, -7, static_cast<T>(INT_MAX)}));

    // -32768 and 32767 are the two ends of short, and both are exact in float and double.
    const std::vector<short> shorts{1000, -32768, 32767};
    std::vector<T> fromShort(3);
    vTLM_vCopy(shorts.data(), fromShort.data(), 3);
    EXPECT_EQ(fromShort, (std::vector<T>{1000, -32768, 32767}));
}

// A row holds a source value and the integer it must become under Truncate and under Nearest.
struct RoundingCase
{
    double value;
    int truncated;
    int nearest;
};

// Halfway cases go to even; out-of-range values saturate; NaN gives 0.
const RoundingCase intCases[] = {
    {-2.7, -2, -3},        {2.7, 2, 3},          {2.5, 2, 2},           {3.5, 3, 4},
    {-0.5, 0, 0},          {-1.5, -1, -2},       {0.0, 0, 0},           {3e9, INT_MAX, INT_MAX},
    {-3e9, INT_MIN, INT_MIN}, {2147483648.0, INT_MAX, INT_MAX}, {-2147483648.0, INT_MIN, INT_MIN},
    {INFINITY, INT_MAX, INT_MAX}, {-INFINITY, INT_MIN, INT_MIN}, {NAN, 0, 0},
};

// 32767.5 would round to the even neighbour 32768, which does not fit in short, so it saturates to
// 32767 as well.
const RoundingCase shortCases[] = {
    {-2.7, -2, -3},         {32767.4, 32767, 32767},  {32767.5, 32767, 32767}, {40000, 32767, 32767},
    {-32768.9, -32768, -32768}, {-40000, -32768, -32768}, {1e30, 32767, 32767}, {NAN, 0, 0},
};

TYPED_TEST(RealTypes, ConversionsToIntRoundAsAskedAndSaturate)
{
    using T = TypeParam;
    for (const RoundingCase& c : intCases)
    {
        // For float the row value is rounded to T first, so the conversion sees the float, not the
        // double in the table.
        const T v = static_cast<T>(c.value);
        // The outputs start at 1 and no row expects 1, so a call that writes nothing fails.
        int truncated = 1, nearest = 1, odd = 1;
        vTLM_vCopy(&v, &truncated, 1, vTLM_RoundingMode::Truncate);
        vTLM_vCopy(&v, &nearest, 1, vTLM_RoundingMode::Nearest);
        // Mode 7 must give exactly the Nearest result in every row.
        vTLM_vCopy(&v, &odd, 1, static_cast<vTLM_RoundingMode>(7)); // any non-zero mode rounds
        EXPECT_EQ(truncated, c.truncated) << c.value;
        EXPECT_EQ(nearest, c.nearest) << c.value;
        EXPECT_EQ(odd, c.nearest) << c.value;
    }
    for (const RoundingCase& c : shortCases)
    {
        const T v = static_cast<T>(c.value);
        short truncated = 1, nearest = 1;
        vTLM_vCopy(&v, &truncated, 1, vTLM_RoundingMode::Truncate);
        vTLM_vCopy(&v, &nearest, 1, vTLM_RoundingMode::Nearest);
        EXPECT_EQ(truncated, c.truncated) << c.value;
        EXPECT_EQ(nearest, c.nearest) << c.value;
    }
}

TYPED_TEST(RealTypes, StridedIntegerConversionsBothWays)
{
    using T = TypeParam;
    const std::vector<int> ints{1, -1, 2, -2, 3, -3};
    std::vector<T> reals(6, T(0));
    // With an int stride of 2 and a real stride of 3, ints[0] = 1 and ints[2] = 2 go to reals[0]
    // and reals[3]. Everything else stays 0.
    vTLM_vCopy(ints.data(), 2, reals.data(), 3, 2);
    EXPECT_EQ(reals, (std::vector<T>{1, 0, 0, 2, 0, 0}));

    // A negative stride walks backwards from the element given.
    const std::vector<T> values{0.9, -1.9, 2.9, 1e12};
    std::vector<int> back(4, 7);
    // Starting at values[2] and stepping back gives 2.9, -1.9 and 0.9. These are stored as 2, -1
    // and 0, so this conversion truncates toward zero. back[3] keeps its 7.
    vTLM_vCopy(values.data() + 2, -1, back.data(), 1, 3);
    EXPECT_EQ(back, (std::vector<int>{2, -1, 0, 7}));
    // 1e12 is far above any 32-bit int.
    vTLM_vCopy(values.data() + 3, 1, back.data() + 3, 1, 1);
    EXPECT_EQ(back[3], INT_MAX) << "out of range saturates";
}

TEST(FunctionsDataMovement, DoubleAndFloatConvertToNearestAndWiden)
{
    // 1e300 overflows float to infinity, -1e-300 underflows to negative zero, and 1 + 1e-12 rounds
    // to 1.0f.
    const std::vector<double> d{0.1, 1e300, -1e-300, 1.0 + 1e-12};
    std::vector<float> f(4);
    vTLM_vCopy(d.data(), f.data(), 4);
    // -0.0f compares equal to 0.0f, so the sign of element 2 is checked after widening, at the
    // signbit line.
    EXPECT_EQ(f, (std::vector<float>{0.1f, INFINITY, -0.0f, 1.0f}));
    std::vector<double> wide(4);
    vTLM_vCopy(f.data(), wide.data(), 4);
    // Widening is exact, so wide[0] must equal the float 0.1f, not the double 0.1.
    EXPECT_EQ(wide[0], static_cast<double>(0.1f));
    EXPECT_TRUE(std::signbit(wide[2]));
}

TYPED_TEST(RealTypes, MoveShiftsOverlappingBlocksBothWays)
{
    using T = TypeParam;
    std::vector<T> v{1, 2, 3, 4, 5, 6, 7, 8};
    // The destination starts two elements higher. The result {1,2,1,2,3,4,5,8} holds only if each
    // overlapping source element is read before it is overwritten.
    vTLM_vMove(v.data(), v.data() + 2, 5); // forward overlap
    EXPECT_EQ(v, (std::vector<T>{1, 2, 1, 2, 3, 4, 5, 8}));
    // Positions 2 to 6, holding 1 to 5, are copied down to positions 0 to 4 over their own source.
    vTLM_vMove(v.data() + 2, v.data(), 5); // backward overlap
    EXPECT_EQ(v, (std::vector<T>{1, 2, 3, 4, 5, 4, 5, 8}));
    vTLM_vMove(v.data(), v.data() + 1, 0);
    EXPECT_EQ(v[1], T(2));
}

// The helper clears 4 of 6 elements, then fills 5. The last element proves each call stops at n,
// and the final n = 0 calls must change nothing.
template <typename T>
void expectClearAndFill(T value)
{
    std::vector<T> v(6, value);
    vTLM_vClr(v.data(), 4);
    EXPECT_EQ(v, (std::vector<T>{0, 0, 0, 0, value, value}));
    vTLM_vFill(v.data(), value, 5);
    EXPECT_EQ(v, std::vector<T>(6, value));
    vTLM_vFill(v.data(), T(0), 0);
    vTLM_vClr(v.data(), 0);
    EXPECT_EQ(v, std::vector<T>(6, value)) << "n = 0 wrote";
}

TEST(FunctionsDataMovement, ClearAndFillEveryType)
{
    expectClearAndFill<float>(-1.5f);
    expectClearAndFill<double>(2.25);
    expectClearAndFill<unsigned int>(0xDEADBEEFu);
    expectClearAndFill<char>('x');
    expectClearAndFill<int>(-42);
    expectClearAndFill<short>(short(-300));
}

TYPED_TEST(RealTypes, StridedClearTouchesOnlyItsElements)
{
    using T = TypeParam;
    std::vector<T> v(7, T(9));
    // A stride of 2 over 3 elements clears indices 0, 2 and 4.
    vTLM_vClr(v.data(), 2, 3);
    EXPECT_EQ(v, (std::vector<T>{0, 9, 0, 9, 0, 9, 9}));
    // Starting at v[6] with stride -3, the 2 elements cleared are v[6] and v[3].
    vTLM_vClr(v.data() + 6, -3, 2);
    EXPECT_EQ(v, (std::vector<T>{0, 9, 0, 0, 0, 9, 0}));
}

TYPED_TEST(RealTypes, SwapAndReverse)
{
    using T = TypeParam;
    for (unsigned n : {0u, 1u, 3u, 4u, 17u})
    {
        // The extra last element detects writes past n. a starts as 0..n and b as 100..100+n.
        std::vector<T> a(n + 1), b(n + 1);
        std::iota(a.begin(), a.end(), T(0));
        std::iota(b.begin(), b.end(), T(100));
        vTLM_vSwap(a.data(), b.data(), n);
        for (unsigned i = 0; i < n; ++i)
        {
            EXPECT_EQ(a[i], T(100 + i));
            EXPECT_EQ(b[i], T(i));
        }
        EXPECT_EQ(a[n], T(n));
        vTLM_vReverse(a.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(a[i], T(100 + n - 1 - i));
        EXPECT_EQ(a[n], T(n));
    }
    // With an odd length the middle element keeps its place.
    std::vector<T> worked{1, 2, 3};
    vTLM_vReverse(worked.data(), 3);
    EXPECT_EQ(worked, (std::vector<T>{3, 2, 1}));
}

} // namespace
