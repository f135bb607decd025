// The AVX2+FMA kernel set against its own scalar model: the same checker as
// the SSE4.1 set (every length, offset and permitted alias, bit for bit), with
// references that repeat this set's steps, fused products, reciprocal
// estimates, lane-sum trees and main-loop/tail split. Kernels this set hands
// to the baseline set are checked against the SSE4.1 references elsewhere.
// Skipped, with a message, on a processor without AVX2 and FMA.

#include "KernelCheck.h"

#include "vector/TLMAVX2FMA.h"
#include "vector/TLMCPUDetect.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

using namespace kernelcheck;

namespace
{
/** Lanes of one 32-byte vector. */
template <typename T> constexpr unsigned kWide = 32 / sizeof(T);
/** Steps of one, two and four vectors. */
template <typename T> constexpr unsigned kS1 = kWide<T>;
template <typename T> constexpr unsigned kS2 = 2 * kWide<T>;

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

/** The polynomial by ascending powers; the tail groups four products at a
    time after (N - 1) mod 4 single steps. */
template <typename T>
Case<T> polynomialCase(std::vector<T> coeffs)
{
    Case<T> c;
    c.name = "vPoly_" + std::to_string(coeffs.size());
    c.args = {input<T>(within<T>(T(-1.25), T(1.25))), output<T>()};
    c.run = [coeffs](const TLMSIMD& k, T* const* a, unsigned n) {
        k.vPoly(a[0], coeffs.data(), unsigned(coeffs.size()), a[1], n);
    };
    c.reference = [coeffs](T* const* a, unsigned n) {
        const unsigned count = unsigned(coeffs.size());
        const T* cf = coeffs.data();
        const unsigned blocks = blocked(n, kS1<T>);
        for (unsigned i = 0; i < n; ++i)
        {
            const T x = a[0][i];
            if (count == 0 || count == 1)
            {
                a[1][i] = count == 0 ? T(0) : cf[0];
                continue;
            }
            T acc = cf[count - 1], p = x;
            unsigned j = count - 1;
            const unsigned single = i < blocks ? count - 1 : (count - 1) % 4;
            for (unsigned k = 0; k < single; ++k)
            {
                --j;
                acc = fma(p, cf[j], acc);
                p = p * x;
            }
            for (; j >= 4; j -= 4)
            {
                const T p1 = p * x, p2 = p1 * x, p3 = p2 * x;
                acc = acc + ((cf[j - 4] * p3 + cf[j - 2] * p1) + (cf[j - 3] * p2 + cf[j - 1] * p));
                p = p3 * x;
            }
            a[1][i] = acc;
        }
    };
    c.aliases = {{1, 0}};
    return c;
}

/** Correlation (stride 1) or convolution (stride -1, the filter named by its
    last tap): block outputs sum tap blocks lane by lane and meet in the tree,
    then add the remaining taps; the outputs after the last block are
    sequential fused sums. */
template <typename T>
Case<T> convolutionCase(unsigned taps, int stride)
{
    Case<T> c;
    c.name = "vConv_" + std::to_string(taps) + (stride < 0 ? "_backwards" : "_forwards");
    c.args = {input<T>(finite<T>(), [taps](unsigned n) { return std::size_t(n + taps); }),
              input<T>(finite<T>(), [taps](unsigned) { return std::size_t(taps); }), output<T>()};
    c.run = [stride, taps](const TLMSIMD& k, T* const* a, unsigned n) {
        const T* f = stride < 0 ? a[1] + taps - 1 : a[1];
        k.vConv(a[0], 1, f, stride, a[2], 1, n, taps);
    };
    c.reference = [stride, taps](T* const* a, unsigned n) {
        auto tap = [&](unsigned j) { return stride < 0 ? a[1][taps - 1 - j] : a[1][j]; };
        constexpr unsigned kL = kWide<T>;
        const unsigned blockOutputs = blocked(n, kL), blockTaps = blocked(taps, kL);
        for (unsigned i = 0; i < n; ++i)
        {
            T s = 0;
            unsigned from = 0;
            if (i < blockOutputs)
            {
                T lanes[kL] = {};
                for (unsigned j = 0; j < blockTaps; ++j)
                    lanes[j % kL] = fma(tap(j), a[0][i + j], lanes[j % kL]);
                s = tree(lanes);
                from = blockTaps;
            }
            for (unsigned j = from; j < taps; ++j)
                s = fma(tap(j), a[0][i + j], s);
            a[2][i] = s;
        }
    };
    c.lengths = {0, 1, 7, 8, 9, 16, 17, 33, 64, 65};
    return c;
}

template <typename T>
std::vector<Case<T>> filterCases()
{
    std::vector<Case<T>> cases;
    cases.push_back(polynomialCase<T>({}));
    cases.push_back(polynomialCase<T>({T(1.5)}));
    cases.push_back(polynomialCase<T>({T(0.25), T(-1), T(0.5), T(2)}));
    cases.push_back(polynomialCase<T>({T(0.1), T(-0.3), T(0.7), T(-1.1), T(1.3), T(0.9)}));
    cases.push_back(polynomialCase<T>({T(0.1), T(-0.3), T(0.7), T(-1.1), T(1.3), T(0.9), T(-0.2), T(0.6), T(1.7)}));
    // More coefficients than the broadcast table holds.
    std::vector<T> many(70);
    for (unsigned j = 0; j < many.size(); ++j)
        many[j] = T(int(j % 7) - 3) / T(8);
    cases.push_back(polynomialCase<T>(many));
    for (const unsigned taps : {0u, 1u, 5u, 8u, 13u, 40u})
        for (const int stride : {1, -1})
            cases.push_back(convolutionCase<T>(taps, stride));
    for (auto& c : decimationCases<T>(Fusion::Fused))
        cases.push_back(c);
    return cases;
}


/** Look-ups fused throughout: p = fma(x, s, o), points fma(f, slope, base),
    the parabola as fma(0.5, s, -u) with s = fma(f2 - f, A[k-1],
    (f2 + f) A[k+1]) and u = fma(f2, A[k], -A[k]). */
template <typename T>
std::vector<Case<T>> tableCases()
{
    TableRules<T> rules;
    rules.position = [](T x, T scale, T offset) { return fma(x, scale, offset); };
    rules.line = [](T f, T slope, T base) { return fma(f, slope, base); };
    rules.parabola = [](const T* A, int k, T f) {
        const T f2 = f * f;
        const T s = fma(f2 - f, A[k - 1], (f2 + f) * A[k + 1]);
        const T u = fma(f2, A[k], -A[k]);
        return fma(T(0.5), s, -u);
    };
    return tableLookUpCases(rules);
}

template <typename T>
std::vector<Case<T>> allCases()
{
    std::vector<Case<T>> cases;
    for (auto table : {setIndependentCases<T>(), reductionCases<T>(Fusion::Fused), divisionCases<T>(Fusion::Fused),
                       compoundCases<T>(Fusion::Fused), selectionCases<T>(), waveShapeCases<T>(),
                       filterCases<T>(), complexCases<T>(Fusion::Fused), tableCases<T>()})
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
