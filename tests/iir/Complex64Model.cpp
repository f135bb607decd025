/*
 * Reproduces the complex kernels with 64fc taps one output at a time, so that the tests can match
 * their results bit for bit. The x functions write one complex feed-forward sum per output into
 * work. The y functions then read work and the order previous outputs and run the recursion, so an
 * x call comes before the matching y call over the same len and order. Outputs are split into
 * pairs and a possible lone last output, and each path fixes its own summation order. The second
 * output of a pair is computed straight from the history before the pair with the pair
 * coefficients, not from the first output.
 */
#include "Complex64Model.h"

#include <cstddef>
#include <vector>

namespace iirtest::c64model {

namespace {

struct Cx {
    double re, im;
};

Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }

/// The product of a four-double tap (t0, t1, t2, t3) and v.
Cx mul(const double* t, Cx v) { return {t[0] * v.re - t[2] * v.im, t[1] * v.re + t[3] * v.im}; }

/// s plus the product's halves one after the other.
Cx addHalves(Cx s, const double* t, Cx v) { return {(s.re + t[0] * v.re) - t[2] * v.im, (s.im + t[1] * v.re) + t[3] * v.im}; }

Cx load(const double* p) { return {p[0], p[1]}; }
Cx widen(const float* p) { return {double(p[0]), double(p[1])}; }
void store(double* p, Cx v)
{
    p[0] = v.re;
    p[1] = v.im;
}

// Sums start from +0.0 parts, so a sum whose terms are all -0.0 ends as +0.0.
constexpr Cx kPlusZero{0.0, 0.0};

/// Output i of len: lone (the odd last one), or the first or second of a pair.
enum class Slot { First, Second, Lone };

// With len 5, outputs 0 and 2 are First, 1 and 3 are Second and 4 is Lone; with an even len no
// output is Lone.
Slot slotOf(int64_t i, int64_t len)
{
    if (len % 2 == 1 && i == len - 1)
        return Slot::Lone;
    return i % 2 == 0 ? Slot::First : Slot::Second;
}

/// One output of the recursion with the paths of the 64fc data kernel; h(j)
/// is the output j before the pair (or lone output), w0 and w1 the sums.
template <typename H>
Cx recursionOutput(Slot slot, const H& h, Cx w0, Cx w1, const double* taps, int order, bool aligned)
{
    // Each lag j owns a row of 16 doubles: its tap A at offset 0 and its pair coefficient C at
    // offset 4, both in (Re, Im, Im, Re) form; the other eight doubles are never read.
    const auto A = [taps](int j) { return taps + 16 * (j - 1); };
    const auto C = [taps](int j) { return taps + 16 * (j - 1) + 4; };
    const auto Ah = [&](int j) { return mul(A(j), h(j)); };
    const auto Ch = [&](int j) { return mul(C(j), h(j)); };
    // The second output of a pair is sum C_j h(j) + w1 + A(1) w0, which equals A(1) times the
    // first output plus the rest of its own recursion; U is that A(1) w0 term.
    const Cx U = mul(A(1), w0);
    if (order == 1) {
        if (slot == Slot::Second)
            return (Ch(1) + w1) + U;
        return Ah(1) + w0;
    }
    if (order == 2) {
        if (slot != Slot::Second)
            return (Ah(2) + Ah(1)) + w0;
        return aligned ? ((Ch(1) + U) + Ch(2)) + w1 : ((Ch(1) + Ch(2)) + w1) + U;
    }
    // Order 4 on aligned data has its own grouping for all three slots; every other order above 2
    // takes the general loops below.
    if (order == 4 && aligned) {
        switch (slot) {
        case Slot::First: return Ah(1) + (((Ah(4) + w0) + Ah(3)) + Ah(2));
        case Slot::Second: return Ch(1) + ((((Ch(4) + w1) + Ch(3)) + Ch(2)) + U);
        case Slot::Lone: return (((Ah(4) + Ah(3)) + w0) + Ah(2)) + Ah(1);
        }
    }
    Cx s = kPlusZero;
    if (slot == Slot::Lone) {
        for (int j = order; j >= 1; --j)
            s = s + Ah(j);
        return s + w0;
    }
    int j = order;
    // Lags are taken two at a time from the highest down; for order 5 that is (5, 4), then (3, 2),
    // and j ends at 1, so lag 1 is added alone.
    for (; j >= 2; j -= 2)
        s = slot == Slot::First ? s + (Ah(j) + Ah(j - 1)) : (s + Ch(j - 1)) + Ch(j);
    if (j == 1)
        s = s + (slot == Slot::First ? Ah(1) : Ch(1));
    return slot == Slot::First ? s + w0 : (s + w1) + U;
}

/// Runs the recursion over len outputs, reading the history from `outputs`
/// (order previous values, then the new ones as they come).
std::vector<Cx> recursion(const double* work, std::vector<Cx> outputs, int64_t len, const double* taps, int order,
                          bool aligned)
{
    for (int64_t i = 0; i < len; ++i) {
        const Slot slot = slotOf(i, len);
        // m is the first output of the pair, so both outputs of a pair see the same history and
        // the same w0.
        const int64_t m = slot == Slot::Second ? i - 1 : i;
        // outputs begins with the order history values, so the output j places before m sits at
        // index order + m - j.
        const auto h = [&](int j) { return outputs[size_t(order + m - j)]; };
        // A lone output has no partner, so nothing past the last work value is read.
        const Cx w1 = slot == Slot::Lone ? kPlusZero : load(work + 2 * (m + 1));
        outputs.push_back(recursionOutput(slot, h, load(work + 2 * m), w1, taps, order, aligned));
    }
    return outputs;
}

}  // namespace

void xAR64fc(const double* src, double* work, int64_t len, const double* taps, int order, bool workAligned)
{
    // The first pass starts from its own first product; each later pass folds its products into
    // the running sum, with a grouping chosen by r and the slot.
    const int passLength = workAligned ? 8 : 4;
    for (int64_t i = 0; i < len; ++i) {
        // p_k: B_(order - k) times src[i + k], the oldest first.
        const auto p = [&](int k) { return mul(taps + 4 * (order - k), load(src + 2 * (i + k))); };
        const Slot slot = slotOf(i, len);
        Cx s = kPlusZero;
        if (slot == Slot::Lone) {
            for (int k = 0; k <= order; ++k)
                s = s + p(k);
            store(work + 2 * i, s);
            continue;
        }
        for (int first = 0; first <= order; first += passLength) {
            // r is the number of products left, capped at the pass length; order 9 gives passes of
            // 8 and 2 products when aligned, and 4, 4 and 2 when not.
            const int r = order + 1 - first < passLength ? order + 1 - first : passLength;
            const auto q = [&](int k) { return p(first + k); };
            if (first == 0) {
                s = q(0);
                for (int k = 1; k < r; ++k)
                    s = s + q(k);
            } else if (r == 1) {
                s = q(0) + s;
            } else if (r == 2) {
                s = (q(0) + q(1)) + s;
            } else {
                s = slot == Slot::First ? (q(0) + q(1)) + s : (q(0) + s) + q(1);
                for (int k = 2; k < r; ++k)
                    s = s + q(k);
            }
        }
        store(work + 2 * i, s);
    }
}

void yAR64fc(const double* work, double* dst, int64_t len, const double* taps, int order, bool dstAligned)
{
    std::vector<Cx> history;
    // The first order complex values of dst are the outputs before the block, and the new outputs
    // are stored right after them.
    for (int j = 0; j < order; ++j)
        history.push_back(load(dst + 2 * j));
    const std::vector<Cx> y = recursion(work, history, len, taps, order, dstAligned);
    for (int64_t i = 0; i < len; ++i)
        store(dst + 2 * (order + i), y[size_t(order + i)]);
}

void xAR64fc32fc(const float* src, double* work, int64_t len, const double* taps, int order)
{
    // From order 7 up, pairs start their sums from +0; a lone output of a block longer than one
    // adds each product's halves straight into the sum instead.
    const bool general = order >= 7;
    for (int64_t n = 0; n < len; ++n) {
        const auto term = [&](int k) { return mul(taps + 4 * k, widen(src + 2 * (n + order - k))); };
        const bool lone = len == 1 || slotOf(n, len) == Slot::Lone;
        Cx s = kPlusZero;
        if (lone && general && len > 1) {
            for (int k = order; k >= 0; --k)
                s = addHalves(s, taps + 4 * k, widen(src + 2 * (n + order - k)));
        } else if (lone || general) {
            for (int k = order; k >= 0; --k)
                s = s + term(k);
        } else {
            // Starting from the first product rather than from +0 keeps the sign of a -0.0
            // product.
            s = term(order);
            for (int k = order - 1; k >= 0; --k)
                s = s + term(k);
        }
        store(work + 2 * n, s);
    }
    // Behind the len sums, work also gets the order widened samples at positions len to len +
    // order - 1.
    if (order >= 2 && len >= 2)
        for (int64_t i = len; i < len + order; ++i)
            store(work + 2 * i, widen(src + 2 * i));
}

void yAR64fc32fc(const double* work, double* hist, int64_t len, const double* taps, int order, float* dst)
{
    std::vector<Cx> history;
    for (int j = 0; j < order; ++j)
        history.push_back(load(hist + 2 * j));
    const std::vector<Cx> y = recursion(work, history, len, taps, order, true);
    // For orders 1 and 2 hist gets only the outputs from pairOutputs - order on; with len 5 and
    // order 2 that is outputs 2, 3 and 4.
    const int64_t pairOutputs = len - len % 2;
    for (int64_t i = 0; i < len; ++i) {
        const Cx v = y[size_t(order + i)];
        dst[2 * (order + i)] = float(v.re);
        dst[2 * (order + i) + 1] = float(v.im);
        // Orders 1 and 2 keep only the last `order` outputs of the pairs.
        if (order > 2 || i >= pairOutputs - order)
            store(hist + 2 * (order + i), v);
    }
}

}  // namespace iirtest::c64model
