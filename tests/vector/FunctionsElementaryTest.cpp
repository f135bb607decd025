// vTLM_ elementary functions against long-double references.
#include "FunctionCheck.h"
#include "vector/vTLM_Elementary.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using fncheck::Elementwise;
using fncheck::matches;
using fncheck::Real;

// Tolerances: the vForce stand-in is the C library (within an ulp or so); the
// composed forms add the rounding of the constant and of the product before
// the exponential, which grows with the argument's size.
template <typename T>
std::vector<Elementwise<T>> elementaryCases()
{
    using E = Elementwise<T>;
    std::vector<E> c;
    // Each reference is computed in long double from the T input, so its own error is far below
    // that of T.
    c.push_back(E{"vExp", 1, [](auto in, T* d, unsigned n) { vTLM_vExp(in[0], d, n); },
                  [](const T* x) -> Real { return std::exp(Real(x[0])); }, -10, 10, 2});
    c.push_back(E{"vExp2", 1, [](auto in, T* d, unsigned n) { vTLM_vExp2(in[0], d, n); },
                  [](const T* x) -> Real { return std::exp2(Real(x[0])); }, -10, 10, 8});
    // The base 10 is passed as a constant, and the reference is pow(10, x) in long double.
    c.push_back(E{"vExpConstBase", 1, [](auto in, T* d, unsigned n) { vTLM_vExpConstBase(T(10), in[0], d, n); },
                  [](const T* x) -> Real { return std::pow(Real(10), Real(x[0])); }, -5, 5, 16});
    // The logarithmic entries (vLog, vLog2, vAmpToDecibels) start their range at 1e-3, since their
    // references need a positive argument.
    c.push_back(E{"vLog", 1, [](auto in, T* d, unsigned n) { vTLM_vLog(in[0], d, n); },
                  [](const T* x) -> Real { return std::log(Real(x[0])); }, T(1e-3), 100, 2});
    c.push_back(E{"vLog2", 1, [](auto in, T* d, unsigned n) { vTLM_vLog2(in[0], d, n); },
                  [](const T* x) -> Real { return std::log2(Real(x[0])); }, T(1e-3), 100, 4});
    c.push_back(E{"vPow", 2, [](auto in, T* d, unsigned n) { vTLM_vPow(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return std::pow(Real(x[0]), Real(x[1])); }, T(0.1), 4, 2});
    // The call and the reference are the same as in the vPow entry above; only the extra trailing
    // argument 1 differs.
    c.push_back(E{"vPowExponentAliased", 2, [](auto in, T* d, unsigned n) { vTLM_vPow(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return std::pow(Real(x[0]), Real(x[1])); }, T(0.1), 4, 2, 1});
    // The reference rounds 1.7 to T first, because that rounded value is what the function
    // receives.
    c.push_back(E{"vConstantPow", 1, [](auto in, T* d, unsigned n) { vTLM_vConstantPow(in[0], T(1.7), d, n); },
                  [](const T* x) -> Real { return std::pow(Real(x[0]), Real(T(1.7))); }, T(0.1), 4, 8});
    c.push_back(E{"vSin", 1, [](auto in, T* d, unsigned n) { vTLM_vSin(in[0], d, n); },
                  [](const T* x) -> Real { return std::sin(Real(x[0])); }, -10, 10, 2});
    c.push_back(E{"vCos", 1, [](auto in, T* d, unsigned n) { vTLM_vCos(in[0], d, n); },
                  [](const T* x) -> Real { return std::cos(Real(x[0])); }, -10, 10, 2});
    c.push_back(E{"vAtan", 1, [](auto in, T* d, unsigned n) { vTLM_vAtan(in[0], d, n); },
                  [](const T* x) -> Real { return std::atan(Real(x[0])); }, -10, 10, 2});
    c.push_back(E{"vAtan2", 2, [](auto in, T* d, unsigned n) { vTLM_vAtan2(in[0], in[1], d, n); },
                  [](const T* x) -> Real { return std::atan2(Real(x[0]), Real(x[1])); }, -2, 2, 2});
    // The reference is 20 times log10 of the amplitude; for example, 10 gives 20.
    c.push_back(E{"vAmpToDecibels", 1, [](auto in, T* d, unsigned n) { vTLM_vAmpToDecibels(in[0], d, n); },
                  [](const T* x) -> Real { return 20 * std::log10(Real(x[0])); }, T(1e-3), 10, 4});
    // The reference is 10 to the power level / 20. For example, -6 gives about 0.501187, as
    // checked in DecibelWorkedValues.
    c.push_back(E{"vDecibelsToAmp", 1, [](auto in, T* d, unsigned n) { vTLM_vDecibelsToAmp(in[0], d, n); },
                  [](const T* x) -> Real { return std::pow(Real(10), Real(x[0]) / 20); }, -60, 20, 8});
    c.push_back(E{"vFloor", 1, [](auto in, T* d, unsigned n) { vTLM_vFloor(in[0], d, n); },
                  [](const T* x) -> Real { return std::floor(x[0]); }, -10, 10});
    // nearbyint follows the current rounding mode, which the check below requires to be
    // to-nearest, so halfway cases go to even.
    c.push_back(E{"vRound", 1, [](auto in, T* d, unsigned n) { vTLM_vRound(in[0], d, n); },
                  [](const T* x) -> Real { return std::nearbyint(x[0]); }, -10, 10});
    // x - trunc(x) keeps the sign of x; for example, -2.25 gives -0.25.
    c.push_back(E{"vFrac", 1, [](auto in, T* d, unsigned n) { vTLM_vFrac(in[0], d, n); },
                  [](const T* x) -> Real { return x[0] - std::trunc(x[0]); }, -10, 10});
    c.push_back(E{"vUndenormalize", 1, [](auto in, T* d, unsigned n) { vTLM_vUndenormalize(in[0], d, n); },
                  [](const T* x) -> Real { return x[0]; }});
    return c;
}

template <typename T>
class FunctionsElementary : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FunctionsElementary, Reals);

TYPED_TEST(FunctionsElementary, EveryFunctionMatchesItsReference)
{
    // The vRound reference depends on the rounding mode, so any other mode would make it disagree
    // with the function.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    fncheck::checkAll(elementaryCases<TypeParam>());
}

TYPED_TEST(FunctionsElementary, SineAndCosineTogether)
{
    using T = TypeParam;
    std::vector<T> x(300), s(300), c(300);
    // The 300 points run from -10 up to 0.07 * 299 - 10 = 10.93.
    for (unsigned i = 0; i < x.size(); ++i)
        x[i] = T(0.07) * T(i) - T(10);
    vTLM_vSinCos(x.data(), s.data(), c.data(), 300);
    for (unsigned i = 0; i < x.size(); ++i)
    {
        EXPECT_TRUE(matches(s[i], std::sin(Real(x[i])), 2)) << i;
        EXPECT_TRUE(matches(c[i], std::cos(Real(x[i])), 2)) << i;
    }
    // s holds the out-of-place sine, so writing the sine over its own input must reproduce it bit
    // for bit.
    vTLM_vSinCos(x.data(), x.data(), c.data(), 300); // sine over the input
    EXPECT_EQ(x, s);
}

TYPED_TEST(FunctionsElementary, NormalisedSincLeavesPiTimesXInItsInput)
{
    using T = TypeParam;
    const T pi = sizeof(T) == sizeof(float) ? T(0x1.921fb6p+1f) : T(3.141592653589793);
    std::vector<T> x{0, T(0.5), 1, T(-2.5), T(1e-3)};
    std::vector<T> dst(5);
    vTLM_vSincD(x.data(), dst.data(), 5);
    // sinc(0) is defined as 1, not 0/0.
    EXPECT_EQ(dst[0], T(1));
    // sin(pi/2) / (pi/2) = 2/pi.
    EXPECT_TRUE(matches(dst[1], 2 / Real(3.14159265358979323846L), 2));
    // Only near zero, because pi is rounded to T before the sine is taken.
    EXPECT_NEAR(dst[2], 0, 1e-7);
    const auto sinc = [](T v) {
        const Real p = 3.14159265358979323846L * v;
        return std::sin(p) / p;
    };
    EXPECT_TRUE(matches(dst[3], sinc(T(-2.5)), 4));
    EXPECT_TRUE(matches(dst[4], sinc(T(1e-3)), 4));
    // The input array is overwritten with the products, so a caller that needs x afterwards must
    // pass a copy.
    EXPECT_EQ(x[0], T(1)) << "zero product replaced by 1";
    EXPECT_EQ(x[1], T(0.5) * pi);
    EXPECT_EQ(x[2], pi);
}

TYPED_TEST(FunctionsElementary, DecibelWorkedValues)
{
    using T = TypeParam;
    // An amplitude of 0 must give minus infinity, the logarithm of zero.
    const T amp[] = {1, 10, 0};
    T db[3];
    vTLM_vAmpToDecibels(amp, db, 3);
    EXPECT_EQ(db[0], T(0));
    EXPECT_TRUE(matches(db[1], 20, 2));
    EXPECT_EQ(db[2], -std::numeric_limits<T>::infinity());

    const T level[] = {-6, 0};
    T gain[2];
    vTLM_vDecibelsToAmp(level, gain, 2);
    EXPECT_NEAR(gain[0], 0.501187, 1e-6);
    EXPECT_EQ(gain[1], T(1));
}

TEST(FunctionsElementaryConstants, DecibelFactorsAreTheStatedValues)
{
    // The factors are applied after the logarithm and before the exponential,
    // so their exact bits show in these products.
    const float tenF = 10;
    float dbF;
    vTLM_vAmpToDecibels(&tenF, &dbF, 1);
    // The expected value repeats the float logarithm and the float product, so changing the factor
    // or the order of the two steps breaks exact equality.
    EXPECT_EQ(dbF, std::log(10.0f) * 0x1.15f2cep+3f);
    const double tenD = 10;
    double dbD;
    vTLM_vAmpToDecibels(&tenD, &dbD, 1);
    EXPECT_EQ(dbD, std::log(10.0) * 8.685889638065037);
    const double oneD = 1;
    double ampD;
    vTLM_vDecibelsToAmp(&oneD, &ampD, 1);
    EXPECT_EQ(ampD, std::exp(0.11512925464970228));
    const float oneF = 1;
    float ampF;
    vTLM_vDecibelsToAmp(&oneF, &ampF, 1);
    EXPECT_EQ(ampF, std::exp(0x1.d791c6p-4f));
    float two = 1;
    // Source and destination are the same variable, so vExp2 must also work in place.
    vTLM_vExp2(&two, &two, 1);
    EXPECT_EQ(two, std::exp(0x1.62e430p-1f));
}

TYPED_TEST(FunctionsElementary, PowersOfNegativeNumbers)
{
    using T = TypeParam;
    const T base[] = {-2, -8}, exponent[] = {3, T(1) / 3};
    T pow[2], constant[2];
    vTLM_vPow(base, exponent, pow, 2);
    EXPECT_EQ(pow[0], T(-8)) << "the C library's pow of a negative base and an integer exponent";
    // -8 to a non-integer power has no real result.
    EXPECT_TRUE(std::isnan(pow[1]));
    vTLM_vConstantPow(base, T(3), constant, 2);
    // Unlike vPow, vConstantPow gives NaN for a negative base even with the integer exponent 3.
    EXPECT_TRUE(std::isnan(constant[0])) << "computed through the logarithm";
}

TYPED_TEST(FunctionsElementary, RoundingFractionAndSubnormals)
{
    using T = TypeParam;
    const T halves[] = {T(0.5), T(1.5), T(2.5), T(-0.5), T(-2.5), T(-2.25)};
    T rounded[6], frac[6];
    vTLM_vRound(halves, rounded, 6);
    // -0.5 and -2.5 round to -0 and -2, and -0 compares equal to 0. The sixth result is not
    // compared.
    EXPECT_EQ(std::vector<T>(rounded, rounded + 5), (std::vector<T>{0, 2, 2, 0, -2})) << "halfway cases to even";
    vTLM_vFrac(halves + 5, frac, 1);
    EXPECT_EQ(frac[0], T(-0.25));

    // denorm_min is the smallest subnormal and min the smallest normal, so normal / 2 is subnormal
    // too.
    const T tiny = std::numeric_limits<T>::denorm_min();
    const T normal = std::numeric_limits<T>::min();
    const T values[] = {tiny, -tiny, normal, -normal, normal / 2, 1};
    T out[6];
    vTLM_vUndenormalize(values, out, 6);
    // Every subnormal input, positive or negative, must come out as zero, while normal values and
    // 1 pass through.
    EXPECT_EQ(out[0], T(0));
    EXPECT_FALSE(std::signbit(out[1])) << "negative subnormals become +0";
    EXPECT_EQ(out[2], normal);
    EXPECT_EQ(out[3], -normal);
    EXPECT_EQ(out[4], T(0));
    EXPECT_EQ(out[5], T(1));
}

} // namespace
