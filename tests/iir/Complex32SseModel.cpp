/*
 * Scalar float models of the two passes of the SSE single-precision complex kernels, for comparing
 * with them bit for bit. prepareTaps turns long-double b and a into float taps, each rounded once,
 * with the recursion unrolled over four outputs. xTapTable32 and yTapTable32 lay those taps out as
 * the kernels' tables. modelXPass and modelYPass compute outputs from the same PreparedTaps. Every
 * product is spelled out as two halves, and the halves are added in a fixed grouping per order,
 * position and step, because reordering float additions changes the low bits. modelToInt16 models
 * the per-part conversion to 16 bits.
 */
#include "Complex32SseModel.h"

#include <cmath>

namespace complex32ssetest {

namespace {

/// A complex float whose sum is two float additions, nothing else: the model
/// spells every product out itself.
struct Z {
    float re = 0, im = 0;
};

// Componentwise, so (a + b) + c and a + (b + c) may round differently; the callers' parentheses
// fix the order of every sum.
Z operator+(Z a, Z b)
{
    return {a.re + b.re, a.im + b.im};
}

Z toZ(CF v)
{
    return {v.real(), v.imag()};
}

CF toCF(Z v)
{
    return {v.re, v.im};
}

/// The halves of b*u in the x pass: A = (b.re*u.re, b.re*u.im),
/// B = (-b.im*u.im, b.im*u.re).
Z halfA(CF b, Z u)
{
    // A + B is b*u: real part b.re*u.re - b.im*u.im, imaginary part b.re*u.im + b.im*u.re, each
    // finished by one addition.
    return {b.real() * u.re, b.real() * u.im};
}

Z halfB(CF b, Z u)
{
    return {-b.imag() * u.im, b.imag() * u.re};
}

/// c*v as the y pass's four-output steps form it: per part, the product with
/// v.re plus the product with v.im.
Z times(CF c, Z v)
{
    // Example: c = i, v = (3, 4) gives (3*0 + 4*-1, 3*1 + 4*0) = (-4, 3).
    return {v.re * c.real() + v.im * -c.imag(), v.re * c.imag() + v.im * c.real()};
}

/// The halves of c*v in a single output: H1 = (v.re*c.re, v.re*c.im),
/// H2 = (v.im*-c.im, v.im*c.re).
Z h1(CF c, Z v)
{
    return {v.re * c.real(), v.re * c.imag()};
}

Z h2(CF c, Z v)
{
    return {v.im * -c.imag(), v.im * c.real()};
}

// In round-to-nearest, -0 + +0 is +0. A sum that starts from this value therefore ends at +0 when
// every term is -0, while a grouping that starts from a term keeps -0.
const Z kPlusZero{0.0f, 0.0f};

/// One x-pass output; u(i) is x[n + i]. `paired`: the output is computed in
/// a step of two (orders 4 and more only).
template <typename U>
Z xOutput(const PreparedTaps& t, U u, bool paired)
{
    // u(N - j) pairs b[j] with x[n + N - j], so b[0] weights the newest sample.
    const int32_t N = t.N;
    const auto A = [&](int32_t j) { return halfA(t.b[size_t(j)], u(N - j)); };
    const auto B = [&](int32_t j) { return halfB(t.b[size_t(j)], u(N - j)); };
    // Orders 0 to 3 have a single fixed tree each, whatever `paired` says.
    switch (N) {
    case 0: return A(0) + B(0);
    case 1: return (A(1) + B(1)) + (A(0) + B(0));
    case 2: return (A(2) + A(1)) + ((A(0) + B(2)) + (B(1) + B(0)));
    case 3: return ((A(3) + A(2)) + (A(1) + A(0))) + ((B(3) + B(2)) + (B(1) + B(0)));
    default: break;
    }
    Z s = kPlusZero;
    if (!paired) {
        // Unpaired outputs of order 4 and up add strictly left to right, from b[N] down, A before
        // B for each tap.
        for (int32_t j = N; j >= 0; --j)
            s = (s + A(j)) + B(j);
        return s;
    }
    int32_t j = N;
    // Groups of four taps are taken from the top. N = 6 takes j = 6..3 and leaves j = 2 for the
    // three-tap tail. N = 7 takes two groups and ends at j = -1, so no tail is added.
    for (; j >= 3; j -= 4) {
        s = s + ((A(j) + A(j - 1)) + (A(j - 2) + A(j - 3)));
        s = s + ((B(j) + B(j - 1)) + (B(j - 2) + B(j - 3)));
    }
    if (j == 2)
        s = (s + (B(1) + B(0))) + ((A(2) + A(1)) + (A(0) + B(2)));
    else if (j == 1)
        s = s + ((A(1) + A(0)) + (B(1) + B(0)));
    else if (j == 0)
        s = s + (A(0) + B(0));
    return s;
}

}  // namespace

PreparedTaps prepareTaps(const std::vector<CL>& b, const std::vector<CL>& a)
{
    // The order comes from a alone; b is read whole.
    const int32_t N = int32_t(a.size()) - 1;
    // a'm = -am/a0, zero beyond the order.
    std::vector<CL> ap(size_t(N) + 8, CL(0));
    for (int32_t m = 1; m <= N; ++m)
        ap[size_t(m)] = -a[size_t(m)] / a[0];
    // Each coefficient is rounded to float exactly once, after all the long-double arithmetic.
    const auto round = [](CL v) { return CF(float(v.real()), float(v.imag())); };
    PreparedTaps t;
    t.N = N;
    for (const CL& bj : b)
        t.b.push_back(round(bj / a[0]));
    // r[j] = a'(k+j) + sum over i = 1..j of a'i*r[j-i] substitutes the earlier outputs of the
    // step. Example with N = 1 and a'1 = c: R[0] = (c, c², c³, c⁴).
    for (int32_t k = 1; k <= N; ++k) {
        std::array<CL, 4> r;
        for (int32_t j = 0; j < 4; ++j) {
            r[size_t(j)] = ap[size_t(k + j)];
            for (int32_t i = 1; i <= j; ++i)
                r[size_t(j)] += ap[size_t(i)] * r[size_t(j - i)];
        }
        t.R.push_back({round(r[0]), round(r[1]), round(r[2]), round(r[3])});
    }
    // W[0] = 1 and W[j] = sum over i of a'i*W[j-i]. For N = 1 this gives (1, c, c², c³).
    std::array<CL, 4> w{CL(1), CL(0), CL(0), CL(0)};
    for (int32_t j = 1; j < 4; ++j)
        for (int32_t i = 1; i <= j; ++i)
            w[size_t(j)] += ap[size_t(i)] * w[size_t(j - i)];
    t.W = {round(w[0]), round(w[1]), round(w[2]), round(w[3])};
    return t;
}

std::vector<iircomplex32sse::FloatXTap> xTapTable32(const PreparedTaps& taps)
{
    std::vector<iircomplex32sse::FloatXTap> table;
    for (const CF& b : taps.b)
        table.push_back({{b.real(), b.real(), b.real(), b.real()}, {-b.imag(), b.imag(), -b.imag(), b.imag()}});
    return table;
}

namespace {

iircomplex32sse::FloatPairTap pairTap(CF c, CF e)
{
    // v.re broadcast times the first four floats gives h1 for c and e side by side; v.im broadcast
    // times the second four gives h2.
    return {{c.real(), c.imag(), e.real(), e.imag()}, {-c.imag(), c.real(), -e.imag(), e.real()}};
}

iircomplex32sse::YTapRow row(const std::array<CF, 4>& r)
{
    // Outputs 0 and 1 go in the first pair, outputs 2 and 3 in the second.
    return {pairTap(r[0], r[1]), pairTap(r[2], r[3])};
}

}  // namespace

std::vector<iircomplex32sse::YTapRow> yTapTable32(const PreparedTaps& taps)
{
    std::vector<iircomplex32sse::YTapRow> table;
    for (const auto& r : taps.R)
        table.push_back(row(r));
    // The W row comes after the N rows of R, so the table has N + 1 rows.
    table.push_back(row(taps.W));
    return table;
}

std::vector<CF> modelXPass(const std::vector<CF>& src, int64_t len, const PreparedTaps& taps)
{
    std::vector<CF> out(static_cast<size_t>(len));
    // Example: for len 7, outputs 0..5 are paired and output 6 is computed alone.
    const int64_t pairedEnd = len & ~int64_t(1);
    // Output n reads src[n .. n + N], so src must hold len + N values.
    for (int64_t n = 0; n < len; ++n)
        out[size_t(n)] = toCF(xOutput(
            taps, [&](int32_t i) { return toZ(src[size_t(n + i)]); }, n < pairedEnd));
    return out;
}

std::vector<CF> modelYPass(const std::vector<CF>& work, const std::vector<CF>& history, int64_t len,
                           const PreparedTaps& taps)
{
    const int32_t N = taps.N;
    // y holds the history followed by the outputs. History must have exactly N entries, so that
    // y[N + n] is output n.
    std::vector<Z> y;
    for (const CF& v : history)
        y.push_back(toZ(v));
    const auto R = [&](int32_t k, int32_t j) { return taps.R[size_t(k)][size_t(j)]; };
    const auto W = [&](int32_t j) { return taps.W[size_t(j)]; };
    const auto w = [&](int64_t i) { return toZ(work[size_t(i)]); };
    // Example: len 7 gives one step of four (outputs 0..3), then outputs 4..6 one at a time.
    const int64_t stepsEnd = len & ~int64_t(3);
    for (int64_t n = 0; n < stepsEnd; n += 4) {
        // k ≥ 1, so yk only reaches outputs before the step. The four outputs of a step depend on
        // history and work alone, never on each other.
        const size_t at = size_t(N + n);  // y(k) = y[at - k]
        const auto yk = [&](int32_t k) { return y[at - size_t(k)]; };
        for (int32_t j = 0; j < 4; ++j) {
            const bool secondPair = j >= 2;
            const int32_t slot = j % 2;
            // History terms of output j.
            Z s;
            // Orders 1 and 2 have fixed groupings, and the order of the pair swaps for outputs 2
            // and 3.
            if (N == 1) {
                s = times(R(0, j), yk(1));
            } else if (N == 2) {
                s = secondPair ? times(R(0, j), yk(1)) + times(R(1, j), yk(2))
                               : times(R(1, j), yk(2)) + times(R(0, j), yk(1));
            } else {
                s = kPlusZero;
                // Pairs (k, k + 1) run from the top. For N = 3, the pair reads yk(2) and yk(3),
                // then k = -1 adds R(0)·yk(1) alone. For N = 4, pairs at k = 2 and k = 0 leave
                // nothing over.
                int32_t k = N - 2;
                for (; k >= 0; k -= 2)
                    s = s + (secondPair ? times(R(k, j), yk(k + 1)) + times(R(k + 1, j), yk(k + 2))
                                        : times(R(k + 1, j), yk(k + 2)) + times(R(k, j), yk(k + 1)));
                if (k == -1)
                    s = s + times(R(0, j), yk(1));
            }
            s = s + times(W(j), w(n));
            // w[n+1] weighs W[1] = a'1 = R[0][0] in y[n+2], and W[2] = a'1² + a'2 = R[0][1] in
            // y[n+3]. w[n+2] weighs W[slot] in output 2 + slot.
            if (secondPair)
                s = (s + times(R(0, slot), w(n + 1))) + times(W(slot), w(n + 2));
            // (0, w[n+1]) or (0, w[n+3]): +0 for the pair's first output.
            s = s + (slot == 1 ? w(n + (secondPair ? 3 : 1)) : kPlusZero);
            // Outputs are appended in order, so the next step's yk sees these four.
            y.push_back(s);
        }
    }
    // The remaining len % 4 outputs use only R[k][0] = a'(k+1), together with outputs already
    // pushed.
    for (int64_t n = stepsEnd; n < len; ++n) {
        const size_t at = size_t(N + n);
        const auto yk = [&](int32_t k) { return y[at - size_t(k)]; };
        const auto c = [&](int32_t k) { return R(k, 0); };
        Z out;
        if (N == 1) {
            out = h1(c(0), yk(1)) + (w(n) + h2(c(0), yk(1)));
        } else if (N == 2) {
            out = (h1(c(0), yk(1)) + h1(c(1), yk(2))) + (w(n) + (h2(c(0), yk(1)) + h2(c(1), yk(2))));
        } else {
            // From order 3 on, a single output starts at +0 and adds w[n] last.
            out = kPlusZero;
            for (int32_t k = N - 1; k >= 0; --k)
                out = out + (h1(c(k), yk(k + 1)) + h2(c(k), yk(k + 1)));
            out = out + w(n);
        }
        y.push_back(out);
    }
    std::vector<CF> outputs;
    // The history is dropped, leaving exactly len outputs.
    for (size_t i = size_t(N); i < y.size(); ++i)
        outputs.push_back(toCF(y[i]));
    return outputs;
}

int16_t modelToInt16(float v, int32_t s)
{
    // Scaling by 2^-s is exact unless it overflows or underflows. Example: v = 5, s = 1 gives 2.5,
    // which nearbyint rounds to 2 under the default round-to-nearest-even mode.
    const float scaled = v * std::ldexp(1.0f, -s);
    // NaN fails both range comparisons below, so it is caught before the cast.
    if (std::isnan(scaled))
        return -32768;
    const float rounded = std::nearbyint(scaled);
    // Clamping comes before the cast, since converting an out-of-range float to an integer is
    // undefined; +inf gives 32767 here.
    if (rounded >= 32767.0f)
        return 32767;
    if (rounded <= -32768.0f)
        return -32768;
    return int16_t(rounded);
}

}  // namespace complex32ssetest
