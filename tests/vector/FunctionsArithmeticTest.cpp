// vTLM_ element-wise arithmetic against scalar references.
#include "FunctionCheck.h"
#include "vector/vTLM_Arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{

using fncheck::Elementwise;
using fncheck::Real;

// Copies the initial destination values (input `which`) into dst unless dst is that input already.
template <typename T>
void seed(const T* const* in, int which, T* dst, unsigned n)
{
    // In the aliased run of the checker the destination already is input `which`, so the pointers
    // compare equal and the values are in place; copying would only copy the range onto itself.
    if (in[which] != dst)
        std::copy(in[which], in[which] + n, dst);
}

// Brace order follows Elementwise: name, input count, call, reference, lo, hi, ulps, alias.
// Entries that stop after the reference keep the domain [-2, 2], exact comparison and alias 0, so
// they are also run with the destination over the first input. An alias of 1 runs them over the
// second input instead.
template <typename T>
std::vector<Elementwise<T>> arithmeticCases()
{
    using E = Elementwise<T>;
    std::vector<E> c;
    // Single operations are exact (ulps 0); fused forms may round once or twice
    // differently between kernel sets (FMA), so they get a few ulps.
    c.push_back(E{"vAddInPlace", 2, [](auto in, T* d, unsigned n) { seed(in, 1, d, n); vTLM_vAdd(in[0], d, n); },
                  [](const T* x) -> Real { return x[1] + x[0]; }, -2, 2, 0, 1});
    c.push_back(E{"vAdd", 2, [](auto in, T* d, unsigned n) { vTLM_vAdd(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return x[0] + x[1]; }});
    c.push_back(E{"vSub", 2, [](auto in, T* d, unsigned n) { vTLM_vSub(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return x[0] - x[1]; }});
    c.push_back(E{"vMulInPlace", 2, [](auto in, T* d, unsigned n) { seed(in, 1, d, n); vTLM_vMul(in[0], d, n); },
                  [](const T* x) -> Real { return x[1] * x[0]; }, -2, 2, 0, 1});
    c.push_back(E{"vMul", 2, [](auto in, T* d, unsigned n) { vTLM_vMul(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return x[0] * x[1]; }});
    // Both operands come from [0.25, 4], which keeps divisors away from zero and quotients within
    // [1/16, 16].
    c.push_back(E{"vDiv", 2, [](auto in, T* d, unsigned n) { vTLM_vDiv(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return x[0] / x[1]; }, T(0.25), 4});
    // Same call as vDiv, but the aliased run places the destination over the divisor rather than
    // the dividend.
    c.push_back(E{"vDivDivisorAliased", 2, [](auto in, T* d, unsigned n) { vTLM_vDiv(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return x[0] / x[1]; }, T(0.25), 4, 0, 1});
    // The scalar numerator is fixed at 1.5. Each result is compared with the long double quotient,
    // within 2 ulps.
    c.push_back(E{"svDiv", 1, [](auto in, T* d, unsigned n) { vTLM_svDiv(T(1.5), in[0], d, n); },
                  [](const T* x) -> Real { return Real(1.5) / x[0]; }, T(0.25), 4, 2});
    c.push_back(E{"vsAdd", 1, [](auto in, T* d, unsigned n) { vTLM_vsAdd(in[0], T(0.75), d, n); },
                  [](const T* x) -> Real { return x[0] + T(0.75); }});
    c.push_back(E{"vsMul", 1, [](auto in, T* d, unsigned n) { vTLM_vsMul(in[0], T(-1.25), d, n); },
                  [](const T* x) -> Real { return x[0] * T(-1.25); }});
    c.push_back(E{"vsDiv", 1, [](auto in, T* d, unsigned n) { vTLM_vsDiv(in[0], T(3), d, n); },
                  [](const T* x) -> Real { return x[0] / T(3); }});
    // The product is widened before rounding, so the reference is the unrounded x0 * 0.3 + x1. The
    // constant is rounded to T first because that is the value the kernel receives.
    c.push_back(E{"vsMulAdd", 2, [](auto in, T* d, unsigned n) { vTLM_vsMulAdd(in[0], T(0.3), in[1], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * T(0.3) + x[1]; }, -2, 2, 2});
    c.push_back(E{"vsMulsAdd", 1, [](auto in, T* d, unsigned n) { vTLM_vsMulsAdd(in[0], T(0.3), T(-0.7), d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * T(0.3) + T(-0.7); }, -2, 2, 2});
    c.push_back(E{"vsMulsMulAdd", 2,
                  [](auto in, T* d, unsigned n) { vTLM_vsMulsMulAdd(in[0], T(0.3), in[1], T(-1.7), d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * T(0.3) + Real(x[1]) * T(-1.7); }, -2, 2, 3});
    // Each three-input reference widens its first operand to Real, so all intermediate steps are
    // carried out in long double.
    c.push_back(E{"vAddMul", 3, [](auto in, T* d, unsigned n) { vTLM_vAddMul(in[0], in[1], in[2], d, n); },
                  [](const T* x) -> Real { return (Real(x[0]) + x[1]) * x[2]; }, -2, 2, 3});
    c.push_back(E{"vAddsMul", 2, [](auto in, T* d, unsigned n) { vTLM_vAddsMul(in[0], in[1], T(0.3), d, n); },
                  [](const T* x) -> Real { return (Real(x[0]) + x[1]) * T(0.3); }, -2, 2, 3});
    c.push_back(E{"vSubMul", 3, [](auto in, T* d, unsigned n) { vTLM_vSubMul(in[0], in[1], in[2], d, n); },
                  [](const T* x) -> Real { return (Real(x[0]) - x[1]) * x[2]; }, -2, 2, 3});
    c.push_back(E{"vSubsMul", 2, [](auto in, T* d, unsigned n) { vTLM_vSubsMul(in[0], in[1], T(0.3), d, n); },
                  [](const T* x) -> Real { return (Real(x[0]) - x[1]) * T(0.3); }, -2, 2, 3});
    c.push_back(E{"vMulAdd", 3, [](auto in, T* d, unsigned n) { vTLM_vMulAdd(in[0], in[1], in[2], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * x[1] + x[2]; }, -2, 2, 3});
    c.push_back(E{"vMulSub", 3, [](auto in, T* d, unsigned n) { vTLM_vMulSub(in[0], in[1], in[2], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * x[1] - x[2]; }, -2, 2, 3});
    c.push_back(E{"vMulMul", 3, [](auto in, T* d, unsigned n) { vTLM_vMulMul(in[0], in[1], in[2], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * x[1] * x[2]; }, -2, 2, 3});
    c.push_back(E{"vMulMulAdd", 4,
                  [](auto in, T* d, unsigned n) { vTLM_vMulMulAdd(in[0], in[1], in[2], in[3], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * x[1] + Real(x[2]) * x[3]; }, -2, 2, 4});
    c.push_back(E{"vMulMulSub", 4,
                  [](auto in, T* d, unsigned n) { vTLM_vMulMulSub(in[0], in[1], in[2], in[3], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * x[1] - Real(x[2]) * x[3]; }, -2, 2, 4});
    // Computes x0 * (1 - x1) in long double. The worked test below pins the case x1 = 1 to an
    // exact zero.
    c.push_back(E{"vMulOneMinus", 2, [](auto in, T* d, unsigned n) { vTLM_vMulOneMinus(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * (1 - Real(x[1])); }, -2, 2, 4});
    // Same function as vMulOneMinus, but with the destination aliased to the second operand, the
    // one subtracted from 1.
    c.push_back(E{"vMulOneMinusSecondAliased", 2,
                  [](auto in, T* d, unsigned n) { vTLM_vMulOneMinus(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return Real(x[0]) * (1 - Real(x[1])); }, -2, 2, 4, 1});
    c.push_back(E{"vOneMinus", 1, [](auto in, T* d, unsigned n) { vTLM_vOneMinus(in[0], d, n); },
                  [](const T* x) -> Real { return T(1) - x[0]; }});
    c.push_back(E{"vNeg", 1, [](auto in, T* d, unsigned n) { vTLM_vNeg(in[0], d, n); },
                  [](const T* x) -> Real { return -x[0]; }});
    c.push_back(E{"vAbs", 1, [](auto in, T* d, unsigned n) { vTLM_vAbs(in[0], d, n); },
                  [](const T* x) -> Real { return std::fabs(x[0]); }});
    // Single-pointer form squares d in place. seed puts input 0 there in the out-of-place run, so
    // both runs square the same values.
    c.push_back(E{"vSqInPlace", 1, [](auto in, T* d, unsigned n) { seed(in, 0, d, n); vTLM_vSq(d, n); },
                  [](const T* x) -> Real { return x[0] * x[0]; }});
    c.push_back(E{"vSq", 1, [](auto in, T* d, unsigned n) { vTLM_vSq(in[0], d, n); },
                  [](const T* x) -> Real { return x[0] * x[0]; }});
    // The domain starts at 0 so no negative input reaches sqrt. The reference is std::sqrt on T,
    // already rounded to T, and ulps 0 then demands the identical value.
    c.push_back(E{"vSqrt", 1, [](auto in, T* d, unsigned n) { vTLM_vSqrt(in[0], d, n); },
                  [](const T* x) -> Real { return std::sqrt(x[0]); }, 0, 4});
    c.push_back(E{"vInvSqrt", 1, [](auto in, T* d, unsigned n) { vTLM_vInvSqrt(in[0], d, n); },
                  [](const T* x) -> Real { return 1 / std::sqrt(Real(x[0])); }, T(0.25), 4, 2});
    // vRec uses the same domain as vInvSqrt, which keeps 1 / x between 0.25 and 4.
    c.push_back(E{"vRec", 1, [](auto in, T* d, unsigned n) { vTLM_vRec(in[0], d, n); },
                  [](const T* x) -> Real { return 1 / Real(x[0]); }, T(0.25), 4, 2});
    // The third input is the weight: 0 gives the second input, 1 gives the first. Weights from
    // [-2, 2] also cover extrapolation past both ends.
    c.push_back(E{"vCrossfade", 3, [](auto in, T* d, unsigned n) { vTLM_vCrossfade(in[0], in[1], in[2], d, n); },
                  [](const T* x) -> Real { return x[1] + Real(x[2]) * (Real(x[0]) - x[1]); }, -2, 2, 4});
    c.push_back(E{"vsCrossfade", 2, [](auto in, T* d, unsigned n) { vTLM_vsCrossfade(in[0], in[1], T(0.3), d, n); },
                  [](const T* x) -> Real { return x[1] + Real(T(0.3)) * (Real(x[0]) - x[1]); }, -2, 2, 4});
    c.push_back(E{"vMax", 2, [](auto in, T* d, unsigned n) { vTLM_vMax(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return std::max(x[0], x[1]); }});
    c.push_back(E{"vMin", 2, [](auto in, T* d, unsigned n) { vTLM_vMin(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return std::min(x[0], x[1]); }});
    // The reference returns the larger magnitude, not the signed operand, so results are never
    // negative.
    c.push_back(E{"vMaxMag", 2, [](auto in, T* d, unsigned n) { vTLM_vMaxMag(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return std::max(std::fabs(x[0]), std::fabs(x[1])); }});
    c.push_back(E{"vsMax", 1, [](auto in, T* d, unsigned n) { vTLM_vsMax(in[0], T(0.1), d, n); },
                  [](const T* x) -> Real { return std::max(x[0], T(0.1)); }});
    c.push_back(E{"vsMin", 1, [](auto in, T* d, unsigned n) { vTLM_vsMin(in[0], T(0.1), d, n); },
                  [](const T* x) -> Real { return std::min(x[0], T(0.1)); }});
    c.push_back(E{"vCopySign", 2, [](auto in, T* d, unsigned n) { vTLM_vCopySign(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return std::copysign(x[0], x[1]); }});
    // Maps [-1, 3] onto [10, 20]: each source unit becomes 10 / 4 = 2.5 target units. Inputs reach
    // -2, which the reference maps to (-2 + 1) * 2.5 + 10 = 7.5, below the target range. Such
    // values are expected unclipped.
    c.push_back(E{"vScale", 1,
                  [](auto in, T* d, unsigned n) { vTLM_vScale(in[0], TLMRange<T>{-1, 3}, d, TLMRange<T>{10, 20}, n); },
                  [](const T* x) -> Real { return (Real(x[0]) + 1) * 10 / 4 + 10; }, -2, 2, 4});
    return c;
}

template <typename T>
class FunctionsArithmetic : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
// Every typed test below runs once with float and once with double.
TYPED_TEST_SUITE(FunctionsArithmetic, Reals);

TYPED_TEST(FunctionsArithmetic, EveryFunctionMatchesItsReference)
{
    // Each table entry goes through every length, offsets 0 and 1, and the aliased run where its
    // alias allows it.
    fncheck::checkAll(arithmeticCases<TypeParam>());
}

TYPED_TEST(FunctionsArithmetic, WorkedValues)
{
    using T = TypeParam;
    const T a[] = {4, -2, 3}, b[] = {0, 3, 1};
    T out[3];
    // Only the first element is used (n = 1): 0 + 0.25 * (4 - 0) = 1.
    vTLM_vsCrossfade(a, b, T(0.25), out, 1);
    EXPECT_EQ(out[0], T(1)) << "fade 0.25 from 0 towards 4";

    const T scaled[] = {5, 15};
    // [0, 10] onto [-1, 1] gives x * 2 / 10 - 1. So 5 maps to 0, and 15 maps to 2, outside the
    // target range.
    vTLM_vScale(scaled, TLMRange<T>{0, 10}, out, TLMRange<T>{-1, 1}, 2);
    EXPECT_EQ(out[0], T(0));
    EXPECT_EQ(out[1], T(2)) << "no clipping";

    const T pair[] = {-2, 3};
    vTLM_vsMax(pair, T(0), out, 2);
    EXPECT_EQ(out[0], T(0));
    EXPECT_EQ(out[1], T(3));
    vTLM_vsMin(pair, T(0), out, 2);
    EXPECT_EQ(out[0], T(-2));
    EXPECT_EQ(out[1], T(0));

    // 1 - 1 is 0, so each product is 0 even for -1e30. That one is -0, which compares equal to 0,
    // so the sign of zero is not checked. Both extremes are finite normal values for float.
    const T finite[] = {3, T(-1e30), T(1e-30)}, ones[] = {1, 1, 1};
    vTLM_vMulOneMinus(finite, ones, out, 3);
    for (T v : out)
        EXPECT_EQ(v, T(0));

    const T magnitude[] = {-3}, sign[] = {2};
    vTLM_vCopySign(magnitude, sign, out, 1);
    EXPECT_EQ(out[0], T(3));
}

TYPED_TEST(FunctionsArithmetic, SignSplitSeparatesPositiveAndNegativeParts)
{
    using T = TypeParam;
    // With the flag true, negative holds magnitudes (-2 becomes 2). With false, the second call
    // below keeps the sign. Vector equality uses ==, so -0.0 and 0 are not told apart in either
    // output.
    const T src[] = {-2, 0, 3, T(-0.0), T(0.5)};
    T positive[5], negative[5];
    vTLM_vSignSplit(src, positive, negative, 5, true);
    EXPECT_EQ(std::vector<T>(positive, positive + 5), (std::vector<T>{0, 0, 3, 0, T(0.5)}));
    EXPECT_EQ(std::vector<T>(negative, negative + 5), (std::vector<T>{2, 0, 0, 0, 0}));
    vTLM_vSignSplit(src, positive, negative, 5, false);
    EXPECT_EQ(std::vector<T>(negative, negative + 5), (std::vector<T>{-2, 0, 0, 0, 0}));
}

TYPED_TEST(FunctionsArithmetic, StridedAddWalksEachArrayWithItsStride)
{
    using T = TypeParam;
    const T a[] = {1, 0, 2, 0, 3};
    const T b[] = {10, 0, 0, 20, 0, 0, 30};
    T dst[6] = {-1, -1, -1, -1, -1, -1};
    // Reads a[0], a[2], a[4] = 1, 2, 3 and b[0], b[3], b[6] = 10, 20, 30, writing dst[0..2].
    // dst[3] keeps -1, which shows no fourth element is written.
    vTLM_vAdd(a, 2, b, 3, dst, 1, 3);
    EXPECT_EQ(std::vector<T>(dst, dst + 4), (std::vector<T>{11, 22, 33, -1}));
    // Writes dst[5] = 11, dst[3] = 22 and dst[1] = 33, over the earlier results. dst[0] and dst[2]
    // keep the first call's 11 and 33, and dst[4] stays -1.
    vTLM_vAdd(a, 2, b, 3, dst + 5, -2, 3); // backwards from the last element
    EXPECT_EQ(std::vector<T>(dst, dst + 6), (std::vector<T>{11, 33, 33, 22, -1, 11}));
}

TYPED_TEST(FunctionsArithmetic, IntegerByRealProductTruncatesTowardZero)
{
    using T = TypeParam;
    // Products are 3.5, -3.5, -4.5 and 2250000. Toward-zero truncation gives 3, -3, -4 and
    // 2250000, where flooring would give -4 and -5 for the negative ones.
    const int a[] = {7, -7, 3, 1000000};
    const T b[] = {T(0.5), T(0.5), T(-1.5), T(2.25)};
    int dst[4];
    vTLM_vMul(a, b, dst, 4);
    EXPECT_EQ(std::vector<int>(dst, dst + 4), (std::vector<int>{3, -3, -4, 2250000}));
}

TEST(FunctionsArithmeticInt, IntegerFormsWrapAround)
{
    // INT_MAX + 1 wraps to INT_MIN. The other pairs check a sum to zero and a plain sum above 16
    // bits.
    const int a[] = {INT_MAX, -5, 0x10000}, b[] = {1, 5, 3};
    int dst[3];
    vTLM_vAdd(a, b, dst, 3);
    EXPECT_EQ(std::vector<int>(dst, dst + 3), (std::vector<int>{INT_MIN, 0, 0x10003}));
    // Only dst[0] is checked; it wraps exactly like the vector form.
    vTLM_vsAdd(a, 1, dst, 3);
    EXPECT_EQ(dst[0], INT_MIN);
    vTLM_vsMul(a + 2, 0x10000, dst, 1);
    EXPECT_EQ(dst[0], 0) << "the low 32 bits of 2^32";
    // a + 1 points at -5, so the product is -5 * -3 = 15.
    vTLM_vsMul(a + 1, -3, dst, 1);
    EXPECT_EQ(dst[0], 15);
}

} // namespace
