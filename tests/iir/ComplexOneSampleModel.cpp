/*
 * Scalar models of the complex one-sample IIR steps, and builders for the tap tables those steps
 * read. roundedTaps divides every tap by a0 in long double and rounds each part once to T. The
 * table builders lay those taps out in the order each path reads them. modelDirectStep and
 * modelBiquadStep advance an interleaved delay vector by one sample, keeping the step's exact
 * grouping of operations; for float they pick the path by order (below 4) or by section count
 * (below 5). modelLoad and modelStore convert samples to and from the working precision, scaling,
 * rounding and saturating integer samples.
 */
#include "ComplexOneSampleModel.h"

#include <cmath>
#include <limits>

namespace iirtest {

namespace {

template <typename T>
Cplx<T> cplxAdd(Cplx<T> p, Cplx<T> q)
{
    return {p.re + q.re, p.im + q.im};
}

template <typename T>
Cplx<T> cplxNeg(Cplx<T> p)
{
    return {-p.re, -p.im};
}

/// t*u, each product rounded, then one subtraction and one addition.
template <typename T>
Cplx<T> cplxProduct(Cplx<T> t, Cplx<T> u)
{
    return {t.re * u.re - t.im * u.im, t.im * u.re + t.re * u.im};
}

/// t*u as the packed 32fc tables form it: t.re*u.re + (-t.im)*u.im. In a
/// directed rounding mode the rounded (-t.im)*u.im is not the negated
/// rounded t.im*u.im, so this differs from cplxProduct there.
Cplx<float> tableProduct(Cplx<float> t, Cplx<float> u)
{
    return {t.re * u.re + (-t.im) * u.im, t.im * u.re + t.re * u.im};
}

// Delay slot k is interleaved as d[2k] (real) and d[2k+1] (imaginary); a direct form of order N
// reads slots 0 to N, so it needs 2N+2 values.
template <typename T>
Cplx<T> delayAt(const std::vector<T>& d, size_t k)
{
    return {d[2 * k], d[2 * k + 1]};
}

template <typename T>
void setDelay(std::vector<T>& d, size_t k, Cplx<T> v)
{
    d[2 * k] = v.re;
    d[2 * k + 1] = v.im;
}

// Every tap takes four doubles, so the direct-form table of order N holds 4(2N+1) doubles, e.g. 20
// for N = 2.
void pushPaired(std::vector<double>& table, Cplx<double> t)
{
    table.insert(table.end(), {t.re, t.im, t.im, t.re});
}

/// A pair tap (c, e): c.re, c.im, e.re, e.im, -c.im, c.re, -e.im, e.re.
void pushPairTap(std::vector<float>& table, Cplx<float> c, Cplx<float> e)
{
    table.insert(table.end(), {c.re, c.im, e.re, e.im, -c.im, c.re, -e.im, e.re});
}

// ---- 64fc taps ----

Cplx<double> directStep64(const CplxTaps<double>& taps, Cplx<double> x, std::vector<double>& d)
{
    // The order comes from b alone; order 0 is a pure gain, y = b0*x, and leaves the delay
    // untouched.
    const size_t order = taps.b.size() - 1;
    Cplx<double> y = cplxProduct(taps.b[0], x);
    if (order == 0)
        return y;
    y = cplxAdd(delayAt(d, 0), y);
    // The loop runs in ascending k, so d[k+1] is read before it is overwritten. At k = N-1 it
    // reads slot N, which stays zero, so the last slot gets only the product terms.
    for (size_t k = 0; k < order; ++k) {
        const Cplx<double> terms = cplxAdd(cplxProduct(taps.b[k + 1], x), cplxProduct(cplxNeg(taps.a[k + 1]), y));
        setDelay(d, k, cplxAdd(delayAt(d, k + 1), terms));
    }
    return y;
}

Cplx<double> biquadStep64(const std::vector<CplxTaps<double>>& sections, Cplx<double> u, std::vector<double>& d)
{
    for (size_t s = 0; s < sections.size(); ++s) {
        const CplxTaps<double>& t = sections[s];
        // Each section owns four doubles, slots 2s and 2s+1. Both are read before either is
        // overwritten, so the order of the two setDelay calls does not matter.
        const Cplx<double> d0 = delayAt(d, 2 * s), d1 = delayAt(d, 2 * s + 1);
        const Cplx<double> b0 = t.b[0];
        // The delay part is added between the two products here, not after a full cplxProduct;
        // changing this grouping changes the rounded bits.
        const Cplx<double> y{(b0.re * u.re + d0.re) - b0.im * u.im, (b0.im * u.re + d0.im) + b0.re * u.im};
        setDelay(d, 2 * s, cplxAdd(cplxProduct(cplxNeg(t.a[1]), y), cplxAdd(d1, cplxProduct(t.b[1], u))));
        setDelay(d, 2 * s + 1, cplxAdd(cplxProduct(cplxNeg(t.a[2]), y), cplxProduct(t.b[2], u)));
        // The section output becomes the input of the next section; the last section's output is
        // the result.
        u = y;
    }
    return u;
}

// ---- 32fc taps ----

Cplx<float> directStep32(const CplxTaps<float>& taps, Cplx<float> x, std::vector<float>& d)
{
    const size_t order = taps.b.size() - 1;
    const Cplx<float> b0 = taps.b[0];
    // Orders below 4 follow the path that reads normTaps32, where feedback taps are not negated
    // and are subtracted. Order 4 and up reads the packed table, where the negated taps are added.
    if (order < 4) {
        // The imaginary part is negated as 0.0f - x.im. This can differ from -x.im in the sign of
        // a zero, and that sign is carried through the products.
        Cplx<float> y{b0.re * x.re + b0.im * (0.0f - x.im), b0.re * x.im + b0.im * x.re};
        if (order == 0)
            return y;
        y = {y.re + d[0], y.im + d[1]};
        for (size_t k = 0; k < order; ++k) {
            const Cplx<float> b = taps.b[k + 1], a = taps.a[k + 1], next = delayAt(d, k + 1);
            // Here the carried delay d[k+1] is added last, after the feed-forward minus feedback
            // difference.
            setDelay(d, k,
                     {((b.re * x.re + b.im * (0.0f - x.im)) - (a.re * y.re + a.im * (0.0f - y.im))) + next.re,
                      ((b.re * x.im + b.im * x.re) - (a.re * y.im + a.im * y.re)) + next.im});
        }
        return y;
    }
    // Every delay read below comes from this copy, so each slot sees the values from before this
    // step.
    const std::vector<float> old = d;
    // The grouping here is (d0 + b0.re*x.re) + (-b0.im)*x.im, so the delay is added first, unlike
    // the order-below-4 path.
    const Cplx<float> y{(old[0] + b0.re * x.re) + (-b0.im) * x.im, (old[1] + b0.re * x.im) + b0.im * x.re};
    for (size_t k = 0; k < order; ++k) {
        const Cplx<float> terms = cplxAdd(tableProduct(taps.b[k + 1], x), tableProduct(cplxNeg(taps.a[k + 1]), y));
        // An odd order writes its last value without a delay term.
        const bool alone = order % 2 == 1 && k == order - 1;
        // For even orders the last slot adds old d[N], which is zero. Skipping that addition for
        // odd orders leaves the sign of a zero sum as the products give it, e.g. N = 5 at k = 4.
        setDelay(d, k, alone ? terms : cplxAdd(terms, delayAt(old, k + 1)));
    }
    return y;
}

Cplx<float> biquadStep32(const std::vector<CplxTaps<float>>& sections, Cplx<float> u, std::vector<float>& d)
{
    for (size_t s = 0; s < sections.size(); ++s) {
        const CplxTaps<float>& t = sections[s];
        const Cplx<float> d0 = delayAt(d, 2 * s), d1 = delayAt(d, 2 * s + 1);
        const Cplx<float> b0 = t.b[0], b1 = t.b[1], b2 = t.b[2], a1 = t.a[1], a2 = t.a[2];
        Cplx<float> y;
        // Fewer than 5 sections take the plain-tap path with subtracted feedback; 5 or more take
        // the packed-table path with negated feedback multiplied by tableProduct.
        if (sections.size() < 5) {
            const float nu = 0.0f - u.im;
            y = {(b0.re * u.re + d0.re) + b0.im * nu, (b0.re * u.im + d0.im) + b0.im * u.re};
            setDelay(d, 2 * s,
                     {((b1.re * u.re + d1.re) + b1.im * nu) - (a1.re * y.re - a1.im * y.im),
                      ((b1.re * u.im + d1.im) + b1.im * u.re) - (a1.im * y.re + a1.re * y.im)});
            setDelay(d, 2 * s + 1,
                     {(b2.re * u.re + b2.im * nu) - (a2.re * y.re - a2.im * y.im),
                      (b2.re * u.im + b2.im * u.re) - (a2.im * y.re + a2.re * y.im)});
        } else {
            y = cplxAdd(tableProduct(b0, u), d0);
            setDelay(d, 2 * s, cplxAdd(cplxAdd(d1, tableProduct(b1, u)), tableProduct(cplxNeg(a1), y)));
            setDelay(d, 2 * s + 1,
                     cplxAdd(cplxAdd(Cplx<float>{0.0f, 0.0f}, tableProduct(b2, u)), tableProduct(cplxNeg(a2), y)));
        }
        u = y;
    }
    return u;
}

/// y*2^-scale clamped to lo .. hi with NaN at hi, then rounded in the current mode.
template <typename E>
E clampThenRound(double y, int32_t scale, double lo, double hi)
{
    // Scaling by a power of two is exact unless it overflows or underflows; scale 2 divides by 4.
    double v = y * std::ldexp(1.0, -scale);
    // A NaN fails v <= hi and so becomes hi. 3e9 with scale 0 and int32 bounds becomes 2147483647.
    v = v <= hi ? v : hi;
    v = v < lo ? lo : v;
    // nearbyint uses the current rounding mode: 2.5 gives 2 when rounding to nearest-even and 3
    // when rounding upward.
    return E(std::nearbyint(v));
}

}  // namespace

template <typename T>
CplxTaps<T> roundedTaps(const ComplexFilter& filter)
{
    // Every tap, a0 included, is divided by a0 at long double precision before one rounding to T.
    const std::complex<long double> a0 = filter.a[0];
    const auto round = [&](std::complex<long double> v) {
        const std::complex<long double> q = v / a0;
        return Cplx<T>{T(q.real()), T(q.imag())};
    };
    CplxTaps<T> taps;
    for (const auto& v : filter.b)
        taps.b.push_back(round(v));
    for (const auto& v : filter.a)
        taps.a.push_back(round(v));
    // a[0] is set to exactly 1, whatever the division gave.
    taps.a[0] = {T(1), T(0)};
    return taps;
}

template CplxTaps<double> roundedTaps<double>(const ComplexFilter&);
template CplxTaps<float> roundedTaps<float>(const ComplexFilter&);

std::vector<double> oneTapTable(const CplxTaps<double>& taps)
{
    std::vector<double> table;
    pushPaired(table, taps.b[0]);
    for (size_t k = 1; k < taps.b.size(); ++k) {
        pushPaired(table, taps.b[k]);
        pushPaired(table, cplxNeg(taps.a[k]));
    }
    return table;
}

std::vector<double> oneTapTable(const std::vector<CplxTaps<double>>& sections)
{
    std::vector<double> table;
    for (const CplxTaps<double>& s : sections)
        for (Cplx<double> t : {s.b[0], s.b[1], s.b[2], cplxNeg(s.a[1]), cplxNeg(s.a[2])})
            pushPaired(table, t);
    return table;
}

std::vector<float> oneTapTable32(const CplxTaps<float>& taps)
{
    // b0 takes 4 floats and each pair of taps takes 16, so order N gives 4 + 16*ceil(N/2) floats,
    // e.g. 52 for N = 5.
    const size_t order = taps.b.size() - 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Cplx<float> unread{nan, nan};
    const Cplx<float> b0 = taps.b[0];
    std::vector<float> table{b0.re, b0.re, -b0.im, b0.im};
    for (size_t k = 1; k <= order; k += 2) {
        const Cplx<float> b = taps.b[k], a = cplxNeg(taps.a[k]);
        // k == order only in the last block of an odd order, where there is no second tap.
        const Cplx<float> b2 = k < order ? taps.b[k + 1] : unread;
        const Cplx<float> a2 = k < order ? cplxNeg(taps.a[k + 1]) : unread;
        table.insert(table.end(), {b.re, b.re, b2.re, b2.re, -b.im, b.im, -b2.im, b2.im, a.re, a.im, a2.re, a2.im,
                                   -a.im, a.re, -a2.im, a2.re});
    }
    return table;
}

std::vector<float> oneTapTable32(const std::vector<CplxTaps<float>>& sections)
{
    std::vector<float> table;
    for (const CplxTaps<float>& s : sections) {
        const Cplx<float> b0 = s.b[0];
        // A cascade lays out b0 as (re, im, -im, re), unlike the direct form's (re, re, -im, im).
        // Each section takes 4 + 8 + 8 = 20 floats.
        table.insert(table.end(), {b0.re, b0.im, -b0.im, b0.re});
        pushPairTap(table, s.b[1], s.b[2]);
        pushPairTap(table, cplxNeg(s.a[1]), cplxNeg(s.a[2]));
    }
    return table;
}

std::vector<float> normTaps32(const CplxTaps<float>& taps)
{
    std::vector<float> table;
    // The result holds 2(2N+1) floats: b0 to bN, then a1 to aN, with a0 left out.
    for (Cplx<float> t : taps.b)
        table.insert(table.end(), {t.re, t.im});
    for (size_t k = 1; k < taps.a.size(); ++k)
        table.insert(table.end(), {taps.a[k].re, taps.a[k].im});
    return table;
}

std::vector<float> normTaps32(const std::vector<CplxTaps<float>>& sections)
{
    std::vector<float> table;
    for (const CplxTaps<float>& s : sections)
        for (Cplx<float> t : {s.b[0], s.b[1], s.b[2], s.a[1], s.a[2]})
            table.insert(table.end(), {t.re, t.im});
    return table;
}

template <>
Cplx<double> modelDirectStep<double>(const CplxTaps<double>& taps, Cplx<double> x, std::vector<double>& delay)
{
    return directStep64(taps, x, delay);
}

template <>
Cplx<float> modelDirectStep<float>(const CplxTaps<float>& taps, Cplx<float> x, std::vector<float>& delay)
{
    return directStep32(taps, x, delay);
}

template <>
Cplx<double> modelBiquadStep<double>(const std::vector<CplxTaps<double>>& sections, Cplx<double> u,
                                     std::vector<double>& delay)
{
    return biquadStep64(sections, u, delay);
}

template <>
Cplx<float> modelBiquadStep<float>(const std::vector<CplxTaps<float>>& sections, Cplx<float> u,
                                   std::vector<float>& delay)
{
    return biquadStep32(sections, u, delay);
}

template <typename T, typename E>
Cplx<T> modelLoad(const E* sample)
{
    // Each part is converted to T on its own; int16 and int32 values convert exactly to double.
    return {T(sample[0]), T(sample[1])};
}

template Cplx<double> modelLoad<double, double>(const double*);
template Cplx<double> modelLoad<double, float>(const float*);
template Cplx<double> modelLoad<double, int32_t>(const int32_t*);
template Cplx<double> modelLoad<double, int16_t>(const int16_t*);
template Cplx<float> modelLoad<float, float>(const float*);
template Cplx<float> modelLoad<float, int16_t>(const int16_t*);

template <>
void modelStore<double, double>(Cplx<double> y, int32_t, double* sample)
{
    sample[0] = y.re;
    sample[1] = y.im;
}

template <>
void modelStore<double, float>(Cplx<double> y, int32_t, float* sample)
{
    sample[0] = float(y.re);
    sample[1] = float(y.im);
}

template <>
void modelStore<double, int32_t>(Cplx<double> y, int32_t scale, int32_t* sample)
{
    // Both bounds are exactly representable in double, so clamping happens before rounding and
    // nearbyint never goes out of range.
    sample[0] = clampThenRound<int32_t>(y.re, scale, -2147483648.0, 2147483647.0);
    sample[1] = clampThenRound<int32_t>(y.im, scale, -2147483648.0, 2147483647.0);
}

template <>
void modelStore<double, int16_t>(Cplx<double> y, int32_t scale, int16_t* sample)
{
    sample[0] = clampThenRound<int16_t>(y.re, scale, -32768.0, 32767.0);
    sample[1] = clampThenRound<int16_t>(y.im, scale, -32768.0, 32767.0);
}

template <>
void modelStore<float, float>(Cplx<float> y, int32_t, float* sample)
{
    sample[0] = y.re;
    sample[1] = y.im;
}

template <>
void modelStore<float, int16_t>(Cplx<float> y, int32_t scale, int16_t* sample)
{
    // Scaled in single precision, rounded, then saturated; NaN gives -32768.
    const auto convert = [scale](float part) -> int16_t {
        // This scales in float, not double. The float result is then rounded first and saturated
        // afterwards, so 40000 gives 32767 and -40000 gives -32768.
        const float v = part * std::ldexp(1.0f, -scale);
        if (std::isnan(v))
            return -32768;
        const float r = std::nearbyint(v);
        return r >= 32767.0f ? int16_t(32767) : r <= -32768.0f ? int16_t(-32768) : int16_t(r);
    };
    sample[0] = convert(y.re);
    sample[1] = convert(y.im);
}

}  // namespace iirtest
