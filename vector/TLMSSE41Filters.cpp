// TLMSSE41: polynomial evaluation, correlation / convolution, filtering with
// decimation, two biquad sections on channels side by side, and the sort
// permutation.

#include "vector/TLMSSE41.h"
#include "vector/TLMSSE41Shape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

using namespace tlm_sse41;

namespace
{
/** Coefficients broadcast once per call into a table on the stack. */
constexpr unsigned kCoefficientTable = 64;

/** y = c[0] x^(P-1) + ... + c[P-1], accumulating powers rather than by Horner:
    r = c[P-1]; p = x; for k = P-2 down to 0: r = r + c[k] p, p = p x. The
    tail evaluates each element in the same order, so it matches the main loop
    to the bit. Coefficients past the table's 64 entries are broadcast as they
    are used. */
template <typename T>
void polynomial(const TLMSSE41& kernels, const T* x, const T* c, unsigned count, T* y, unsigned n)
{
    if (count == 0)
    {
        kernels.vClr(y, n); // the empty polynomial is 0
        return;
    }
    if (count == 1)
    {
        kernels.vFill(y, c[0], n);
        return;
    }
    Vec<T> table[kCoefficientTable];
    const unsigned inTable = std::min(count, kCoefficientTable);
    for (unsigned k = 0; k < inTable; ++k)
        table[k] = broadcast(c[k]);
    auto coefficient = [&](unsigned k) { return k < kCoefficientTable ? table[k] : broadcast(c[k]); };

    blocked<kLanes<T>, kLanes<T>, T>(
        n, allAligned(x, y),
        [&](auto tag, unsigned j) {
            const Vec<T> v = load(x + j, tag);
            Vec<T> r = coefficient(count - 1);
            Vec<T> p = v;
            for (unsigned k = count - 1; k-- > 0;)
            {
                r = add(r, mul(coefficient(k), p));
                p = mul(p, v);
            }
            store(y + j, r, tag);
        },
        [&](unsigned i) {
            const T v = x[i];
            T r = c[count - 1];
            T p = v;
            for (unsigned k = count - 1; k-- > 0;)
            {
                r = r + c[k] * p;
                p = p * v;
            }
            y[i] = r;
        });
}

inline __m128 reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
inline __m128d reversed(__m128d v) { return _mm_shuffle_pd(v, v, 1); }

/** The taps of a filter read forwards (tap p at f[p]) or backwards (tap p at
    f[-p], f naming the filter's last tap). */
template <typename T, bool Backwards>
struct Taps
{
    const T* f;
    T at(unsigned p) const { return Backwards ? f[-std::ptrdiff_t(p)] : f[p]; }
    /** Taps p .. p + L - 1 as one vector, lane l holding tap p + l. */
    Vec<T> block(unsigned p) const
    {
        if constexpr (Backwards)
            return reversed(load(f - std::ptrdiff_t(p) - std::ptrdiff_t(kLanes<T> - 1), Unaligned{}));
        else
            return load(f + p, Unaligned{});
    }
};

/** For each of C channels: dst[c][k] = sum over p < P of src[c][k * step + p]
    * tap p. Outputs are computed L at a time, each with its own vector
    accumulator over blocks of L taps (each tap block loaded once for all
    outputs and channels), added horizontally; the P mod L remaining taps are
    then added one at a time in index order. Outputs after the last full group
    are computed one at a time, taps in index order. All loads are unaligned. */
template <typename T, unsigned C, bool Backwards>
void filterOutputs(const T* const (&src)[C], std::ptrdiff_t step, Taps<T, Backwards> taps, unsigned P,
                   T* const (&dst)[C], unsigned N)
{
    constexpr unsigned kL = kLanes<T>;
    const unsigned groups = N - N % kL;
    const unsigned blockTaps = P - P % kL;

    auto remainingTaps = [&](unsigned c, unsigned k, T sum, unsigned from) {
        const T* s = src[c] + std::ptrdiff_t(k) * step;
        for (unsigned p = from; p < P; ++p)
            sum = sum + s[p] * taps.at(p);
        return sum;
    };

    for (unsigned k0 = 0; k0 < groups; k0 += kL)
    {
        Vec<T> acc[C][kL];
#pragma GCC unroll 2
        for (unsigned c = 0; c < C; ++c)
#pragma GCC unroll 4
            for (unsigned o = 0; o < kL; ++o)
                acc[c][o] = broadcast(T(0));
        // Fully unrolled, so that the accumulators stay in registers.
        for (unsigned p = 0; p < blockTaps; p += kL)
        {
            const Vec<T> t = taps.block(p);
#pragma GCC unroll 2
            for (unsigned c = 0; c < C; ++c)
#pragma GCC unroll 4
                for (unsigned o = 0; o < kL; ++o)
                    acc[c][o] = add(acc[c][o], mul(load(src[c] + std::ptrdiff_t(k0 + o) * step + p, Unaligned{}), t));
        }
#pragma GCC unroll 2
        for (unsigned c = 0; c < C; ++c)
#pragma GCC unroll 4
            for (unsigned o = 0; o < kL; ++o)
                dst[c][k0 + o] = remainingTaps(c, k0 + o, horizontalSum(acc[c][o]), blockTaps);
    }
    for (unsigned k = groups; k < N; ++k)
        for (unsigned c = 0; c < C; ++c)
            dst[c][k] = remainingTaps(c, k, T(0), 0);
}

/** Source samples src[k * step + p] for the kL outputs k0 .. k0 + kL - 1,
    lane l holding output k0 + l (Contiguous: step is 1). */
template <typename T, bool Contiguous>
Vec<T> outputLanes(const T* src, std::ptrdiff_t step, unsigned k0, unsigned p)
{
    if constexpr (Contiguous)
        return load(src + k0 + p, Unaligned{});
    else
    {
        const T* s = src + std::ptrdiff_t(k0) * step + p;
        if constexpr (sizeof(T) == 4)
            return _mm_setr_ps(s[0], s[step], s[2 * step], s[3 * step]);
        else
            return _mm_setr_pd(s[0], s[step]);
    }
}

/** For each of C channels: dst[c][k] = sum over p < P of src[c][k * step + p]
    * f[p], every output summed on its own in tap order: s = 0, then
    s = s + src * f[p] for p = 0 .. P - 1, each product and sum rounded. The
    outputs sit in the lanes (G vectors of L consecutive outputs per channel
    at a time, each with its accumulator) and every tap is broadcast once for
    all of them, so no horizontal sum is needed; the outputs after the last
    whole vector are summed one at a time in the same order, which gives the
    same bits. All loads are unaligned. */
template <typename T, unsigned C, bool Contiguous>
void decimate(const T* const (&src)[C], std::ptrdiff_t step, const T* f, unsigned P, T* const (&dst)[C],
              unsigned N)
{
    constexpr unsigned kL = kLanes<T>;
    auto run = [&](auto groups, unsigned k0) {
        constexpr unsigned kG = decltype(groups)::value;
        Vec<T> acc[C][kG];
#pragma GCC unroll 8
        for (unsigned c = 0; c < C; ++c)
#pragma GCC unroll 8
            for (unsigned g = 0; g < kG; ++g)
                acc[c][g] = broadcast(T(0));
        for (unsigned p = 0; p < P; ++p)
        {
            const Vec<T> t = broadcast(f[p]);
#pragma GCC unroll 8
            for (unsigned c = 0; c < C; ++c)
#pragma GCC unroll 8
                for (unsigned g = 0; g < kG; ++g)
                    acc[c][g] = add(acc[c][g], mul(outputLanes<T, Contiguous>(src[c], step, k0 + g * kL, p), t));
        }
#pragma GCC unroll 8
        for (unsigned c = 0; c < C; ++c)
#pragma GCC unroll 8
            for (unsigned g = 0; g < kG; ++g)
                store(dst[c] + k0 + g * kL, acc[c][g], Unaligned{});
    };
    // Eight vectors of outputs in flight (for one or two channels) hide the
    // latency of the additions.
    constexpr unsigned kWide = C == 1 ? 8u : 4u;
    unsigned k = 0;
    for (; k + kWide * kL <= N; k += kWide * kL)
        run(std::integral_constant<unsigned, kWide>{}, k);
    for (; k + kL <= N; k += kL)
        run(std::integral_constant<unsigned, 1u>{}, k);
    for (; k < N; ++k)
        for (unsigned c = 0; c < C; ++c)
        {
            const T* s = src[c] + std::ptrdiff_t(k) * step;
            T sum = T(0);
            for (unsigned p = 0; p < P; ++p)
                sum = sum + s[p] * f[p];
            dst[c][k] = sum;
        }
}

/** decimate with the step known to be 1 where it is (the polyphase branches
    of an upsampler), so that the loads are plain offsets. */
template <typename T, unsigned C>
void decimate(const T* const (&src)[C], int factor, const T* f, unsigned P, T* const (&dst)[C], unsigned N)
{
    if (factor == 1)
        decimate<T, C, true>(src, 1, f, P, dst, N);
    else
        decimate<T, C, false>(src, factor, f, P, dst, N);
}

/** Correlation (filter stride >= 0) or convolution (filter stride < 0, f at
    the last tap); taps are always read with unit step. The signal and
    destination strides are not used. */
template <typename T>
void convolve(const T* a, const T* f, int strideF, T* dst, unsigned n, unsigned P)
{
    const T* const src[1] = {a};
    T* const out[1] = {dst};
    if (strideF < 0)
        filterOutputs<T, 1, true>(src, 1, Taps<T, true>{f}, P, out, n);
    else
        filterOutputs<T, 1, false>(src, 1, Taps<T, false>{f}, P, out, n);
}

/** NaN keys sort after every number, in both orders, so the comparison stays
    a strict weak order and the sort never leaves the index array. */
template <typename T>
void sortIndex(const T* keys, int* index, unsigned n, bool ascending)
{
    for (unsigned i = 0; i < n; ++i)
        index[i] = static_cast<int>(i);
    if (ascending)
        std::sort(index, index + n, [keys](int i, int j) {
            return !std::isnan(keys[i]) && (std::isnan(keys[j]) || keys[i] < keys[j]);
        });
    else
        std::sort(index, index + n, [keys](int i, int j) {
            return !std::isnan(keys[i]) && (std::isnan(keys[j]) || keys[i] > keys[j]);
        });
}
} // namespace

void TLMSSE41::vPoly(const float* src, const float* coefficients, unsigned count, float* dst,
                     unsigned n) const noexcept
{
    polynomial(*this, src, coefficients, count, dst, n);
}
void TLMSSE41::vPoly(const double* src, const double* coefficients, unsigned count, double* dst,
                     unsigned n) const noexcept
{
    polynomial(*this, src, coefficients, count, dst, n);
}

void TLMSSE41::vConv(const float* a, int, const float* f, int strideF, float* dst, int, unsigned n,
                     unsigned filterLength) const noexcept
{
    convolve(a, f, strideF, dst, n, filterLength);
}
void TLMSSE41::vConv(const double* a, int, const double* f, int strideF, double* dst, int, unsigned n,
                     unsigned filterLength) const noexcept
{
    convolve(a, f, strideF, dst, n, filterLength);
}

void TLMSSE41::vDownsample(const float* src, int factor, const float* filter, unsigned filterLength, float* dst,
                           unsigned n) const noexcept
{
    const float* const s[1] = {src};
    float* const d[1] = {dst};
    decimate<float, 1>(s, factor, filter, filterLength, d, n);
}
void TLMSSE41::vDownsample(const double* src, int factor, const double* filter, unsigned filterLength,
                           double* dst, unsigned n) const noexcept
{
    const double* const s[1] = {src};
    double* const d[1] = {dst};
    decimate<double, 1>(s, factor, filter, filterLength, d, n);
}

void TLMSSE41::vDownsample2(const float* src1, const float* src2, int factor, const float* filter,
                            unsigned filterLength, float* dst1, float* dst2, unsigned n) const noexcept
{
    const float* const s[2] = {src1, src2};
    float* const d[2] = {dst1, dst2};
    decimate<float, 2>(s, factor, filter, filterLength, d, n);
}
void TLMSSE41::vFilterBank2(const float* src1, const float* src2, const float* taps, unsigned span, unsigned rows,
                            float* dst1, float* dst2, float* peaks, unsigned n) const noexcept
{
    const float* const s[2] = {src1, src2};
    for (unsigned r = 0; r < rows; ++r)
    {
        float* const d[2] = {dst1 + std::size_t(r) * n, dst2 + std::size_t(r) * n};
        decimate<float, 2>(s, 1, taps + std::size_t(r) * span, span, d, n);
    }
    for (unsigned k = 0; k < n; ++k)
    {
        float best = 0.0f;
        for (unsigned r = 0; r < rows; ++r)
            for (const float* d : {dst1, dst2})
                if (absOf(d[std::size_t(r) * n + k]) > best)
                    best = absOf(d[std::size_t(r) * n + k]);
        peaks[k] = best;
    }
}
void TLMSSE41::vDownsample2(const double* src1, const double* src2, int factor, const double* filter,
                            unsigned filterLength, double* dst1, double* dst2, unsigned n) const noexcept
{
    const double* const s[2] = {src1, src2};
    double* const d[2] = {dst1, dst2};
    decimate<double, 2>(s, factor, filter, filterLength, d, n);
}

namespace
{
/** One biquad section of vTwoBiquads on two channels, one in each lane: its
    taps (the feedback taps negated, so that every term is added) and its
    direct form I memory. */
struct BiquadPair
{
    __m128d b0, b1, b2, minusA1, minusA2, x1, x2, y1, y2;

    /** The output for input x, which then moves into the memory; each
        product rounded, then added from the feed-forward terms to the newest
        output's. */
    __m128d step(__m128d x)
    {
        const __m128d y = add(add(add(add(mul(b0, x), mul(b1, x1)), mul(b2, x2)), mul(minusA2, y2)), mul(minusA1, y1));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** vTwoBiquads on P pairs of channels (lanes 2p and 2p + 1 of pair p), the
    pairs' recursions interleaved: two frames at a time, then the last frame.
    A lane without a channel repeats its pair's first channel, and nothing of
    it is stored. */
template <unsigned P>
void twoBiquadPairs(const float* const* src, double* const* dst, double* const* memory, unsigned channels,
                    const double* coefficients, unsigned n)
{
    const float* in[2 * P];
    const double* held[2 * P];
    for (unsigned c = 0; c < 2 * P; ++c)
    {
        in[c] = src[c < channels ? c : c - 1];
        held[c] = memory[c < channels ? c : c - 1];
    }
    BiquadPair first[P], second[P];
    for (unsigned p = 0; p < P; ++p)
    {
        auto lanes = [&](unsigned k) { return _mm_set_pd(held[2 * p + 1][k], held[2 * p][k]); };
        for (unsigned s = 0; s < 2; ++s)
        {
            const double* t = coefficients + 5 * s;
            (s == 0 ? first : second)[p] = BiquadPair{broadcast(t[0]),   broadcast(t[1]),   broadcast(t[2]),
                                                      broadcast(-t[3]),  broadcast(-t[4]),  lanes(4 * s),
                                                      lanes(4 * s + 1),  lanes(4 * s + 2),  lanes(4 * s + 3)};
        }
    }
    auto store2 = [&](unsigned c, unsigned i, __m128d v) {
        if (c < channels)
            _mm_storeu_pd(dst[c] + i, v);
    };
    unsigned i = 0;
    for (; i + 2 <= n; i += 2)
#pragma GCC unroll 2
        for (unsigned p = 0; p < P; ++p)
        {
            auto two = [&](unsigned c) {
                return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[c] + i))));
            };
            const __m128d a = two(2 * p), b = two(2 * p + 1);
            const __m128d y0 = second[p].step(first[p].step(_mm_unpacklo_pd(a, b)));
            const __m128d y1 = second[p].step(first[p].step(_mm_unpackhi_pd(a, b)));
            store2(2 * p, i, _mm_unpacklo_pd(y0, y1));
            store2(2 * p + 1, i, _mm_unpackhi_pd(y0, y1));
        }
    for (; i < n; ++i)
        for (unsigned p = 0; p < P; ++p)
        {
            const __m128d y = second[p].step(first[p].step(_mm_set_pd(in[2 * p + 1][i], in[2 * p][i])));
            _mm_storel_pd(dst[2 * p] + i, y);
            if (2 * p + 1 < channels)
                _mm_storeh_pd(dst[2 * p + 1] + i, y);
        }

    for (unsigned p = 0; p < P; ++p)
        for (unsigned s = 0; s < 2; ++s)
        {
            const BiquadPair& section = (s == 0 ? first : second)[p];
            const __m128d kept[4] = {section.x1, section.x2, section.y1, section.y2};
            for (unsigned k = 0; k < 4; ++k)
            {
                _mm_storel_pd(memory[2 * p] + 4 * s + k, kept[k]);
                if (2 * p + 1 < channels)
                    _mm_storeh_pd(memory[2 * p + 1] + 4 * s + k, kept[k]);
            }
        }
}
} // namespace

void TLMSSE41::vTwoBiquads(const float* const* src, double* const* dst, double* const* memory, unsigned channels,
                           const double* coefficients, unsigned n) const noexcept
{
    if (channels == 1 || channels == 2)
        twoBiquadPairs<1>(src, dst, memory, channels, coefficients, n);
    else if (channels == 3 || channels == 4)
        twoBiquadPairs<2>(src, dst, memory, channels, coefficients, n);
}

void TLMSSE41::vSortIndex(const float* src, int* index, unsigned n, bool ascending) const noexcept
{
    sortIndex(src, index, n, ascending);
}
void TLMSSE41::vSortIndex(const double* src, int* index, unsigned n, bool ascending) const noexcept
{
    sortIndex(src, index, n, ascending);
}
