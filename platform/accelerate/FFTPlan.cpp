#include "platform/accelerate/FFTPlan.h"

#include "platform/accelerate/AccelerateInternal.h"

#include <emmintrin.h>
#include <xmmintrin.h>

namespace tlm_accelerate
{
namespace
{

// SSE registers per element type, as GCC vector types (the intrinsic types
// without their aliasing attribute, so they can be template arguments). The
// vector extensions give them the arithmetic operators, so the passes below are
// written once for both types (and, where it helps, for plain scalars too).
template <typename T>
struct Simd;

template <>
struct Simd<float>
{
    typedef float V __attribute__((vector_size(16)));
    static constexpr std::size_t lanes = 4;
    static constexpr unsigned log2Lanes = 2;
    static V load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V splat(float x) { return _mm_set1_ps(x); }
    static V reverse(V v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
};

template <>
struct Simd<double>
{
    typedef double V __attribute__((vector_size(16)));
    static constexpr std::size_t lanes = 2;
    static constexpr unsigned log2Lanes = 1;
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V splat(double x) { return _mm_set1_pd(x); }
    static V reverse(V v) { return _mm_shuffle_pd(v, v, 1); }
};

template <typename V>
struct Complex
{
    V re;
    V im;
};

template <typename V>
inline Complex<V> operator+(Complex<V> a, Complex<V> b)
{
    return {a.re + b.re, a.im + b.im};
}

template <typename V>
inline Complex<V> operator-(Complex<V> a, Complex<V> b)
{
    return {a.re - b.re, a.im - b.im};
}

template <typename V>
inline Complex<V> operator*(Complex<V> a, Complex<V> w)
{
    return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}

// The radix-4 butterfly of decimation in time on inputs already multiplied by
// their twiddles: two radix-2 levels, the second with the factor -i on the
// odd branch. Results go back to x[0..3].
template <typename V>
inline void radix4Butterfly(Complex<V>& x0, Complex<V>& x1, Complex<V>& x2, Complex<V>& x3)
{
    const Complex<V> s0 = x0 + x1;
    const Complex<V> s1 = x0 - x1;
    const Complex<V> s2 = x2 + x3;
    const Complex<V> s3 = x2 - x3;
    x0 = s0 + s2;
    x2 = s0 - s2;
    x1 = {s1.re + s3.im, s1.im - s3.re}; // s1 - i s3
    x3 = {s1.re - s3.im, s1.im + s3.re}; // s1 + i s3
}

// One pair (k, half - k) of the pass that separates (forward) or joins
// (inverse) the spectra of the even and odd samples of a real signal; a and b
// are the values at k and half - k, w the twiddle e^(-2 pi i k / n) for the
// forward pass and -conj of it for the inverse pass. Writes the new values at
// k (a) and half - k (b).
template <typename V>
inline void realPair(Complex<V>& a, Complex<V>& b, Complex<V> w)
{
    const V er = a.re + b.re;
    const V ei = a.im - b.im;
    const V dr = a.re - b.re;
    const V di = a.im + b.im;
    const V p = w.re * di + w.im * dr;
    const V q = w.re * dr - w.im * di;
    a = {er + p, ei - q};
    b = {er - p, -(ei + q)};
}

inline std::uint32_t reverseBits(std::uint32_t v, unsigned bits)
{
    std::uint32_t r = 0;
    for (unsigned b = 0; b < bits; ++b)
        r |= ((v >> b) & 1u) << (bits - 1 - b);
    return r;
}

// Rows of one block of the first pass: lanes rows of one register each.
template <typename T>
struct Block
{
    Complex<typename Simd<T>::V> row[Simd<T>::lanes];
};

// The block helpers below are forced inline, with their loops unrolled, so a
// block lives in registers rather than in memory.
template <typename T>
[[gnu::always_inline]] inline void loadBlock(const T* re, const T* im, std::size_t rowStride, std::size_t column, Block<T>& b)
{
#pragma GCC unroll 4
    for (std::size_t r = 0; r < Simd<T>::lanes; ++r)
        b.row[r] = {Simd<T>::load(re + r * rowStride + column), Simd<T>::load(im + r * rowStride + column)};
}

template <typename T>
[[gnu::always_inline]] inline void storeBlock(T* re, T* im, std::size_t rowStride, std::size_t column, const Block<T>& b)
{
#pragma GCC unroll 4
    for (std::size_t r = 0; r < Simd<T>::lanes; ++r)
    {
        Simd<T>::store(re + r * rowStride + column, b.row[r].re);
        Simd<T>::store(im + r * rowStride + column, b.row[r].im);
    }
}

// The first butterflies on a loaded block. Element b of row a of the block
// belongs, after bit reversal, to output row rev(b) at element rev(a): so
// each register holds one element of every output row, the butterflies run
// across registers, and a transpose turns the registers into output rows.
[[gnu::always_inline]] inline void firstButterflies(Block<float>& b)
{
    // Output row element d comes from loaded row rev2(d): 0, 2, 1, 3.
    Complex<Simd<float>::V> x0 = b.row[0], x1 = b.row[2], x2 = b.row[1], x3 = b.row[3];
    radix4Butterfly(x0, x1, x2, x3);
    _MM_TRANSPOSE4_PS(x0.re, x1.re, x2.re, x3.re);
    _MM_TRANSPOSE4_PS(x0.im, x1.im, x2.im, x3.im);
    // Register l now holds output row rev2(l).
    b.row[0] = x0;
    b.row[1] = x2;
    b.row[2] = x1;
    b.row[3] = x3;
}

[[gnu::always_inline]] inline void firstButterflies(Block<double>& b)
{
    const Complex<Simd<double>::V> y0 = b.row[0] + b.row[1];
    const Complex<Simd<double>::V> y1 = b.row[0] - b.row[1];
    b.row[0] = {_mm_unpacklo_pd(y0.re, y1.re), _mm_unpacklo_pd(y0.im, y1.im)};
    b.row[1] = {_mm_unpackhi_pd(y0.re, y1.re), _mm_unpackhi_pd(y0.im, y1.im)};
}

// Appends the twiddles of one pass: for each register of k < count, the real
// and then the imaginary parts of w^k, w^2k, ... w^(powers k), w = e^(-2 pi i / size).
template <typename T>
void appendTwiddles(std::vector<T>& table, std::size_t count, unsigned powers, std::size_t size)
{
    constexpr std::size_t lanes = Simd<T>::lanes;
    for (std::size_t k0 = 0; k0 < count; k0 += lanes)
        for (std::size_t power = 1; power <= powers; ++power)
        {
            T re[lanes], im[lanes];
            for (std::size_t l = 0; l < lanes; ++l)
            {
                long double c, s;
                unitRoot(power * (k0 + l), size, c, s);
                re[l] = static_cast<T>(c);
                im[l] = static_cast<T>(-s);
            }
            table.insert(table.end(), re, re + lanes);
            table.insert(table.end(), im, im + lanes);
        }
}

} // namespace

template <typename T>
FFTPlan<T>::FFTPlan(unsigned maxLog2) : maxLog2_(maxLog2)
{
    const std::size_t maxSize = std::size_t(1) << maxLog2;
    constexpr std::size_t lanes = Simd<T>::lanes;

    rootsRe_.resize(maxSize > 1 ? maxSize - 1 : 0);
    rootsIm_.resize(rootsRe_.size());
    for (std::size_t size = 2; size <= maxSize; size *= 2)
        for (std::size_t k = 0; k < size / 2; ++k)
        {
            long double c, s;
            unitRoot(k, size, c, s);
            rootsRe_[size / 2 - 1 + k] = static_cast<T>(c);
            rootsIm_[size / 2 - 1 + k] = static_cast<T>(-s);
        }

    // Radix-4 passes run with quarter lengths lanes, 4 lanes, 16 lanes, ...
    for (std::size_t quarter = lanes; 4 * quarter <= maxSize; quarter *= 4)
    {
        passOffsets_.push_back(passTwiddles_.size());
        appendTwiddles(passTwiddles_, quarter, 3, 4 * quarter);
    }

    // A length whose factors after the first pass are an odd power of two of 8
    // or more ends with a radix-8 pass over eighths of n / 8 points.
    octaveOffsets_.assign(maxLog2 + 1, 0);
    for (unsigned log2n = 2 * Simd<T>::log2Lanes; log2n <= maxLog2; ++log2n)
    {
        const unsigned remaining = log2n - Simd<T>::log2Lanes;
        if (remaining % 2 == 0 || remaining < 3)
            continue;
        const std::size_t n = std::size_t(1) << log2n;
        octaveOffsets_[log2n] = octaveTwiddles_.size();
        appendTwiddles(octaveTwiddles_, n / 8, 7, n);
    }

    if (maxLog2 >= 2 * Simd<T>::log2Lanes)
    {
        blockBitsMax_ = maxLog2 - 2 * Simd<T>::log2Lanes;
        blockReversal_.resize(std::size_t(1) << blockBitsMax_);
        for (std::uint32_t i = 0; i < blockReversal_.size(); ++i)
            blockReversal_[i] = reverseBits(i, blockBitsMax_);
    }
}

template <typename T>
void FFTPlan<T>::complexForward(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const
{
    if (log2n < 2 * Simd<T>::log2Lanes)
    {
        scalarForward(inRe, inIm, outRe, outIm, log2n);
        return;
    }
    const std::size_t n = std::size_t(1) << log2n;
    firstPass(inRe, inIm, outRe, outIm, log2n);
    // Levels of radix 2 left after the first pass: pairs of them run as
    // radix-4 passes; an odd count ends with one radix-8 pass (radix 2 if only one level is left).
    unsigned remaining = log2n - Simd<T>::log2Lanes;
    const unsigned radix4Passes = remaining % 2 == 0 ? remaining / 2 : (remaining >= 3 ? (remaining - 3) / 2 : 0);
    std::size_t quarter = Simd<T>::lanes;
    for (unsigned pass = 0; pass < radix4Passes; ++pass, quarter *= 4)
        radix4Pass(outRe, outIm, n, quarter, passTwiddles_.data() + passOffsets_[pass]);
    remaining -= 2 * radix4Passes;
    if (remaining == 3)
        radix8Pass(outRe, outIm, n, octaveTwiddles_.data() + octaveOffsets_[log2n]);
    else if (remaining == 1)
        radix2Pass(outRe, outIm, n);
}

template <typename T>
void FFTPlan<T>::complexInverse(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const
{
    // Exchanging the real and imaginary parts conjugates and multiplies by i;
    // doing it on the way in and out turns the forward sum into the inverse one.
    complexForward(inIm, inRe, outIm, outRe, log2n);
}

template <typename T>
void FFTPlan<T>::realForward(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const
{
    if (log2n == 0)
        return; // one sample: the packed arrays have no element
    complexForward(inRe, inIm, outRe, outIm, log2n - 1);
    separateSpectra(outRe, outIm, std::size_t(1) << (log2n - 1));
}

template <typename T>
void FFTPlan<T>::realInverse(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const
{
    if (log2n == 0)
        return;
    combineSpectra(inRe, inIm, outRe, outIm, std::size_t(1) << (log2n - 1));
    complexInverse(outRe, outIm, outRe, outIm, log2n - 1);
}

template <typename T>
void FFTPlan<T>::scalarForward(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const
{
    // Lengths below one block (at most 8 points): bit-reversed copy through
    // local arrays, which also makes any aliasing of in and out harmless.
    constexpr std::size_t maxPoints = 8;
    const std::size_t n = std::size_t(1) << log2n;
    T re[maxPoints], im[maxPoints];
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const std::uint32_t j = reverseBits(i, log2n);
        re[j] = inRe[i];
        im[j] = inIm[i];
    }
    for (std::size_t size = 2; size <= n; size *= 2)
    {
        const std::size_t half = size / 2;
        const T* wr = rootsRe(size);
        const T* wi = rootsIm(size);
        for (std::size_t base = 0; base < n; base += size)
            for (std::size_t k = 0; k < half; ++k)
            {
                const Complex<T> a{re[base + k], im[base + k]};
                const Complex<T> b = Complex<T>{re[base + k + half], im[base + k + half]} * Complex<T>{wr[k], wi[k]};
                re[base + k] = a.re + b.re;
                im[base + k] = a.im + b.im;
                re[base + k + half] = a.re - b.re;
                im[base + k + half] = a.im - b.im;
            }
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        outRe[i] = re[i];
        outIm[i] = im[i];
    }
}

template <typename T>
void FFTPlan<T>::firstPass(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const
{
    // The index of a point splits into (row: log2Lanes bits)(block: the middle
    // bits)(column: log2Lanes bits). Bit reversal maps block m to block
    // rev(m) and transposes the lanes x lanes square with reversed rows and
    // columns, so blocks are exchanged in pairs: both are loaded before either
    // is stored, which makes the pass work in place as well.
    constexpr std::size_t lanes = Simd<T>::lanes;
    const std::size_t n = std::size_t(1) << log2n;
    const std::size_t rowStride = n / lanes;
    const unsigned blockBits = log2n - 2 * Simd<T>::log2Lanes;
    const std::size_t blocks = std::size_t(1) << blockBits;
    const unsigned shift = blockBitsMax_ - blockBits;
    for (std::size_t m = 0; m < blocks; ++m)
    {
        const std::size_t partner = blockReversal_[m] >> shift;
        if (partner < m)
            continue;
        Block<T> first;
        loadBlock(inRe, inIm, rowStride, m * lanes, first);
        firstButterflies(first);
        if (partner != m)
        {
            Block<T> second;
            loadBlock(inRe, inIm, rowStride, partner * lanes, second);
            firstButterflies(second);
            storeBlock(outRe, outIm, rowStride, m * lanes, second);
        }
        storeBlock(outRe, outIm, rowStride, partner * lanes, first);
    }
}

namespace
{

// Three twiddles w^k, w^2k, w^3k of one register of k in a radix-4 pass.
template <typename T>
struct Radix4Twiddles
{
    using V = typename Simd<T>::V;
    [[gnu::always_inline]] explicit Radix4Twiddles(const T* w)
        : w1{Simd<T>::load(w), Simd<T>::load(w + Simd<T>::lanes)},
          w2{Simd<T>::load(w + 2 * Simd<T>::lanes), Simd<T>::load(w + 3 * Simd<T>::lanes)},
          w3{Simd<T>::load(w + 4 * Simd<T>::lanes), Simd<T>::load(w + 5 * Simd<T>::lanes)}
    {
    }
    Complex<V> w1, w2, w3;
};

// One register of radix-4 butterflies on the points r[0], r[q], r[2q], r[3q] (and im).
template <typename T>
[[gnu::always_inline]] inline void radix4Group(T* r, T* i, std::size_t q, const Radix4Twiddles<T>& w)
{
    using S = Simd<T>;
    using V = typename S::V;
    Complex<V> x0{S::load(r), S::load(i)};
    Complex<V> x1 = Complex<V>{S::load(r + q), S::load(i + q)} * w.w2;
    Complex<V> x2 = Complex<V>{S::load(r + 2 * q), S::load(i + 2 * q)} * w.w1;
    Complex<V> x3 = Complex<V>{S::load(r + 3 * q), S::load(i + 3 * q)} * w.w3;
    radix4Butterfly(x0, x1, x2, x3);
    S::store(r, x0.re);
    S::store(i, x0.im);
    S::store(r + q, x1.re);
    S::store(i + q, x1.im);
    S::store(r + 2 * q, x2.re);
    S::store(i + 2 * q, x2.im);
    S::store(r + 3 * q, x3.re);
    S::store(i + 3 * q, x3.im);
}

} // namespace

template <typename T>
void FFTPlan<T>::radix4Pass(T* re, T* im, std::size_t n, std::size_t quarter, const T* twiddles) const
{
    constexpr std::size_t lanes = Simd<T>::lanes;
    if (quarter == lanes)
    {
        // One register of twiddles serves every group: it is loaded once.
        const Radix4Twiddles<T> w(twiddles);
        for (std::size_t base = 0; base < n; base += 4 * quarter)
            radix4Group(re + base, im + base, quarter, w);
        return;
    }
    for (std::size_t base = 0; base < n; base += 4 * quarter)
        for (std::size_t k = 0; k < quarter; k += lanes)
            radix4Group(re + base + k, im + base + k, quarter, Radix4Twiddles<T>(twiddles + 6 * k));
}

template <typename T>
void FFTPlan<T>::radix2Pass(T* re, T* im, std::size_t n) const
{
    using S = Simd<T>;
    using V = typename S::V;
    const std::size_t half = n / 2;
    const T* wr = rootsRe(n);
    const T* wi = rootsIm(n);
    for (std::size_t k = 0; k < half; k += S::lanes)
    {
        const Complex<V> a{S::load(re + k), S::load(im + k)};
        const Complex<V> b = Complex<V>{S::load(re + k + half), S::load(im + k + half)} *
                             Complex<V>{S::load(wr + k), S::load(wi + k)};
        const Complex<V> sum = a + b;
        const Complex<V> difference = a - b;
        S::store(re + k, sum.re);
        S::store(im + k, sum.im);
        S::store(re + k + half, difference.re);
        S::store(im + k + half, difference.im);
    }
}

template <typename T>
void FFTPlan<T>::radix8Pass(T* re, T* im, std::size_t n, const T* twiddles) const
{
    // Three radix-2 levels of decimation in time in one pass. The twiddles of
    // the three levels (w^4k, w^2k and w^k for the odd branches of each) are
    // folded into the inputs: input j is multiplied by w^(rev3(j) k); the
    // levels then need only the constants -i, e^(-i pi/4) and e^(-3i pi/4).
    using S = Simd<T>;
    using V = typename S::V;
    constexpr std::size_t lanes = S::lanes;
    const std::size_t eighth = n / 8;
    const V halfRoot2 = S::splat(T(0.70710678118654752440L));
    const T* w = twiddles;
    // Twiddle block: w^1 .. w^7 (real, imaginary) per register of k.
    const auto twiddle = [&](int power) {
        const T* p = w + 2 * (power - 1) * lanes;
        return Complex<V>{S::load(p), S::load(p + lanes)};
    };
    const auto input = [&](std::size_t k, int j) {
        return Complex<V>{S::load(re + k + j * eighth), S::load(im + k + j * eighth)};
    };
    const auto output = [&](std::size_t k, int j, Complex<V> v) {
        S::store(re + k + j * eighth, v.re);
        S::store(im + k + j * eighth, v.im);
    };
    for (std::size_t k = 0; k < eighth; k += lanes, w += 14 * lanes)
    {
        // Levels one and two: radix-4 butterflies on inputs 0..3 and 4..7,
        // input j multiplied by w^(rev3(j) k).
        Complex<V> x0 = input(k, 0), x1 = input(k, 1) * twiddle(4), x2 = input(k, 2) * twiddle(2),
                   x3 = input(k, 3) * twiddle(6);
        radix4Butterfly(x0, x1, x2, x3);
        Complex<V> x4 = input(k, 4) * twiddle(1), x5 = input(k, 5) * twiddle(5), x6 = input(k, 6) * twiddle(3),
                   x7 = input(k, 7) * twiddle(7);
        radix4Butterfly(x4, x5, x6, x7);
        // Level three: pairs (j, j + 4) with the factors e^(-i pi j / 4).
        const Complex<V> t5{halfRoot2 * (x5.re + x5.im), halfRoot2 * (x5.im - x5.re)};
        const Complex<V> t6{x6.im, -x6.re};
        const Complex<V> t7{halfRoot2 * (x7.im - x7.re), -halfRoot2 * (x7.re + x7.im)};
        output(k, 0, x0 + x4);
        output(k, 4, x0 - x4);
        output(k, 1, x1 + t5);
        output(k, 5, x1 - t5);
        output(k, 2, x2 + t6);
        output(k, 6, x2 - t6);
        output(k, 3, x3 + t7);
        output(k, 7, x3 - t7);
    }
}

namespace
{

// The pass shared by the real forward and inverse transforms on the half-length
// spectrum (half points): pairs (k, half - k) through realPair, with the
// twiddle's real part multiplied by twiddleSign (+1 forward, -1 inverse), and
// the two self-paired points 0 and half/2 handled on their own.
template <typename T>
void realPass(const T* inRe, const T* inIm, T* outRe, T* outIm, std::size_t half, const T* wr, const T* wi,
              T twiddleSign, T dcScale)
{
    using S = Simd<T>;
    using V = typename S::V;
    constexpr std::size_t lanes = S::lanes;

    // Point 0 holds the zero-frequency and half-rate values (both real).
    const T z0r = inRe[0], z0i = inIm[0];
    outRe[0] = dcScale * (z0r + z0i);
    outIm[0] = dcScale * (z0r - z0i);
    if (half == 1)
        return;

    const std::size_t middle = half / 2;
    std::size_t k = 1;
    const V sign = S::splat(twiddleSign);
    for (; k + lanes <= middle; k += lanes)
    {
        const std::size_t mirror = half - k - (lanes - 1);
        Complex<V> a{S::load(inRe + k), S::load(inIm + k)};
        Complex<V> b{S::reverse(S::load(inRe + mirror)), S::reverse(S::load(inIm + mirror))};
        realPair(a, b, Complex<V>{sign * S::load(wr + k), S::load(wi + k)});
        S::store(outRe + k, a.re);
        S::store(outIm + k, a.im);
        S::store(outRe + mirror, S::reverse(b.re));
        S::store(outIm + mirror, S::reverse(b.im));
    }
    for (; k < middle; ++k)
    {
        Complex<T> a{inRe[k], inIm[k]};
        Complex<T> b{inRe[half - k], inIm[half - k]};
        realPair(a, b, Complex<T>{twiddleSign * wr[k], wi[k]});
        outRe[k] = a.re;
        outIm[k] = a.im;
        outRe[half - k] = b.re;
        outIm[half - k] = b.im;
    }
    // The middle point pairs with itself: twice its conjugate, in both directions.
    const T mr = inRe[middle], mi = inIm[middle];
    outRe[middle] = mr + mr;
    outIm[middle] = -(mi + mi);
}

} // namespace

template <typename T>
void FFTPlan<T>::separateSpectra(T* re, T* im, std::size_t half) const
{
    realPass(re, im, re, im, half, rootsRe(2 * half), rootsIm(2 * half), T(1), T(2));
}

template <typename T>
void FFTPlan<T>::combineSpectra(const T* inRe, const T* inIm, T* outRe, T* outIm, std::size_t half) const
{
    realPass(inRe, inIm, outRe, outIm, half, rootsRe(2 * half), rootsIm(2 * half), T(-1), T(1));
}

template class FFTPlan<float>;
template class FFTPlan<double>;

} // namespace tlm_accelerate
