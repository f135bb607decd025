// Element-wise kernels of TLMSSE41 against scalar references: arithmetic
// (with the float division kernels' reciprocal-estimate main loop), selection,
// sign, rounding, waveform, fill and swap kernels, and the integer forms.

#include "KernelCheck.h"

#include <climits>
#include <cmath>
#include <cstdint>

using namespace kernelcheck;

namespace
{
template <typename T> constexpr bool kIsFloat = std::is_same<T, float>::value;
// The width of one vector step: 4 floats or 2 doubles. The division, reciprocal and waveform cases
// split block part from tail at this width.
template <typename T> constexpr unsigned kB4 = kIsFloat<T> ? 4 : 2; ///< one vector per step

/** Block size of the division kernels' main loop, or 0 where the double
    kernels compute one formula throughout. */
template <typename T> constexpr unsigned kDivisionBlock = kIsFloat<T> ? 4 : 0;

// One Newton correction of a quotient from a reciprocal r: take q0 = a*r, then add back the
// residual a - b*q0 scaled by r. If r were exactly 1/b, the residual would vanish apart from
// rounding.
template <typename T>
T refinedQuotient(T a, T b, T r)
{
    const T q0 = a * r;
    return (a - b * q0) * r + q0;
}

/** The largest value below 0.5. */
template <typename T> constexpr T kJustBelowHalf = kIsFloat<T> ? T(0.49999997f) : T(0.49999999999999994);

// Adding just below one half, instead of 0.5, stops the sum itself from rounding up. In float, y =
// 0.49999997 plus 0.5 ties to 1, so trunc would give 1. Plus 0.49999997 it is 0.99999994, exact,
// so trunc gives 0. For y = 2.5 the sum rounds to 3, so halves still go away from zero.
template <typename T>
T roundHalfAway(T y)
{
    return std::trunc(y + std::copysign(kJustBelowHalf<T>, y));
}

template <typename T>
std::vector<Case<T>> arithmeticCases()
{
    const T s = T(1.75);
    std::vector<Case<T>> cases;
    // The block-part formula of the division cases. Float refines the reciprocal estimate; double
    // divides directly, so for double both references given to elementwise agree.
    auto division = [](T a, T b) {
        if constexpr (kIsFloat<T>)
            return refinedQuotient(a, b, reciprocalEstimate(b));
        else
            return a / b;
    };
    // The first reference (the refined reciprocal estimate, for float) is the main loop's; the
    // second, plain s / x, is the tail's.
    cases.push_back(elementwise<T, 1>(
        "svDiv", [s](const TLMSIMD& k, T* const* a, unsigned n) { k.svDiv(s, a[0], a[1], n); }, kB4<T>,
        [s, division](T x) { return division(s, x); }, [s](T x) { return s / x; }));
    cases.push_back(elementwise<T, 2>(
        "vDiv", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vDiv(a[0], a[1], a[2], n); }, kB4<T>, division,
        [](T x, T y) { return x / y; }));
    cases.push_back(elementwise<T, 1>(
        "vRec", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vRec(a[0], a[1], n); }, kB4<T>,
        [](T x) {
            if constexpr (kIsFloat<T>)
            {
                const T r = reciprocalEstimate(x);
                // The same Newton step with a = 1: r + (1 - x*r)*r.
                return (T(1) - x * r) * r + r;
            }
            else
                return T(1) / x;
        },
        [](T x) { return T(1) / x; }));
    // The divisors include -3, whose reciprocal is inexact, and 0 and infinity, whose reciprocals
    // are infinity and 0. The tail reference multiplies by q, so with divisor 0 an element 0 gives
    // 0 * inf = NaN, and with divisor infinity every finite element gives a zero.
    for (const T divisor : {T(1.75), T(-3), T(0), std::numeric_limits<T>::infinity()})
    {
        const T q = T(1) / divisor;
        const std::string name = divisor == T(1.75) ? "vsDiv" : divisor == T(-3) ? "vsDiv_byMinus3" : divisor == T(0) ? "vsDiv_byZero" : "vsDiv_byInfinity";
        cases.push_back(elementwise<T, 1>(
            name, [divisor](const TLMSIMD& k, T* const* a, unsigned n) { k.vsDiv(a[0], divisor, a[1], n); },
            kB4<T>,
            [divisor](T x) {
                if constexpr (kIsFloat<T>)
                    return refinedQuotient(x, divisor, reciprocalEstimate(divisor));
                else
                    return x / divisor;
            },
            [q](T x) { return x * q; }));
    }

    // These references fix the rounding order: each sum or product is rounded before the next
    // operation, and none is fused.
    cases.push_back(elementwise<T, 3>(
        "vAddMul", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vAddMul(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return (x + y) * z; }));
    cases.push_back(elementwise<T, 3>(
        "vMulAdd", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulAdd(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return x * y + z; }));
    cases.push_back(elementwise<T, 3>(
        "vMulMul", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulMul(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return (x * y) * z; }));
    cases.push_back(elementwise<T, 3>(
        "vMulSub", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulSub(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return x * y - z; }));
    cases.push_back(elementwise<T, 3>(
        "vSubMul", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vSubMul(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T z) { return (x - y) * z; }));
    // Both products are rounded, then added.
    cases.push_back(elementwise<T, 4>(
        "vMulMulAdd", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulMulAdd(a[0], a[1], a[2], a[3], a[4], n); },
        [](T x, T y, T z, T w) { return x * y + z * w; }));
    cases.push_back(elementwise<T, 4>(
        "vMulMulSub", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMulMulSub(a[0], a[1], a[2], a[3], a[4], n); },
        [](T x, T y, T z, T w) { return x * y - z * w; }));

    // -1.25 and 0.375 are exact in binary, so only the operations themselves round.
    const T s1 = T(-1.25), s2 = T(0.375);
    cases.push_back(elementwise<T, 1>("vsAdd", [s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vsAdd(a[0], s2, a[1], n); },
                                      [s2](T x) { return x + s2; }));
    cases.push_back(elementwise<T, 1>("vsMul", [s1](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMul(a[0], s1, a[1], n); },
                                      [s1](T x) { return x * s1; }));
    cases.push_back(elementwise<T, 2>(
        "vsMulAdd", [s1](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMulAdd(a[0], s1, a[1], a[2], n); },
        [s1](T x, T y) { return x * s1 + y; }));
    cases.push_back(elementwise<T, 1>(
        "vsMulsAdd", [s1, s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMulsAdd(a[0], s1, s2, a[1], n); },
        [s1, s2](T x) { return x * s1 + s2; }));
    cases.push_back(elementwise<T, 2>(
        "vsMulsMulAdd",
        [s1, s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vsMulsMulAdd(a[0], s1, a[1], s2, a[2], n); },
        [s1, s2](T x, T y) { return x * s1 + y * s2; }));
    cases.push_back(elementwise<T, 2>(
        "vSubsMul", [s1](const TLMSIMD& k, T* const* a, unsigned n) { k.vSubsMul(a[0], a[1], s1, a[2], n); },
        [s1](T x, T y) { return (x - y) * s1; }));

    return cases;
}

template <typename T>
std::vector<Case<T>> selectionCases()
{
    std::vector<Case<T>> cases;
    // 16 floats or 8 doubles; vSignSplit's block part ends at a multiple of this.
    constexpr unsigned kB16 = kIsFloat<T> ? 16 : 8;
    cases.push_back(elementwise<T, 3>(
        "vCrossfade", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vCrossfade(a[0], a[1], a[2], a[3], n); },
        [](T x, T y, T fade) { return (x - y) * fade + y; }));
    // In the second range lo is above hi. The reference first raises each value to at least 1,
    // then v < -1 is false, so every element, NaN included, gives -1.
    for (const auto& [lo, hi, label] : {std::tuple<T, T, const char*>{T(-1.5), T(2.25), "vClip"},
                                        std::tuple<T, T, const char*>{T(1), T(-1), "vClip_reversedRange"}})
        cases.push_back(elementwise<T, 1>(
            label, [lo = lo, hi = hi](const TLMSIMD& k, T* const* a, unsigned n) { k.vClip(a[0], lo, hi, a[1], n); },
            [lo = lo, hi = hi](T x) {
                // The lower bound is applied first. A NaN fails x > lo and becomes lo, which then
                // passes v < hi: NaN gives -1.5 in the first range.
                const T v = x > lo ? x : lo;
                return v < hi ? v : hi;
            }));
    // NaN and equal values (also zeros of different sign) give b.
    cases.push_back(elementwise<T, 2>("vMax", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMax(a[0], a[1], a[2], n); },
                                      [](T x, T y) { return x > y ? x : y; }));
    // Returns a magnitude, not the signed element: x = -3, y = 2 gives 3. A NaN y fails the
    // comparison and gives |x|.
    cases.push_back(elementwise<T, 2>(
        "vMaxMag", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vMaxMag(a[0], a[1], a[2], n); },
        [](T x, T y) { return std::fabs(y) > std::fabs(x) ? std::fabs(y) : std::fabs(x); }));
    const T t = T(0.5), c = T(2.5);
    // An element equal to t, or a NaN, fails x > t and gives t.
    cases.push_back(elementwise<T, 1>(
        "vThreshold", [t](const TLMSIMD& k, T* const* a, unsigned n) { k.vThreshold(a[0], t, a[1], n); },
        [t](T x) { return x > t ? x : t; }));
    // Equal to the threshold and NaN give -c.
    cases.push_back(elementwise<T, 1>(
        "vThreshSignedConst",
        [t, c](const TLMSIMD& k, T* const* a, unsigned n) { k.vThreshSignedConst(a[0], t, c, a[1], n); },
        [t, c](T x) { return x > t ? c : -c; }));

    const T s1 = T(1.5), s2 = T(0.8);
    cases.push_back(elementwise<T, 1>(
        "vTri", [s1, s2](const TLMSIMD& k, T* const* a, unsigned n) { k.vTri(a[0], s1, s2, a[1], n); }, kB4<T>,
        [s1, s2](T x) {
            // The block part rounds y with nearbyint, which ties to even in the default rounding
            // mode; the tail rounds halves away from zero. A tie gives the same distance either
            // way: y = 2.5 gives |2 - 2.5| or |3 - 2.5| = 0.5, times s1 + s1 = 3, which is 1.5.
            const T y = x * s2;
            return std::fabs(std::nearbyint(y) - y) * (s1 + s1);
        },
        [s1, s2](T x) {
            const T y = x * s2;
            return std::fabs(roundHalfAway(y) - y) * (s1 + s1);
        }));
    cases.push_back(elementwise<T, 1>(
        "vTriNorm", [](const TLMSIMD& k, T* const* a, unsigned n) { k.vTriNorm(a[0], a[1], n); }, kB4<T>,
        [](T x) {
            // The block part uses floor(x + 0.5), and that sum can itself round. For float x =
            // 8388609 (2^23 + 1), x + 0.5 rounds to 8388610, so d = -1 and the result is 2. The
            // tail's roundHalfAway returns 8388609, which gives 0.
            const T d = x - std::floor(x + T(0.5));
            return std::fabs(d + d);
        },
        [](T x) {
            const T d = x - roundHalfAway(x);
            return std::fabs(d + d);
        }));

    for (const bool flag : {true, false})
    {
        Case<T> split;
        split.name = flag ? "vSignSplit_magnitude" : "vSignSplit_signed";
        split.args = {input<T>(), output<T>(), output<T>()};
        split.run = [flag](const TLMSIMD& k, T* const* a, unsigned n) { k.vSignSplit(a[0], a[1], a[2], n, flag); };
        split.reference = [flag, kB16](T* const* a, unsigned n) {
            // Elements below nb take the block formulas, the rest the tail's.
            const unsigned nb = blocked(n, kB16);
            for (unsigned i = 0; i < n; ++i)
            {
                // x is read before either write because argument 2 may be the source array.
                const T x = a[0][i];
                if (i < nb)
                {
                    // Block part: p = max(x, 0) by comparison, and the negative part is p - x or x
                    // - p. For x = -3 the outputs are 0 and 3 with flag set, or 0 and -3 without
                    // it. A NaN gives p = 0 and a NaN negative part.
                    const T p = x > T(0) ? x : T(0);
                    a[2][i] = flag ? p - x : x - p;
                    a[1][i] = p;
                }
                else
                {
                    // The tail's test is x < 0, so -0 and NaN pass unchanged to the positive
                    // output and the negative output is 0. For -0 the block part instead writes +0
                    // to the positive output, because 0 > -0 is false.
                    a[1][i] = x < T(0) ? T(0) : x;
                    a[2][i] = x < T(0) ? (flag ? -x : x) : T(0);
                }
            }
        };
        split.aliases = {{2, 0}}; // the negative part may overwrite the source
        cases.push_back(split);
    }

    return cases;
}

template <typename T>
std::vector<Case<T>> elementwiseCases()
{
    // Joins the arithmetic, selection and setIndependentCases lists into one list per type.
    std::vector<Case<T>> cases = arithmeticCases<T>();
    for (auto& c : selectionCases<T>())
        cases.push_back(c);
    for (auto& c : setIndependentCases<T>())
        cases.push_back(c);
    return cases;
}

} // namespace

// Float and double run the same builders; the integer cases come from wrappingIntegerCases and run
// under IntKernels.
INSTANTIATE_TEST_SUITE_P(Elementwise, FloatKernels, ::testing::ValuesIn(elementwiseCases<float>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Elementwise, DoubleKernels, ::testing::ValuesIn(elementwiseCases<double>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Elementwise, IntKernels, ::testing::ValuesIn(wrappingIntegerCases()), CaseName());
