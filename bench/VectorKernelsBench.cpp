// The SSE4.1 kernels the system leans on against the plain scalar loops they
// replace, compiled without auto-vectorisation, measured in one run at
// n = 64, 512 and 4096 with aligned and misaligned (one element off) arrays.
// Prints nanoseconds per call and the speed-up (scalar time / kernel time).
//
// Run: build/bench/vector_kernels_bench

#include "vector/TLMSSE41.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#define TLM_SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))

namespace
{
constexpr unsigned kTaps = 32;  // vConv and vDownsample2 filter length
constexpr int kFactor = 2;      // vDownsample2 decimation

// ---- The scalar loops ------------------------------------------------------

TLM_SCALAR void scalarScale(const float* src, float s, float* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = src[i] * s;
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
    double best = 1e30;
    for (int round = 0; round < 15; ++round)
    {
        const auto start = Clock::now();
        for (unsigned i = 0; i < calls; ++i)
        {
            call();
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
            mArrays.push_back(p + offset);
        }
    }
    ~Arrays()
    {
        for (float* p : mBlocks)
            std::free(p);
    }
    Arrays(const Arrays&) = delete;
    Arrays& operator=(const Arrays&) = delete;
    float* operator[](unsigned k) const { return mArrays[k]; }

private:
    std::vector<float*> mBlocks, mArrays;
};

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

std::size_t filtered(unsigned n)
{
    return std::size_t(n) * kFactor + kTaps;
}
} // namespace

int main()
{
    const TLMSSE41 sse41;
    const TLMSIMD& kernels = sse41; // called through the interface, as the library does

    const Subject subjects[] = {
        {"vsMul", 2, same, [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vsMul(a[0], 0.7f, a[1], n); },
         [](const Arrays& a, unsigned n) { scalarScale(a[0], 0.7f, a[1], n); }},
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
        {"vConv (32 taps)", 3, filtered,
         [](const TLMSIMD& k, const Arrays& a, unsigned n) { k.vConv(a[0], 1, a[1], 1, a[2], 1, n, kTaps); },
         [](const Arrays& a, unsigned n) { scalarCorrelate(a[0], a[1], a[2], n, kTaps); }},
        {"vDownsample2 (32 taps, /2)", 5, filtered,
         [](const TLMSIMD& k, const Arrays& a, unsigned n) {
             k.vDownsample2(a[0], a[1], kFactor, a[2], kTaps, a[3], a[4], n);
         },
         [](const Arrays& a, unsigned n) { scalarDownsample2(a[0], a[1], kFactor, a[2], kTaps, a[3], a[4], n); }},
    };

    std::printf("%-28s %6s %-10s %12s %12s %9s\n", "kernel (float)", "n", "arrays", "scalar ns", "SSE4.1 ns",
                "speed-up");
    for (const Subject& s : subjects)
        for (const unsigned n : {64u, 512u, 4096u})
            for (const unsigned offset : {0u, 1u})
            {
                const Arrays arrays(s.arrays, s.length(n), offset);
                const double scalar = nanosecondsPerCall([&] { s.scalar(arrays, n); });
                const double kernel = nanosecondsPerCall([&] { s.kernel(kernels, arrays, n); });
                std::printf("%-28s %6u %-10s %12.1f %12.1f %8.2fx\n", s.name, n, offset ? "misaligned" : "aligned",
                            scalar, kernel, scalar / kernel);
            }
    return 0;
}
