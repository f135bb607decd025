// vTLM_ complex and polar functions against scalar complex references.
#include "FunctionCheck.h"
#include "vector/vTLM_Complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{

using fncheck::matches;
using fncheck::Real;
using ComplexL = std::complex<Real>;

template <typename T>
class FunctionsComplex : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FunctionsComplex, Reals);

// Split complex vectors of n random values in [-2, 2].
template <typename T>
struct Split
{
    // All values come from one generator seeded with `seed`, drawn alternately for re and im. The
    // same (n, seed) pair reproduces the same data. The tests use distinct seeds to prefill
    // destinations with values that differ from every source.
    Split(unsigned n, unsigned seed) : re(n), im(n)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<T> value(-2, 2);
        for (unsigned i = 0; i < n; ++i)
        {
            re[i] = value(random);
            im[i] = value(random);
        }
    }
    // Widens one element to a long double complex so that references are computed in long double.
    ComplexL at(unsigned i) const { return {re[i], im[i]}; }
    // Returns non-owning pointers into this object's vectors. A copied Split needs its own pair()
    // call, as done for every in-place case below.
    TLMSplitComplex<T> pair() { return {re.data(), im.data()}; }
    std::vector<T> re, im;
};

// Checks only the first want.size() elements. ASSERT_TRUE leaves this helper at the first
// mismatch, so one report is made per call.
template <typename T>
void expectNear(const Split<T>& got, const std::vector<ComplexL>& want, double ulps)
{
    for (unsigned i = 0; i < want.size(); ++i)
    {
        ASSERT_TRUE(matches(got.re[i], want[i].real(), ulps)) << "element " << i << " real " << got.re[i];
        ASSERT_TRUE(matches(got.im[i], want[i].imag(), ulps)) << "element " << i << " imag " << got.im[i];
    }
}

// Exact comparison of the whole arrays, used where two call forms or aliasings must give
// bit-identical results.
template <typename T>
void expectSame(const Split<T>& got, const Split<T>& want)
{
    EXPECT_EQ(got.re, want.re);
    EXPECT_EQ(got.im, want.im);
}

// Lengths cover the empty case, short tails, one element past 4 and 16, and a long run.
const unsigned lengths[] = {0, 1, 3, 4, 5, 17, 300};

TYPED_TEST(FunctionsComplex, LayoutConversionsRoundTripExactly)
{
    using T = TypeParam;
    const T interleaved[] = {1, 2, 3, 4, 5, 6};
    T re[3], im[3];
    vTLM_vComplexToReal(interleaved, re, im, 3);
    EXPECT_EQ(std::vector<T>(re, re + 3), (std::vector<T>{1, 3, 5}));
    EXPECT_EQ(std::vector<T>(im, im + 3), (std::vector<T>{2, 4, 6}));

    for (unsigned n : lengths)
    {
        Split<T> a(n, n);
        // One extra entry holding the sentinel -9 reveals a write past n.
        std::vector<TLMComplex<T>> values(n + 1, TLMComplex<T>{-9, -9});
        vTLM_vRealToComplex(a.re.data(), a.im.data(), values.data(), n);
        EXPECT_EQ(values[n].real, T(-9)) << "wrote past n";
        // Both targets start with random values from other seeds, so a conversion that wrote
        // nothing would fail the comparison.
        Split<T> back(n, 99), pairBack(n, 98);
        vTLM_vComplexToReal(values.data(), back.re.data(), back.im.data(), n);
        TLMSplitComplex<T> pair = pairBack.pair();
        vTLM_vComplexToReal(values.data(), &pair, n);
        expectSame(back, a);
        expectSame(pairBack, a);
    }
}

TYPED_TEST(FunctionsComplex, SumsAndProductsInEveryLayout)
{
    using T = TypeParam;
    for (unsigned n : lengths)
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        Split<T> a(n, 1), b(n, 2);
        // References are computed in long double from the T inputs.
        std::vector<ComplexL> sum(n), product(n);
        for (unsigned i = 0; i < n; ++i)
        {
            sum[i] = a.at(i) + b.at(i);
            product[i] = a.at(i) * b.at(i);
        }

        Split<T> d(n, 3);
        vTLM_zvAdd(a.re.data(), a.im.data(), b.re.data(), b.im.data(), d.re.data(), d.im.data(), n);
        // Complex addition is two independent real sums, so it must match exactly.
        expectNear(d, sum, 0);

        vTLM_zvMul(a.re.data(), a.im.data(), b.re.data(), b.im.data(), d.re.data(), d.im.data(), n);
        expectNear(d, product, 3);

        TLMSplitComplex<T> pa = a.pair(), pb = b.pair(), pd = d.pair();
        vTLM_zvMul(&pa, &pb, &pd, n);
        expectNear(d, product, 3);

        Split<T> inPlace = a;
        TLMSplitComplex<T> pi = inPlace.pair();
        // Two-operand form: the product replaces the first operand's arrays.
        vTLM_zvMul(&pi, &pb, n);
        expectNear(inPlace, product, 3);

        Split<T> aliased = a;
        TLMSplitComplex<T> pal = aliased.pair();
        // Same result expected when the destination names the first operand's arrays.
        vTLM_zvMul(&pal, &pb, &pal, n); // dst naming a's arrays
        expectNear(aliased, product, 3);

        // Interleaved copies of the same values, so the interleaved product is held to the same
        // reference.
        std::vector<TLMComplex<T>> ai(n), bi(n), di(n);
        for (unsigned i = 0; i < n; ++i)
        {
            ai[i] = {a.re[i], a.im[i]};
            bi[i] = {b.re[i], b.im[i]};
        }
        vTLM_zvMul(ai.data(), bi.data(), di.data(), n);
        for (unsigned i = 0; i < n; ++i)
        {
            EXPECT_TRUE(matches(di[i].real, product[i].real(), 3)) << i;
            EXPECT_TRUE(matches(di[i].imag, product[i].imag(), 3)) << i;
        }
    }
}

TYPED_TEST(FunctionsComplex, ThreeOperandSplitProductIsThePlainProduct)
{
    // (1 + 2i)(3 + 4i) = -5 + 10i; the conjugate of the first operand would give 11 - 2i.
    using T = TypeParam;
    T ar[] = {1}, ai[] = {2}, br[] = {3}, bi[] = {4}, dr[1], di[1];
    TLMSplitComplex<T> a{ar, ai}, b{br, bi}, d{dr, di};
    vTLM_zvMul(&a, &b, &d, 1);
    EXPECT_EQ(dr[0], T(-5));
    EXPECT_EQ(di[0], T(10));
    vTLM_zvMul(ar, ai, br, bi, dr, di, 1);
    EXPECT_EQ(dr[0], T(-5));
    EXPECT_EQ(di[0], T(10));
}

TYPED_TEST(FunctionsComplex, MultiplyAccumulateWithAndWithoutPacking)
{
    using T = TypeParam;
    for (unsigned n : lengths)
        for (bool packed : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "n " << n << " packed " << packed);
            Split<T> a(n, 4), b(n, 5), x(n, 6), d1(n, 7), d2(n, 8);
            std::vector<ComplexL> want1(n), want2(n);
            for (unsigned i = 0; i < n; ++i)
            {
                want1[i] = d1.at(i) + a.at(i) * x.at(i);
                want2[i] = d2.at(i) + b.at(i) * x.at(i);
            }
            // With packing, element 0 is not a complex value: its real and imaginary slots are
            // multiplied and accumulated as two separate real numbers. Every later element stays a
            // full complex multiply-accumulate.
            if (packed && n > 0)
            {
                want1[0] = {d1.re[0] + Real(a.re[0]) * x.re[0], d1.im[0] + Real(a.im[0]) * x.im[0]};
                want2[0] = {d2.re[0] + Real(b.re[0]) * x.re[0], d2.im[0] + Real(b.im[0]) * x.im[0]};
            }

            // The accumulator starts as a copy of d1, so want1 (d1 + a * x) applies to every form
            // of the call.
            Split<T> r1 = d1;
            vTLM_zvMulAdd(a.re.data(), a.im.data(), x.re.data(), x.im.data(), r1.re.data(), r1.im.data(), n, packed);
            expectNear(r1, want1, 4);

            Split<T> r2 = d1;
            TLMSplitComplex<T> pa = a.pair(), px = x.pair(), pr = r2.pair();
            vTLM_zvMulAdd(&pa, &px, &pr, n, packed);
            expectNear(r2, want1, 4);

            Split<T> s1 = d1, s2 = d2;
            // Both accumulators share the multiplier x, and each must match its own one-product
            // reference.
            vTLM_zvMulAdd2(a.re.data(), a.im.data(), b.re.data(), b.im.data(), x.re.data(), x.im.data(),
                           s1.re.data(), s1.im.data(), s2.re.data(), s2.im.data(), n, packed);
            expectNear(s1, want1, 4);
            expectNear(s2, want2, 4);
        }
}

TYPED_TEST(FunctionsComplex, InterleavedMultiplyAccumulate)
{
    using T = TypeParam;
    // d0 = (1 + i) + (1 + 2i)(3 + 4i) = (1 + i) + (-5 + 10i) = -4 + 11i. d1 = 0 + i(3 + 4i) = -4 +
    // 3i.
    std::vector<TLMComplex<T>> a{{1, 2}, {0, 1}}, b{{3, 4}, {3, 4}}, d{{1, 1}, {0, 0}};
    vTLM_zvMulAdd(a.data(), b.data(), d.data(), 2);
    EXPECT_EQ(d[0].real, T(-4));
    EXPECT_EQ(d[0].imag, T(11));
    EXPECT_EQ(d[1].real, T(-4));
    EXPECT_EQ(d[1].imag, T(3));
}

TYPED_TEST(FunctionsComplex, PackedElementWorkedValues)
{
    using T = TypeParam;
    T ar[] = {2, 1}, ai[] = {3, 1}, br[] = {5, 1}, bi[] = {7, 1};
    T dr[] = {1, 0}, di[] = {1, 0};
    vTLM_zvMulAdd(ar, ai, br, bi, dr, di, 2, true);
    EXPECT_EQ(dr[0], T(11)) << "1 + 2 * 5";
    EXPECT_EQ(di[0], T(22)) << "1 + 3 * 7";
    EXPECT_EQ(dr[1], T(0)) << "element 1 is complex: 1 - 1";
    EXPECT_EQ(di[1], T(2));

    T ur[] = {1}, ui[] = {1};
    // Unpacked, (2 + 3i)(5 + 7i) = -11 + 29i, and adding 1 + i gives -10 + 30i.
    vTLM_zvMulAdd(ar, ai, br, bi, ur, ui, 1, false);
    EXPECT_EQ(ur[0], T(-10));
    EXPECT_EQ(ui[0], T(30));
}

TYPED_TEST(FunctionsComplex, PackedElementSurvivesALargeHalfRateProduct)
{
    // A tiny zero-frequency product next to a huge half-rate product: folding
    // the half-rate product in and out of the real part would cancel the tiny one.
    using T = TypeParam;
    // The squares are 1e16 for float and 1e40 for double, both finite. Next to them, 1e-6 is far
    // below one ulp of the large value.
    const T big = sizeof(T) == sizeof(float) ? T(1e8) : T(1e20);
    T ar[] = {T(1e-3)}, ai[] = {big}, br[] = {T(1e-3)}, bi[] = {big};
    T dr[] = {0}, di[] = {0};
    vTLM_zvMulAdd(ar, ai, br, bi, dr, di, 1, true);
    EXPECT_EQ(dr[0], T(1e-3) * T(1e-3));
    EXPECT_EQ(di[0], big * big);

    T d1r[] = {0}, d1i[] = {0}, d2r[] = {0}, d2i[] = {0};
    // Both products use the same operands, so each accumulator's real part must keep the tiny
    // product alone.
    vTLM_zvMulAdd2(ar, ai, ar, ai, br, bi, d1r, d1i, d2r, d2i, 1, true);
    EXPECT_EQ(d1r[0], T(1e-3) * T(1e-3));
    EXPECT_EQ(d2r[0], T(1e-3) * T(1e-3));
}

TYPED_TEST(FunctionsComplex, PackedFormWithNoElementsTouchesNothing)
{
    using T = TypeParam;
    T a[] = {1}, d[] = {5};
    // Every pointer aliases a or d. With n = 0, even the packed first element must be left alone,
    // so d keeps 5.
    vTLM_zvMulAdd(a, a, a, a, d, d, 0, true);
    vTLM_zvMulAdd2(a, a, a, a, a, a, d, d, d, d, 0, true);
    EXPECT_EQ(d[0], T(5));
}

TYPED_TEST(FunctionsComplex, MagnitudesAndDistances)
{
    using T = TypeParam;
    for (unsigned n : lengths)
    {
        Split<T> a(n, 9);
        std::vector<T> mag(n), dist(n);
        vTLM_zvAbs(a.re.data(), a.im.data(), mag.data(), n);
        vTLM_vDist(a.re.data(), a.im.data(), dist.data(), n);
        for (unsigned i = 0; i < n; ++i)
        {
            EXPECT_TRUE(matches(mag[i], std::abs(a.at(i)), 2)) << i;
            // vDist must give exactly the same values as zvAbs, not just values within tolerance.
            EXPECT_EQ(dist[i], mag[i]) << i;
        }
    }
}

TYPED_TEST(FunctionsComplex, CartesianToPolarOnBothPaths)
{
    using T = TypeParam;
    for (unsigned n : lengths)
    {
        Split<T> xy(n, 10);
        std::vector<T> mag(n), phase(n);
        vTLM_vCartToPolar(xy.re.data(), xy.im.data(), mag.data(), phase.data(), n);
        Split<T> overX = xy, overY = xy;
        std::vector<T> phaseX(n), phaseY(n);
        // Magnitudes are written over the x inputs in one call and over the y inputs in the other.
        // Both must reproduce the out-of-place magnitudes and phases exactly.
        vTLM_vCartToPolar(overX.re.data(), overX.im.data(), overX.re.data(), phaseX.data(), n);
        vTLM_vCartToPolar(overY.re.data(), overY.im.data(), overY.im.data(), phaseY.data(), n);
        for (unsigned i = 0; i < n; ++i)
        {
            EXPECT_TRUE(matches(mag[i], std::abs(xy.at(i)), 2)) << i;
            EXPECT_TRUE(matches(phase[i], std::arg(xy.at(i)), 2)) << i;
            EXPECT_EQ(overX.re[i], mag[i]) << i;
            EXPECT_EQ(overY.im[i], mag[i]) << i;
            EXPECT_EQ(phaseX[i], phase[i]) << i;
            EXPECT_EQ(phaseY[i], phase[i]) << i;
        }
    }
    // Element 0 is the 3-4-5 triangle. Element 1 is the origin, expected to give magnitude 0 and
    // phase 0, as atan2(0, 0) does.
    T x[] = {3, 0}, y[] = {4, 0}, phase[2];
    vTLM_vCartToPolar(x, y, x, phase, 2);
    EXPECT_EQ(x[0], T(5));
    EXPECT_EQ(phase[0], std::atan2(T(4), T(3)));
    EXPECT_EQ(x[1], T(0));
    EXPECT_EQ(phase[1], T(0));
}

TYPED_TEST(FunctionsComplex, PolarToCartesianInAnyAliasing)
{
    using T = TypeParam;
    for (unsigned n : lengths)
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        // Random magnitudes and phases both come from [-2, 2]. Each reference is std::polar in
        // long double.
        Split<T> polar(n, 11); // re: magnitude, im: phase
        std::vector<ComplexL> want(n);
        for (unsigned i = 0; i < n; ++i)
            want[i] = std::polar(Real(polar.re[i]), Real(polar.im[i]));
        Split<T> out(n, 12);
        vTLM_vPolarToCart(polar.re.data(), polar.im.data(), out.re.data(), out.im.data(), n);
        expectNear(out, want, 4);
        Split<T> rect(n, 13);
        // vRect must give bit-identical results to vPolarToCart.
        vTLM_vRect(polar.re.data(), polar.im.data(), rect.re.data(), rect.im.data(), n);
        expectSame(rect, out);
        // x over the magnitudes and y over the phases.
        Split<T> inPlace = polar;
        // Both outputs overwrite their own inputs: x over the magnitudes and y over the phases.
        vTLM_vPolarToCart(inPlace.re.data(), inPlace.im.data(), inPlace.re.data(), inPlace.im.data(), n);
        expectSame(inPlace, out);
    }
}

TYPED_TEST(FunctionsComplex, ComplexExponential)
{
    using T = TypeParam;
    for (unsigned n : lengths)
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        // Real parts in [-2, 2] keep e^re between e^-2 and e^2.
        Split<T> z(n, 14);
        std::vector<ComplexL> want(n);
        for (unsigned i = 0; i < n; ++i)
            want[i] = std::exp(z.at(i));
        Split<T> out(n, 15);
        std::vector<T> expRe(n);
        // expRe receives e^re for each element alongside the complex result.
        vTLM_vExpComplex(z.re.data(), z.im.data(), expRe.data(), out.re.data(), out.im.data(), n);
        expectNear(out, want, 8);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(matches(expRe[i], std::exp(Real(z.re[i])), 2)) << i;
        Split<T> inPlace = z; // the results over the inputs
        std::vector<T> expSeparate(n);
        vTLM_vExpComplex(inPlace.re.data(), inPlace.im.data(), expSeparate.data(), inPlace.re.data(),
                         inPlace.im.data(), n);
        expectSame(inPlace, out);
        Split<T> expOverIm = z, separate(n, 16); // e^re over the imaginary parts
        // The e^re output is written over the imaginary inputs, yet both the complex results and
        // e^re must match the separate run.
        vTLM_vExpComplex(expOverIm.re.data(), expOverIm.im.data(), expOverIm.im.data(), separate.re.data(),
                         separate.im.data(), n);
        EXPECT_EQ(expOverIm.im, expRe);
        expectSame(separate, out);
    }
    // The phase is π/2 rounded to T. Its cosine is not exactly 0 in T, hence the absolute
    // tolerance on the real part. The sine and e^0 must come out as exactly 1.
    const T re[] = {0}, im[] = {T(1.5707963267948966)};
    T expRe[1], outRe[1], outIm[1];
    vTLM_vExpComplex(re, im, expRe, outRe, outIm, 1);
    EXPECT_EQ(expRe[0], T(1));
    EXPECT_NEAR(outRe[0], 0, 1e-7);
    EXPECT_EQ(outIm[0], T(1));
}

} // namespace
