// vTLM_ clipping, wrapping, thresholds and periodic shapes.
#include "FunctionCheck.h"
#include "vector/vTLM_Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using fncheck::Elementwise;
using fncheck::matches;
using fncheck::Real;

// Nearest integer with halfway cases to even, in the thread's default rounding mode.
Real nint(Real v)
{
    // With the default to-nearest mode, nint(2.5) = 2 and nint(3.5) = 4.
    return std::nearbyint(v);
}

template <typename T>
std::vector<Elementwise<T>> shapeCases()
{
    using E = Elementwise<T>;
    std::vector<E> c;
    // Without bounds, vClip clamps to [-1, 1].
    c.push_back(E{"vClip", 1, [](auto in, T* d, unsigned n) { vTLM_vClip(in[0], d, n); },
                  [](const T* x) -> Real { return std::min<Real>(std::max<Real>(x[0], -1), 1); }, -3, 3});
    c.push_back(E{"vClipBounds", 1, [](auto in, T* d, unsigned n) { vTLM_vClip(in[0], T(-0.5), T(1.5), d, n); },
                  [](const T* x) -> Real { return std::min<Real>(std::max<Real>(x[0], -0.5), 1.5); }, -3, 3});
    // The reference is the distance to the nearest even integer, with the sign of x. For 1.25:
    // nint(0.625) = 1, 1.25 - 2 = -0.75, the absolute value is 0.75, and the sign of x makes it
    // +0.75.
    c.push_back(E{"vClipMirror", 1, [](auto in, T* d, unsigned n) { vTLM_vClipMirror(in[0], d, n); },
                  [](const T* x) -> Real { return std::copysign(std::fabs(x[0] - 2 * nint(Real(x[0]) / 2)), Real(x[0])); },
                  -10, 10});
    c.push_back(E{"vClipWrapI", 1, [](auto in, T* d, unsigned n) { vTLM_vClipWrapI(in[0], d, n); },
                  [](const T* x) -> Real { return x[0] - std::trunc(x[0]); }, -10, 10});
    // The result lands in [-1, 1]. For 1.25 it is 1.25 - 2 = -0.75; for 3, nint(1.5) = 2 gives 3 -
    // 4 = -1.
    c.push_back(E{"vClipWrapII", 1, [](auto in, T* d, unsigned n) { vTLM_vClipWrapII(in[0], d, n); },
                  [](const T* x) -> Real { return x[0] - 2 * nint(Real(x[0]) / 2); }, -10, 10});
    // fmod keeps the sign of x, so fmod(-7, 3) = -1, matching the worked values below.
    c.push_back(E{"vPhaseWrap", 1, [](auto in, T* d, unsigned n) { vTLM_vPhaseWrap(in[0], T(3), d, n); },
                  [](const T* x) -> Real { return std::fmod(Real(x[0]), Real(3)); }, -10, 10, 16});
    c.push_back(E{"vConstantMod", 1, [](auto in, T* d, unsigned n) { vTLM_vConstantMod(in[0], T(0.75), d, n); },
                  [](const T* x) -> Real { return std::fmod(Real(x[0]), Real(0.75)); }, -10, 10, 16});
    // With true, values below the threshold become 0; with false, in the next entry, they become
    // the threshold itself.
    c.push_back(E{"vThresholdZero", 1, [](auto in, T* d, unsigned n) { vTLM_vThreshold(in[0], T(0.3), d, n, true); },
                  [](const T* x) -> Real { return x[0] >= T(0.3) ? x[0] : 0; }});
    c.push_back(E{"vThreshold", 1, [](auto in, T* d, unsigned n) { vTLM_vThreshold(in[0], T(0.3), d, n, false); },
                  [](const T* x) -> Real { return x[0] >= T(0.3) ? x[0] : T(0.3); }});
    // Only values strictly above 0.3 give +2. The case of equality depends on the kernel and is
    // checked in Thresholds.
    c.push_back(E{"vThreshSignedConst", 1,
                  [](auto in, T* d, unsigned n) { vTLM_vThreshSignedConst(in[0], T(0.3), T(2), d, n); },
                  [](const T* x) -> Real { return x[0] > T(0.3) ? 2 : -2; }});
    // The product 0.7 * x is rounded to T, as the function sees it. |nint(p) - p| is at most 0.5,
    // so the peak is 3 * 0.5 = 1.5.
    c.push_back(E{"vTri", 1, [](auto in, T* d, unsigned n) { vTLM_vTri(in[0], T(1.5), T(0.7), d, n); },
                  [](const T* x) -> Real {
                      const T p = T(0.7) * x[0];
                      return 3 * std::fabs(nint(p) - Real(p));
                  },
                  -10, 10, 4});
    c.push_back(E{"vTriNorm", 1, [](auto in, T* d, unsigned n) { vTLM_vTriNorm(in[0], d, n); },
                  [](const T* x) -> Real { return 2 * std::fabs(x[0] - std::floor(Real(x[0]) + 0.5L)); }, -10, 10, 2});
    c.push_back(E{"vSquareNorm", 1, [](auto in, T* d, unsigned n) { vTLM_vSquareNorm(in[0], d, n); },
                  [](const T* x) -> Real {
                      // Traces: 0.3 shifts to 0.55, which rounds to 1. 0.25 shifts to 0.5, which
                      // goes to even 0. 0.75 shifts to 1.0 with fraction 0, giving 0. -0.9 shifts
                      // to -0.65, whose fraction rounds to -1.
                      const T shifted = x[0] + T(0.25);
                      return nint(shifted - std::trunc(shifted));
                  },
                  -3, 3});
    c.push_back(E{"vSquareNormBiased", 2,
                  [](auto in, T* d, unsigned n) { vTLM_vSquareNormBiased(in[0], d, in[1], n); },
                  [](const T* x) -> Real {
                      const Real tri = 2 * std::fabs(x[0] - std::floor(Real(x[0]) + 0.5L));
                      // The triangle wave raised to the bias is compared with one half, so a
                      // larger bias narrows the high part.
                      return std::pow(tri, Real(x[1])) > 0.5L ? 1 : 0;
                  },
                  T(0.1), 3});
    c.push_back(E{"vSineNorm", 1, [](auto in, T* d, unsigned n) { vTLM_vSineNorm(in[0], d, n); },
                  [](const T* x) -> Real { return (1 - std::cos(2 * 3.14159265358979323846L * x[0])) / 2; }, -2, 2, 16});
    return c;
}

template <typename T>
class FunctionsShapes : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FunctionsShapes, Reals);

TYPED_TEST(FunctionsShapes, EveryFunctionMatchesItsReference)
{
    fncheck::checkAll(shapeCases<TypeParam>());
}

// x is taken by value so callers can pass a braced list. n is the vector's size cast to unsigned.
template <typename T, typename F>
std::vector<T> apply(F f, std::vector<T> x)
{
    std::vector<T> out(x.size());
    f(x.data(), out.data(), static_cast<unsigned>(x.size()));
    return out;
}

TYPED_TEST(FunctionsShapes, WorkedValues)
{
    using T = TypeParam;
    using V = std::vector<T>;
    const auto clip = [](const T* s, T* d, unsigned n) { vTLM_vClip(s, d, n); };
    const auto mirror = [](const T* s, T* d, unsigned n) { vTLM_vClipMirror(s, d, n); };
    const auto wrapI = [](const T* s, T* d, unsigned n) { vTLM_vClipWrapI(s, d, n); };
    const auto wrapII = [](const T* s, T* d, unsigned n) { vTLM_vClipWrapII(s, d, n); };
    const auto sine = [](const T* s, T* d, unsigned n) { vTLM_vSineNorm(s, d, n); };
    const auto square = [](const T* s, T* d, unsigned n) { vTLM_vSquareNorm(s, d, n); };
    EXPECT_EQ(apply<T>(clip, {-3, T(0.5), 2}), (V{-1, T(0.5), 1}));
    // For 1.5: nint(0.75) = 1, |1.5 - 2| = 0.5, positive. For 2.5: nint(1.25) = 1, |2.5 - 2| =
    // 0.5.
    EXPECT_EQ(apply<T>(mirror, {T(0.75), T(1.25), T(-1.25), T(1.5), T(2.5), T(-1.5)}),
              (V{T(0.75), T(0.75), T(-0.75), T(0.5), T(0.5), T(-0.5)}));
    EXPECT_EQ(apply<T>(wrapII, {T(1.25), T(-1.25), T(0.5), T(3)}), (V{T(-0.75), T(0.75), T(0.5), T(-1)}));
    EXPECT_EQ(apply<T>(wrapI, {T(1.25), T(-1.25)}), (V{T(0.25), T(-0.25)}));
    const V sineNorm = apply<T>(sine, {0, T(0.25), T(0.5)});
    EXPECT_EQ(sineNorm[0], T(0));
    EXPECT_NEAR(sineNorm[1], 0.5, 1e-7);
    EXPECT_EQ(sineNorm[2], T(1));
    // These follow the rounding traces in the vSquareNorm entry: 0.25 and 0.75 both give 0, and
    // -0.9 gives -1.
    EXPECT_EQ(apply<T>(square, {0, T(0.2), T(0.25), T(0.3), T(0.7), T(0.75), T(0.8), T(-0.9)}),
              (V{0, 0, 0, 1, 1, 0, 0, -1}));

    const T seven[] = {7, -7};
    T wrapped[2];
    // The results keep the sign of the input, as fmod does (7 gives 1, -7 gives -1). NEAR allows
    // the rounding in the computation.
    vTLM_vPhaseWrap(seven, T(3), wrapped, 2);
    EXPECT_NEAR(wrapped[0], 1, 1e-6);
    EXPECT_NEAR(wrapped[1], -1, 1e-6);
    vTLM_vConstantMod(seven, T(3), wrapped, 2);
    EXPECT_NEAR(wrapped[0], 1, 1e-6);
}

TYPED_TEST(FunctionsShapes, MirrorAndWrapWorkInPlace)
{
    using T = TypeParam;
    std::vector<T> v{T(1.25), T(-2.5), T(0.5), T(7.75)};
    // In place, 7.75 gives nint(3.875) = 4 and |7.75 - 8| = 0.25. -2.5 gives nint(-1.25) = -1 and
    // -2.5 + 2 = -0.5, which keeps its minus sign.
    vTLM_vClipMirror(v.data(), v.data(), 4);
    EXPECT_EQ(v, (std::vector<T>{T(0.75), T(-0.5), T(0.5), T(0.25)}));
    std::vector<T> w{T(1.25), T(-2.5), T(0.5), T(7.75)};
    vTLM_vClipWrapII(w.data(), w.data(), 4);
    EXPECT_EQ(w, (std::vector<T>{T(-0.75), T(-0.5), T(0.5), T(-0.25)}));
}

TYPED_TEST(FunctionsShapes, Thresholds)
{
    using T = TypeParam;
    const T src[] = {-1, 2};
    T out[2];
    // With threshold 0, -1 becomes 0 in both modes. Only threshold 1, tested next, tells the modes
    // apart: 0 versus 1.
    vTLM_vThreshold(src, T(0), out, 2, true);
    EXPECT_EQ(std::vector<T>(out, out + 2), (std::vector<T>{0, 2}));
    vTLM_vThreshold(src, T(0), out, 2, false);
    EXPECT_EQ(std::vector<T>(out, out + 2), (std::vector<T>{0, 2}));
    vTLM_vThreshold(src, T(1), out, 2, true);
    EXPECT_EQ(std::vector<T>(out, out + 2), (std::vector<T>{0, 2}));
    vTLM_vThreshold(src, T(1), out, 2, false);
    EXPECT_EQ(std::vector<T>(out, out + 2), (std::vector<T>{1, 2}));

    // The float function compares src >= threshold itself; the double one is
    // the active kernel's rule: src > threshold in the SSE4.1 set, src >=
    // threshold in the wide sets.
    const T atThreshold[] = {T(0.5)};
    vTLM_vThreshSignedConst(atThreshold, T(0.5), T(3), out, 1);
    const bool equalGivesC = sizeof(T) == sizeof(float) || fncheck::activeKernelsAreWide();
    EXPECT_EQ(out[0], equalGivesC ? T(3) : T(-3));
}

TYPED_TEST(FunctionsShapes, BiasedSquareNarrowsAndWidens)
{
    using T = TypeParam;
    // triNorm(0.3) = 0.6: above one half with bias 1, below it with bias 2 (0.36), above with 0.5 (0.77).
    const T phase[] = {T(0.3), T(0.3), T(0.3), T(0.2)};
    // For phase 0.2, triNorm is 0.4, below one half with bias 1, so the result is 0.
    const T bias[] = {1, 2, T(0.5), 1};
    T out[4];
    vTLM_vSquareNormBiased(phase, out, bias, 4);
    EXPECT_EQ(std::vector<T>(out, out + 4), (std::vector<T>{1, 0, 1, 0}));
}

TYPED_TEST(FunctionsShapes, WrapGreaterThan)
{
    using T = TypeParam;
    T x[] = {-2, 3};
    const T threshold = 0;
    T amount = 1;
    T scratch[2];
    // With threshold 0 and amount 1, x = -2 gives m = 0, so x stays -2 and scratch = -2 + 1 = -1.
    // x = 3 gives m = 3, so x = 0 and scratch = 0 + (1 - 3) = -2. The amount is then negated.
    vTLM_vWrapGreaterThan(x, &threshold, &amount, scratch, 2);
    EXPECT_EQ(std::vector<T>(x, x + 2), (std::vector<T>{-2, 0}));
    EXPECT_EQ(std::vector<T>(scratch, scratch + 2), (std::vector<T>{-1, -2}));
    EXPECT_EQ(amount, T(-1));

    // The fixed seed keeps the 100 values the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<T> value(-4, 4);
    std::vector<T> v(100), s(100), original;
    for (T& e : v)
        e = value(random);
    original = v;
    const T t = T(0.5);
    T w = T(1.25);
    vTLM_vWrapGreaterThan(v.data(), &t, &w, s.data(), 100);
    for (unsigned i = 0; i < 100; ++i)
    {
        const Real m = std::max<Real>(original[i], t);
        EXPECT_TRUE(matches(v[i], original[i] - m, 4)) << i;
        // scratch adds a second rounded term to the result checked above, so it gets the looser
        // bound.
        EXPECT_TRUE(matches(s[i], (original[i] - m) + (1.25L - m), 8)) << i;
    }
    EXPECT_EQ(w, T(-1.25));
}

} // namespace
