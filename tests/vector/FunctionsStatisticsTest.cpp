// vTLM_ reductions, searches and running values.
#include "FunctionCheck.h"
#include "vector/vTLM_Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using fncheck::Real;

template <typename T>
class FunctionsStatistics : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FunctionsStatistics, Reals);

template <typename T>
std::vector<T> randomVector(unsigned n, unsigned seed)
{
    std::mt19937 random(seed);
    // The bounds -2 and 2 are why expectSum is given magnitude 2 for plain sums and 4 for
    // products.
    return fncheck::randomValues<T>(n, T(-2), T(2), random);
}

// A sum of n terms of magnitude below m may be off by about n eps m.
template <typename T>
void expectSum(T got, Real want, unsigned n, Real magnitude)
{
    // For float with n = 1000 and magnitude 2, the bound is 1001 * 1.19e-7 * 2, about 2.4e-4.
    const Real bound = (n + 1) * std::numeric_limits<T>::epsilon() * magnitude;
    EXPECT_NEAR(static_cast<Real>(got), want, bound);
}

TYPED_TEST(FunctionsStatistics, ReductionsMatchLongDoubleSums)
{
    using T = TypeParam;
    // The sizes cover 1 to 3, 7, 16, one past 16, and a large case.
    for (unsigned n : {1u, 2u, 3u, 7u, 16u, 17u, 1000u})
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        // Seeds n, n + 1 and n + 2 give three different vectors for each size.
        const std::vector<T> a = randomVector<T>(n, n), b = randomVector<T>(n, n + 1), c = randomVector<T>(n, n + 2);
        Real sum = 0, sumSq = 0, ac = 0, bc = 0, maxMag = 0;
        Real largest = -INFINITY, smallest = INFINITY;
        for (unsigned i = 0; i < n; ++i)
        {
            sum += a[i];
            sumSq += Real(a[i]) * a[i];
            ac += Real(a[i]) * c[i];
            bc += Real(b[i]) * c[i];
            largest = std::max<Real>(largest, a[i]);
            smallest = std::min<Real>(smallest, a[i]);
            maxMag = std::max<Real>(maxMag, std::fabs(a[i]));
        }
        T out, out2;
        vTLM_sum(a.data(), &out, n);
        expectSum(out, sum, n, 2);
        vTLM_sumSq(a.data(), &out, n);
        expectSum(out, sumSq, n, 4);
        vTLM_mean(a.data(), &out, n);
        // The mean's bound reuses n eps times the magnitude 2, though dividing by n would allow
        // less.
        expectSum(out, sum / n, n, 2);
        vTLM_meanSq(a.data(), &out, n);
        expectSum(out, sumSq / n, n, 4);
        vTLM_rms(a.data(), &out, n);
        expectSum(out, std::sqrt(sumSq / n), n, 4);
        vTLM_dotProduct(a.data(), c.data(), &out, n);
        expectSum(out, ac, n, 4);
        vTLM_dotProduct2(a.data(), b.data(), c.data(), &out, &out2, n);
        expectSum(out, ac, n, 4);
        expectSum(out2, bc, n, 4);
        vTLM_max(a.data(), &out, n);
        // max, min and maxMag return an element or its magnitude, with no rounding, so exact
        // equality is required.
        EXPECT_EQ(out, static_cast<T>(largest));
        vTLM_min(a.data(), &out, n);
        EXPECT_EQ(out, static_cast<T>(smallest));
        vTLM_maxMag(a.data(), &out, n);
        EXPECT_EQ(out, static_cast<T>(maxMag));
    }
}

TYPED_TEST(FunctionsStatistics, EmptyInputsStoreTheEmptyResults)
{
    using T = TypeParam;
    // The one-element array gives a valid pointer even though n is 0.
    const T none[1] = {42};
    T out = 7, out2 = 7;
    int index = 7;
    vTLM_sum(none, &out, 0);
    EXPECT_EQ(out, T(0));
    vTLM_sumSq(none, &out, 0);
    EXPECT_EQ(out, T(0));
    vTLM_dotProduct(none, none, &out, 0);
    EXPECT_EQ(out, T(0));
    vTLM_dotProduct2(none, none, none, &out, &out2, 0);
    EXPECT_EQ(out, T(0));
    EXPECT_EQ(out2, T(0));
    vTLM_mean(none, &out, 0);
    // The mean, mean square and rms of nothing are NaN, which fits 0/0.
    EXPECT_TRUE(std::isnan(out));
    vTLM_meanSq(none, &out, 0);
    EXPECT_TRUE(std::isnan(out));
    vTLM_rms(none, &out, 0);
    EXPECT_TRUE(std::isnan(out));
    vTLM_max(none, &out, 0);
    EXPECT_EQ(out, -std::numeric_limits<T>::infinity());
    vTLM_min(none, &out, 0);
    EXPECT_EQ(out, std::numeric_limits<T>::infinity());
    vTLM_maxMag(none, &out, 0);
    // The empty maxMag is 0, while the empty minMag is infinity.
    EXPECT_EQ(out, T(0));
    vTLM_minMag(none, &out, 0);
    EXPECT_EQ(out, std::numeric_limits<T>::infinity());
    // The Last searches start at element n - 1: with no element they must not read before the array.
    vTLM_maxIndex(none + 1, &out, &index, vTLM_Index_Location::Last, 0);
    EXPECT_EQ(out, -std::numeric_limits<T>::infinity());
    // Every empty index search must also store index 0.
    EXPECT_EQ(index, 0);
    vTLM_maxMagIndex(none + 1, &out, &index, vTLM_Index_Location::Last, 0);
    EXPECT_EQ(out, T(0));
    EXPECT_EQ(index, 0);
    vTLM_minIndex(none, &out, &index, 0);
    EXPECT_EQ(out, std::numeric_limits<T>::infinity());
    EXPECT_EQ(index, 0);
}

TYPED_TEST(FunctionsStatistics, ExtremePositions)
{
    using T = TypeParam;
    const T v[] = {1, 5, 2, 5, -7, 7, -7};
    T out;
    int index;
    // Over the first 4 elements the maximum 5 occurs at 1 and 3; First picks 1 and Last picks 3.
    vTLM_maxIndex(v, &out, &index, vTLM_Index_Location::First, 4);
    EXPECT_EQ(out, T(5));
    EXPECT_EQ(index, 1);
    vTLM_maxIndex(v, &out, &index, vTLM_Index_Location::Last, 4);
    EXPECT_EQ(index, 3);
    vTLM_maxIndex(v, &out, &index, static_cast<vTLM_Index_Location>(5), 4);
    EXPECT_EQ(index, 3) << "any non-zero location acts as Last";
    // The stored value is the magnitude 7, not -7. Magnitude 7 occurs at 4, 5 and 6, so First
    // gives 4 and Last gives 6.
    vTLM_maxMagIndex(v, &out, &index, vTLM_Index_Location::First, 7);
    EXPECT_EQ(out, T(7));
    EXPECT_EQ(index, 4);
    vTLM_maxMagIndex(v, &out, &index, vTLM_Index_Location::Last, 7);
    EXPECT_EQ(out, T(7));
    EXPECT_EQ(index, 6);
    const T w[] = {3, 1, 1};
    // The tie between the two 1s goes to the first, index 1.
    vTLM_minIndex(w, &out, &index, 3);
    EXPECT_EQ(out, T(1));
    EXPECT_EQ(index, 1);
    // The index counts from the pointer passed in, so a single element is index 0.
    vTLM_maxIndex(w + 2, &out, &index, vTLM_Index_Location::Last, 1);
    EXPECT_EQ(index, 0);
}

TYPED_TEST(FunctionsStatistics, ZeroAndEqualityTests)
{
    using T = TypeParam;
    // -0.0 counts as zero and 1e-30 does not, tiny as it is. NaN is not zero.
    const T zeros[] = {0, T(-0.0)}, mixed[] = {0, T(1e-30)}, nan[] = {std::numeric_limits<T>::quiet_NaN()};
    EXPECT_TRUE(vTLM_isZero(zeros, 2));
    EXPECT_FALSE(vTLM_isZero(mixed, 2));
    // With n = 0, isZero and equals both return true.
    EXPECT_TRUE(vTLM_isZero(mixed, 0));
    EXPECT_FALSE(vTLM_isZero(nan, 1));
    // Only the first pair (0 and 0) is compared, so the two arrays are equal over one element.
    EXPECT_TRUE(vTLM_equals(zeros, mixed, 1));
    EXPECT_FALSE(vTLM_equals(zeros, mixed, 2));
    EXPECT_TRUE(vTLM_equals(zeros, nan, 0));
    EXPECT_FALSE(vTLM_equals(nan, nan, 1)) << "NaN never compares equal";
}

TYPED_TEST(FunctionsStatistics, RunningSums)
{
    using T = TypeParam;
    const T src[] = {1, 2, 3};
    T dst[3];
    // The expected values fit dst[0] = 0 and dst[i] = dst[i-1] + 2 * src[i]: 0, then 4, then 4 + 6
    // = 10. src[0] does not enter.
    vTLM_vRunningSum(src, T(2), dst, 3);
    EXPECT_EQ(std::vector<T>(dst, dst + 3), (std::vector<T>{0, 4, 10}));

    std::vector<T> x{1, 2, 3, 4};
    // vrsumMod turns the array in place into its own prefix sums.
    vTLM_vrsumMod(x.data(), 4);
    EXPECT_EQ(x, (std::vector<T>{1, 3, 6, 10}));
    std::vector<T> two{5, -1};
    vTLM_vrsumMod(two.data(), 2);
    EXPECT_EQ(two, (std::vector<T>{5, 4}));
    std::vector<T> one{5, 9};
    vTLM_vrsumMod(one.data(), 1);
    vTLM_vrsumMod(one.data() + 1, 0);
    EXPECT_EQ(one, (std::vector<T>{5, 9})) << "one element is its own sum; none touches nothing";

    const std::vector<T> r = randomVector<T>(257, 5);
    std::vector<T> running = r;
    vTLM_vrsumMod(running.data(), 257);
    Real s = 0;
    for (unsigned i = 0; i < 257; ++i)
    {
        s += r[i];
        // The bound grows with the number of terms summed so far, i + 1.
        expectSum(running[i], s, i + 1, 2);
    }
}

TYPED_TEST(FunctionsStatistics, RunningMaxima)
{
    using T = TypeParam;
    using V = std::vector<T>;
    const auto runMax = [](V src, bool reverse) {
        // The destination is prefilled with -99, below every input, so a slot the function skips
        // shows up.
        V dst(src.size(), T(-99));
        vTLM_vRunningMax(src.data(), dst.data(), static_cast<unsigned>(src.size()), reverse);
        return dst;
    };
    EXPECT_EQ(runMax({1, 3, 2, 5}, false), (V{1, 3, 3, 5}));
    // In reverse, each dst[i] is the maximum of src[i..end].
    EXPECT_EQ(runMax({1, 3, 2, 5}, true), (V{5, 5, 5, 5}));
    EXPECT_EQ(runMax({4, -1, 2}, true), (V{4, 2, 2}));
    EXPECT_EQ(runMax({-3}, true), (V{-3}));
    const T nan = std::numeric_limits<T>::quiet_NaN();
    EXPECT_EQ(runMax({1, nan, 0, 2}, false), (V{1, 1, 1, 2})) << "a NaN is passed over";

    const T src[] = {-3, 1, 2};
    T dst[3];
    vTLM_vRunningMaxMag(src, dst, 3, false);
    // Forward, |-3| = 3 dominates every later element. In reverse the results are max(3,1,2) = 3,
    // then max(1,2) = 2, then 2.
    EXPECT_EQ(std::vector<T>(dst, dst + 3), (V{3, 3, 3}));
    vTLM_vRunningMaxMag(src, dst, 3, true);
    EXPECT_EQ(std::vector<T>(dst, dst + 3), (V{3, 2, 2}));

    T untouched[] = {7};
    vTLM_vRunningMax(src, untouched, 0, false);
    // src + 3 is one past the end, the start a reverse scan would use, and with n = 0 it must not
    // be read.
    vTLM_vRunningMax(src + 3, untouched, 0, true);
    vTLM_vRunningMaxMag(src + 3, untouched, 0, true);
    EXPECT_EQ(untouched[0], T(7)) << "no element: nothing read or written";

    const V r = randomVector<T>(300, 6);
    V forward(300), backward(300);
    vTLM_vRunningMax(r.data(), forward.data(), 300, false);
    vTLM_vRunningMax(r.data(), backward.data(), 300, true);
    // m starts at r[0] so the first forward maximum is r[0] itself.
    T m = r[0];
    for (unsigned i = 0; i < 300; ++i)
    {
        m = std::max(m, r[i]);
        EXPECT_EQ(forward[i], m);
        EXPECT_EQ(backward[i], *std::max_element(r.begin() + i, r.end()));
    }
}

TYPED_TEST(FunctionsStatistics, SlidingWindowSum)
{
    using T = TypeParam;
    const T src[] = {1, 2, 3, 4};
    T dst[3];
    // n counts outputs, so 3 windows of 2 read 4 inputs: 1+2, 2+3 and 3+4.
    vTLM_vSlideWinSum(src, dst, 3, 2);
    EXPECT_EQ(std::vector<T>(dst, dst + 3), (std::vector<T>{3, 5, 7}));
    // One window of 4 sums the whole source: 1 + 2 + 3 + 4 = 10.
    vTLM_vSlideWinSum(src, dst, 1, 4);
    EXPECT_EQ(dst[0], T(10));
}

TYPED_TEST(FunctionsStatistics, SortIndex)
{
    using T = TypeParam;
    const T src[] = {T(0.5), -1, 3};
    int index[3];
    // Ascending order is -1 (index 1), 0.5 (index 0), 3 (index 2).
    vTLM_vSortIndex(src, index, 3, vTLM_vSortIndex_Type::Ascending);
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 0, 2}));
    vTLM_vSortIndex(src, index, 3, vTLM_vSortIndex_Type::Descending);
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{2, 0, 1}));
    // The unlisted type 9 gives the Descending order.
    vTLM_vSortIndex(src, index, 3, static_cast<vTLM_vSortIndex_Type>(9));
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{2, 0, 1}));
}

} // namespace
