/*
 * Builds filter states in zeroed 64-byte-aligned heap buffers laid out as the engine reads them,
 * and computes long double reference outputs to check the engine against. Each state constructor
 * cuts its header, taps, delay line, matrices and work buffers out of one AlignedBuffer and points
 * the header fields into it, so the state pointer stays valid only while the builder object lives.
 * DirectFormState derives its recursion or fused matrix from the taps through recursionWeight and
 * impulse-response sums. randomDirectForm returns b and a in the layout that constructor and
 * referenceDirectForm take.
 */
#include "TestStates.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace iirtest {

// Rounds the size up to a multiple of 64 as aligned_alloc requires, e.g. 100 bytes become 128; the
// requested bytes are zeroed, so delay lines and unused slots start at rest.
AlignedBuffer::AlignedBuffer(size_t bytes)
    : data_(static_cast<uint8_t*>(std::aligned_alloc(64, (bytes + 63) & ~size_t(63))))
{
    std::memset(data_.get(), 0, bytes);
}

// Releases with std::free, which pairs with aligned_alloc.
void AlignedBuffer::Free::operator()(uint8_t* p) const
{
    std::free(p);
}

// Reserves 12 floats per section (taps.size() * 2), of which the five normalised taps and four
// delay values use nine; n truncates, so taps beyond a multiple of six are ignored.
DirectFormIBiquad::DirectFormIBiquad(const std::vector<float>& taps)
    : buffer_(sizeof(IIRState_32f) + taps.size() * 2 * sizeof(float)),
      state_(reinterpret_cast<IIRState_32f*>(buffer_.data()))
{
    const int32_t n = int32_t(taps.size() / 6);
    state_->kind = kIIRKindBiquadDF1_32f;
    state_->numSections = n;
    state_->delayLength = 4 * n;
    state_->taps = reinterpret_cast<float*>(buffer_.data() + sizeof(IIRState_32f));
    // The 4n delay values follow the 5n taps directly and start zeroed by the buffer.
    state_->delayLine = state_->taps + 5 * n;
    for (int32_t k = 0; k < n; ++k) {
        const float* t = &taps[6 * size_t(k)];
        // t[3] is a0: it is skipped and every other tap is divided by it in float, giving B0 B1 B2
        // A1 A2.
        const float r = 1.0f / t[3];
        const float norm[5] = {t[0] * r, t[1] * r, t[2] * r, t[4] * r, t[5] * r};
        std::memcpy(state_->taps + 5 * k, norm, sizeof(norm));
    }
}

namespace {

// Smallest multiple of `to` not below `bytes`, e.g. roundUp(70, 16) = 80; `to` must be nonzero.
size_t roundUp(size_t bytes, size_t to)
{
    return (bytes + to - 1) / to * to;
}

/// Coefficient c(k, r) of y[n-1-k] in y[n+r] for the recursion
/// y[n] = w[n] - sum aj*y[n-j] (a[0] unused, a[j] = 0 beyond the order).
long double recursionWeight(const std::vector<long double>& a, int k, int r)
{
    // Coefficients past the stored order read as zero, so an index k + 1 + r beyond N contributes
    // nothing.
    const auto coefficient = [&](size_t j) { return j < a.size() ? a[j] : 0.0L; };
    long double c = -coefficient(size_t(k + 1 + r));
    // Each earlier output y[n+r-j] is itself expanded over the past outputs, hence the recursion:
    // r = 0 gives -a[k+1], r = 1 gives -a[k+2] + a1*a[k+1].
    for (int j = 1; j <= r; ++j)
        c -= coefficient(size_t(j)) * recursionWeight(a, k, r - j);
    return c;
}

}  // namespace

// Variant 0 always gets the recursion matrix; any other variant gets the fused one only for orders
// 1 to kIIRFusedMaxOrder.
DirectMatrix directMatrixFor(int variantIndex, int order)
{
    return variantIndex > 0 && order >= 1 && order <= kIIRFusedMaxOrder ? DirectMatrix::Fused
                                                                          : DirectMatrix::Recursion;
}

template <typename T>
DirectFormState<T>::DirectFormState(const std::vector<T>& b, const std::vector<T>& a, DirectMatrix matrix)
    // Header; taps, delay line, feed-forward taps and the larger matrix (at most
    // 23 N + 72 values) with their alignment padding; two work buffers.
    : buffer_(sizeof(typename Api<T>::State) + sizeof(T) * (23 * a.size() + 2120) + 256),
      state_(reinterpret_cast<typename Api<T>::State*>(buffer_.data()))
{
    const int32_t N = int32_t(a.size());
    // Copies of each feed-forward tap that fill 16 bytes: 4 for float, 2 for double.
    constexpr int repeat = 16 / int(sizeof(T));
    uint8_t* const base = buffer_.data();
    size_t offset = sizeof(typename Api<T>::State);
    // Bump allocator over the buffer: aligns the running offset (16 bytes unless told otherwise),
    // then reserves count values of T.
    const auto take = [&](size_t count, size_t align = 16) {
        offset = roundUp(offset, align);
        T* p = reinterpret_cast<T*>(base + offset);
        offset += count * sizeof(T);
        return p;
    };
    state_->kind = sizeof(T) == 4 ? kIIRKindDirect32f : kIIRKindDirect64f;
    state_->delayLength = N;
    // b0 .. bN occupy slots 0..N, then a1 .. aN occupy N+1..2N.
    state_->taps = take(size_t(2 * N + 1));
    state_->delayLine = take(size_t(N + 1));
    state_->feedForwardTaps = take(size_t(repeat * (N + 1)));
    // Reads b[0..N], so b must hold at least N + 1 values.
    for (int32_t m = 0; m <= N; ++m) {
        state_->taps[m] = b[size_t(m)];
        for (int i = 0; i < repeat; ++i)
            state_->feedForwardTaps[repeat * m + i] = b[size_t(m)];
    }
    for (int32_t k = 1; k <= N; ++k)
        state_->taps[N + k] = a[size_t(k - 1)];

    // al[j] holds a_j with al[0] = 0, the indexing recursionWeight expects.
    std::vector<long double> al(size_t(N) + 1, 0.0L);
    for (int32_t k = 1; k <= N; ++k)
        al[size_t(k)] = a[size_t(k - 1)];
    if (matrix == DirectMatrix::Recursion) {
        // Column-major with four rows per column: N columns weight the past outputs for four
        // successive outputs, then 3 (float) or 2 (double) columns carry the shifted impulse
        // response.
        const int columns = N + (sizeof(T) == 4 ? 3 : 2);
        T* m = take(size_t(4 * columns));
        state_->recursionMatrix = m;
        for (int k = 0; k < N; ++k)
            for (int r = 0; r < 4; ++r)
                m[4 * k + r] = T(recursionWeight(al, k, r));
        // h: the first terms of the recursion's impulse response.
        long double h[4] = {1, 0, 0, 0};
        // h[r] = -sum a_j h[r-j]; e.g. h[1] = -a1 and h[2] = a1*a1 - a2.
        for (int r = 1; r < 4; ++r)
            for (int j = 1; j <= r && j <= N; ++j)
                h[r] -= al[size_t(j)] * h[r - j];
        // Column N + c holds h delayed by c: row r reads h[r - c], and rows above c are zero.
        for (int c = 0; c < columns - N; ++c)
            for (int r = 0; r < 4; ++r)
                m[4 * (N + c) + r] = r < c ? T(0) : T(h[r - c]);
    } else {
        // Outputs per block: 8 for float, 4 for double.
        constexpr int P = sizeof(T) == 4 ? 8 : 4;
        // The recursionMatrix pointer lands 16 bytes past a 64-byte boundary, while the values
        // start 48 bytes later, back on the next 64-byte boundary; 64 bytes plus 2N + 8 rows of 8
        // values are reserved.
        offset = roundUp(offset, 64) + 16;
        state_->recursionMatrix = reinterpret_cast<T*>(base + offset);
        T* m = reinterpret_cast<T*>(base + offset + 48);
        offset += 64 + 8 * (2 * size_t(N) + 8) * sizeof(T);
        // x column k holds each of the P outputs' response to the input at time k - N (N past
        // inputs, then the P block inputs); f column mm holds their response to the past output at
        // time mm - N; both are pushed through the recursion in long double.
        std::vector<long double> x(size_t(N + P) * P, 0.0L);
        std::vector<long double> f(size_t(N) * P, 0.0L);
        const auto coefficient = [&](int i) { return i >= 1 && i <= N ? al[size_t(i)] : 0.0L; };
        for (int j = 0; j < P; ++j) {
            for (int k = 0; k < N + P; ++k) {
                const int tap = N + j - k;
                long double v = tap >= 0 && tap <= N ? (long double)b[size_t(tap)] : 0.0L;
                for (int i = 1; i <= j && i <= N; ++i)
                    v -= coefficient(i) * x[size_t(k * P + j - i)];
                x[size_t(k * P + j)] = v;
            }
            for (int mm = 0; mm < N; ++mm) {
                long double v = mm >= j ? -coefficient(N + j - mm) : 0.0L;
                for (int i = 1; i <= j && i <= N; ++i)
                    v -= coefficient(i) * f[size_t(mm * P + j - i)];
                f[size_t(mm * P + j)] = v;
            }
        }
        // Rows have a stride of 8 values whatever P is, and f starts at row N + 8, so for double
        // rows N + 4 .. N + 7 stay zero.
        for (int k = 0; k < N + P; ++k)
            for (int j = 0; j < P; ++j)
                m[8 * k + j] = T(x[size_t(k * P + j)]);
        for (int mm = 0; mm < N; ++mm)
            for (int j = 0; j < P; ++j)
                m[8 * (N + 8 + mm) + j] = T(f[size_t(mm * P + j)]);
    }
    // Two scratch areas of 1024 values each.
    state_->work = take(1024);
    state_->work2 = take(1024);
}

template class DirectFormState<float>;
template class DirectFormState<double>;

template <typename T>
std::pair<std::vector<T>, std::vector<T>> randomDirectForm(int order, double radius, std::mt19937& rng)
{
    // Requires radius >= 0.2: pole radii fall in [0.2, radius), zero radii in [0, 1), pair angles
    // in [0.2, 2.9) radians.
    std::uniform_real_distribution<double> mag(0.2, radius);
    std::uniform_real_distribution<double> angle(0.2, 2.9);
    std::uniform_real_distribution<double> zero(-1.0, 1.0);
    // Multiply out first- and second-order factors in long double.
    const auto expand = [&](bool poles) {
        std::vector<long double> p = {1.0L};
        const auto times = [&](std::vector<long double> factor) {
            std::vector<long double> out(p.size() + factor.size() - 1, 0.0L);
            for (size_t i = 0; i < p.size(); ++i)
                for (size_t j = 0; j < factor.size(); ++j)
                    out[i + j] += p[i] * factor[j];
            p = out;
        };
        int left = order;
        for (; left >= 2; left -= 2) {
            // Only pair radii and angles are drawn here; the numerator is expanded before the
            // denominator, so the seed fixes both in that order.
            const double r = poles ? mag(rng) : std::fabs(zero(rng));
            times({1.0L, -2.0L * r * std::cos(angle(rng)), (long double)r * r});
        }
        if (left == 1)
            times({1.0L, poles ? -(long double)mag(rng) : (long double)zero(rng)});
        return p;
    };
    const std::vector<long double> num = expand(false);
    const std::vector<long double> den = expand(true);
    std::vector<T> b(num.size());
    for (size_t i = 0; i < num.size(); ++i)
        b[i] = T(num[i] * 0.5L);
    // The denominator's leading 1 is dropped, leaving a1 .. aN.
    std::vector<T> a(den.begin() + 1, den.end());
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = T(den[i + 1]);
    return {b, a};
}

template std::pair<std::vector<float>, std::vector<float>> randomDirectForm<float>(int, double, std::mt19937&);
template std::pair<std::vector<double>, std::vector<double>> randomDirectForm<double>(int, double, std::mt19937&);

template <typename T>
std::vector<long double> referenceDirectForm(const std::vector<T>& b, const std::vector<T>& a,
                                             const std::vector<T>& input, const std::vector<T>& delay)
{
    // Transposed direct form II: d[0..N-1] is the state and d[N] stays zero, so the last update
    // reads no state.
    const size_t N = a.size();
    std::vector<long double> d(N + 1, 0.0L);
    // A delay shorter than N leaves the remaining state at zero; an empty one starts from rest.
    for (size_t i = 0; i < delay.size(); ++i)
        d[i] = delay[i];
    std::vector<long double> out(input.size());
    for (size_t n = 0; n < input.size(); ++n) {
        const long double x = input[n];
        // Products of T taps with long double values are formed in long double.
        const long double y = b[0] * x + d[0];
        for (size_t i = 0; i < N; ++i)
            d[i] = b[i + 1] * x - a[i] * y + d[i + 1];
        out[n] = y;
    }
    return out;
}

template std::vector<long double> referenceDirectForm<float>(const std::vector<float>&, const std::vector<float>&,
                                                             const std::vector<float>&, const std::vector<float>&);
template std::vector<long double> referenceDirectForm<double>(const std::vector<double>&, const std::vector<double>&,
                                                              const std::vector<double>&, const std::vector<double>&);

std::vector<long double> referenceDirectFormI(const std::vector<float>& taps, const std::vector<float>& input,
                                              const std::vector<float>& delay)
{
    const size_t n = taps.size() / 6;
    // Four values per section in the order x2 x1 y2 y1, as DirectFormIBiquad stores them.
    std::vector<long double> d(4 * n, 0.0L);
    for (size_t i = 0; i < delay.size(); ++i)
        d[i] = delay[i];
    std::vector<long double> out(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        long double x = input[i];
        for (size_t k = 0; k < n; ++k) {
            const float* t = &taps[6 * k];
            long double* s = &d[4 * k];
            const long double a0 = t[3];
            // Divides by a0 per sample in long double, instead of using float-normalised taps.
            const long double y = (t[0] * x + t[1] * s[1] + t[2] * s[0] - t[4] * s[3] - t[5] * s[2]) / a0;
            // Shifts x1 into x2 and y1 into y2 before storing this sample's input and output.
            s[0] = s[1];
            s[1] = x;
            s[2] = s[3];
            s[3] = y;
            // Each section's output is the next section's input.
            x = y;
        }
        out[i] = x;
    }
    return out;
}

}  // namespace iirtest
