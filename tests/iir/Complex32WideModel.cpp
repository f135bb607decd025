/*
 * Scalar models of the feed-forward and recursive stages of complex filters with float taps, which
 * add every product in a fixed association order, plus builders of the 16-float tap blocks those
 * models read. feedForwardTaps lays out each coefficient so that pairing a sample's parts with the
 * block's two halves yields a complex product. feedForwardModel sums these products per output,
 * with a grouping chosen by order, block position and step kind. recursionMatrix expands feedback
 * coefficients into weights that make four outputs at once. recursionModel consumes those weights,
 * and the 16sc entry points widen their inputs and round their outputs with convertPart.
 */
#include "Complex32WideModel.h"

#include <cmath>
#include <cstring>

namespace iirtest::complex32wide {

namespace {

/// Writes the 16-float lane form of the per-output weights d[0 .. 3]: values
/// 2i, 2i + 1 hold (Re d_i, Im d_i), values 8 + 2i, 9 + 2i hold (-Im d_i, Re d_i).
void putLaneForm(float* block, const Complex (&d)[4])
{
    for (int i = 0; i < 4; ++i) {
        block[2 * i] = float(d[i].real());
        block[2 * i + 1] = float(d[i].imag());
        // For a sample (y_r, y_i), y_r times the first half plus y_i times the second half gives,
        // for part 0, y_r·Re d − y_i·Im d and, for part 1, y_r·Im d + y_i·Re d: the two parts of
        // d_i·y.
        block[8 + 2 * i] = float(-d[i].imag());
        block[9 + 2 * i] = float(d[i].real());
    }
}

/// Where a feed-forward output is made: in a 256-bit step of an aligned
/// source (or any 16sc step), a 128-bit step of a misaligned 32fc source, or
/// one at a time.
enum class Step { Wide, Half, Single };

/// Part `c` (0 real, 1 imaginary) of feed-forward output i at lane position p.
/// `x` are the samples as float pairs.
float feedForwardPart(const float* x, int64_t i, int p, int c, const float* taps, int32_t order, Step step)
{
    // A_k = (Re v * R[2p], Im v * R[2p+1]), B_k = (Im v * I[2p], Re v * I[2p+1]).
    const auto A = [&](int32_t k) { return x[2 * (i + order - k) + c] * taps[16 * k + 2 * p + c]; };
    // Tap k meets sample i + order − k of x, whose first `order` samples are history. B reads the
    // other part of that sample, so A + B is part c of the complex product b_k·x.
    const auto B = [&](int32_t k) { return x[2 * (i + order - k) + 1 - c] * taps[16 * k + 8 + 2 * p + c]; };
    const auto P = [&](int32_t k) { return A(k) + B(k); };
    if (order == 0)
        return P(0);
    if (order == 1)
        return P(1) + P(0);
    if (order == 2)
        return step == Step::Wide ? (P(2) + P(1)) + P(0) : (A(2) + A(1)) + ((A(0) + B(2)) + (B(1) + B(0)));
    if (order == 3)
        return step == Step::Wide ? (P(3) + P(2)) + (P(1) + P(0))
                                  : ((A(3) + A(2)) + (A(1) + A(0))) + ((B(3) + B(2)) + (B(1) + B(0)));
    // Starting from +0 makes a Single sum of all −0 products come out +0, since +0 + −0 is +0
    // under round to nearest.
    float s = +0.0f;
    if (step == Step::Single) {
        for (int32_t k = order; k >= 0; --k)
            s = (s + A(k)) + B(k);
        return s;
    }
    // For order 9 there are ten products: two groups of four (taps 9..6, then 5..2) and a
    // remainder r = 2 (taps 1, 0).
    const int32_t groups = (order + 1) / 4;
    const int32_t r = (order + 1) % 4;
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t L = order - 4 * g;
        if (step == Step::Wide)
            s = ((P(L) + P(L - 1)) + (P(L - 2) + P(L - 3))) + s;
        else
            s = (s + ((A(L) + A(L - 1)) + (A(L - 2) + A(L - 3)))) + ((B(L) + B(L - 1)) + (B(L - 2) + B(L - 3)));
    }
    if (step == Step::Wide) {
        if (r == 3)
            s = ((P(2) + P(1)) + P(0)) + s;
        else if (r == 2)
            s = (P(1) + P(0)) + s;
        else if (r == 1)
            s = P(0) + s;
    } else {
        if (r == 3)
            s = (s + (B(1) + B(0))) + ((A(2) + A(1)) + (A(0) + B(2)));
        else if (r == 2)
            s = s + ((A(1) + A(0)) + (B(1) + B(0)));
        else if (r == 1)
            s = s + P(0);
    }
    return s;
}

/// The feed-forward model on samples already converted to float pairs.
void feedForwardModel(const float* x, float* work, int64_t len, const float* taps, int32_t order, bool wide)
{
    // Outputs made in block steps, and the outputs of one step's vector.
    const int64_t blockOf = order == 1 ? 16 : (order == 0 || order == 2) ? 8 : 4;
    // Outputs before `blocks` use block steps; for order 3 and len 10, blockOf 4 gives blocks 8,
    // so outputs 8 and 9 take the Single path at lane 0.
    const int64_t blocks = len - len % blockOf;
    // The lane position p = i % lanes picks the float pair 2p inside each tap block.
    const int lanes = order == 0 ? 2 : order == 1 ? 4 : wide ? 4 : 2;
    const Step blockStep = order <= 1 || wide ? Step::Wide : Step::Half;
    for (int64_t i = 0; i < len; ++i) {
        const bool inBlock = i < blocks;
        for (int c = 0; c < 2; ++c)
            work[2 * i + c] = feedForwardPart(x, i, inBlock ? int(i % lanes) : 0, c, taps, order,
                                              inBlock ? blockStep : Step::Single);
    }
}

/// The recursion over the unscaled outputs y (history first, 2 floats per
/// output); returns how many outputs the four-output steps made.
int64_t recursionModel(const float* work, std::vector<float>& y, int64_t len, const float* taps, int32_t order)
{
    // Blocks 0 .. order−1 weight earlier outputs, split into the halves U and V. Blocks order ..
    // order+2 (Q, Qs) weight the step's own sums.
    const auto U = [&](int32_t j, int i, int c) { return taps[16 * (j - 1) + 2 * i + c]; };
    const auto V = [&](int32_t j, int i, int c) { return taps[16 * (j - 1) + 8 + 2 * i + c]; };
    const auto Q = [&](int r, int i, int c) { return taps[16 * (order + r) + 2 * i + c]; };
    const auto Qs = [&](int r, int i, int c) { return taps[16 * (order + r) + 8 + 2 * i + c]; };
    // For len 10 this gives steps 8: two four-output steps, then two single outputs.
    const int64_t steps = len - len % 4;
    for (int64_t m = 0; m < steps; m += 4) {
        float out[8];
        for (int i = 0; i < 4; ++i) {
            for (int c = 0; c < 2; ++c) {
                // E(j) is output m − j, with history stored before output 0, weighted for lane i.
                const auto E = [&](int32_t j) {
                    const float* h = &y[size_t(2 * (order + m - j))];
                    return h[0] * U(j, i, c) + h[1] * V(j, i, c);
                };
                // Block order+r is zero in lanes up to r. So for lane 0 all three D terms have
                // zero weights, and for lane 3 they carry h3, h2, h1.
                const auto D = [&](int r) { return work[2 * (m + r)] * Q(r, i, c) + work[2 * (m + r) + 1] * Qs(r, i, c); };
                const float W = work[2 * (m + i) + c];
                float s;
                if (order == 1) {
                    s = (E(1) + W) + ((D(1) + D(0)) + D(2));
                } else if (order == 2) {
                    s = ((((E(1) + E(2)) + D(0)) + W) + D(1)) + D(2);
                } else {
                    s = +0.0f;
                    // Adds pairs downward from `order`. For order 5, j = 5 adds E4 and E5, j = 3
                    // adds E2 and E3, and E(1) follows at the odd branch.
                    for (int32_t j = order; j >= 2; j -= 2) {
                        s = E(j - 1) + s;
                        s = E(j) + s;
                    }
                    if (order % 2 == 0) {
                        s = (s + W) + ((D(1) + D(0)) + D(2));
                    } else {
                        s = E(1) + s;
                        s = s + D(0);
                        s = s + W;
                        s = D(1) + s;
                        s = s + D(2);
                    }
                }
                out[2 * i + c] = s;
            }
        }
        // All eight values are written only after the step is complete, because E reads just
        // outputs before m. The next step then reads these four.
        std::memcpy(&y[size_t(2 * (order + m))], out, sizeof out);
    }
    // Lane 0 of block j−1 holds h0·c_j = c_j, so single outputs use the plain coefficients and no
    // Q block.
    for (int64_t n = steps; n < len; ++n) {
        for (int c = 0; c < 2; ++c) {
            const auto e = [&](int32_t j) {
                const float* h = &y[size_t(2 * (order + n - j))];
                return h[0] * U(j, 0, c) + h[1] * V(j, 0, c);
            };
            const float w = work[2 * n + c];
            float s;
            if (order == 1) {
                const float* h = &y[size_t(2 * n)];
                s = h[0] * U(1, 0, c) + (w + h[1] * V(1, 0, c));
            } else if (order == 2) {
                s = (e(1) + w) + e(2);
            } else {
                s = +0.0f;
                // Adds the oldest output first, then the sum w last.
                for (int32_t j = order; j >= 1; --j)
                    s = s + e(j);
                s = s + w;
            }
            y[size_t(2 * (order + n) + c)] = s;
        }
    }
    return steps;
}

}  // namespace

// Each tap becomes 16 floats: eight copies of Re b_k, then four (−Im b_k, Im b_k) pairs. An empty
// b gives an empty vector.
std::vector<float> feedForwardTaps(const std::vector<Complex>& b)
{
    std::vector<float> taps(16 * b.size());
    for (size_t k = 0; k < b.size(); ++k) {
        for (size_t v = 0; v < 8; ++v)
            taps[16 * k + v] = float(b[k].real());
        for (size_t v = 8; v < 16; v += 2) {
            taps[16 * k + v] = float(-b[k].imag());
            taps[16 * k + v + 1] = float(b[k].imag());
        }
    }
    return taps;
}

// h is the impulse response: h0 = 1 and h_i = Σ c_q·h_{i−q}. For c1 = 0.5 at order 1, h = 1, 0.5,
// 0.25, 0.125, and block 0 holds g_i = h_i·c1 = 0.5, 0.25, 0.125, 0.0625.
std::vector<float> recursionMatrix(const std::vector<Complex>& c)
{
    const int32_t order = int32_t(c.size()) - 1;
    const auto tap = [&](int32_t j) { return j >= 1 && j <= order ? c[size_t(j)] : Complex(0); };
    // The first four terms of the recursion's impulse response.
    Complex h[4] = {Complex(1)};
    for (int i = 1; i < 4; ++i)
        for (int q = 1; q <= i; ++q)
            h[i] += tap(q) * h[i - q];
    std::vector<float> matrix(16 * size_t(order + 3));
    for (int32_t j = 1; j <= order; ++j) {
        Complex g[4];
        for (int i = 0; i < 4; ++i)
            for (int r = 0; r <= i; ++r)
                g[i] += h[i - r] * tap(j + r);
        putLaneForm(&matrix[16 * size_t(j - 1)], g);
    }
    // Lanes i > r get h[i−r] while lower lanes stay zero, so sum m + r reaches only the later
    // outputs of its step.
    for (int r = 0; r < 3; ++r) {
        Complex q[4];
        for (int i = r + 1; i < 4; ++i)
            q[i] = h[i - r];
        putLaneForm(&matrix[16 * size_t(order + r)], q);
    }
    return matrix;
}

void modelFeedForward32fc(const float* src, float* work, int64_t len, const float* taps, int32_t order, bool wideSteps)
{
    feedForwardModel(src, work, len, taps, order, wideSteps);
}

void modelFeedForward16sc(const int16_t* src, float* work, int64_t len, const float* taps, int32_t order)
{
    // The buffer holds `order` history samples and then len samples, two int16 parts each, all
    // widened to float.
    std::vector<float> x(size_t(2 * (len + order)));
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = float(src[k]);
    feedForwardModel(x.data(), work, len, taps, order, true);
}

void modelRecursion32fc(const float* work, float* dst, int64_t len, const float* taps, int32_t order)
{
    // The model works on a copy. Only the len outputs are copied back, leaving the history outputs
    // in dst as they were.
    std::vector<float> y(dst, dst + 2 * (order + len));
    recursionModel(work, y, len, taps, order);
    std::memcpy(dst + 2 * order, &y[size_t(2 * order)], size_t(len) * 2 * sizeof(float));
}

void modelRecursion16sc(const float* work, float* hist, int64_t len, const float* taps, int32_t order, int16_t* dst,
                        int32_t scale)
{
    std::vector<float> y(hist, hist + 2 * (order + len));
    const int64_t steps = recursionModel(work, y, len, taps, order);
    // Orders 1 and 2 keep only the last four-output step and the single
    // outputs in the history array.
    const int64_t firstKept = order <= 2 && steps > 0 ? steps - 4 : 0;
    for (int64_t i = firstKept; i < len; ++i)
        std::memcpy(hist + 2 * (order + i), &y[size_t(2 * (order + i))], 2 * sizeof(float));
    // Only the outputs are converted; the first `order` complex elements of dst stay untouched.
    for (int64_t k = 2 * order; k < 2 * (order + len); ++k)
        dst[k] = convertPart(y[size_t(k)], scale);
}

int16_t convertPart(float y, int32_t scale)
{
    // 0x3F800000 is 1.0f, and subtracting scale·2^23 lowers its exponent by scale, so scale 3
    // gives a factor of 0.125.
    const uint32_t bits = 0x3F800000u - uint32_t(scale) * 0x800000u;
    float factor;
    std::memcpy(&factor, &bits, sizeof factor);
    const float v = y * factor;
    // The negated test also catches NaN, which returns INT16_MIN like out-of-range values.
    if (!(v >= -2147483648.0f && v < 2147483648.0f))
        return INT16_MIN;
    // llrint follows the current rounding mode, and the clamp then saturates: 40000.4 becomes
    // 32767.
    const long long rounded = std::llrint(v);
    return int16_t(rounded > INT16_MAX ? INT16_MAX : rounded < INT16_MIN ? INT16_MIN : rounded);
}

}  // namespace iirtest::complex32wide
