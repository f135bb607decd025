// vTLM_ interpolation, tables, ramps, windows, correlation, decimation,
// polynomials and filter responses.
#include "FunctionCheck.h"
#include "vector/vTLM_Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{

using fncheck::matches;
using fncheck::Real;

template <typename T>
class FunctionsTables : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FunctionsTables, Reals);

TYPED_TEST(FunctionsTables, InterpolationLinearAndQuadratic)
{
    using T = TypeParam;
    const T table[] = {0, 10, 20};
    const T at[] = {T(1.25), 0, T(1.999)};
    T out[3];
    // Type 0 interpolates linearly: position 1.25 lies a quarter of the way from table[1] = 10 to
    // table[2] = 20, giving 12.5.
    vTLM_vInterp(table, at, out, 3, 0);
    EXPECT_EQ(out[0], T(12.5));
    EXPECT_EQ(out[1], T(0));
    // 19.99 has no exact binary form, so this value is checked with matches instead of equality.
    EXPECT_TRUE(matches(out[2], 19.99L, 4));

    const T squares[] = {0, 1, 4, 9, 16};
    const T positions[] = {T(1.5), T(0.5), 0, 2, T(2.75)};
    T quadratic[5];
    // Type 1 fits a parabola, so on a table of squares every result is the position squared. For
    // example, 2.75 gives 7.5625, which is exact in float and double.
    vTLM_vInterp(squares, positions, quadratic, 5, 1);
    EXPECT_EQ(std::vector<T>(quadratic, quadratic + 5), (std::vector<T>{T(2.25), T(0.25), 0, 4, T(7.5625)}))
        << "the parabola through three neighbouring squares is x^2";
}

TYPED_TEST(FunctionsTables, InterpolationRefusesUnknownTypesBeforeWriting)
{
    using T = TypeParam;
    const T table[] = {0, 10, 20}, at[] = {1};
    T out[] = {-1};
    // Type 2 and type -1 lie on either side of the two supported types 0 and 1.
    for (int type : {2, -1})
    {
        try
        {
            vTLM_vInterp(table, at, out, 1, type);
            // This line is reached only when the call returned instead of throwing.
            ADD_FAILURE() << "type " << type << " accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "vTLM_vInterp: Unsupported Type");
        }
    }
    // out still holds -1, so the type is checked before any element is written.
    EXPECT_EQ(out[0], T(-1));
}

TYPED_TEST(FunctionsTables, TableLookupClampsOrExtrapolates)
{
    using T = TypeParam;
    const T table[] = {0, 1, 4, 9};
    const T src[] = {T(0.5), -1, 2, 0, 1, std::numeric_limits<T>::quiet_NaN()};
    T out[6];
    // The source range [0, 1] maps onto table positions [0, 3]. Source 0.5 lands at position 1.5,
    // halfway between 1 and 4, giving 2.5. Sources -1 and 2 clamp to the first and last entries,
    // and the NaN source gives table[0].
    vTLM_vTabi(src, TLMRange<T>{0, 1}, TLMRange<T>{0, 3}, table, 4, out, 6);
    EXPECT_EQ(out[0], T(2.5));
    EXPECT_EQ(out[1], T(0));
    EXPECT_EQ(out[2], T(9));
    EXPECT_EQ(out[3], T(0));
    EXPECT_EQ(out[4], T(9));
    EXPECT_EQ(out[5], T(0)) << "NaN position";

    // Here the position is given as scale 3 and offset 0, which is the same map as the two ranges
    // above. The first three results are therefore unchanged.
    vTLM_vTabi(src, T(3), T(0), table, 4, out, 3);
    EXPECT_EQ(std::vector<T>(out, out + 3), (std::vector<T>{T(2.5), 0, 9}));

    const T linear[] = {0, 10, 20};
    const T beyond[] = {-1, 3, T(0.5)};
    // The extrapolating form continues the end segments instead of clamping. With slope 10,
    // position -1 gives -10 and position 3 gives 30.
    vTLM_vTabiExtrp(beyond, TLMRange<T>{0, 2}, TLMRange<T>{0, 2}, linear, 3, out, 3);
    EXPECT_EQ(std::vector<T>(out, out + 3), (std::vector<T>{-10, 30, 5}));

    const T single[] = {42};
    // A table with one entry has no segment to interpolate along, so every position, 0.5 included,
    // returns that entry.
    vTLM_vTabi(src, T(1), T(0), single, 1, out, 3);
    EXPECT_EQ(std::vector<T>(out, out + 3), (std::vector<T>{42, 42, 42}));
}

TYPED_TEST(FunctionsTables, TableLookupMatchesLinearInterpolationEverywhere)
{
    using T = TypeParam;
    // There are fifty samples of sin(0.3 i), so neighbouring entries differ and any wrong segment
    // shows.
    std::vector<T> table(50);
    for (unsigned i = 0; i < table.size(); ++i)
        table[i] = std::sin(T(0.3) * T(i));
    fncheck::Elementwise<T> c{"vTabi", 1,
                              [&](auto in, T* d, unsigned n) {
                                  vTLM_vTabi(in[0], TLMRange<T>{-1, 1}, TLMRange<T>{0, 49}, table.data(), 50, d, n);
                              },
                              [&](const T* x) -> Real {
                                  // Source [-1, 1] maps onto positions [0, 49], that is p = (x +
                                  // 1) * 24.5. Sources from -1.5 to 1.5 reach p = -12.25 and p =
                                  // 61.25, so both clamped ends are exercised.
                                  const Real p = (Real(x[0]) + 1) * Real(24.5);
                                  if (p <= 0)
                                      return table[0];
                                  if (p >= 49)
                                      return table[49];
                                  const auto k = static_cast<unsigned>(p);
                                  return table[k] + (p - k) * (Real(table[k + 1]) - table[k]);
                              },
                              T(-1.5), T(1.5), 8};
    fncheck::check(c);
    c.name = "vTabiExtrp";
    c.run = [&](auto in, T* d, unsigned n) {
        vTLM_vTabiExtrp(in[0], TLMRange<T>{-1, 1}, TLMRange<T>{0, 49}, table.data(), 50, d, n);
    };
    c.reference = [&](const T* x) -> Real {
        const Real p = (Real(x[0]) + 1) * Real(24.5);
        // Positions below 0 stay on the first segment and positions from 48 up stay on the last
        // one. For example, x = 1.5 gives p = 61.25 and extrapolates from table[48] through
        // table[49].
        const unsigned k = p < 0 ? 0u : (p >= 48 ? 48u : static_cast<unsigned>(p));
        return table[k] + (p - k) * (Real(table[k + 1]) - table[k]);
    };
    fncheck::check(c);
}

TYPED_TEST(FunctionsTables, IndexRampAndLinSpace)
{
    using T = TypeParam;
    const T table[] = {5, 6, 7}, at[] = {T(2.9), T(0.1)};
    T out[5];
    // Each position reads the element at its whole part, so 2.9 reads table[2] and 0.1 reads
    // table[0].
    vTLM_vIndex(table, at, out, 2);
    EXPECT_EQ(out[0], T(7));
    EXPECT_EQ(out[1], T(5));

    // The arguments are start 1 and step 0.5, giving 1 + 0.5 i.
    vTLM_vRamp(T(1), T(0.5), out, 4);
    EXPECT_EQ(std::vector<T>(out, out + 4), (std::vector<T>{1, T(1.5), 2, T(2.5)}));

    // Both ends are included: five values over [0, 1] are spaced 1 / (5 - 1) = 0.25 apart.
    vTLM_vLinSpace(out, TLMRange<T>{0, 1}, 5);
    EXPECT_EQ(std::vector<T>(out, out + 5), (std::vector<T>{0, T(0.25), T(0.5), T(0.75), 1}));
    vTLM_vLinSpace(out, TLMRange<T>{3, 8}, 1);
    EXPECT_EQ(out[0], T(3)) << "one value is the lower end";
    out[0] = -1;
    // A count of zero writes nothing, so the -1 placed before the call survives.
    vTLM_vLinSpace(out, TLMRange<T>{3, 8}, 0);
    EXPECT_EQ(out[0], T(-1));
    // A range whose upper end is below its lower end gives a descending sequence.
    vTLM_vLinSpace(out, TLMRange<T>{1, -1}, 3);
    EXPECT_EQ(std::vector<T>(out, out + 3), (std::vector<T>{1, 0, -1}));
}

TYPED_TEST(FunctionsTables, HannWindow)
{
    using T = TypeParam;
    T w[4];
    vTLM_vHann(w, 4, vTLM_vHann_Type::Plain);
    // The window divides by n, not n - 1: for n = 4, 0.5 (1 - cos(2 pi i / 4)) gives 0, 0.5, 1,
    // 0.5.
    EXPECT_EQ(std::vector<T>(w, w + 4), (std::vector<T>{0, T(0.5), 1, T(0.5)}));
    vTLM_vHann(w, 4, vTLM_vHann_Type::Scaled);
    EXPECT_EQ(std::vector<T>(w, w + 4), (std::vector<T>{0, 1, 2, 1}));

    for (unsigned n : {1u, 7u, 256u, 1001u})
    {
        std::vector<T> plain(n), scaled(n);
        vTLM_vHann(plain.data(), n, vTLM_vHann_Type::Plain);
        // The enum value 0 is expected to give the scaled window, twice the plain one.
        vTLM_vHann(scaled.data(), n, static_cast<vTLM_vHann_Type>(0));
        Real mean = 0;
        for (unsigned i = 0; i < n; ++i)
        {
            const Real want = 0.5L * (1 - std::cos(6.28318530717958647692L * i / n));
            EXPECT_TRUE(matches(plain[i], want, 1)) << "n " << n << " i " << i;
            EXPECT_EQ(scaled[i], 2 * plain[i]);
            mean += scaled[i];
        }
        // For n = 1 the only value is 0, so its mean is not 1 and is not checked.
        if (n > 1)
        {
            EXPECT_NEAR(mean / n, 1, 1e-6) << "the scaled window's mean is 1";
        }
    }
}

TYPED_TEST(FunctionsTables, CorrelationAndConvolution)
{
    using T = TypeParam;
    const T a[] = {1, 2, 3, 4, 5, 6};
    const T f[] = {1, 10, 100};
    T out[4];
    // Output i is a[i] f[0] + a[i+1] f[1] + a[i+2] f[2]. For i = 0 that is 1 + 20 + 300 = 321.
    vTLM_vConv(a, 1, f, 1, out, 1, 4, 3);
    EXPECT_EQ(std::vector<T>(out, out + 4), (std::vector<T>{321, 432, 543, 654}));
    // Starting at f + 2 with stride -1 reads the taps as 100, 10, 1, so output 0 is 100 + 20 + 3 =
    // 123.
    vTLM_vConv(a, 1, f + 2, -1, out, 1, 4, 3); // the filter reversed: a convolution
    EXPECT_EQ(std::vector<T>(out, out + 4), (std::vector<T>{123, 234, 345, 456}));
    T strided[4] = {0, 0, 0, 0};
    // Source stride 2 and two taps make output 0 equal a[0] + 10 a[2] = 31 and output 1 equal a[2]
    // + 10 a[4] = 53. Output stride 2 places these in slots 0 and 2 and leaves the odd slots at 0.
    vTLM_vConv(a, 2, f, 1, strided, 2, 2, 2);
    EXPECT_EQ(std::vector<T>(strided, strided + 4), (std::vector<T>{31, 0, 53, 0}));
}

TYPED_TEST(FunctionsTables, DecimationAndPolynomials)
{
    using T = TypeParam;
    std::mt19937 random(4);
    // 200 outputs of factor 2 with three taps read up to x[2 * 199 + 2] = x[400], so 403 samples
    // cover them.
    const std::vector<T> x = fncheck::randomValues<T>(403, T(-1), T(1), random);
    const std::vector<T> y = fncheck::randomValues<T>(403, T(-1), T(1), random);
    const T filter[] = {T(0.25), T(0.5), T(0.25)};
    std::vector<T> d(200), d1(200), d2(200);
    vTLM_vDownsample(x.data(), 2, filter, 3, d.data(), 200);
    vTLM_vDownsample2(x.data(), y.data(), 2, filter, 3, d1.data(), d2.data(), 200);
    for (unsigned k = 0; k < 200; ++k)
    {
        const Real wantX = 0.25L * x[2 * k] + 0.5L * x[2 * k + 1] + 0.25L * x[2 * k + 2];
        const Real wantY = 0.25L * y[2 * k] + 0.5L * y[2 * k + 1] + 0.25L * y[2 * k + 2];
        EXPECT_TRUE(matches(d[k], wantX, 4)) << k;
        EXPECT_TRUE(matches(d1[k], wantX, 4)) << k;
        EXPECT_TRUE(matches(d2[k], wantY, 4)) << k;
    }

    const T coefficients[] = {2, -3, T(0.5)}; // 2x^2 - 3x + 0.5
    std::vector<T> p(403);
    // The reference shows that the first coefficient goes with the highest power.
    vTLM_vPoly(x.data(), coefficients, 3, p.data(), 403);
    for (unsigned i = 0; i < 403; ++i)
        EXPECT_TRUE(matches(p[i], 2 * Real(x[i]) * x[i] - 3 * Real(x[i]) + 0.5L, 8)) << i;
}

TYPED_TEST(FunctionsTables, FilterResponses)
{
    using T = TypeParam;
    // The frequencies are DC, half the cutoff, the cutoff itself, twice the cutoff and a thousand
    // times the cutoff.
    const T freqs[] = {0, 500, 1000, 2000, 1e6};
    T lp[5], hp[5], lr[5];
    for (T order : {T(1), T(2), T(4)})
    {
        SCOPED_TRACE(::testing::Message() << "order " << order);
        vTLM_vButterworthResp(T(1000), order, false, freqs, lp, 5);
        vTLM_vButterworthResp(T(1000), order, true, freqs, hp, 5);
        EXPECT_EQ(lp[0], T(1));
        // At the cutoff, r = 1, so every order gives 1 / sqrt(2).
        EXPECT_TRUE(matches(lp[2], 1 / std::sqrt(2.0L), 4));
        // At 1e6, order 1 gives 1 / sqrt(1 + 1000^2), about 0.9999995e-3, which is just under the
        // bound. Higher orders give far less.
        EXPECT_LT(lp[4], T(1.001e-3)) << "tends to 0 above fc";
        EXPECT_EQ(hp[0], T(0));
        EXPECT_TRUE(matches(hp[2], 1 / std::sqrt(2.0L), 4));
        for (int i = 1; i < 5; ++i)
        {
            const Real r = Real(freqs[i]) / 1000;
            EXPECT_TRUE(matches(lp[i], 1 / std::sqrt(1 + std::pow(r, 2 * order)), 16)) << i;
            EXPECT_TRUE(matches(hp[i], 1 / std::sqrt(1 + std::pow(1 / r, 2 * order)), 16)) << i;
        }
        // A Linkwitz-Riley filter of order 2m equals the square of the Butterworth filter of order
        // m, so it gives 0.5 at the cutoff.
        vTLM_vLinkwitzRileyResp(T(1000), 2 * order, false, freqs, lr, 5);
        EXPECT_TRUE(matches(lr[2], 0.5L, 8));
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(matches(lr[i], Real(lp[i]) * lp[i], 8)) << i;
    }
}

} // namespace
