// The kernel test harness itself: guard zones report exactly the written
// elements, the references follow the difference equation, the comparison
// names the first differing index.
#include "KernelHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace iirtest;

// Offsets 0, 1 and 3 doubles put data() 0, 8 and 24 bytes past a 64-byte boundary.
TEST(KernelHarness, GuardedArrayReportsExactlyTheWrittenIndices)
{
    for (size_t offset : {0u, 1u, 3u}) {
        GuardedArray<double> array(10, 4, offset);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 64, offset * sizeof(double));
        EXPECT_TRUE(array.changed().empty());
        // With size 10, index -1 is the last lower-guard element, 9 the last data element and 10
        // the first upper-guard element. -0.0 differs in bits from the sentinel.
        array[-1] = 0.0;
        array[3] = array[3];  // the same bits: not a change
        array[9] = -0.0;
        array[10] = 1.0;
        EXPECT_EQ(array.changed(), (std::vector<ptrdiff_t>{-1, 9, 10}));
        // After a new snapshot, only later writes are reported.
        array.snapshot();
        array[0] = 2.0;
        EXPECT_EQ(array.changed(), std::vector<ptrdiff_t>{0});
    }
    // Two guard elements sit on each side. assign writes all three data elements and leaves the
    // guards at the sentinel.
    GuardedArray<int16_t> shorts(3, 2);
    shorts.assign({1, 2, 3});
    EXPECT_EQ(shorts.changed(), indexRange(0, 3));
    EXPECT_EQ(shorts[-1], sentinelValue<int16_t>());
    EXPECT_EQ(joinIndices(indexRange(-2, 0), indexRange(3, 5)), (std::vector<ptrdiff_t>{-2, -1, 3, 4}));
}

TEST(KernelHarness, RandomSamplesHoldTheEdgeValuesOnlyWhenAsked)
{
    std::mt19937 rng(5);
    const auto plain = randomSamples<int32_t>(4000, rng);
    const auto extreme = randomSamples<int32_t>(4000, rng, Spread::Extreme);
    const auto count = [](const std::vector<int32_t>& v, int32_t x) { return std::count(v.begin(), v.end(), x); };
    EXPECT_EQ(count(plain, std::numeric_limits<int32_t>::min()), 0);
    // Extreme picks each of the 8 integer edges with chance 1/32, about 125 of 4000 samples.
    EXPECT_GT(count(extreme, std::numeric_limits<int32_t>::min()), 50);
    EXPECT_GT(count(extreme, std::numeric_limits<int32_t>::max()), 50);
    const auto floats = randomSamples<float>(4000, rng, Spread::Extreme);
    // Each of the 12 float edges has chance 1/48, about 83 of 4000, including -0.0 and the
    // smallest subnormal.
    EXPECT_GT(std::count_if(floats.begin(), floats.end(), [](float v) { return v == 0 && std::signbit(v); }), 50);
    EXPECT_GT(std::count(floats.begin(), floats.end(), std::numeric_limits<float>::denorm_min()), 50);
}

TEST(KernelHarness, ReferencesFollowTheDifferenceEquation)
{
    // y[n] = x[n] + 0.5 y[n-1] from y[-1] = 2: 1 + 1, 0 + 1, 0 + 0.5.
    const auto y = referenceDirectForm<long double>({1.0L, 0.0L}, {1.0L, -0.5L}, {1.0L, 0.0L, 0.0L}, {7.0L}, {2.0L});
    EXPECT_EQ(y, (std::vector<long double>{2.0L, 1.0L, 0.5L}));
    // A complex pole at i/2: the impulse response is (i/2)^n; a0 = 2 halves it.
    using C = std::complex<long double>;
    const auto z = referenceDirectForm<C>({C(2)}, {C(2), C(0, -1)}, {C(1), C(0), C(0)});
    EXPECT_EQ(z, (std::vector<C>{C(1), C(0, 0.5L), C(-0.25L, 0)}));
    std::mt19937 rng(1);
    // Order 5 gives 6 denominator coefficients.
    const RealFilter real = randomRealFilter(5, rng);
    ASSERT_EQ(real.a.size(), 6u);
    EXPECT_EQ(real.a[0], 1.0L);
    const ComplexFilter complex = randomComplexFilter(3, rng);
    EXPECT_EQ(complex.a.size(), 4u);
    // The worst deviation of 0.5 over a peak of 2.5 gives 0.2.
    EXPECT_EQ(relativeDeviation(std::vector<double>{1.0, 2.0}, std::vector<long double>{1.0L, 2.5L}), 0.2);
}

TEST(KernelHarness, BitComparisonNamesTheFirstDifference)
{
    EXPECT_EQ(firstBitDifference(std::vector<double>{1.0, 0.0}, std::vector<double>{1.0, 0.0}), "");
    EXPECT_NE(firstBitDifference(std::vector<double>{1.0, 0.0}, std::vector<double>{1.0, -0.0}).find("index 1"),
              std::string::npos);
    // int16_t -1 prints with its 16-bit mask.
    EXPECT_NE(firstBitDifference(std::vector<int16_t>{-1}, std::vector<int16_t>{1}).find("0xffff"), std::string::npos);
    int count = 0;
    // The callback runs once per table, in kVariants order, so four calls are expected.
    forEachVariant(kVariants, [&](int index, const IIRVariantTable& table) {
        EXPECT_EQ(std::string(table.name), variantName(index) + "_");
        ++count;
    });
    EXPECT_EQ(count, 4);
}
