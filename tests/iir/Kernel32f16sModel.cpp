/*
 * Builds the tap layouts of the 16-bit-sample kernels and re-implements each kernel path in scalar
 * float, so tests can compare kernel outputs bit for bit. A block takes two passes: xAR or xBQ
 * turns the 16-bit inputs into feed-forward sums in a work array, then yAR or yBQ runs the
 * recursion over that work four outputs at a time with the matrix from recursionMatrix. These two
 * write float history and converted 16-bit outputs at the same indices. arOne and bqOne instead
 * step one sample through a transposed delay line. Every path converts through convertVia32 except
 * arOne, which uses convertVia64.
 */
#include "Kernel32f16sModel.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace model32f16s {

std::vector<float> feedForwardTaps(const std::vector<float>& b)
{
    std::vector<float> taps;
    for (float bk : b)
        taps.insert(taps.end(), 4, bk);
    return taps;
}

std::vector<float> recursionMatrix(const std::vector<float>& a)
{
    const int N = int(a.size()) - 1;
    // c(t) is the recursion coefficient -a_t, and zero outside 1 .. N, so the sums below may index
    // past the order without checks.
    const auto c = [&](int t) { return t >= 1 && t <= N ? -(long double)a[size_t(t)] : 0.0L; };
    // h is the recursion's impulse response over four outputs: h1 = c1, h2 = c1 h1 + c2, h3 = c1
    // h2 + c2 h1 + c3; for a = (1, -0.5) it is 1, 0.5, 0.25, 0.125.
    long double h[4] = {1.0L, 0, 0, 0};
    for (int j = 1; j < 4; ++j)
        for (int i = 1; i <= j && i <= N; ++i)
            h[j] += c(i) * h[j - i];
    std::vector<float> matrix;
    // Lane j of history vector k is the weight of y(n-1-k) in y(n+j): the sum over i of h_i times
    // c(k+1+j-i). Lane 0 is just c_{k+1}, which is what the single-output paths read.
    for (int k = 0; k < N; ++k)
        for (int j = 0; j < 4; ++j) {
            long double v = 0;
            for (int i = 0; i <= j; ++i)
                v += h[i] * c(k + 1 + j - i);
            matrix.push_back(float(v));
        }
    // Work vector m weights w(n+m) in y(n+j) by h_{j-m}, and by zero in the lanes before m. w(n+3)
    // gets no stored vector because it enters lane 3 alone with weight 1, so the matrix holds 4N +
    // 12 floats.
    for (int m = 0; m < 3; ++m)
        for (int j = 0; j < 4; ++j)
            matrix.push_back(j >= m ? float(h[j - m]) : 0.0f);
    return matrix;
}

std::vector<float> rawTaps(const std::vector<float>& b, const std::vector<float>& a)
{
    std::vector<float> taps(b);
    taps.insert(taps.end(), a.begin() + 1, a.end());
    return taps;
}

std::vector<float> biquadOneSampleTaps(const std::vector<float>& sections, float fourth, float unused)
{
    std::vector<float> taps;
    for (size_t k = 0; k + 6 <= sections.size(); k += 6) {
        const float* s = &sections[k];
        // The recursion taps are stored negated because bqOne adds t[4] * y and t[5] * y.
        const float row[8] = {s[0], s[1], s[2], fourth, -s[4], -s[5], unused, unused};
        taps.insert(taps.end(), row, row + 8);
    }
    return taps;
}

float scaleFactor(int32_t scale)
{
    // Subtracting scale times 0x800000 moves the exponent field by scale, with unsigned
    // wrap-around. Scale 1 gives 0.5, scale 127 gives bits 0 (a factor of 0), and scale -128 gives
    // the bits of infinity.
    const uint32_t bits = 0x3F800000u - uint32_t(scale) * 0x800000u;
    float s;
    std::memcpy(&s, &bits, sizeof s);
    return s;
}

int16_t convertVia32(float y, int32_t scale)
{
    // nearbyint rounds in the current floating-point rounding mode, so tests set the mode with
    // fesetround to get floor, ceiling or truncation.
    const float r = std::nearbyint(y * scaleFactor(scale));
    // Comparisons with NaN are false, so NaN falls to INT32_MIN along with out-of-range values.
    // For example, 2147483648.0f gives -32768, while 2147483520.0f converts and saturates to
    // 32767.
    const int32_t v = (r >= -2147483648.0f && r < 2147483648.0f) ? int32_t(r) : std::numeric_limits<int32_t>::min();
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

int16_t convertVia64(float y, int32_t scale)
{
    const float r = std::nearbyint(y * scaleFactor(scale));
    // The bounds are exactly -2^63 and 2^63, so a value like 3e9 converts here and saturates to
    // 32767, where convertVia32 gives -32768.
    const int64_t v = (r >= -9223372036854775808.0f && r < 9223372036854775808.0f)
                          ? int64_t(r)
                          : std::numeric_limits<int64_t>::min();
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

void xAR(const int16_t* src, float* work, int64_t len, const float* taps, int32_t N)
{
    // lanes is the number of outputs in whole groups of four; outputs past it, for orders of 4 and
    // up, use the plain sequential sum.
    const int64_t lanes = len / 4 * 4;
    for (int64_t i = 0; i < len; ++i) {
        // src[i + N] is the current input x(i) and src[i] is x(i - N), so src must hold len + N
        // samples. P(j) weights src[i + j] by b_{N-j}, taken from lane 0 of its four copies.
        const auto P = [&](int32_t j) { return float(src[i + j]) * taps[4 * (N - j)]; };
        float S = 0.0f;
        if (N == 0)
            S = P(0);
        else if (N == 1)
            S = P(0) + P(1);
        else if (N == 2)
            S = (P(0) + P(1)) + P(2);
        else if (N == 3)
            S = (P(0) + P(1)) + (P(3) + P(2));
        else if (i >= lanes)
            for (int32_t j = 0; j <= N; ++j)
                S = S + P(j);
        else {
            int32_t j = 0;
            // Groups of four terms are added as (P(j) + P(j+1)) + (P(j+3) + P(j+2)). The remainder
            // r = N + 1 - j then has its own grouping, and none when N + 1 is a multiple of four.
            for (; j + 4 <= N + 1; j += 4)
                S = S + ((P(j) + P(j + 1)) + (P(j + 3) + P(j + 2)));
            const int32_t r = N + 1 - j;
            if (r == 1)
                S = S + P(j);
            else if (r == 2)
                S = S + (P(j) + P(j + 1));
            else if (r == 3)
                S = (S + P(j + 2)) + (P(j) + P(j + 1));
        }
        work[i] = S;
    }
}

void yAR(const float* work, float* hist, int64_t len, const float* taps, int32_t N, int16_t* dst, int32_t scale)
{
    const int64_t lanes = len / 4 * 4;
    int64_t n = 0;
    for (; n < lanes; n += 4) {
        float out[4];
        for (int j = 0; j < 4; ++j) {
            // hist[N + n] holds y(n), so H(k) is y(n-1-k) weighted by lane j of history vector k.
            // Only entries below index n + N are read.
            const auto H = [&](int32_t k) { return hist[n + N - 1 - k] * taps[4 * k + j]; };
            const float W0 = work[n] * taps[4 * N + j];
            const float W1 = work[n + 1] * taps[4 * (N + 1) + j];
            const float W2 = work[n + 2] * taps[4 * (N + 2) + j];
            // w(n+3) is added unmultiplied on lane 3 and as an exact zero on the others, so an
            // infinity or NaN there reaches only y(n+3). The other work values are multiplied by
            // zero weights in earlier lanes, which spreads a non-finite value to the whole step.
            const float W3 = j == 3 ? work[n + 3] : 0.0f;
            float y;
            if (N == 1)
                y = (H(0) + W0) + ((W1 + W2) + W3);
            else if (N == 2)
                y = (H(1) + H(0)) + ((W0 + W1) + (W2 + W3));
            else if (N == 3)
                y = ((H(2) + H(1)) + W3) + ((H(0) + W0) + (W1 + W2));
            else if (N == 4)
                y = ((H(3) + H(2)) + (H(1) + H(0))) + ((W0 + W1) + (W2 + W3));
            else {
                float S = 0.0f;
                int32_t k = N - 1;
                for (; k + 1 > 4; k -= 4)
                    S = S + ((H(k) + H(k - 1)) + (H(k - 2) + H(k - 3)));
                const int32_t r = k + 1;
                if (r == 1)
                    y = S + (((H(0) + W0) + W3) + (W1 + W2));
                else if (r == 2)
                    y = S + ((H(1) + H(0)) + ((W0 + W1) + (W2 + W3)));
                else if (r == 3)
                    y = (S + W3) + ((W1 + W2) + ((H(2) + H(1)) + (H(0) + W0)));
                else
                    y = S + (((H(3) + H(2)) + (H(1) + H(0))) + ((W0 + W1) + (W2 + W3)));
            }
            out[j] = y;
        }
        // The four outputs are stored only after all lanes are computed, since every lane depends
        // only on history before the step.
        for (int j = 0; j < 4; ++j) {
            hist[n + N + j] = out[j];
            dst[n + N + j] = convertVia32(out[j], scale);
        }
    }
    for (; n < len; ++n) {
        // Single outputs use lane 0, y(n) = w(n) + sum of c_{k+1} y(n-1-k), and read the outputs
        // stored just before them.
        const auto G = [&](int32_t k) { return hist[n + N - 1 - k] * taps[4 * k]; };
        const float w = work[n];
        float y;
        if (N == 1)
            y = G(0) + w;
        else if (N == 2)
            y = G(0) + (w + G(1));
        else if (N == 3)
            y = (G(0) + G(1)) + (w + G(2));
        else if (N == 4)
            y = (G(0) + G(1)) + ((G(2) + G(3)) + w);
        else {
            float S = 0.0f;
            for (int32_t k = N - 1; k >= 0; --k)
                S = S + G(k);
            y = S + w;
        }
        hist[n + N] = y;
        dst[n + N] = convertVia32(y, scale);
    }
}

float arOne(int16_t in, const float* raw, float* d, int32_t N, int16_t* dst, int32_t scale)
{
    const float x = float(in);
    float y;
    if (N == 0) {
        y = x * raw[0];
    } else {
        // This is the transposed form: d[N-1] takes d[N], which callers keep at zero, and only d[0
        // .. N-1] are written. At order 0 the delay line is never touched, so it may be null.
        y = (raw[0] * x) + d[0];
        for (int32_t i = 0; i < N; ++i)
            d[i] = ((raw[i + 1] * x) - (raw[N + i + 1] * y)) + d[i + 1];
    }
    *dst = convertVia64(y, scale);
    return y;
}

void xBQ(const int16_t* src, float* work, int64_t len, const float* taps)
{
    // The source is offset by 2: src[i + 2] is x(i) and is weighted by b0 (taps[0]), with taps[4]
    // = b1 and taps[8] = b2.
    for (int64_t i = 0; i < len; ++i)
        work[i] = ((float(src[i]) * taps[8]) + (float(src[i + 1]) * taps[4])) + (float(src[i + 2]) * taps[0]);
}

void yBQ(const float* work, float* hist, int64_t len, const float* taps, int16_t* dst, int32_t scale)
{
    const int64_t lanes = len / 4 * 4;
    // y1 and y2 carry y(n-1) and y(n-2) in every lane, starting from hist[1] and hist[0].
    float y1[4], y2[4], out[4] = {};
    for (int j = 0; j < 4; ++j) {
        y1[j] = hist[1];
        y2[j] = hist[0];
    }
    for (int64_t n = 0; n < lanes; n += 4) {
        for (int j = 0; j < 4; ++j) {
            const float H0 = y1[j] * taps[j];
            const float H1 = y2[j] * taps[4 + j];
            const float W0 = work[n] * taps[8 + j];
            const float W1 = work[n + 1] * taps[12 + j];
            const float W2 = work[n + 2] * taps[16 + j];
            const float W3 = j == 3 ? work[n + 3] : 0.0f;
            out[j] = (H1 + H0) + ((W0 + W1) + (W2 + W3));
            // dst is written on every step but hist is not; the step's last two outputs become the
            // broadcast history for the next step.
            dst[n + 2 + j] = convertVia32(out[j], scale);
        }
        for (int j = 0; j < 4; ++j) {
            y1[j] = out[3];
            y2[j] = out[2];
        }
    }
    // Only the last step's four outputs go back to hist, at lanes-2 .. lanes+1, so the tail and
    // callers find y(len-2) and y(len-1) there. For len 9 these are hist[6 .. 9], and the tail
    // then writes hist[10].
    if (lanes > 0)
        for (int j = 0; j < 4; ++j)
            hist[lanes - 2 + j] = out[j];
    for (int64_t n = lanes; n < len; ++n) {
        // The tail weights y(n-2) = hist[n] by c2 (taps[4]) and y(n-1) = hist[n+1] by c1
        // (taps[0]). When lanes is 0 these are the entry values.
        const float y = (work[n] + hist[n] * taps[4]) + hist[n + 1] * taps[0];
        hist[n + 2] = y;
        dst[n + 2] = convertVia32(y, scale);
    }
}

int16_t bqOne(int16_t x, const float* taps, float* d, int32_t sections, int32_t scale)
{
    float u = float(x);
    for (int32_t k = 0; k < sections; ++k) {
        const float* t = taps + 8 * k;
        float* dk = d + 2 * k;
        const float y = (t[0] * u) + dk[0];
        // t[4] and t[5] hold -a1 and -a2, so adding their products applies the recursion. t[3],
        // t[6] and t[7] are never read.
        const float d0 = ((t[1] * u) + dk[1]) + (t[4] * y);
        // The explicit + 0.0f keeps the kernel's grouping; under round to nearest it also turns a
        // -0 product into +0.
        const float d1 = ((t[2] * u) + 0.0f) + (t[5] * y);
        dk[0] = d0;
        dk[1] = d1;
        u = y;
    }
    return convertVia32(u, scale);
}

}  // namespace model32f16s
