#include "ScalarModel.h"

#include <cmath>
#include <cstdint>

namespace iirtest::model {

namespace {

/// Repetitions of each feed-forward tap in the state's arrays (16 bytes).
template <typename T>
constexpr int32_t kRepeat = 16 / int32_t(sizeof(T));

/// Feed-forward taps per section in a biquad state: 12 floats, 6 doubles.
template <typename T>
constexpr int32_t kBiquadFeedForward = 3 * kRepeat<T>;

bool aligned16(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

/// One sample through every section: y = B0*x + s1, then the new s1 and s2.
template <typename T>
T oneSample(Arithmetic arithmetic, const typename Api<T>::State& state, T x, std::vector<T>& delay)
{
    for (int32_t k = 0; k < state.numSections; ++k) {
        T& s1 = delay[size_t(2 * k)];
        T& s2 = delay[size_t(2 * k + 1)];
        const T* norm = state.taps + 5 * k;  // B0 B1 B2 A1 A2
        T y = 0;
        switch (arithmetic) {
        case Arithmetic::Sse: {
            if constexpr (sizeof(T) == 4) {
                const float* t = state.oneSampleTaps + 8 * k;  // B0 B1 B2 0 e f 0 0
                y = t[0] * x + s1;
                s1 = (t[1] * x + s2) + t[4] * y;
                s2 = t[2] * x + t[5] * y;
            } else {
                const double* t = state.oneSampleTaps + 6 * k;  // B0 B0 B1 B2 e f
                y = t[0] * x + s1;
                s1 = t[2] * x + (t[4] * y + s2);
                s2 = t[3] * x + t[5] * y;
            }
            break;
        }
        case Arithmetic::Avx:
            y = norm[0] * x + s1;
            s1 = (norm[1] * x + s2) - norm[3] * y;
            s2 = norm[2] * x - norm[4] * y;
            break;
        case Arithmetic::Fused:
            y = std::fma(norm[0], x, s1);
            s1 = std::fma(-norm[3], y, std::fma(norm[1], x, s2));
            s2 = std::fma(-norm[4], y, norm[2] * x);
            break;
        }
        x = y;
    }
    return x;
}

/// Feed-forward pass of a biquad section: w[i] for the block's samples 2 ..
/// len + 1. A 16-byte-aligned double block takes its first len & ~7 sums in
/// the 8-per-iteration loop, which groups the two later products first.
template <typename T>
void biquadFeedForward(const T* x, T* w, int32_t len, const T* ff)
{
    const T b0 = ff[0];
    const T b1 = ff[kRepeat<T>];
    const T b2 = ff[2 * kRepeat<T>];
    int32_t i = 0;
    if (sizeof(T) == 8 && aligned16(x))
        for (; i < (len & ~7); ++i)
            w[i] = b2 * x[i] + (b1 * x[i + 1] + b0 * x[i + 2]);
    for (; i < len; ++i)
        w[i] = (b2 * x[i] + b1 * x[i + 1]) + b0 * x[i + 2];
}

/// Recursive pass of a biquad section: x[0], x[1] hold the first outputs;
/// writes x[2 .. len + 1], four per step through the matrix m, then singly.
template <typename T>
void biquadRecursive(const T* w, T* x, int32_t len, const T* m)
{
    T p = x[0];
    T q = x[1];
    T* out = x + 2;
    int32_t i = 0;
    for (; i + 4 <= len; i += 4) {
        const T w0 = w[i], w1 = w[i + 1], w2 = w[i + 2], w3 = w[i + 3];
        T W[4];
        if constexpr (sizeof(T) == 4) {
            // Every entry is multiplied, the zeros and ones too; w3 enters the
            // last output alone (0 is added to the others).
            for (int j = 0; j < 4; ++j)
                W[j] = (m[8 + j] * w0 + m[12 + j] * w1) + (m[16 + j] * w2 + (j == 3 ? w3 : 0.0f));
        } else {
            W[0] = m[8] * w0;
            W[1] = w1 + m[9] * w0;
            W[2] = (m[0] * w1 + m[10] * w0) + m[8] * w2;
            W[3] = (m[1] * w1 + m[11] * w0) + (m[9] * w2 + w3);
        }
        for (int j = 0; j < 4; ++j)
            out[i + j] = (m[4 + j] * p + m[j] * q) + W[j];
        p = out[i + 2];
        q = out[i + 3];
    }
    for (; i < len; ++i) {
        const T y = (w[i] + m[4] * p) + m[0] * q;
        out[i] = y;
        p = q;
        q = y;
    }
}

/// One block of more than four samples per section: each section over the
/// whole block, with its first two outputs and new delay values around the
/// two passes.
template <typename T>
void biquadTwoPass(Arithmetic arithmetic, const typename Api<T>::State& state, T* x, int32_t L, std::vector<T>& delay)
{
    std::vector<T> w(static_cast<size_t>(L));
    for (int32_t k = 0; k < state.numSections; ++k) {
        const T* norm = state.taps + 5 * k;
        const T* ff = state.feedForwardTaps + kBiquadFeedForward<T> * k;
        const T* m = state.recursionMatrix + 20 * k;
        const T B0 = norm[0], B1 = norm[1], A1 = norm[3];
        const T fB1 = ff[kRepeat<T>], fB2 = ff[2 * kRepeat<T>];
        const T e = m[0], f = m[4];
        T& d0 = delay[size_t(2 * k)];
        T& d1 = delay[size_t(2 * k + 1)];
        const bool fused = arithmetic == Arithmetic::Fused;

        biquadFeedForward(x, w.data(), L - 2, ff);
        const T x0 = x[0], x1 = x[1];
        const T y0 = fused ? std::fma(B0, x0, d0) : B0 * x0 + d0;
        const T y1 = fused ? std::fma(B1, x0, std::fma(B0, x1, std::fma(-A1, y0, d1)))
                           : ((d1 - A1 * y0) + B0 * x1) + B1 * x0;
        x[0] = y0;
        x[1] = y1;
        const T n0 = fused ? std::fma(fB2, x[L - 2], fB1 * x[L - 1]) : fB2 * x[L - 2] + fB1 * x[L - 1];
        const T n1 = fB2 * x[L - 1];
        biquadRecursive(w.data(), x, L - 2, m);
        d0 = fused ? std::fma(e, x[L - 1], std::fma(f, x[L - 2], n0)) : (f * x[L - 2] + e * x[L - 1]) + n0;
        d1 = fused ? std::fma(f, x[L - 1], n1) : f * x[L - 1] + n1;
    }
}

}  // namespace

Arithmetic arithmeticOf(int variantIndex)
{
    return variantIndex == 0 ? Arithmetic::Sse : (variantIndex == 1 ? Arithmetic::Avx : Arithmetic::Fused);
}

template <typename T>
void biquadFilter(Arithmetic arithmetic, const typename Api<T>::State& state, T* x, int32_t len,
                  std::vector<T>& delay)
{
    for (int32_t start = 0; start < len; start += kIIRBlockLength) {
        const int32_t L = len - start < kIIRBlockLength ? len - start : kIIRBlockLength;
        T* block = x + start;
        if (L <= 4 * state.numSections) {
            for (int32_t i = 0; i < L; ++i)
                block[i] = oneSample<T>(arithmetic, state, block[i], delay);
        } else {
            biquadTwoPass<T>(arithmetic, state, block, L, delay);
        }
    }
}

void directFormIFilter(int variantIndex, const std::vector<float>& normalisedTaps, float* x, int32_t len,
                       std::vector<float>& delay)
{
    for (size_t k = 0; k < normalisedTaps.size() / 5; ++k) {
        const float* t = normalisedTaps.data() + 5 * k;
        const float b0 = t[0], b1 = t[1], b2 = t[2], a1 = t[3], a2 = t[4];
        float* d = delay.data() + 4 * k;
        float x2 = d[0], x1 = d[1], y2 = d[2], y1 = d[3];
        for (int32_t i = 0; i < len; ++i) {
            const float in = x[i];
            float y;
            if (variantIndex == 3)
                y = std::fma(-a2, y2, std::fma(-a1, y1, std::fma(b2, x2, std::fma(b0, in, b1 * x1))));
            else if (variantIndex == 2)
                y = ((b0 * in + (b2 * x2 - a2 * y2)) + b1 * x1) - a1 * y1;
            else
                y = (((b0 * in + b1 * x1) + b2 * x2) - a1 * y1) - a2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = y;
            x[i] = y;
        }
        d[0] = x2;
        d[1] = x1;
        d[2] = y2;
        d[3] = y1;
    }
}

template <typename T>
void feedForwardAR(const T* src, T* work, int32_t len, const T* ff, int32_t N)
{
    const auto b = [&](int32_t m) { return ff[kRepeat<T> * m]; };
    for (int32_t j = 0; j < len; ++j) {
        const T* s = src + j;
        switch (N) {
        case 0: work[j] = b(0) * s[0]; break;
        case 1: work[j] = b(1) * s[0] + b(0) * s[1]; break;
        case 2:
            // The 8-output loop of an aligned double source groups the later pair first.
            if (sizeof(T) == 8 && aligned16(src) && j < (len & ~7))
                work[j] = b(2) * s[0] + (b(1) * s[1] + b(0) * s[2]);
            else
                work[j] = (b(2) * s[0] + b(1) * s[1]) + b(0) * s[2];
            break;
        case 3: work[j] = (b(3) * s[0] + b(2) * s[1]) + (b(1) * s[2] + b(0) * s[3]); break;
        default: {
            T sum = 0;
            if (j < (len & ~3)) {
                // Groups of four outputs: four taps per step from bN down,
                // paired as (first + second) + (third + fourth), then the rest.
                int32_t m = N;
                for (; m >= 3; m -= 4)
                    sum = sum + ((b(m) * s[N - m] + b(m - 1) * s[N - m + 1]) +
                                 (b(m - 2) * s[N - m + 2] + b(m - 3) * s[N - m + 3]));
                for (; m >= 0; --m)
                    sum = sum + b(m) * s[N - m];
            } else {
                for (int32_t m = N; m >= 0; --m)
                    sum = sum + b(m) * s[N - m];
            }
            work[j] = sum;
        }
        }
    }
}

template <typename T>
void recursiveAR(const T* work, T* dst, int32_t len, const T* matrix, int32_t N)
{
    const T* columnN = matrix + 4 * N;
    // (h1, h2) for the double input terms: the head of column 0 up to order
    // 4, the end of column N + 1 after.
    const T* hh = N <= 4 ? matrix : columnN + 6;
    const auto c = [&](int32_t k, int32_t r) { return matrix[4 * k + r]; };
    T* y = dst + N;
    int32_t j = 0;
    for (; j + 4 <= len; j += 4) {
        const T* w = work + j;
        T in[4];
        if constexpr (sizeof(T) == 4) {
            for (int r = 0; r < 4; ++r)
                in[r] = (columnN[r] * w[0] + columnN[4 + r] * w[1]) + (columnN[8 + r] * w[2] + (r == 3 ? w[3] : 0.0f));
        } else {
            in[0] = columnN[0] * w[0];
            in[1] = columnN[1] * w[0] + w[1];
            in[2] = (columnN[2] * w[0] + hh[0] * w[1]) + columnN[0] * w[2];
            in[3] = (columnN[3] * w[0] + hh[1] * w[1]) + (columnN[1] * w[2] + w[3]);
        }
        for (int r = 0; r < 4; ++r) {
            // The previous outputs, oldest first, into a sum that starts at 0.
            T sum = 0;
            for (int32_t k = N - 1; k >= 0; --k)
                sum = sum + c(k, r) * y[j - 1 - k];
            y[j + r] = sum + in[r];
        }
    }
    for (; j < len; ++j) {
        const T w = work[j];
        const T* p = y + j;  // p[-i] is y[n - i]
        T out;
        switch (N) {
        case 1: out = c(0, 0) * p[-1] + w; break;
        case 2:
            out = sizeof(T) == 8 ? (c(0, 0) * p[-1] + w) + c(1, 0) * p[-2] : c(0, 0) * p[-1] + (w + c(1, 0) * p[-2]);
            break;
        case 3: out = (c(0, 0) * p[-1] + c(1, 0) * p[-2]) + (w + c(2, 0) * p[-3]); break;
        case 4: out = (c(0, 0) * p[-1] + c(1, 0) * p[-2]) + ((c(2, 0) * p[-3] + c(3, 0) * p[-4]) + w); break;
        default: {
            T sum = 0;
            for (int32_t k = N - 1; k >= 0; --k)
                sum = sum + c(k, 0) * p[-1 - k];
            out = sum + w;
        }
        }
        y[j] = out;
    }
}

template <typename T>
void fusedAR(bool fused, const T* src, const T* hist, T* dst, int32_t len, const typename Api<T>::State& state)
{
    const int32_t N = state.delayLength;
    if (N < 1 || N > 8)
        return;
    constexpr int32_t P = sizeof(T) == 4 ? 8 : 4;
    const auto start = (reinterpret_cast<uintptr_t>(state.recursionMatrix) + 63) & ~uintptr_t(63);
    const T* const matrix = reinterpret_cast<const T*>(start);
    const T* const feedback = matrix + 8 * (N + 8);
    const auto mulAdd = [fused](T a, T b, T c) { return fused ? std::fma(a, b, c) : a * b + c; };

    std::vector<T> history(hist, hist + N);
    std::vector<T> in(size_t(N + P));
    T out[P];
    for (int32_t g = 0; g < len; g += P) {
        const int32_t r = len - g < P ? len - g : P;
        for (int32_t k = 0; k < N + P; ++k)
            in[size_t(k)] = k < N + r ? src[g + k] : T(0);
        for (int32_t j = 0; j < P; ++j) {
            T inputs[2] = {in[0] * matrix[j], in[1] * matrix[8 + j]};
            for (int32_t k = 2; k < N + P; ++k)
                inputs[k % 2] = mulAdd(in[size_t(k)], matrix[8 * k + j], inputs[k % 2]);
            T past[2] = {history[0] * feedback[j], N > 1 ? history[1] * feedback[8 + j] : T(0)};
            for (int32_t m = 2; m < N; ++m)
                past[m % 2] = mulAdd(history[size_t(m)], feedback[8 * m + j], past[m % 2]);
            out[j] = N == 1 ? (inputs[0] + inputs[1]) + past[0] : (inputs[0] + inputs[1]) + (past[0] + past[1]);
        }
        for (int32_t j = 0; j < r; ++j)
            dst[g + j] = out[j];
        // The next group's history: the last N of the history and these outputs.
        history.insert(history.end(), out, out + P);
        history.erase(history.begin(), history.end() - N);
    }
}

template void biquadFilter<float>(Arithmetic, const IIRState_32f&, float*, int32_t, std::vector<float>&);
template void biquadFilter<double>(Arithmetic, const IIRState_64f&, double*, int32_t, std::vector<double>&);
template void feedForwardAR<float>(const float*, float*, int32_t, const float*, int32_t);
template void feedForwardAR<double>(const double*, double*, int32_t, const double*, int32_t);
template void recursiveAR<float>(const float*, float*, int32_t, const float*, int32_t);
template void recursiveAR<double>(const double*, double*, int32_t, const double*, int32_t);
template void fusedAR<float>(bool, const float*, const float*, float*, int32_t, const IIRState_32f&);
template void fusedAR<double>(bool, const double*, const double*, double*, int32_t, const IIRState_64f&);

}  // namespace iirtest::model
