// TLMSSE41: element-wise arithmetic kernels. Every product is rounded before
// it is added and every step rounds in the order its formula is written.
//
// Division: the float kernels svDiv, vDiv, vRec and vsDiv use in their main
// loop the packed reciprocal estimate (RCPPS, relative error <= 1.5 * 2^-12)
// refined by one Newton-Raphson step, which is several times faster than
// packed division; their tails divide exactly. A zero or infinite divisor in
// the main loop gives NaN there (0 * inf inside the refinement). The double
// kernels divide exactly, except that vsDiv's tail multiplies by 1 / s.

#include "vector/TLMSSE41.h"
#include "vector/TLMSSE41Shape.h"

using namespace tlm_sse41;

namespace
{
/** a / b from the estimate r of 1 / b: q0 = a * r; (a - b * q0) * r + q0. */
__m128 estimatedQuotient(__m128 a, __m128 b, __m128 r)
{
    // Applies one correction step. b * q0 misses a by the residual a - b * q0, and scaling that
    // residual by r and adding it back to q0 cancels most of the estimate's error. For a = 1, b =
    // 3 and an estimate r = 0.33325: q0 = 0.33325, b * q0 = 0.99975, the residual 0.00025 times r
    // is about 0.0000833, and the sum is about 0.3333333.
    const __m128 q0 = _mm_mul_ps(a, r);
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(a, _mm_mul_ps(b, q0)), r), q0);
}

__m128 estimatedQuotient(__m128 a, __m128 b)
{
    // Takes the estimate from b itself. vsDiv calls the three-argument form instead, so the
    // estimate of its constant divisor is formed once per call rather than once per block.
    return estimatedQuotient(a, b, _mm_rcp_ps(b));
}

template <typename T>
void svDivKernel(T s, const T* src, T* dst, unsigned n)
{
    // k holds s broadcast into every lane as k.v, so the float main loop can pass it straight to
    // estimatedQuotient as the dividend.
    const Scalar<T> k(s);
    // Float needs separate vector and scalar lambdas because its blocks approximate while its tail
    // divides exactly. The double path uses one generic lambda that map applies to vectors and to
    // tail elements alike, with operand(k, x) giving k in the form that matches x.
    if constexpr (std::is_same<T, float>::value)
        mapWithTail<4, 2, T>([&](__m128 x) { return estimatedQuotient(k.v, x); },
                             [&](float x) { return s / x; }, dst, n, src);
    else
        map<4, 2, T>([&](auto x) { return divide(operand(k, x), x); }, dst, n, src);
}

template <typename T>
void vDivKernel(const T* a, const T* b, T* dst, unsigned n)
{
    // As in svDivKernel, the split into an estimated main loop and an exact tail is chosen at
    // compile time by the element type.
    if constexpr (std::is_same<T, float>::value)
        mapWithTail<4, 2, T>([](__m128 x, __m128 y) { return estimatedQuotient(x, y); },
                             [](float x, float y) { return x / y; }, dst, n, a, b);
    else
        map<4, 2, T>([](auto x, auto y) { return divide(x, y); }, dst, n, a, b);
}

template <typename T>
void vRecKernel(const T* src, T* dst, unsigned n)
{
    const Scalar<T> one(T(1));
    if constexpr (std::is_same<T, float>::value)
        mapWithTail<4, 2, T>(
            [&](__m128 x) {
                // Same refinement as estimatedQuotient with a = 1, where q0 equals r, so the
                // multiply by one is left out. For x = 4 and r = 0.24994: x * r = 0.99976, the
                // residual 0.00024 times r is about 0.00006, and r plus that is about 0.25.
                const __m128 r = _mm_rcp_ps(x);
                return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one.v, _mm_mul_ps(x, r)), r), r);
            },
            [](float x) { return 1.0f / x; }, dst, n, src);
    else
        map<4, 2, T>([&](auto x) { return divide(operand(one, x), x); }, dst, n, src);
}

template <typename T>
void vsDivKernel(const T* src, T s, T* dst, unsigned n)
{
    const Scalar<T> k(s);
    const T q = T(1) / s; // the tail multiplies by the rounded reciprocal
    if constexpr (std::is_same<T, float>::value)
    {
        // The estimate of 1 / s is taken once, outside the loop, because every lane and every
        // block divides by the same s. The refinement still uses k.v as b, so each quotient is
        // corrected against s itself.
        const __m128 r = _mm_rcp_ps(k.v);
        mapWithTail<4, 2, T>([&](__m128 x) { return estimatedQuotient(x, k.v, r); },
                             [&](float x) { return x * q; }, dst, n, src);
    }
    else
    {
        // The double main loop divides exactly while its tail multiplies by q, so an element can
        // round differently depending on whether it falls in a block or in the tail.
        mapWithTail<4, 2, T>([&](__m128d x) { return _mm_div_pd(x, k.v); }, [&](double x) { return x * q; },
                             dst, n, src);
    }
}

/** int times real, truncated toward zero; NaN and out of range give INT_MIN
    (the conversion instruction's integer indefinite). A plain loop. */
void mulIntByReal(const int* a, const float* b, int* dst, unsigned n)
{
    // Each element is one scalar conversion and multiply. The product is formed in float, so ints
    // beyond 2^24 in magnitude are rounded first; for example, 16777217 becomes 16777216 before it
    // is multiplied.
    for (unsigned i = 0; i < n; ++i)
        dst[i] = _mm_cvttss_si32(_mm_set_ss(static_cast<float>(a[i]) * b[i]));
}

void mulIntByReal(const int* a, const double* b, int* dst, unsigned n)
{
    // Every int converts to double exactly, so only the product rounds before truncation: 7 * -0.5
    // = -3.5 gives -3, and -7 * 0.5 gives -3 as well.
    for (unsigned i = 0; i < n; ++i)
        dst[i] = _mm_cvttsd_si32(_mm_set_sd(static_cast<double>(a[i]) * b[i]));
}
} // namespace

// These members only forward to the templates above, which pick the float or double path with if
// constexpr at compile time.
void TLMSSE41::svDiv(float s, const float* src, float* dst, unsigned n) const noexcept { svDivKernel(s, src, dst, n); }
void TLMSSE41::svDiv(double s, const double* src, double* dst, unsigned n) const noexcept { svDivKernel(s, src, dst, n); }

void TLMSSE41::vAdd(const float* src, float* srcDst, unsigned n) const noexcept
{
    // srcDst is passed both as destination and as first source, so the lambda sees the old
    // srcDst[i] as x and src[i] as y, and map reads both before it stores.
    map<4, 2, float>([](auto x, auto y) { return add(x, y); }, srcDst, n, srcDst, src);
}
void TLMSSE41::vAdd(const double* src, double* srcDst, unsigned n) const noexcept
{
    map<4, 2, double>([](auto x, auto y) { return add(x, y); }, srcDst, n, srcDst, src);
}

void TLMSSE41::vAdd(const float* a, const float* b, float* dst, unsigned n) const noexcept
{
    map<4, 2, float>([](auto x, auto y) { return add(x, y); }, dst, n, a, b);
}
void TLMSSE41::vAdd(const double* a, const double* b, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>([](auto x, auto y) { return add(x, y); }, dst, n, a, b);
}

namespace
{
// Each helper is a generic lambda, so one definition serves float vectors, double vectors and the
// scalar tail. The nesting fixes the rounding order; here the sum is rounded before the product.
const auto addMul = [](auto a, auto b, auto c) { return mul(add(a, b), c); };
const auto mulAdd = [](auto a, auto b, auto c) { return add(mul(a, b), c); };
const auto mulMul = [](auto a, auto b, auto c) { return mul(mul(a, b), c); };
// The two products are rounded separately before they are added; nothing is fused.
const auto mulMulAdd = [](auto a, auto b, auto c, auto d) { return add(mul(a, b), mul(c, d)); };
const auto subMul = [](auto a, auto b, auto c) { return mul(sub(a, b), c); };
const auto product = [](auto a, auto b) { return mul(a, b); };
const auto difference = [](auto a, auto b) { return sub(a, b); };
const auto square = [](auto x) { return mul(x, x); };
} // namespace

void TLMSSE41::vAddMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept
{
    // map<4, 2> gives a block of 4 floats or 2 doubles, one 16-byte vector each. For n = 7 floats,
    // nb = 7 - 7 % 4 = 4, and three elements go to the tail.
    map<4, 2, float>(addMul, dst, n, a, b, c);
}
void TLMSSE41::vAddMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>(addMul, dst, n, a, b, c);
}

void TLMSSE41::vDiv(const float* a, const float* b, float* dst, unsigned n) const noexcept { vDivKernel(a, b, dst, n); }
void TLMSSE41::vDiv(const double* a, const double* b, double* dst, unsigned n) const noexcept { vDivKernel(a, b, dst, n); }

void TLMSSE41::vMul(const float* src, float* srcDst, unsigned n) const noexcept
{
    map<4, 2, float>(product, srcDst, n, srcDst, src);
}
void TLMSSE41::vMul(const double* src, double* srcDst, unsigned n) const noexcept
{
    map<4, 2, double>(product, srcDst, n, srcDst, src);
}

void TLMSSE41::vMul(const float* a, const float* b, float* dst, unsigned n) const noexcept
{
    map<4, 2, float>(product, dst, n, a, b);
}
void TLMSSE41::vMul(const double* a, const double* b, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>(product, dst, n, a, b);
}

void TLMSSE41::vMul(const int* a, const float* b, int* dst, unsigned n) const noexcept { mulIntByReal(a, b, dst, n); }
void TLMSSE41::vMul(const int* a, const double* b, int* dst, unsigned n) const noexcept { mulIntByReal(a, b, dst, n); }

void TLMSSE41::vMulAdd(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept
{
    map<4, 2, float>(mulAdd, dst, n, a, b, c);
}
void TLMSSE41::vMulAdd(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>(mulAdd, dst, n, a, b, c);
}

void TLMSSE41::vMulMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept
{
    // Blocks of 8 floats or 4 doubles, two vectors each. For n = 11 floats, nb = 8 and three
    // elements take the scalar tail.
    map<8, 4, float>(mulMul, dst, n, a, b, c);
}
void TLMSSE41::vMulMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept
{
    map<8, 4, double>(mulMul, dst, n, a, b, c);
}

void TLMSSE41::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* dst,
                          unsigned n) const noexcept
{
    map<4, 2, float>(mulMulAdd, dst, n, a, b, c, d);
}
void TLMSSE41::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* dst,
                          unsigned n) const noexcept
{
    map<4, 2, double>(mulMulAdd, dst, n, a, b, c, d);
}

// vMulMulSub and vMulSub are plain loops: no alignment test, no blocks, and
// with overlapping arrays they behave exactly as this loop.
void TLMSSE41::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* dst,
                          unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] - c[i] * d[i];
}
void TLMSSE41::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* dst,
                          unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] - c[i] * d[i];
}

void TLMSSE41::vMulSub(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] - c[i];
}
void TLMSSE41::vMulSub(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] - c[i];
}

void TLMSSE41::vRec(const float* src, float* dst, unsigned n) const noexcept { vRecKernel(src, dst, n); }
void TLMSSE41::vRec(const double* src, double* dst, unsigned n) const noexcept { vRecKernel(src, dst, n); }

void TLMSSE41::vsDiv(const float* src, float s, float* dst, unsigned n) const noexcept { vsDivKernel(src, s, dst, n); }
void TLMSSE41::vsDiv(const double* src, double s, double* dst, unsigned n) const noexcept { vsDivKernel(src, s, dst, n); }

void TLMSSE41::vSub(const float* a, const float* b, float* dst, unsigned n) const noexcept
{
    map<4, 2, float>(difference, dst, n, a, b);
}
void TLMSSE41::vSub(const double* a, const double* b, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>(difference, dst, n, a, b);
}

namespace
{
template <unsigned BF, unsigned BD, typename T>
void addScalar(const T* src, T s, T* dst, unsigned n)
{
    // k is built once per call and reused by every block and every tail element.
    const Scalar<T> k(s);
    map<BF, BD, T>([&](auto x) { return add(x, operand(k, x)); }, dst, n, src);
}

template <unsigned BF, unsigned BD, typename T>
void mulScalar(const T* src, T s, T* dst, unsigned n)
{
    const Scalar<T> k(s);
    map<BF, BD, T>([&](auto x) { return mul(x, operand(k, x)); }, dst, n, src);
}
} // namespace

// Integer forms wrap modulo 2^32; an int block is 16 elements (four vectors).
void TLMSSE41::vsAdd(const float* src, float s, float* dst, unsigned n) const noexcept { addScalar<8, 8>(src, s, dst, n); }
// Double blocks here are 8 elements, four vectors, while the float form above uses 8 floats, two
// vectors.
void TLMSSE41::vsAdd(const double* src, double s, double* dst, unsigned n) const noexcept { addScalar<8, 8>(src, s, dst, n); }
// Sixteen ints are four 4-lane vectors, so n = 20 gives nb = 16 and leaves four tail elements.
void TLMSSE41::vsAdd(const int* src, int s, int* dst, unsigned n) const noexcept { addScalar<16, 16>(src, s, dst, n); }

// Float blocks are 16 elements, four vectors; for n = 21 the main loop covers 16 and the tail
// covers 5.
void TLMSSE41::vsMul(const float* src, float s, float* dst, unsigned n) const noexcept { mulScalar<16, 8>(src, s, dst, n); }
void TLMSSE41::vsMul(const double* src, double s, double* dst, unsigned n) const noexcept { mulScalar<16, 8>(src, s, dst, n); }
void TLMSSE41::vsMul(const int* src, int s, int* dst, unsigned n) const noexcept { mulScalar<16, 16>(src, s, dst, n); }

namespace
{
template <unsigned BF, unsigned BD, typename T>
void mulScalarAdd(const T* a, T s, const T* b, T* dst, unsigned n)
{
    const Scalar<T> k(s);
    // The product x * s is rounded before y is added, matching the order of the formula.
    map<BF, BD, T>([&](auto x, auto y) { return add(mul(x, operand(k, x)), y); }, dst, n, a, b);
}

template <typename T>
void mulScalarAddScalar(const T* src, T s1, T s2, T* dst, unsigned n)
{
    const Scalar<T> k1(s1), k2(s2);
    // Both scalars are broadcast once per call; with s1 = 2 and s2 = 1, an element 3 becomes 3 * 2
    // + 1 = 7.
    map<4, 2, T>([&](auto x) { return add(mul(x, operand(k1, x)), operand(k2, x)); }, dst, n, src);
}

template <typename T>
void mulScalarMulScalarAdd(const T* a, T s1, const T* b, T s2, T* dst, unsigned n)
{
    const Scalar<T> k1(s1), k2(s2);
    // Each array gets its own scale, and the two scaled values are rounded separately before the
    // sum. For a = 1, s1 = 0.5, b = 4, s2 = 0.25, the result is 0.5 + 1 = 1.5.
    map<4, 2, T>([&](auto x, auto y) { return add(mul(x, operand(k1, x)), mul(y, operand(k2, y))); }, dst, n, a,
                 b);
}

template <typename T>
void subMulScalar(const T* a, const T* b, T s, T* dst, unsigned n)
{
    const Scalar<T> k(s);
    // The difference is rounded before scaling: a = 5, b = 2, s = 0.5 gives 3 * 0.5 = 1.5.
    map<4, 2, T>([&](auto x, auto y) { return mul(sub(x, y), operand(k, x)); }, dst, n, a, b);
}
} // namespace

void TLMSSE41::vsMulAdd(const float* a, float s, const float* b, float* dst, unsigned n) const noexcept
{
    // The block is 8 floats, two vectors, but only 2 doubles, one vector.
    mulScalarAdd<8, 2>(a, s, b, dst, n);
}
void TLMSSE41::vsMulAdd(const double* a, double s, const double* b, double* dst, unsigned n) const noexcept
{
    mulScalarAdd<8, 2>(a, s, b, dst, n);
}

void TLMSSE41::vsMulsAdd(const float* src, float s1, float s2, float* dst, unsigned n) const noexcept
{
    mulScalarAddScalar(src, s1, s2, dst, n);
}
void TLMSSE41::vsMulsAdd(const double* src, double s1, double s2, double* dst, unsigned n) const noexcept
{
    mulScalarAddScalar(src, s1, s2, dst, n);
}

void TLMSSE41::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* dst,
                            unsigned n) const noexcept
{
    mulScalarMulScalarAdd(a, s1, b, s2, dst, n);
}
void TLMSSE41::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* dst,
                            unsigned n) const noexcept
{
    mulScalarMulScalarAdd(a, s1, b, s2, dst, n);
}

void TLMSSE41::vSubMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept
{
    // Uses blocks of two vectors, with a - b rounded before the multiply by c.
    map<8, 4, float>(subMul, dst, n, a, b, c);
}
void TLMSSE41::vSubMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept
{
    map<8, 4, double>(subMul, dst, n, a, b, c);
}

void TLMSSE41::vSubsMul(const float* a, const float* b, float s, float* dst, unsigned n) const noexcept
{
    subMulScalar(a, b, s, dst, n);
}
void TLMSSE41::vSubsMul(const double* a, const double* b, double s, double* dst, unsigned n) const noexcept
{
    subMulScalar(a, b, s, dst, n);
}

// The in-place form passes srcDst as the only source, so each element is read and then overwritten
// with its square.
void TLMSSE41::vSq(float* srcDst, unsigned n) const noexcept { map<4, 2, float>(square, srcDst, n, srcDst); }
void TLMSSE41::vSq(double* srcDst, unsigned n) const noexcept { map<4, 2, double>(square, srcDst, n, srcDst); }

void TLMSSE41::vSq(const float* src, float* dst, unsigned n) const noexcept { map<4, 2, float>(square, dst, n, src); }
void TLMSSE41::vSq(const double* src, double* dst, unsigned n) const noexcept { map<4, 2, double>(square, dst, n, src); }
