// The AVX2+FMA kernel set against its own scalar model: the same checker as
// the SSE4.1 set (every length, offset and permitted alias, bit for bit), with
// references that repeat this set's steps, fused products, reciprocal
// estimates, lane-sum trees and main-loop/tail split. Kernels this set hands
// to the baseline set are checked against the SSE4.1 references elsewhere.
// Skipped, with a message, on a processor without AVX2 and FMA.

#include "KernelCheck.h"

#include "vector/TLMAVX2FMA.h"
#include "vector/TLMCPUDetect.h"

#include <array>
#include <cmath>
#include <memory>

using namespace kernelcheck;

namespace
{
template <typename T> constexpr bool kIsFloat = std::is_same<T, float>::value;
/** Lanes of one 32-byte vector. */
template <typename T> constexpr unsigned kWide = 32 / sizeof(T);

bool processorRunsAvx2Fma()
{
    const int level = TLMCPUDetect::instrset_detect();
    return level >= 8 && TLMCPUDetect::hasFMA(TLMCPUDetect::processor());
}

const TLMSIMD& avx2Fma()
{
    static const std::unique_ptr<TLMSIMD> kernels(createTLMAVX2FMA());
    return *kernels;
}

template <typename T>
T fma(T p, T q, T r)
{
    return std::fma(p, q, r);
}

/** Decimation of one or two sources with factor D: groups of L outputs sum
    taps lane by lane and meet in the tree, then add the remaining taps; the
    outputs after the last group use K accumulators of L lanes (met
    accumulator by accumulator, then Hk = Ck + C(k+4), (H0 + H2) + (H1 + H3)
    for float and (C0 + C2) + (C1 + C3) for double) from `from` taps on. */
template <typename T>
T decimatedRemainder(const T* x, const T* h, unsigned taps, unsigned K, unsigned from)
{
    constexpr unsigned kL = kWide<T>;
    T s = 0;
    unsigned j = 0;
    if (taps >= from)
    {
        std::vector<std::array<T, kL>> acc(K, std::array<T, kL>{});
        const unsigned blocks = blocked(taps, K * kL);
        for (; j < blocks; ++j)
        {
            T& a = acc[(j / kL) % K][j % kL];
            a = fma(h[j], x[j], a);
        }
        T cl[kL];
        for (unsigned l = 0; l < kL; ++l)
        {
            cl[l] = acc[0][l];
            for (unsigned m = 1; m < K; ++m)
                cl[l] = cl[l] + acc[m][l];
        }
        if constexpr (kL == 8)
        {
            T hk[4];
            for (unsigned k = 0; k < 4; ++k)
                hk[k] = cl[k] + cl[k + 4];
            s = (hk[0] + hk[2]) + (hk[1] + hk[3]);
        }
        else
            s = (cl[0] + cl[2]) + (cl[1] + cl[3]);
    }
    for (; j < taps; ++j)
        s = fma(h[j], x[j], s);
    return s;
}

template <typename T>
Case<T> decimationCase(unsigned sources, int factor, unsigned taps)
{
    constexpr unsigned kL = kWide<T>;
    Case<T> c;
    c.name = std::string(sources == 2 ? "vDownsample2_" : "vDownsample_") + std::to_string(factor) + "_" +
             std::to_string(taps);
    auto sourceLength = [factor, taps](unsigned n) { return std::size_t(n * unsigned(factor) + taps); };
    for (unsigned s = 0; s < sources; ++s)
        c.args.push_back(input<T>(finite<T>(), sourceLength));
    c.args.push_back(input<T>(finite<T>(), [taps](unsigned) { return std::size_t(taps); }));
    for (unsigned s = 0; s < sources; ++s)
        c.args.push_back(output<T>());
    c.run = [sources, factor, taps](const TLMSIMD& k, T* const* a, unsigned n) {
        if (sources == 2)
            k.vDownsample2(a[0], a[1], factor, a[2], taps, a[3], a[4], n);
        else
            k.vDownsample(a[0], factor, a[1], taps, a[2], n);
    };
    const unsigned K = kIsFloat<T> && sources == 2 ? 2 : 4;
    const unsigned from = kIsFloat<T> && sources == 1 ? 32 : 16;
    c.reference = [sources, factor, taps, K, from](T* const* a, unsigned n) {
        const T* h = a[sources];
        const unsigned groups = blocked(n, kL), blockTaps = blocked(taps, kL);
        for (unsigned s = 0; s < sources; ++s)
            for (unsigned i = 0; i < n; ++i)
            {
                const T* x = a[s] + std::size_t(i) * unsigned(factor);
                T& out = a[sources + 1 + s][i];
                if (i >= groups)
                {
                    out = decimatedRemainder(x, h, taps, K, from);
                    continue;
                }
                T lanes[kL] = {};
                for (unsigned j = 0; j < blockTaps; ++j)
                    lanes[j % kL] = fma(h[j], x[j], lanes[j % kL]);
                T sum = tree(lanes);
                for (unsigned j = blockTaps; j < taps; ++j)
                    sum = fma(h[j], x[j], sum);
                out = sum;
            }
    };
    c.lengths = {0, 1, 3, 4, 7, 8, 9, 12, 17, 33};
    return c;
}

template <typename T>
std::vector<Case<T>> decimationCases()
{
    std::vector<Case<T>> cases;
    for (const unsigned sources : {1u, 2u})
        for (const unsigned taps : {0u, 3u, 8u, 15u, 16u, 31u, 32u, 47u})
            cases.push_back(decimationCase<T>(sources, 2, taps));
    cases.push_back(decimationCase<T>(1, 4, 40));
    cases.push_back(decimationCase<T>(2, 3, 40));
    return cases;
}

template <typename T>
std::vector<Case<T>> allCases()
{
    std::vector<Case<T>> cases;
    for (auto table : {setIndependentCases<T>(), reductionCases<T>(Fusion::Fused), divisionCases<T>(Fusion::Fused),
                       compoundCases<T>(Fusion::Fused), selectionCases<T>(), waveShapeCases<T>(),
                       polynomialCases<T>(Fusion::Fused), convolutionCases<T>(Fusion::Fused, false),
                       decimationCases<T>(), complexCases<T>(Fusion::Fused),
                       tableLookUpCases(wideTableRules<T>(Fusion::Fused))})
        for (auto& c : table)
            cases.push_back(std::move(c));
    return cases;
}

/** Skips, with a message, where the processor cannot run the set. */
template <typename T>
class Avx2FmaKernels : public ::testing::TestWithParam<Case<T>>
{
protected:
    void SetUp() override
    {
        if (!processorRunsAvx2Fma())
            GTEST_SKIP() << "this processor cannot run the AVX2+FMA kernel set";
    }
};
class Avx2FmaFloat : public Avx2FmaKernels<float> {};
class Avx2FmaDouble : public Avx2FmaKernels<double> {};
class Avx2FmaInt : public Avx2FmaKernels<int> {};

TEST_P(Avx2FmaFloat, MatchModel)
{
    check(avx2Fma(), GetParam());
}

TEST_P(Avx2FmaDouble, MatchModel)
{
    check(avx2Fma(), GetParam());
}

TEST_P(Avx2FmaInt, MatchModel)
{
    check(avx2Fma(), GetParam());
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Avx2Fma, Avx2FmaFloat, ::testing::ValuesIn(allCases<float>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Avx2Fma, Avx2FmaDouble, ::testing::ValuesIn(allCases<double>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Avx2Fma, Avx2FmaInt, ::testing::ValuesIn(wrappingIntegerCases()), CaseName());
