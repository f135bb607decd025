/*
 * Models the two passes of a complex filter on integer samples, plus the conversion of each
 * output, one double operation at a time. modelComplexFeedForward turns the input window into one
 * feed-forward sum per output. modelComplexRecursive adds the feedback of earlier outputs to those
 * sums, two outputs per step, and updates the caller's history. modelComplexStore turns each
 * unscaled output part into its integer. Each sum keeps a fixed order and starting value, because
 * either one changes the rounding and the sign of zero results.
 */
#include "ComplexIntModel.h"

#include <cmath>

namespace iirtest {

namespace {

using C = ModelComplex;

/// Four-double tap t times v: two products per part, then one difference
/// (real part) or one sum (imaginary part).
C modelProduct(const double* t, C v)
{
    return {t[0] * v.re - t[2] * v.im, t[1] * v.re + t[3] * v.im};
}

C modelSum(C a, C b)
{
    return {a.re + b.re, a.im + b.im};
}

/// s + t*v with each product half added on its own.
C modelAddHalves(C s, const double* t, C v)
{
    return {(s.re + t[0] * v.re) - t[2] * v.im, (s.im + t[1] * v.re) + t[3] * v.im};
}

// A sum seeded with this turns an all -0 result into +0, while a sum seeded with its first product
// keeps -0.
constexpr C kPositiveZero{0.0, 0.0};

}  // namespace

std::vector<ModelComplex> modelComplexFeedForward(const std::vector<ModelComplex>& x, int64_t len,
                                                  const double* taps, int32_t order)
{
    std::vector<C> work(size_t(len < 0 ? 0 : len));
    for (int64_t i = 0; i < len; ++i) {
        // Term r meets the r-th oldest sample of the window with tap order - r.
        const auto tap = [&](int32_t r) { return taps + 4 * (order - r); };
        // An output with no partner: the only one when len is 1, or the last one when len is odd
        // (len 5 makes i = 4 alone).
        const bool alone = len == 1 || (len % 2 == 1 && i == len - 1);
        C s = kPositiveZero;
        // There are three groupings. A lone output among several with order 8 or more adds each
        // product half separately. Other lone outputs, and all outputs at order 8 or more, add
        // whole products to +0. Everything else starts from the first product.
        if (alone && len > 1 && order >= 8) {
            for (int32_t r = 0; r <= order; ++r)
                s = modelAddHalves(s, tap(r), x[size_t(i + r)]);
        } else if (alone || order >= 8) {
            for (int32_t r = 0; r <= order; ++r)
                s = modelSum(s, modelProduct(tap(r), x[size_t(i + r)]));
        } else {
            s = modelProduct(tap(0), x[size_t(i)]);
            for (int32_t r = 1; r <= order; ++r)
                s = modelSum(s, modelProduct(tap(r), x[size_t(i + r)]));
        }
        work[size_t(i)] = s;
    }
    return work;
}

std::vector<ModelComplex> modelComplexRecursive(const std::vector<ModelComplex>& work, std::vector<ModelComplex>& hist,
                                                int64_t len, const double* taps, int32_t order)
{
    const int32_t n0 = order;
    // The whole sequence: the history, then the outputs as they are made.
    std::vector<C> y(hist.begin(), hist.begin() + order);
    y.resize(size_t(order + len));
    // Each feedback index k owns a 16-double block: c(k) is its first four doubles and d(k) the
    // next four.
    const auto c = [&](int32_t k) { return taps + 16 * k; };
    const auto d = [&](int32_t k) { return taps + 16 * k + 4; };
    const auto p = [](const double* t, C v) { return modelProduct(t, v); };
    const auto add = [](C a, C b) { return modelSum(a, b); };
    for (int64_t n = 0; n < len; n += 2) {
        // h(j): the output j steps before output n.
        const auto h = [&](int32_t j) { return y[size_t(n0 + n - j)]; };
        const C w0 = work[size_t(n)];
        C first;
        C second{};
        const bool pair = n + 1 < len;
        const C w1 = pair ? work[size_t(n + 1)] : C{};
        if (order == 1) {
            first = add(p(c(0), h(1)), w0);
            // The second output adds c(0)*w0 to its own d-weighted history, so it never reads the
            // first output it pairs with.
            second = add(add(p(d(0), h(1)), w1), p(c(0), w0));
        } else if (order == 2) {
            first = add(add(p(c(1), h(2)), p(c(0), h(1))), w0);
            second = add(add(add(p(d(0), h(1)), p(c(0), w0)), p(d(1), h(2))), w1);
        } else if (order == 4 && pair) {
            first = add(p(c(0), h(1)), add(add(add(p(c(3), h(4)), w0), p(c(2), h(3))), p(c(1), h(2))));
            const C sum = add(add(add(p(d(3), h(4)), w1), p(d(2), h(3))), p(d(1), h(2)));
            second = add(p(d(0), h(1)), add(sum, p(c(0), w0)));
        } else if (order == 4) {
            first = add(add(add(add(p(c(3), h(4)), p(c(2), h(3))), w0), p(c(1), h(2))), p(c(0), h(1)));
        } else if (pair) {
            C s = kPositiveZero;
            C t = kPositiveZero;
            int32_t j = order;
            // This walks the taps two at a time from the oldest; an odd order leaves j at 1 for
            // the newest output.
            for (; j >= 2; j -= 2) {
                s = add(s, add(p(c(j - 1), h(j)), p(c(j - 2), h(j - 1))));
                t = add(t, p(d(j - 2), h(j - 1)));
                t = add(t, p(d(j - 1), h(j)));
            }
            if (j == 1) {
                s = add(s, p(c(0), h(1)));
                t = add(t, p(d(0), h(1)));
            }
            first = add(s, w0);
            second = add(add(t, w1), p(c(0), w0));
        } else {
            C s = kPositiveZero;
            for (int32_t j = order; j >= 1; --j)
                s = add(s, p(c(j - 1), h(j)));
            first = add(s, w0);
        }
        y[size_t(n0 + n)] = first;
        if (pair)
            y[size_t(n0 + n + 1)] = second;
    }
    // Orders 1 and 2 keep the newest outputs in registers: they store only the
    // last `order` outputs of the pairs and an odd last output.
    const int64_t pairOutputs = len - len % 2;
    for (int64_t i = 0; i < len; ++i) {
        // With len 5 and order 2, pairOutputs is 4, so i = 2, 3 and 4 are stored; hist must hold
        // order + len elements.
        const bool stored = order > 2 || i >= pairOutputs - order || i == len - 1;
        if (stored)
            hist[size_t(order + i)] = y[size_t(order + i)];
    }
    return std::vector<C>(y.begin() + order, y.end());
}

int64_t modelComplexStore(double part, int32_t scale, double low, double high)
{
    double v = part * std::ldexp(1.0, -scale);
    // Comparisons with NaN are false, so NaN takes high here and passes the low clamp unchanged.
    v = v < high ? v : high;
    v = v > low ? v : low;
    // nearbyint follows the current rounding mode, so a part of 5 at scale 1 gives 2.5, which
    // becomes 2 to nearest and 3 upward.
    return int64_t(std::nearbyint(v));
}

}  // namespace iirtest
