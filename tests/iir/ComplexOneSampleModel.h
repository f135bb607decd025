#pragma once
// Scalar models of the complex one-sample steps, and the builders of the tap
// tables they read. The models compute each sum with exactly the grouping of
// its step and path (the test build never fuses products), so a step must
// match them bit for bit; the builders divide by a0 in long double and round
// each tap once.
#include "KernelHarness.h"
#include "iir/IIRState.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace iirtest {

/// One complex value in precision T (double for 64fc taps, float for 32fc).
template <typename T>
struct Cplx {
    T re;
    T im;
};

/// A filter's complex taps b[0 .. N] and a[0 .. N] divided by a[0], each part
/// rounded once to T (a[0] becomes 1); a biquad section has N = 2.
template <typename T>
struct CplxTaps {
    std::vector<Cplx<T>> b;
    std::vector<Cplx<T>> a;
};

template <typename T>
CplxTaps<T> roundedTaps(const ComplexFilter& filter);

// ---- tables ----

/// 64fc one-sample table of a direct form: paired taps (re, im, im, re), b0,
/// then b(k) and -a(k) for k = 1 .. N.
std::vector<double> oneTapTable(const CplxTaps<double>& taps);
/// 64fc one-sample table of a cascade: per section b0, b1, b2, -a1, -a2.
std::vector<double> oneTapTable(const std::vector<CplxTaps<double>>& sections);
/// 32fc packed one-sample table of a direct form (order 4 or more): b0 as
/// (re, re, -im, im), then 16 floats per pair of taps k, k + 1 (k odd). The
/// floats of an odd order's last block that no step reads are NaN.
std::vector<float> oneTapTable32(const CplxTaps<float>& taps);
/// 32fc packed one-sample table of a cascade (5 sections or more): per
/// section b0 as (re, im, -im, re), then the pair taps (b1, b2), (-a1, -a2).
std::vector<float> oneTapTable32(const std::vector<CplxTaps<float>>& sections);
/// Plain normalised taps, feedback taps not negated: b0 .. bN, a1 .. aN.
std::vector<float> normTaps32(const CplxTaps<float>& taps);
/// Plain normalised taps of a cascade: b0, b1, b2, a1, a2 per section.
std::vector<float> normTaps32(const std::vector<CplxTaps<float>>& sections);

// ---- states ----

/// A complex filter state as the steps read it: its own header, the tables
/// the step's path reads (the other one null, so reading it would crash) and
/// the delay line, all in guarded arrays.
template <typename T>
struct CplxState {
    using Header = std::conditional_t<std::is_same_v<T, double>, IIRState_64f, IIRState_32f>;
    Header header{};
    GuardedArray<T> oneTaps;
    GuardedArray<T> normTaps;
    GuardedArray<T> delay;

    CplxState(const std::vector<T>& one, const std::vector<T>& norm, const std::vector<T>& dly, int32_t order,
              int32_t sections)
        : oneTaps(one.size()), normTaps(norm.size()), delay(dly.size())
    {
        // assign() copies from data(), which an empty vector may leave null.
        const auto fill = [](GuardedArray<T>& array, const std::vector<T>& values) {
            if (!values.empty())
                array.assign(values);
        };
        fill(oneTaps, one);
        fill(normTaps, norm);
        fill(delay, dly);
        header.taps = norm.empty() ? nullptr : normTaps.data();
        header.oneSampleTaps = one.empty() ? nullptr : oneTaps.data();
        header.delayLine = delay.data();
        header.delayLength = order;
        header.numSections = sections;
        snapshot();
    }
    void snapshot()
    {
        oneTaps.snapshot();
        normTaps.snapshot();
        delay.snapshot();
    }
};

/// The state of a direct-form filter for the one-sample steps, with the table
/// its order's path reads. `delay`: 2N values (d[0 .. N-1] by parts); the
/// zero d[N] is appended.
template <typename T>
std::unique_ptr<CplxState<T>> directState(const CplxTaps<T>& taps, std::vector<T> delay)
{
    const int32_t order = int32_t(taps.b.size()) - 1;
    delay.resize(2 * size_t(order) + 2, T(0));
    if constexpr (std::is_same_v<T, double>)
        return std::make_unique<CplxState<T>>(oneTapTable(taps), std::vector<T>{}, delay, order, 0);
    else if (order >= 4)
        return std::make_unique<CplxState<T>>(oneTapTable32(taps), std::vector<T>{}, delay, order, 0);
    else
        return std::make_unique<CplxState<T>>(std::vector<T>{}, normTaps32(taps), delay, order, 0);
}

// ---- association models ----

/// One direct-form step of order N = taps.b.size() - 1 over `delay` (2N + 2
/// values, the last two zero), in the grouping of the 64fc-tap step (double)
/// or of the path that N selects for 32fc taps (float). Returns the output.
template <typename T>
Cplx<T> modelDirectStep(const CplxTaps<T>& taps, Cplx<T> x, std::vector<T>& delay);

/// One step through a cascade (`delay`: 4 values per section), likewise.
template <typename T>
Cplx<T> modelBiquadStep(const std::vector<CplxTaps<T>>& sections, Cplx<T> u, std::vector<T>& delay);

/// A sample of type E (double, float, int32_t or int16_t parts) widened to T.
template <typename T, typename E>
Cplx<T> modelLoad(const E* sample);

/// The output y converted to a sample of type E: as is, rounded to float, or
/// scaled by 2^-scale, rounded in the current mode and saturated (NaN: the
/// upper bound with 64fc taps, -32768 with 32fc taps).
template <typename T, typename E>
void modelStore(Cplx<T> y, int32_t scale, E* sample);

}  // namespace iirtest
