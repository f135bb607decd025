// Real forward plus inverse transform of n = 256 to 8192 float samples: the
// vector library (Fwd_RtoC::execute then Inv_CtoR::execute, scaling included)
// against FFTW (r2c then c2r, planned with FFTW_MEASURE), measured in the same
// run. Prints the time per round trip of each and their ratio (ours / FFTW).
//
// Each length is measured in interleaved rounds of both; the fastest round of
// each is kept, which filters out the noise of a shared machine.
#include "vector/vTLM_FFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

template <typename F>
double secondsPerCall(F&& f, int calls)
{
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

struct Result
{
    double ours;
    double fftw;
};

Result measure(int n)
{
    std::vector<float> signal(n), re(n / 2), im(n / 2), back(n);
    for (int i = 0; i < n; ++i)
        signal[i] = std::sin(0.01f * i) + 0.25f * std::cos(0.37f * i);
    vTLM_FFT::Fwd_RtoC<float> forward(n);
    vTLM_FFT::Inv_CtoR<float> inverse(n);

    float* in = fftwf_alloc_real(n);
    fftwf_complex* spectrum = fftwf_alloc_complex(n / 2 + 1);
    const fftwf_plan r2c = fftwf_plan_dft_r2c_1d(n, in, spectrum, FFTW_MEASURE);
    const fftwf_plan c2r = fftwf_plan_dft_c2r_1d(n, spectrum, in, FFTW_MEASURE);
    std::copy(signal.begin(), signal.end(), in); // planning with FFTW_MEASURE overwrites the arrays

    const auto ours = [&] {
        forward.execute(signal.data(), re.data(), im.data());
        inverse.execute(re.data(), im.data(), back.data());
        benchmark::DoNotOptimize(back.data());
    };
    const auto theirs = [&] {
        fftwf_execute(r2c);
        fftwf_execute(c2r);
        benchmark::DoNotOptimize(in);
    };
    const int calls = std::max(20, 4000000 / n);
    Result best{1e9, 1e9};
    for (int round = 0; round < 25; ++round)
    {
        best.ours = std::min(best.ours, secondsPerCall(ours, calls));
        best.fftw = std::min(best.fftw, secondsPerCall(theirs, calls));
    }
    fftwf_destroy_plan(r2c);
    fftwf_destroy_plan(c2r);
    fftwf_free(spectrum);
    fftwf_free(in);
    return best;
}

} // namespace

int main()
{
    std::printf("Real forward + inverse FFT, float: vTLM_FFT against FFTW (FFTW_MEASURE)\n");
    std::printf("%8s %14s %14s %8s\n", "n", "vTLM_FFT (us)", "FFTW (us)", "ratio");
    for (int n = 256; n <= 8192; n *= 2)
    {
        const Result r = measure(n);
        std::printf("%8d %14.3f %14.3f %8.2f\n", n, r.ours * 1e6, r.fftw * 1e6, r.ours / r.fftw);
    }
    return 0;
}
