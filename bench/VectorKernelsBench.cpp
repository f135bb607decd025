// The kernels the system leans on, in the SSE4.1 set and the wide sets
// (AVX, AVX+FMA, AVX2+FMA, AVX-512F), against the plain scalar loops they replace
// (compiled without auto-vectorisation), measured in one run at n = 64, 512
// and 4096 with aligned and misaligned (one element off) arrays. Prints
// nanoseconds per call, SSE4.1 / scalar, and each wide set against SSE4.1
// (time ratios), the AVX-512F set also against AVX2+FMA. A set the processor cannot run is left out.
//
// Run: build/bench/vector_kernels_bench

#include "vector/TLMAVX.h"
#include "vector/TLMAVX2FMA.h"
#include "vector/TLMAVX512F.h"
#include "vector/TLMAVXFMA.h"
#include "vector/TLMCPUDetect.h"
#include "vector/TLMSSE41.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// TLM_SCALAR makes each scalar reference noinline and turns off GCC's tree vectoriser for it. The
// scalar column then times plain one-element-per-step loops, not what the compiler would make of
// them, and noinline keeps the loop from being folded into the timing lambda.
#define TLM_SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))

namespace
{
// Both filtered kernels read kTaps inputs for each output, which is why filtered() pads every
// array by kTaps elements.
constexpr unsigned kTaps = 32;  // vConv and vDownsample2 filter length
constexpr int kFactor = 2;      // vDownsample2 decimation
// The coefficients are passed to vPoly with a count of 4 and evaluated by scalarCubic with Horner.
// For x = 0.5: (-2·0.5 + 3) = 2, then 2·0.5 + 0 = 1, then 1·0.5 + 0 = 0.5.
constexpr float kCubic[] = {-2.0f, 3.0f, 0.0f, 0.0f}; // vPoly: the smoothstep easing curve

// ---- The scalar loops ------------------------------------------------------

TLM_SCALAR void scalarScale(const float* src, float s, float* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = src[i] * s;
}

TLM_SCALAR void scalarMul(const float* a, const float* b, float* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}

TLM_SCALAR void scalarMulAdd(const float* a, const float* b, const float* c, float* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] + c[i];
}

TLM_SCALAR void scalarSumSq(const float* x, float* out, unsigned n)
{
    float sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += x[i] * x[i];
    *out = sum;
}

TLM_SCALAR void scalarDot(const float* a, const float* b, float* out, unsigned n)
{
    float sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += a[i] * b[i];
    *out = sum;
}

// No flip of f is made, so this is a correlation. Output k reads a[k] through a[k + taps - 1], so
// a needs n + taps - 1 elements. The subjects table pairs it with vConv called with unit strides.
TLM_SCALAR void scalarCorrelate(const float* a, const float* f, float* dst, unsigned n, unsigned taps)
{
    for (unsigned k = 0; k < n; ++k)
    {
        float sum = 0;
        for (unsigned p = 0; p < taps; ++p)
            sum += a[k + p] * f[p];
        dst[k] = sum;
    }
}

// Output k starts at input k·factor, so the last read is at (n-1)·factor + taps - 1. For n = 64,
// factor 2 and 32 taps that is 126 + 31 = 157, inside the 160 elements that filtered(64) gives.
// Both channels share one filter in the same pass.
TLM_SCALAR void scalarDownsample2(const float* s1, const float* s2, int factor, const float* f, unsigned taps,
                                  float* d1, float* d2, unsigned n)
{
    for (unsigned k = 0; k < n; ++k)
    {
        float x = 0, y = 0;
        for (unsigned p = 0; p < taps; ++p)
        {
            x += s1[k * factor + p] * f[p];
            y += s2[k * factor + p] * f[p];
        }
        d1[k] = x;
        d2[k] = y;
    }
}

/** The cubic with coefficients c (highest power first), by Horner. */
TLM_SCALAR void scalarCubic(const float* x, const float* c, float* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = ((c[0] * x[i] + c[1]) * x[i] + c[2]) * x[i] + c[3];
}

TLM_SCALAR void scalarCrossfade(const float* a, const float* b, const float* fade, float* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = (a[i] - b[i]) * fade[i] + b[i];
}

// ---- Measurement -----------------------------------------------------------

/** Best time per call in nanoseconds over several rounds of about 2 ms. */
double nanosecondsPerCall(const std::function<void()>& call)
{
    using Clock = std::chrono::steady_clock;
    // Calibration doubles the call count until one batch takes over 2 ms or the count passes 2^24.
    // For a 10 ns call, the batch of 131072 calls takes 1.31 ms, so the count becomes 262144,
    // whose batch takes 2.62 ms and ends the loop.
    unsigned calls = 1;
    for (;;)
    {
        const auto start = Clock::now();
        for (unsigned i = 0; i < calls; ++i)
            call();
        if (Clock::now() - start > std::chrono::microseconds(2000) || calls > (1u << 24))
            break;
        calls *= 2;
    }
    // Fifteen timed rounds at the calibrated count follow, and the smallest time per call is kept,
    // so rounds slowed by interruptions drop out.
    double best = 1e30;
    for (int round = 0; round < 15; ++round)
    {
        const auto start = Clock::now();
        for (unsigned i = 0; i < calls; ++i)
        {
            call();
            // The empty asm with a memory clobber makes the compiler assume that memory is read
            // and written between calls. It therefore cannot merge or drop repeated calls that
            // write the same outputs.
            __asm__ volatile("" ::: "memory");
        }
        const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
        best = std::min(best, elapsed.count() / calls);
    }
    return best;
}

/** Arrays of one measurement, 64-byte aligned plus the chosen offset. */
class Arrays
{
public:
    // Each array gets length + 16 floats, leaving room for the one-element offset. The fill (i·37
    // + k·11) mod 101 over 101, plus 0.25, keeps values between 0.25 and about 1.24 and makes each
    // array k differ.
    Arrays(unsigned count, std::size_t length, unsigned offset)
    {
        for (unsigned k = 0; k < count; ++k)
        {
            void* block = nullptr;
            if (posix_memalign(&block, 64, (length + 16) * sizeof(float)) != 0)
                std::abort();
            float* p = static_cast<float*>(block);
            for (std::size_t i = 0; i < length + 16; ++i)
                p[i] = 0.25f + float((i * 37 + k * 11) % 101) / 101.0f;
            mBlocks.push_back(p);
            // The kernels get the offset pointers, while mBlocks keeps the pointers that
            // posix_memalign returned, because free must be given those.
            mArrays.push_back(p + offset);
        }
    }
    ~Arrays()
    {
        for (float* p : mBlocks)
            std::free(p);
    }
    // Copying is deleted so that each block is freed exactly once.
    Arrays(const Arrays&) = delete;
    Arrays& operator=(const Arrays&) = delete;
    float* operator[](unsigned k) const { return mArrays[k]; }

private:
    std::vector<float*> mBlocks, mArrays;
};

// Each row is one kernel: how many arrays it takes, how long each must be for n outputs, the call
// through the TLMSIMD interface and the scalar counterpart. Both lambdas index the arrays in the
// same order, so every version reads and writes the same memory.
struct Subject
{
    const char* name;
    unsigned arrays;
    /** Elements each array needs for n outputs. */
    std::size_t (*length)(unsigned n);
    std::function<void(const TLMSIMD&, const Arrays&, unsigned n)> kernel;
    std::function<void(const Arrays&, unsigned n)> scalar;
};

std::size_t same(unsigned n)
{
    return n;
}

// For n = 512 this gives 1024 + 32 = 1056 elements. That covers the downsampler's last read at
// 1022 + 31 = 1053 and the correlation's last read at 511 + 31 = 542.
std::size_t filtered(unsigned n)
{
    return std::size_t(n) * kFactor + kTaps;
}
} // namespace

int main()
{
    // Called through the interface, as the library does.
    const std::unique_ptr<TLMSIMD> sse41(new TLMSSE41());
    // Each wide set is added only when the detected level reaches the value the code pairs with
    // it, and every set but plain AVX also needs FMA. The push order fixes the column order.
    const int level = TLMCPUDetect::instrset_detect();
    const bool fma = TLMCPUDetect::hasFMA(TLMCPUDetect::processor());
    struct Wide
    {
        const char* name;
        std::unique_ptr<TLMSIMD> kernels;
    };
    std::vector<Wide> wides;
    if (level >= 7)
        wides.push_back({"AVX", std::unique_ptr<TLMSIMD>(createTLMAVX())});
    if (level >= 7 && fma)
        wides.push_back({"AVX+FMA", std::unique_ptr<TLMSIMD>(createTLMAVXFMA())});
    if (level >= 8 && fma)
        wides.push_back({"AVX2+FMA", std::unique_ptr<TLMSIMD>(createTLMAVX2FMA())});
    if (level >= 9 && fma)
        wides.push_back({"AVX-512F", std::unique_ptr<TLMSIMD>(createTLMAVX512F())});
    if (wides.empty())
        std::printf("This processor runs no wide set: SSE4.1 against scalar only.\n");

    const Subject subjects[] = {
        {"vsMul", 2, same, [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vsMul(a[0], 0.7f, a[1], n); },
         [](const Arrays& a, unsigned n) { scalarScale(a[0], 0.7f, a[1], n); }},
        {"vMul", 3, same, [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vMul(a[0], a[1], a[2], n); },
         [](const Arrays& a, unsigned n) { scalarMul(a[0], a[1], a[2], n); }},
        {"vMulAdd", 4, same,
         [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vMulAdd(a[0], a[1], a[2], a[3], n); },
         [](const Arrays& a, unsigned n) { scalarMulAdd(a[0], a[1], a[2], a[3], n); }},
        {"sumSq", 2, same, [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.sumSq(a[0], a[1], n); },
         [](const Arrays& a, unsigned n) { scalarSumSq(a[0], a[1], n); }},
        {"dotProduct", 3, same, [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.dotProduct(a[0], a[1], a[2], n); },
         [](const Arrays& a, unsigned n) { scalarDot(a[0], a[1], a[2], n); }},
        {"vCrossfade", 4, same,
         [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vCrossfade(a[0], a[1], a[2], a[3], n); },
         [](const Arrays& a, unsigned n) { scalarCrossfade(a[0], a[1], a[2], a[3], n); }},
        {"vPoly (cubic)", 2, same,
         [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vPoly(a[0], kCubic, 4, a[1], n); },
         [](const Arrays& a, unsigned n) { scalarCubic(a[0], kCubic, a[1], n); }},
        {"vConv (32 taps)", 3, filtered,
         [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vConv(a[0], 1, a[1], 1, a[2], 1, n, kTaps); },
         [](const Arrays& a, unsigned n) { scalarCorrelate(a[0], a[1], a[2], n, kTaps); }},
        {"vDownsample2 (32 taps, /2)", 5, filtered,
         [](const TLMSIMD& k, const Arrays& a, unsigned n) {
             k.vDownsample2(a[0], a[1], kFactor, a[2], kTaps, a[3], a[4], n);
         },
         [](const Arrays& a, unsigned n) { scalarDownsample2(a[0], a[1], kFactor, a[2], kTaps, a[3], a[4], n); }},
    };

    std::printf("%-28s %6s %-10s %10s %10s %12s", "kernel (float)", "n", "arrays", "scalar ns", "SSE4.1 ns",
                "SSE4.1/scal");
    for (const Wide& w : wides)
        std::printf(" %9s ns %9s/SSE", w.name, w.name);
    // The AVX-512F set against the AVX2+FMA set, when both run here.
    const bool against256 = wides.size() >= 2 && std::string(wides.back().name) == "AVX-512F";
    if (against256)
        std::printf(" 512F/AVX2FMA");
    std::printf("\n");
    for (const Subject& s : subjects)
        for (const unsigned n : {64u, 512u, 4096u})
            for (const unsigned offset : {0u, 1u})
            {
                // The arrays are rebuilt for each kernel, n and offset, so every case starts from
                // the same fill. The scalar loop, SSE4.1 and each wide set then run on the same
                // memory.
                const Arrays arrays(s.arrays, s.length(n), offset);
                const double scalar = nanosecondsPerCall([&] { s.scalar(arrays, n); });
                const double base = nanosecondsPerCall([&] { s.kernel(*sse41, arrays, n); });
                // The ratios are time ratios: scalar over SSE4.1, so 400 ns against 100 ns prints
                // 4.00x, and above 1 means SSE4.1 is faster.
                std::printf("%-28s %6u %-10s %10.1f %10.1f %11.2fx", s.name, n, offset ? "misaligned" : "aligned",
                            scalar, base, scalar / base);
                std::vector<double> times;
                for (const Wide& w : wides)
                {
                    times.push_back(nanosecondsPerCall([&] { s.kernel(*w.kernels, arrays, n); }));
                    // SSE4.1 time over the wide set's time, so a value above 1 means the wide set
                    // is faster.
                    std::printf(" %12.1f %12.2fx", times.back(), base / times.back());
                }
                // against256 holds only when AVX-512F was pushed last. Its conditions imply those
                // of AVX2+FMA, so that set is always the entry before it, and the second-to-last
                // time over the last time compares AVX2+FMA against AVX-512F.
                if (against256)
                    std::printf(" %11.2fx", times[times.size() - 2] / times.back());
                std::printf("\n");
            }
    return 0;
}
