// TLMSSE41: complex kernels on split arrays (one vector per part array) and
// on interleaved TLMComplex arrays (whole re/im pairs per vector, combined
// with the SSE3 alternating subtract-add). The complex product is
// (a.re b.re - a.im b.im) + i (a.re b.im + a.im b.re); no operand is
// conjugated. An output may be the very same array as an input.

#include "vector/TLMSSE41.h"
#include "vector/TLMSSE41Shape.h"

using namespace tlm_sse41;

namespace
{
template <typename T> struct ScalarOf { using type = T; };

/** A complex value of element type T (IsVector false) or a vector of them
    (IsVector true), as real and imaginary parts. */
template <typename T, bool IsVector>
struct Parts
{
    using X = typename std::conditional<IsVector, VecOf<T>, ScalarOf<T>>::type::type;
    X re, im;
};
template <typename T> using VecParts = Parts<T, true>;
template <typename T> using ScalarParts = Parts<T, false>;

template <typename P>
P product(P a, P b)
{
    return {sub(mul(a.re, b.re), mul(a.im, b.im)), add(mul(a.re, b.im), mul(a.im, b.re))};
}

/** dst + a b, the product formed in full first. */
template <typename P>
P productAdded(P a, P b, P dst)
{
    const P p = product(a, b);
    return {add(p.re, dst.re), add(p.im, dst.im)};
}

template <typename T>
void splitToReal(const T* src, T* re, T* im, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        re[i] = src[2 * i];
        im[i] = src[2 * i + 1];
    }
}

template <typename T>
void splitAdd(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* dstRe, T* dstIm, unsigned n)
{
    blocked<4, 2, T>(
        n, allAligned(aRe, aIm, bRe, bIm, dstRe, dstIm),
        [&](auto tag, unsigned j) {
            const Vec<T> re = add(load(aRe + j, tag), load(bRe + j, tag));
            const Vec<T> im = add(load(aIm + j, tag), load(bIm + j, tag));
            store(dstRe + j, re, tag);
            store(dstIm + j, im, tag);
        },
        [&](unsigned i) {
            const T re = aRe[i] + bRe[i];
            const T im = aIm[i] + bIm[i];
            dstRe[i] = re;
            dstIm[i] = im;
        });
}

/** Split form: every element of the arrays named by dst gets
    form(a[i], b[i], dst[i]); both parts are computed before either is stored,
    so dst may name the arrays of a or b. */
template <unsigned BF, unsigned BD, typename T, typename Form>
void splitMap(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* dstRe, T* dstIm, unsigned n, Form&& form)
{
    blocked<BF, BD, T>(
        n, allAligned(aRe, aIm, bRe, bIm, dstRe, dstIm),
        [&](auto tag, unsigned j) {
            const VecParts<T> r = form(VecParts<T>{load(aRe + j, tag), load(aIm + j, tag)},
                                         VecParts<T>{load(bRe + j, tag), load(bIm + j, tag)},
                                         VecParts<T>{load(dstRe + j, tag), load(dstIm + j, tag)});
            store(dstRe + j, r.re, tag);
            store(dstIm + j, r.im, tag);
        },
        [&](unsigned i) {
            const ScalarParts<T> r = form(ScalarParts<T>{aRe[i], aIm[i]}, ScalarParts<T>{bRe[i], bIm[i]}, ScalarParts<T>{dstRe[i], dstIm[i]});
            dstRe[i] = r.re;
            dstIm[i] = r.im;
        });
}

const auto productOnly = [](auto a, auto b, auto) { return product(a, b); };
const auto accumulate = [](auto a, auto b, auto dst) { return productAdded(a, b, dst); };

template <typename T>
void splitMul(const TLMSplitComplex<T>& a, const TLMSplitComplex<T>& b, const TLMSplitComplex<T>& dst, unsigned n)
{
    splitMap<4, 2>(a.realp, a.imagp, b.realp, b.imagp, dst.realp, dst.imagp, n, productOnly);
}

template <typename T>
void splitMulAdd2(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* xRe, const T* xIm, T* d1Re,
                  T* d1Im, T* d2Re, T* d2Im, unsigned n)
{
    blocked<4, 2, T>(
        n, allAligned(aRe, aIm, bRe, bIm, xRe, xIm, d1Re, d1Im, d2Re, d2Im),
        [&](auto tag, unsigned j) {
            const VecParts<T> x{load(xRe + j, tag), load(xIm + j, tag)};
            const VecParts<T> r1 = productAdded(VecParts<T>{load(aRe + j, tag), load(aIm + j, tag)}, x,
                                                  VecParts<T>{load(d1Re + j, tag), load(d1Im + j, tag)});
            const VecParts<T> r2 = productAdded(VecParts<T>{load(bRe + j, tag), load(bIm + j, tag)}, x,
                                                  VecParts<T>{load(d2Re + j, tag), load(d2Im + j, tag)});
            store(d1Re + j, r1.re, tag);
            store(d1Im + j, r1.im, tag);
            store(d2Re + j, r2.re, tag);
            store(d2Im + j, r2.im, tag);
        },
        [&](unsigned i) {
            const ScalarParts<T> x{xRe[i], xIm[i]};
            const ScalarParts<T> r1 = productAdded(ScalarParts<T>{aRe[i], aIm[i]}, x, ScalarParts<T>{d1Re[i], d1Im[i]});
            const ScalarParts<T> r2 = productAdded(ScalarParts<T>{bRe[i], bIm[i]}, x, ScalarParts<T>{d2Re[i], d2Im[i]});
            d1Re[i] = r1.re;
            d1Im[i] = r1.im;
            d2Re[i] = r2.re;
            d2Im[i] = r2.im;
        });
}

/** Interleaved product of the pairs in two vectors: the real parts of a,
    duplicated, times b; the imaginary parts of a, duplicated, times b with re
    and im swapped; then subtract in the real lanes, add in the imaginary. */
inline __m128 interleavedProduct(__m128 a, __m128 b)
{
    const __m128 bSwapped = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_addsub_ps(_mm_mul_ps(_mm_moveldup_ps(a), b), _mm_mul_ps(_mm_movehdup_ps(a), bSwapped));
}
inline __m128d interleavedProduct(__m128d a, __m128d b)
{
    const __m128d bSwapped = _mm_shuffle_pd(b, b, 1);
    return _mm_addsub_pd(_mm_mul_pd(_mm_movedup_pd(a), b), _mm_mul_pd(_mm_unpackhi_pd(a, a), bSwapped));
}

/** Interleaved kernel over TLMComplex arrays: blocks of 4 float (two vectors)
    or 2 double (two vectors) complex elements; vectorForm(a, b, dst) on
    vectors of whole pairs, scalarForm on single values in the tail. */
template <typename T, typename VF, typename SF>
void interleavedMap(const TLMComplex<T>* a, const TLMComplex<T>* b, TLMComplex<T>* dst, unsigned n,
                    VF&& vectorForm, SF&& scalarForm)
{
    constexpr unsigned kPerVector = kLanes<T> / 2;
    constexpr unsigned kB = 2 * kPerVector;
    const unsigned nb = n - n % kB;
    auto run = [&](auto tag) {
        for (unsigned j = 0; j < nb; j += kPerVector)
        {
            const Vec<T> va = load(reinterpret_cast<const T*>(a + j), tag);
            const Vec<T> vb = load(reinterpret_cast<const T*>(b + j), tag);
            const Vec<T> vd = load(reinterpret_cast<const T*>(dst + j), tag);
            store(reinterpret_cast<T*>(dst + j), vectorForm(va, vb, vd), tag);
        }
    };
    if (allAligned(a, b, dst))
        run(Aligned{});
    else
        run(Unaligned{});
    for (unsigned i = nb; i < n; ++i)
        dst[i] = scalarForm(a[i], b[i], dst[i]);
}

template <typename T>
void interleavedMul(const TLMComplex<T>* a, const TLMComplex<T>* b, TLMComplex<T>* dst, unsigned n)
{
    interleavedMap(
        a, b, dst, n, [](Vec<T> x, Vec<T> y, Vec<T>) { return interleavedProduct(x, y); },
        [](TLMComplex<T> x, TLMComplex<T> y, TLMComplex<T>) {
            const ScalarParts<T> p = product(ScalarParts<T>{x.real, x.imag}, ScalarParts<T>{y.real, y.imag});
            return TLMComplex<T>{p.re, p.im};
        });
}

/** The main loop adds dst to the finished product; the tail adds dst to the
    first product term: (a.re b.re + dst.re) - a.im b.im and
    (a.re b.im + dst.im) + a.im b.re. */
template <typename T>
void interleavedMulAdd(const TLMComplex<T>* a, const TLMComplex<T>* b, TLMComplex<T>* dst, unsigned n)
{
    interleavedMap(
        a, b, dst, n, [](Vec<T> x, Vec<T> y, Vec<T> d) { return add(interleavedProduct(x, y), d); },
        [](TLMComplex<T> x, TLMComplex<T> y, TLMComplex<T> d) {
            return TLMComplex<T>{(x.real * y.real + d.real) - x.imag * y.imag,
                                 (x.real * y.imag + d.imag) + x.imag * y.real};
        });
}
} // namespace

void TLMSSE41::vComplexToReal(const float* src, float* re, float* im, unsigned n) const noexcept
{
    splitToReal(src, re, im, n);
}
void TLMSSE41::vComplexToReal(const double* src, double* re, double* im, unsigned n) const noexcept
{
    splitToReal(src, re, im, n);
}

void TLMSSE41::vComplexToReal(const TLMComplex<float>* src, float* re, float* im, unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
    {
        re[i] = src[i].real;
        im[i] = src[i].imag;
    }
}
void TLMSSE41::vComplexToReal(const TLMComplex<double>* src, double* re, double* im, unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
    {
        re[i] = src[i].real;
        im[i] = src[i].imag;
    }
}

void TLMSSE41::zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                     float* dstIm, unsigned n) const noexcept
{
    splitAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n);
}
void TLMSSE41::zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                     double* dstIm, unsigned n) const noexcept
{
    splitAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n);
}

void TLMSSE41::zvMul(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst,
                     unsigned n) const noexcept
{
    interleavedMul(a, b, dst, n);
}
void TLMSSE41::zvMul(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst,
                     unsigned n) const noexcept
{
    interleavedMul(a, b, dst, n);
}

void TLMSSE41::zvMul(const TLMSplitComplex<float>* a, const TLMSplitComplex<float>* b,
                     const TLMSplitComplex<float>* dst, unsigned n) const noexcept
{
    splitMul(*a, *b, *dst, n);
}
void TLMSSE41::zvMul(const TLMSplitComplex<double>* a, const TLMSplitComplex<double>* b,
                     const TLMSplitComplex<double>* dst, unsigned n) const noexcept
{
    splitMul(*a, *b, *dst, n);
}

void TLMSSE41::zvMul(const TLMSplitComplex<float>* srcDst, const TLMSplitComplex<float>* src,
                     unsigned n) const noexcept
{
    splitMul(*srcDst, *src, *srcDst, n);
}
void TLMSSE41::zvMul(const TLMSplitComplex<double>* srcDst, const TLMSplitComplex<double>* src,
                     unsigned n) const noexcept
{
    splitMul(*srcDst, *src, *srcDst, n);
}

void TLMSSE41::zvMulAdd(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst,
                        unsigned n) const noexcept
{
    interleavedMulAdd(a, b, dst, n);
}
void TLMSSE41::zvMulAdd(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst,
                        unsigned n) const noexcept
{
    interleavedMulAdd(a, b, dst, n);
}

void TLMSSE41::zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                        float* dstIm, unsigned n) const noexcept
{
    splitMap<4, 4>(aRe, aIm, bRe, bIm, dstRe, dstIm, n, accumulate);
}
void TLMSSE41::zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                        double* dstRe, double* dstIm, unsigned n) const noexcept
{
    splitMap<4, 4>(aRe, aIm, bRe, bIm, dstRe, dstIm, n, accumulate);
}

void TLMSSE41::zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* xRe,
                         const float* xIm, float* dst1Re, float* dst1Im, float* dst2Re, float* dst2Im,
                         unsigned n) const noexcept
{
    splitMulAdd2(aRe, aIm, bRe, bIm, xRe, xIm, dst1Re, dst1Im, dst2Re, dst2Im, n);
}
void TLMSSE41::zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                         const double* xRe, const double* xIm, double* dst1Re, double* dst1Im, double* dst2Re,
                         double* dst2Im, unsigned n) const noexcept
{
    splitMulAdd2(aRe, aIm, bRe, bIm, xRe, xIm, dst1Re, dst1Im, dst2Re, dst2Im, n);
}
