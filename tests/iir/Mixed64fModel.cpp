/*
 * Turns long-double coefficients into the double tap arrays the kernels read, dividing by a0 and
 * rounding once, and repeats the kernels' arithmetic one double operation at a time. For the
 * two-pass path, feedForward makes the work vector from the widened samples. recursive then
 * combines that work with the matrix from recursionMatrix and a history array: N earlier outputs,
 * oldest first, followed by len slots it fills. arOne and biquadOne run single samples over
 * records from arState and biquadState, changing the caller's delay line in place.
 */
#include "Mixed64fModel.h"

#include "iir/IIRState.h"

#include <cmath>
#include <cstring>

namespace iirtest::mixed64f {

std::vector<double> feedForwardPairs(const std::vector<long double>& b, long double a0)
{
    std::vector<double> taps;
    for (const long double bk : b) {
        // Each tap is stored twice, so feedForward's b(k) reads index 2k.
        taps.push_back(double(bk / a0));
        taps.push_back(double(bk / a0));
    }
    return taps;
}

std::vector<double> recursionMatrix(const std::vector<long double>& a)
{
    const int n = int(a.size()) - 1;
    // c_k = -a_k / a0 for 1 <= k <= N, 0 beyond (up to the k + 3 a row needs).
    std::vector<long double> c(size_t(n) + 5, 0.0L);
    for (int k = 1; k <= n; ++k)
        c[size_t(k)] = -a[size_t(k)] / a[0];
    // h0..h3 start the impulse response of 1/A, with h_m = sum of c_i·h_{m-i}; for a = {1, -0.5},
    // c1 = 0.5 and h = 1, 0.5, 0.25, 0.125.
    long double h[4] = {1.0L, 0, 0, 0};
    for (int m = 1; m < 4; ++m)
        for (int i = 1; i <= m; ++i)
            h[m] += c[size_t(i)] * h[m - i];
    std::vector<double> matrix;
    // Row k, column m is the weight of the output k places before a group's start in that group's
    // output m. For a = {1, -0.5}, row 1 is 0.5, 0.25, 0.125, 0.0625.
    for (int k = 1; k <= n; ++k)
        for (int m = 0; m < 4; ++m) {
            long double g = 0;
            for (int i = 0; i <= m; ++i)
                g += h[m - i] * c[size_t(k + i)];
            matrix.push_back(double(g));
        }
    for (int m = 0; m < 4; ++m)
        matrix.push_back(double(h[m]));
    // The shifted copy fills matrix[4N+4 .. 4N+7], so matrix[4N+6] and matrix[4N+7] are h1 and h2,
    // which recursive reads for N > 4.
    for (const long double v : {0.0L, h[0], h[1], h[2]})
        matrix.push_back(double(v));
    return matrix;
}

std::vector<double> stateTaps(const std::vector<long double>& b, const std::vector<long double>& a)
{
    std::vector<double> taps;
    for (const long double bk : b)
        taps.push_back(double(bk / a[0]));
    // The a taps keep their sign; arOne subtracts them.
    for (size_t k = 1; k < a.size(); ++k)
        taps.push_back(double(a[k] / a[0]));
    return taps;
}

std::vector<double> biquadRows(const std::vector<double>& sections)
{
    std::vector<double> rows;
    // Only whole six-tap sections are read; a shorter tail is ignored.
    for (size_t s = 0; s + 6 <= sections.size(); s += 6) {
        const long double a0 = sections[s + 3];
        // b0 appears twice and a1, a2 are negated so biquadOne adds them. For the section (2, 1,
        // 0, 2, -1, 0.5) this gives 1, 1, 0.5, 0, 0.5, -0.25.
        for (const long double v : {(long double)sections[s], (long double)sections[s], (long double)sections[s + 1],
                                    (long double)sections[s + 2], -(long double)sections[s + 4],
                                    -(long double)sections[s + 5]})
            rows.push_back(double(v / a0));
    }
    return rows;
}

std::vector<double> delayLineAfter(const std::vector<long double>& b, const std::vector<long double>& a,
                                   const std::vector<long double>& x, const std::vector<long double>& y)
{
    const int n = int(a.size()) - 1;
    std::vector<double> d(size_t(n) + 1, 0.0);
    for (int j = 0; j < n; ++j) {
        long double sum = 0;
        for (int k = j + 1; k <= n; ++k)
            sum += (b[size_t(k)] * x[size_t(n + j - k)] - a[size_t(k)] * y[size_t(n + j - k)]) / a[0];
        d[size_t(j)] = double(sum);
    }
    return d;
}

namespace {

IIRState_64f stateRecord(int32_t kind, double* taps, double* delayLine, int32_t delayLength, double* rows)
{
    IIRState_64f state;
    std::memset(&state, 0, sizeof state);
    state.kind = kind;
    state.taps = taps;
    state.delayLine = delayLine;
    state.delayLength = delayLength;
    // Only biquad records get a section count, two delay values per section (delayLength 4 gives
    // 2); fields not set here stay zero.
    state.numSections = rows ? delayLength / 2 : 0;
    state.oneSampleTaps = rows;
    return state;
}

}  // namespace

IIRState_64f arState(double* taps, double* delayLine, int32_t order)
{
    return stateRecord(kIIRKindDirect64f, taps, delayLine, order, nullptr);
}

IIRState_64f biquadState(double* rows, double* delayLine, int32_t delayLength)
{
    return stateRecord(kIIRKindBiquad64f, nullptr, delayLine, delayLength, rows);
}

float toSample32f(double y)
{
    return float(y);
}

namespace {

double clampScaled(double y, int32_t scale, double lo, double hi)
{
    double v = y * std::ldexp(1.0, -scale);
    // A NaN fails the comparison and takes hi; the next line then keeps hi.
    v = v < hi ? v : hi;  // NaN gives the upper bound
    return v > lo ? v : lo;
}

}  // namespace

int32_t toSample32s(double y, int32_t scale)
{
    // With scale 2, y = 10 becomes 2.5 and rounds to 2 under the default round-to-nearest-even
    // mode.
    return int32_t(std::nearbyint(clampScaled(y, scale, -2147483648.0, 2147483647.0)));
}

int16_t toSample16s(double y, int32_t scale)
{
    return int16_t(std::nearbyint(clampScaled(y, scale, -32768.0, 32767.0)));
}

std::vector<double> feedForward(const std::vector<double>& x, int64_t len, const double* taps, int32_t order)
{
    // Each work[i] is the sum of b_k·x[i + N - k]. The first N entries of x are history, so x[i +
    // N] is the current sample.
    const int64_t n = order;
    const auto b = [taps](int64_t k) { return taps[2 * k]; };
    std::vector<double> work(size_t(len), 0.0);
    // Per output, the grouping of its path: `eight` for the steps of eight of
    // orders 0 to 2, `lane` 0 or 1 for the halves of a step of four from
    // order 4, `single` for the outputs made alone from order 4.
    const auto low = [&](int64_t i, bool eight) {
        if (n == 0)
            return b(0) * x[size_t(i)];
        if (n == 1)
            return b(1) * x[size_t(i)] + b(0) * x[size_t(i + 1)];
        if (n == 2)
            return eight ? (b(0) * x[size_t(i + 2)] + b(1) * x[size_t(i + 1)]) + b(2) * x[size_t(i)]
                         : (b(2) * x[size_t(i)] + b(1) * x[size_t(i + 1)]) + b(0) * x[size_t(i + 2)];
        return (b(3) * x[size_t(i)] + b(2) * x[size_t(i + 1)]) + (b(1) * x[size_t(i + 2)] + b(0) * x[size_t(i + 3)]);
    };
    const auto stepped = [&](int64_t i, bool firstHalf) {
        double s = 0.0;
        int64_t k = n;
        // q(t) takes the terms from b_k downward; the loop consumes four terms while k >= 3. For N
        // = 5 it takes b5..b2, then k = 1 adds b1 + b0; for N = 7, k ends at -1 and nothing is
        // left.
        const auto q = [&](int64_t t) { return b(k - t) * x[size_t(i + n - k + t)]; };
        for (; k + 1 >= 4; k -= 4)
            s = firstHalf ? ((s + q(0)) + q(1)) + (q(2) + q(3)) : s + ((q(2) + q(3)) + (q(0) + q(1)));
        if (k == 2)
            s = s + ((q(0) + q(1)) + q(2));
        else if (k == 1)
            s = s + (q(0) + q(1));
        else if (k == 0)
            s = s + q(0);
        return s;
    };
    const int64_t bigStep = n <= 2 ? 8 : 4;
    // For len = 10 and N = 5, outputs 0..7 go through stepped and 8 and 9 through the plain loop.
    // For N <= 2, the eight-wide grouping covers only the first len / 8 * 8 outputs.
    const int64_t inBigSteps = len / bigStep * bigStep;
    for (int64_t i = 0; i < len; ++i) {
        if (n <= 3) {
            work[size_t(i)] = low(i, i < inBigSteps && n <= 2);
        } else if (i < inBigSteps) {
            work[size_t(i)] = stepped(i, i % 4 < 2);
        } else {
            double s = 0.0;
            for (int64_t j = 0; j <= n; ++j)
                s = s + b(n - j) * x[size_t(i + j)];
            work[size_t(i)] = s;
        }
    }
    return work;
}

std::vector<double> recursive(const std::vector<double>& work, std::vector<double>& hist, int64_t len,
                              const double* matrix, int32_t order)
{
    const int64_t n = order;
    const std::vector<double> before(hist.begin(), hist.begin() + n);
    std::vector<double> y(static_cast<size_t>(len));
    const auto r = [&](int64_t k, int m) { return matrix[4 * (k - 1) + m]; };
    const int64_t grouped = len / 4 * 4;
    for (int64_t i = 0; i < len; ++i) {
        // The output k places before output `from`.
        const auto p = [&](int64_t from, int64_t k) {
            // A negative offset reads the saved history; `before` is copied first because the
            // write-back below overwrites hist.
            return from - k >= 0 ? y[size_t(from - k)] : before[size_t(n + from - k)];
        };
        if (i < grouped) {
            const int64_t g = i / 4 * 4;
            const int m = int(i - g);
            const double* w = &work[size_t(g)];
            const double* h = matrix + 4 * n;
            // For N <= 4, row 1's first two entries equal h1 and h2: they are c1 and c1·h1 + c2,
            // computed in the same order.
            const double h1 = n <= 4 ? matrix[0] : matrix[4 * n + 6];
            const double h2 = n <= 4 ? matrix[1] : matrix[4 * n + 7];
            // e[m] holds the group's own work terms passed through h (h0 = 1 is left out). The
            // prior outputs enter through t, which always reads outputs before g, never ones
            // inside the group.
            const double e[4] = {0.0 + w[0] * h[0], w[1] + w[0] * h[1], (w[1] * h1 + w[0] * h[2]) + (w[2] * h[0] + 0.0),
                                 (w[1] * h2 + w[0] * h[3]) + (w[2] * h[1] + w[3])};
            const auto t = [&](int64_t k) { return p(g, k) * r(k, m); };
            double s;
            if (n == 1) {
                s = t(1);
            } else if (n == 2) {
                s = t(1) + t(2);
            } else if (n == 3) {
                s = t(2) + (t(1) + t(3));
            } else if (n == 4) {
                s = (t(1) + t(2)) + (t(3) + t(4));
            } else {
                s = 0.0;
                int64_t k = n;
                for (; k > 4; k -= 4)
                    s = (s + (t(k) + t(k - 1))) + (t(k - 2) + t(k - 3));
                if (k == 1)
                    s = s + t(1);
                else if (k == 2)
                    s = s + (t(2) + t(1));
                else if (k == 3)
                    s = s + ((t(1) + t(2)) + t(3));
                else
                    s = (s + ((t(2) + t(3)) + t(4))) + t(1);
            }
            y[size_t(i)] = s + e[m];
        } else {
            const double w = work[size_t(i)];
            // Past the last whole group, each output is the plain recursion with column 0, c_k.
            const auto t = [&](int64_t k) { return p(i, k) * r(k, 0); };
            double v;
            if (n == 1) {
                v = t(1) + w;
            } else if (n == 2) {
                v = (t(1) + w) + t(2);
            } else if (n == 3) {
                v = (t(1) + t(2)) + (w + t(3));
            } else if (n == 4) {
                v = (t(1) + t(2)) + ((t(3) + t(4)) + w);
            } else {
                v = 0.0;
                for (int64_t k = n; k >= 1; --k)
                    v = v + t(k);
                v = v + w;
            }
            y[size_t(i)] = v;
        }
        // Write-back: orders 1 and 2 keep the last two grouped outputs, 3 and
        // 4 the last four, higher orders every output.
        const bool written = i >= grouped || n >= 5 || (n <= 2 ? i >= grouped - 2 : i >= grouped - 4);
        if (written)
            hist[size_t(n + i)] = y[size_t(i)];
    }
    return y;
}

double arOne(double x, const IIRState_64f& state)
{
    const double* t = state.taps;
    double* d = state.delayLine;
    const int32_t n = state.delayLength;
    // Order 0 is a pure gain and the delay line is not touched.
    if (n == 0)
        return x * t[0];
    const double y = t[0] * x + d[0];
    for (int32_t k = 0; k < n; ++k)
        d[k] = (t[k + 1] * x - t[n + 1 + k] * y) + d[k + 1];
    return y;
}

double biquadOne(double x, const IIRState_64f& state)
{
    for (int32_t s = 0; s < state.delayLength / 2; ++s) {
        const double* t = state.oneSampleTaps + 6 * s;
        double* d = state.delayLine + 2 * s;
        const double y = x * t[0] + d[0];
        // With rows from biquadRows, t[0] == t[1], so y2 equals y.
        const double y2 = x * t[1] + d[0];
        const double d1 = d[1];
        d[0] = x * t[2] + (t[4] * y + d1);
        d[1] = x * t[3] + t[5] * y2;
        // Each section's output is the next section's input.
        x = y;
    }
    return x;
}

}  // namespace iirtest::mixed64f
