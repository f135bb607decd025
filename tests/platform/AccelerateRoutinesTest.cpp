// The vDSP, vForce and BLAS routines of the Accelerate stand-in: the argument
// orders the vector library relies on, strides (negative ones included),
// results for empty inputs, and the rounding and saturation rules.
#include "platform/accelerate/Accelerate.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using V = std::vector<float>;

TEST(AccelerateRoutines, ArgumentOrdersThatSurprise)
{
    const float a[] = {8, 9}, b[] = {2, 3};
    float c[2];
    // The result is A / B with B passed first: 8 / 2 = 4 and 9 / 3 = 3.
    vDSP_vdiv(b, 1, a, 1, c, 1, 2); // divisor first
    EXPECT_EQ(V(c, c + 2), (V{4, 3}));

    const float t = 0.25f;
    // The result is a + t·(b − a): 8 + 0.25·(2 − 8) = 6.5 and 9 + 0.25·(3 − 9) = 7.5.
    vDSP_vintb(a, 1, b, 1, &t, c, 1, 2); // from the first vector towards the second
    EXPECT_EQ(V(c, c + 2), (V{6.5f, 7.5f}));

    const int two = 2;
    const float exponent[] = {3, 0.5f}, base[] = {2, 16};
    // The count is passed by pointer. Results are 2^3 = 8 and 16^0.5 = 4.
    vvpowf(c, exponent, base, &two); // exponent first
    EXPECT_EQ(V(c, c + 2), (V{8, 4}));

    const float y[] = {1, 0}, x[] = {0, -1};
    vvatan2f(c, y, x, &two); // ordinate first
    EXPECT_EQ(c[0], std::atan2(1.0f, 0.0f));
    EXPECT_EQ(c[1], std::atan2(0.0f, -1.0f));

    const float magnitude[] = {-3, 4}, sign[] = {1, -0.0f};
    // The sign of −0 counts, so magnitude 4 takes a minus sign.
    vvcopysignf(c, magnitude, sign, &two); // magnitude first
    EXPECT_EQ(V(c, c + 2), (V{3, -4}));

    float s[2], co[2];
    const float angle[] = {0, 1};
    vvsincosf(s, co, angle, &two); // sine first
    EXPECT_EQ(s[1], std::sin(1.0f));
    EXPECT_EQ(co[1], std::cos(1.0f));

    const float values[] = {100, 1, 2, 3};
    const float scale = 2;
    float sums[4];
    // c[0] is 0 and c[i] = c[i−1] + scale·a[i], giving 0, 2, 6 and 12. The 100 in a[0] is never
    // read, and the same result holds in place.
    vDSP_vrsum(values, 1, &scale, sums, 1, 4); // A[0] is ignored
    EXPECT_EQ(V(sums, sums + 4), (V{0, 2, 6, 12}));
    float inPlace[] = {100, 1, 2, 3};
    vDSP_vrsum(inPlace, 1, &scale, inPlace, 1, 4);
    EXPECT_EQ(V(inPlace, inPlace + 4), (V{0, 2, 6, 12}));
}

TEST(AccelerateRoutines, StridesWalkBothWays)
{
    const float a[] = {1, 0, 2, 0, 3};
    const float b[] = {10, 20, 30};
    float c[] = {0, 0, 0, 0, 0, 0};
    vDSP_vadd(a, 2, b + 2, -1, c + 4, -2, 3); // c[4] = 1 + 30, c[2] = 2 + 20, c[0] = 3 + 10
    EXPECT_EQ(V(c, c + 6), (V{13, 0, 22, 0, 31, 0}));

    float r[] = {1, 9, 2, 9, 3};
    // This reverses the three elements at stride 2 (indices 0, 2, 4), leaving the 9s at odd
    // indices untouched.
    vDSP_vrvrs(r, 2, 3);
    EXPECT_EQ(V(r, r + 5), (V{3, 9, 2, 9, 1}));

    // Interleaved strides count reals: 4 takes every other complex value.
    const DSPComplex interleaved[] = {{1, 2}, {3, 4}, {5, 6}};
    float re[2], im[2];
    const DSPSplitComplex split{re, im};
    vDSP_ctoz(interleaved, 4, &split, 1, 2);
    EXPECT_EQ(V(re, re + 2), (V{1, 5}));
    EXPECT_EQ(V(im, im + 2), (V{2, 6}));
    DSPComplex back[3] = {};
    // A stride of 2 reals writes consecutive complex values, so back[0] is {1, 2} and back[1] is
    // {5, 6}.
    vDSP_ztoc(&split, 1, back, 2, 2);
    EXPECT_EQ(back[1].real, 5);
    EXPECT_EQ(back[1].imag, 6);

    const float src[] = {1, 2, 3};
    float dst[] = {0, 0, 0, 0, 0, 0, 0};
    cblas_scopy(3, src, -1, dst, 3); // a negative BLAS increment starts from the far end
    // Output goes to dst[0] = 3, dst[3] = 2 and dst[6] = 1.
    EXPECT_EQ(V(dst, dst + 7), (V{3, 0, 0, 2, 0, 0, 1}));
}

TEST(AccelerateRoutines, ReductionsOfEmptyVectors)
{
    // Every call uses length 0. The single element only gives a valid pointer. Results are
    // identities: sum 0, mean and rms NaN, max −∞, min +∞, largest magnitude 0, index 0.
    const float none[] = {5};
    float c = 7;
    vDSP_Length index = 7;
    vDSP_sve(none, 1, &c, 0);
    EXPECT_EQ(c, 0);
    vDSP_meanv(none, 1, &c, 0);
    EXPECT_TRUE(std::isnan(c));
    vDSP_rmsqv(none, 1, &c, 0);
    EXPECT_TRUE(std::isnan(c));
    vDSP_maxv(none, 1, &c, 0);
    EXPECT_EQ(c, -INFINITY);
    vDSP_minv(none, 1, &c, 0);
    EXPECT_EQ(c, INFINITY);
    vDSP_maxmgv(none, 1, &c, 0);
    EXPECT_EQ(c, 0);
    vDSP_maxvi(none, 1, &c, &index, 0);
    EXPECT_EQ(index, 0u);
    double d = 7;
    const double noneD[] = {5};
    vDSP_sveD(noneD, 1, &d, 0);
    EXPECT_EQ(d, 0);
    vDSP_minvD(noneD, 1, &d, 0);
    EXPECT_EQ(d, INFINITY);
}

TEST(AccelerateRoutines, SearchesReportScanPositionTimesStride)
{
    const float v[] = {1, -9, 5, 0, 5, 0};
    float c;
    vDSP_Length index;
    // Scan position 1 times stride 2 gives index 2.
    vDSP_maxvi(v, 2, &c, &index, 3); // elements 1, 5, 5: the first 5 is at scan position 1
    EXPECT_EQ(c, 5);
    EXPECT_EQ(index, 2u);
    vDSP_maxvi(v + 4, -2, &c, &index, 3); // backwards: 5, 5, 1
    EXPECT_EQ(index, 0u);
    vDSP_maxmgvi(v + 4, -1, &c, &index, 5); // 5, 0, 5, -9, 1: -9 at scan position 3
    EXPECT_EQ(c, 9);
    // Scan position 3 times stride −1 is −3, stored in the unsigned vDSP_Length, so it is read
    // back as long.
    EXPECT_EQ(static_cast<long>(index), -3L);
    vDSP_minvi(v, 1, &c, &index, 6);
    EXPECT_EQ(c, -9);
    EXPECT_EQ(index, 1u);
}

TEST(AccelerateRoutines, SmallestMagnitudeIsNaNWhenAnyElementIs)
{
    // Lengths through the vector loop and its tail; the smallest magnitude and
    // a NaN placed at every position in turn, in float and double.
    for (unsigned n = 1; n <= 19; ++n)
        for (unsigned at = 0; at < n; ++at)
        {
            // Values are ±(3 + i), so every magnitude is at least 3. Placing −0.5 at position at
            // makes 0.5 the unique smallest magnitude, and the NaN placed there later must win
            // over it.
            std::vector<double> d(n);
            for (unsigned i = 0; i < n; ++i)
                d[i] = (i % 2 ? -1.0 : 1.0) * (3.0 + i);
            d[at] = -0.5;
            std::vector<float> f(d.begin(), d.end());
            double cd = 0;
            float cf = 0;
            vDSP_minmgvD(d.data(), 1, &cd, n);
            vDSP_minmgv(f.data(), 1, &cf, n);
            EXPECT_EQ(cd, 0.5) << n << " " << at;
            EXPECT_EQ(cf, 0.5f) << n << " " << at;
            d[at] = NAN;
            f[at] = NAN;
            vDSP_minmgvD(d.data(), 1, &cd, n);
            vDSP_minmgv(f.data(), 1, &cf, n);
            EXPECT_TRUE(std::isnan(cd)) << n << " " << at;
            EXPECT_TRUE(std::isnan(cf)) << n << " " << at;
        }
    const float v[] = {4, -9, -2, 0, 3};
    float c = 0;
    vDSP_minmgv(v, 2, &c, 3); // 4, -2, 3
    EXPECT_EQ(c, 2);
    vDSP_minmgv(v + 4, -1, &c, 4); // 3, 0, -2, -9
    EXPECT_EQ(c, 0);
    // Length 0 yields +∞.
    vDSP_minmgv(v, 1, &c, 0);
    EXPECT_EQ(c, INFINITY);
}

TEST(AccelerateRoutines, RoundingIgnoresTheThreadsRoundingMode)
{
    const int count = 6;
    const float x[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 2.4f};
    float y[6];
    int fixed[6];
    // The caller's mode is restored right after the calls, before any check can fail, so a failure
    // never leaves the thread in a changed mode.
    const int previous = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    {
        std::fesetround(mode);
        vvnintf(y, x, &count);
        vDSP_vfixr32(x, 1, fixed, 1, 6);
        std::fesetround(previous);
        // Ties round to even: 0.5 → 0, 1.5 → 2, 2.5 → 2, −0.5 → −0, −1.5 → −2, while 2.4 → 2. The
        // integer form gives plain 0 for −0.5.
        EXPECT_EQ(V(y, y + 6), (V{0, 2, 2, -0.0f, -2, 2})) << "mode " << mode;
        EXPECT_EQ(std::vector<int>(fixed, fixed + 6), (std::vector<int>{0, 2, 2, 0, -2, 2})) << "mode " << mode;
    }
}

TEST(AccelerateRoutines, ConversionsSaturate)
{
    const double big[] = {1e10, -1e10, 40000.7, -40000.7, NAN, 65535};
    int ints[6];
    short shorts[6];
    vDSP_vfix32D(big, 1, ints, 1, 6);
    // vfix32D truncates toward zero (40000.7 → 40000), clamps to the int range and turns NaN into
    // 0. Only the first five results are checked.
    EXPECT_EQ(std::vector<int>(ints, ints + 5), (std::vector<int>{INT_MAX, INT_MIN, 40000, -40000, 0}));
    vDSP_vfixr16D(big, 1, shorts, 1, 6);
    // vfixr16D rounds and clamps to short, so both 40000.7 and 65535 become 32767.
    EXPECT_EQ(std::vector<short>(shorts, shorts + 6), (std::vector<short>{32767, -32768, 32767, -32768, 0, 32767}));
    const float edge[] = {2147483520.0f, 2147483648.0f, -2147483648.0f};
    vDSP_vfix32(edge, 1, ints, 1, 3);
    // 2147483520 is the largest float below 2^31 and converts exactly. 2^31 clamps to INT_MAX, and
    // −2^31 is exactly INT_MIN.
    EXPECT_EQ(std::vector<int>(ints, ints + 3), (std::vector<int>{2147483520, INT_MAX, INT_MIN}));
}

TEST(AccelerateRoutines, TablesRampsAndWindows)
{
    const float squares[] = {0, 1, 4, 9, 16};
    const float at[] = {1.5f, 0.5f, 3, 0};
    float c[4];
    vDSP_vqint(squares, at, 1, c, 1, 4, 5);
    // Quadratic interpolation in the table of squares recovers x² exactly: 1.5 → 2.25 and 0.5 →
    // 0.25.
    EXPECT_EQ(V(c, c + 4), (V{2.25f, 0.25f, 9, 0}));
    vDSP_vlint(squares, at, 1, c, 1, 2, 5);
    // Linear interpolation gives 2.5 between 1 and 4, and 0.5 between 0 and 1.
    EXPECT_EQ(V(c, c + 2), (V{2.5f, 0.5f}));
    const float scale = 1, offset = 0, positions[] = {-1, 3.5f, 10, NAN};
    vDSP_vtabi(positions, 1, &scale, &offset, squares, 5, c, 1, 4);
    // −1 clamps to the first entry and 10 clamps to the last. 3.5 lies halfway between 9 and 16,
    // giving 12.5, and NaN gives 0.
    EXPECT_EQ(V(c, c + 4), (V{0, 12.5f, 16, 0}));

    const float start = 1e6f, step = 0.1f;
    std::vector<float> ramp(10000);
    vDSP_vramp(&start, &step, ramp.data(), 1, ramp.size());
    EXPECT_EQ(ramp[9999], 1e6f + 9999.0f * 0.1f) << "each element from its index, no accumulated error";

    for (vDSP_Length n : {4u, 16u, 1000u})
    {
        std::vector<double> w(n);
        // The denormalised Hann window runs 0 at the start, 0.5 at n/4 and 1 at n/2. It is
        // symmetric as w[i] = w[n − i].
        vDSP_hann_windowD(w.data(), n, vDSP_HANN_DENORM);
        EXPECT_EQ(w[0], 0);
        EXPECT_EQ(w[n / 2], 1);
        EXPECT_EQ(w[n / 4], 0.5);
        for (vDSP_Length i = 1; i < n; ++i)
            ASSERT_EQ(w[i], w[n - i]) << "symmetric, n " << n << " i " << i;
    }
}

TEST(AccelerateRoutines, ComplexProductFlags)
{
    float ar[] = {1}, ai[] = {2}, br[] = {3}, bi[] = {4}, cr[1], ci[1];
    const DSPSplitComplex a{ar, ai}, b{br, bi}, c{cr, ci};
    // (1 + 2i)(3 + 4i) = −5 + 10i. With flag −1, (1 − 2i)(3 + 4i) = 11 − 2i.
    vDSP_zvmul(&a, 1, &b, 1, &c, 1, 1, 1);
    EXPECT_EQ(cr[0], -5);
    EXPECT_EQ(ci[0], 10);
    vDSP_zvmul(&a, 1, &b, 1, &c, 1, 1, -1); // conj(a) * b
    EXPECT_EQ(cr[0], 11);
    EXPECT_EQ(ci[0], -2);
    vDSP_zvmul(&a, 1, &b, 1, &c, 1, 1, 0); // any other flag: the plain product
    EXPECT_EQ(cr[0], -5);
}

TEST(AccelerateRoutines, CorrelationWithAReversedFilterIsAConvolution)
{
    const double a[] = {1, 2, 3, 4};
    const double f[] = {1, 10};
    double c[3];
    vDSP_convD(a, 1, f, 1, c, 1, 3, 2);
    // The filter is correlated, not convolved: c[i] = a[i]·1 + a[i+1]·10, giving 21, 32 and 43.
    // The output length is 3 = 4 − 2 + 1.
    EXPECT_EQ(std::vector<double>(c, c + 3), (std::vector<double>{21, 32, 43}));
    vDSP_convD(a, 1, f + 1, -1, c, 1, 3, 2);
    // Reading the filter backwards gives 10 and 1, so c[0] = 10 + 2 = 12, which is the true
    // convolution.
    EXPECT_EQ(std::vector<double>(c, c + 3), (std::vector<double>{12, 23, 34}));
    double window[2];
    vDSP_vswsumD(a, 1, window, 1, 2, 3);
    // These are sliding sums over 3 values: 1 + 2 + 3 = 6 and 2 + 3 + 4 = 9.
    EXPECT_EQ(std::vector<double>(window, window + 2), (std::vector<double>{6, 9}));
}

} // namespace
