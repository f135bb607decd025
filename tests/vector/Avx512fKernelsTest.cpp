// The AVX-512F kernel set against its own scalar model, through the same
// checker as the other sets (every length, offset and permitted alias, bit
// for bit). Most of its kernels give the AVX2+FMA set's bits and share that
// set's models; the models here repeat what differs: the 512-bit dot
// products with their folding step, the float quotients from the 14-bit
// reciprocal estimate with a 256-bit tail group that only separate arrays
// take, the wider main loops of the split accumulations and of vPoly, and
// the long filters' tail outputs of vConv. Skipped, with a message, on a
// processor that cannot run the set.

#include "KernelCheck.h"

#include "vector/TLMAVX512F.h"
#include "vector/TLMCPUDetect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <random>
#include <set>

using namespace kernelcheck;

namespace
{
template <typename T> constexpr bool kIsFloat = std::is_same<T, float>::value;
/** Lanes of one 64-byte vector. */
template <typename T> constexpr unsigned kWideLanes = 64 / sizeof(T);

bool processorRunsAvx512f()
{
    return TLMCPUDetect::instrset_detect() >= 9 && TLMCPUDetect::hasFMA(TLMCPUDetect::processor());
}

const TLMSIMD& avx512f()
{
    static const std::unique_ptr<TLMSIMD> kernels(createTLMAVX512F());
    return *kernels;
}

/** The processor's 14-bit reciprocal estimate of x (the 512-bit quotients'
    estimate, lane for lane). Called only where the set runs. */
__attribute__((target("avx512f"), noinline)) float reciprocalEstimate14(float x)
{
    const __m128 v = _mm_set_ss(x);
    return _mm_cvtss_f32(_mm_rcp14_ss(v, v));
}

/** p / q from the estimate r of 1 / q: y = p r, fused(-r, fused(q, y, -p), y). */
float refinedQuotient(float p, float q, float r)
{
    const float y = p * r;
    return std::fma(-r, std::fma(q, y, -p), y);
}

/** 1 / x from the estimate r: fused(-fused(x, r, -1), r, r). */
float refinedReciprocal(float x, float r)
{
    return std::fma(-std::fma(x, r, -1.0f), r, r);
}

// ---- Dot products -------------------------------------------------------------

/** A 512-bit dot product: passes of 32 terms into K accumulators of W lanes
    (term i in accumulator (i / W) mod K, lane i mod W), met lane by lane
    (tailFirst: ((A0 + A1) + A2) + A3 before a tail, else ((A2 + A3) + A1) +
    A0; (A0 + A2) + (A1 + A3) without one), halves added lane by lane, the
    lane tree, plus the tail's own fused sum. */
template <typename T>
T foldedDot(const T* x, const T* y, unsigned n, bool tailFirst)
{
    constexpr unsigned kW = kWideLanes<T>, kK = 32 / kW;
    const unsigned blocks = blocked(n, 32);
    T acc[kK][kW] = {};
    for (unsigned i = 0; i < blocks; ++i)
    {
        T& a = acc[(i / kW) % kK][i % kW];
        a = std::fma(x[i], y[i], a);
    }
    const bool withTail = blocks != n;
    T v[kW];
    for (unsigned l = 0; l < kW; ++l)
    {
        if constexpr (kK == 2)
            v[l] = acc[0][l] + acc[1][l];
        else if (!withTail)
            v[l] = (acc[0][l] + acc[2][l]) + (acc[1][l] + acc[3][l]);
        else if (tailFirst)
            v[l] = ((acc[0][l] + acc[1][l]) + acc[2][l]) + acc[3][l];
        else
            v[l] = ((acc[2][l] + acc[3][l]) + acc[1][l]) + acc[0][l];
    }
    T w[kW / 2];
    for (unsigned l = 0; l < kW / 2; ++l)
        w[l] = v[l] + v[l + kW / 2];
    const T sum = tree(w);
    if (!withTail)
        return sum;
    T t = 0;
    for (unsigned i = blocks; i < n; ++i)
        t = std::fma(x[i], y[i], t);
    return sum + t;
}

template <typename T>
std::vector<Case<T>> dotProductCases()
{
    Case<T> one;
    one.name = "dotProduct";
    one.args = {input<T>(), input<T>(), output<T>(kernelcheck::one)};
    one.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.dotProduct(a[0], a[1], a[2], n); };
    one.reference = [](T* const* a, unsigned n) { a[2][0] = foldedDot(a[0], a[1], n, false); };
    Case<T> two;
    two.name = "dotProduct2";
    two.args = {input<T>(), input<T>(), input<T>(), output<T>(kernelcheck::one), output<T>(kernelcheck::one)};
    two.run = [](const TLMSIMD& k, T* const* a, unsigned n) { k.dotProduct2(a[0], a[1], a[2], a[3], a[4], n); };
    two.reference = [](T* const* a, unsigned n) {
        a[3][0] = foldedDot(a[0], a[2], n, true);
        a[4][0] = foldedDot(a[1], a[2], n, true);
    };
    return {one, two};
}

// ---- Quotients ------------------------------------------------------------------

/** The tail group: eight elements after the main loop when eight or more
    remain and the destination is a separate array. */
bool inGroup(unsigned i, unsigned blocks, unsigned n, bool separate)
{
    return separate && n - blocks >= 8 && i >= blocks && i < blocks + 8;
}

/** x[i] / s from i on, one at a time: the first divided when their count is
    odd, the others multiplied by 1 / s. */
template <typename T>
void dividedRest(const T* x, T s, T* dst, unsigned i, unsigned n)
{
    if ((n - i) % 2 == 1)
    {
        dst[i] = x[i] / s;
        ++i;
    }
    for (const T w = T(1) / s; i < n; ++i)
        dst[i] = x[i] * w;
}

/** A float quotient kernel on one source, out of place (args x, dst) or in
    place (one array). */
Case<float> floatQuotientCase(std::string name, bool inPlace, std::function<void(const TLMSIMD&, const float*, float*, unsigned)> run,
                              std::function<float(float, unsigned i, unsigned n, bool separate)> element)
{
    Case<float> c;
    c.name = name + (inPlace ? "_inPlace" : "");
    if (inPlace)
    {
        c.args = {inOut<float>()};
        c.run = [run](const TLMSIMD& k, float* const* a, unsigned n) { run(k, a[0], a[0], n); };
        c.reference = [element](float* const* a, unsigned n) {
            for (unsigned i = 0; i < n; ++i)
                a[0][i] = element(a[0][i], i, n, false);
        };
    }
    else
    {
        c.args = {input<float>(), output<float>()};
        c.run = [run](const TLMSIMD& k, float* const* a, unsigned n) { run(k, a[0], a[1], n); };
        c.reference = [element](float* const* a, unsigned n) {
            for (unsigned i = 0; i < n; ++i)
                a[1][i] = element(a[0][i], i, n, true);
        };
    }
    return c;
}

std::vector<Case<float>> floatDivisionCases()
{
    std::vector<Case<float>> cases;
    const float s = 1.75f;
    for (const bool inPlace : {false, true})
    {
        cases.push_back(floatQuotientCase(
            "svDiv", inPlace, [s](const TLMSIMD& k, const float* x, float* d, unsigned n) { k.svDiv(s, x, d, n); },
            [s](float x, unsigned i, unsigned n, bool separate) {
                const unsigned blocks = blocked(n, 16);
                if (i < blocks)
                    return refinedQuotient(s, x, reciprocalEstimate14(x));
                if (inGroup(i, blocks, n, separate))
                    return refinedQuotient(s, x, reciprocalEstimate(x));
                return s / x;
            }));
        cases.push_back(floatQuotientCase(
            "vRec", inPlace, [](const TLMSIMD& k, const float* x, float* d, unsigned n) { k.vRec(x, d, n); },
            [](float x, unsigned i, unsigned n, bool separate) {
                const unsigned blocks = blocked(n, 16);
                if (i < blocks)
                    return refinedReciprocal(x, reciprocalEstimate14(x));
                if (inGroup(i, blocks, n, separate))
                    return refinedReciprocal(x, reciprocalEstimate(x));
                return 1.0f / x;
            }));
    }
    return cases;
}

/** vsDiv: float main loop from the 14-bit estimate of 1 / s, a float tail
    group x * (1 / s) on separate arrays; double main loop divides; then the
    one-at-a-time rule. */
template <typename T>
std::vector<Case<T>> scalarDivisorCases()
{
    std::vector<Case<T>> cases;
    for (const T divisor : {T(1.75), T(3), T(0), std::numeric_limits<T>::infinity()})
        for (const bool inPlace : {false, true})
        {
            Case<T> c;
            c.name = "vsDiv_by" + std::to_string(int(std::fmin(divisor, T(99)))) + (inPlace ? "_inPlace" : "");
            const int d = inPlace ? 0 : 1;
            c.args = {inPlace ? inOut<T>() : input<T>()};
            if (!inPlace)
                c.args.push_back(output<T>());
            c.run = [divisor, d](const TLMSIMD& k, T* const* a, unsigned n) { k.vsDiv(a[0], divisor, a[d], n); };
            c.reference = [divisor, d](T* const* a, unsigned n) {
                constexpr unsigned kStep = kWideLanes<T>;
                const unsigned blocks = blocked(n, kStep);
                const std::vector<T> x(a[0], a[0] + n);
                for (unsigned i = 0; i < blocks; ++i)
                {
                    if constexpr (kIsFloat<T>)
                        a[d][i] = refinedQuotient(x[i], divisor, reciprocalEstimate14(divisor));
                    else
                        a[d][i] = x[i] / divisor;
                }
                unsigned i = blocks;
                if (kIsFloat<T> && inGroup(i, blocks, n, d == 1))
                    for (const T w = T(1) / divisor; i < blocks + 8; ++i)
                        a[d][i] = x[i] * w;
                dividedRest(x.data(), divisor, a[d], i, n);
            };
            cases.push_back(c);
        }
    return cases;
}

// ---- All cases ------------------------------------------------------------------

/** The shared cases without those this set computes differently. */
template <typename T>
void addShared(std::vector<Case<T>>& cases, std::vector<Case<T>> table, const std::set<std::string>& replaced)
{
    for (auto& c : table)
    {
        const std::string base = c.name.substr(0, c.name.find("_by"));
        if (replaced.count(c.name) == 0 && replaced.count(base) == 0)
            cases.push_back(std::move(c));
    }
}

template <typename T>
std::vector<Case<T>> allCases()
{
    std::vector<Case<T>> cases;
    std::set<std::string> replaced = {"dotProduct", "dotProduct2", "vsDiv"};
    if constexpr (kIsFloat<T>)
        replaced.insert({"svDiv", "vRec"});
    for (auto table : {setIndependentCases<T>(), reductionCases<T>(Fusion::Fused), divisionCases<T>(Fusion::Fused),
                       compoundCases<T>(Fusion::Fused), selectionCases<T>(), waveShapeCases<T>(),
                       complexCases<T>(Fusion::Fused, 16, kWideLanes<T>),
                       tableLookUpCases(wideTableRules<T>(Fusion::Fused)), polynomialCases<T>(Fusion::Fused, kWideLanes<T>),
                       convolutionCases<T>(Fusion::Fused, false, kWideLanes<T>),
                       decimationCases<T>(Fusion::Fused)})
        addShared(cases, table, replaced);
    for (auto table : {dotProductCases<T>(), scalarDivisorCases<T>()})
        for (auto& c : table)
            cases.push_back(std::move(c));
    if constexpr (kIsFloat<T>)
        for (auto& c : floatDivisionCases())
            cases.push_back(std::move(c));
    return cases;
}

/** Skips, with a message, where the processor cannot run the set. */
template <typename T>
class Avx512fKernels : public ::testing::TestWithParam<Case<T>>
{
protected:
    void SetUp() override
    {
        if (!processorRunsAvx512f())
            GTEST_SKIP() << "this processor cannot run the AVX-512F kernel set";
    }
};
class Avx512fFloat : public Avx512fKernels<float> {};
class Avx512fDouble : public Avx512fKernels<double> {};
class Avx512fInt : public Avx512fKernels<int> {};

TEST_P(Avx512fFloat, MatchModel)
{
    check(avx512f(), GetParam());
}

TEST_P(Avx512fDouble, MatchModel)
{
    check(avx512f(), GetParam());
}

TEST_P(Avx512fInt, MatchModel)
{
    check(avx512f(), GetParam());
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Avx512f, Avx512fFloat, ::testing::ValuesIn(allCases<float>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Avx512f, Avx512fDouble, ::testing::ValuesIn(allCases<double>()), CaseName());
INSTANTIATE_TEST_SUITE_P(Avx512f, Avx512fInt, ::testing::ValuesIn(wrappingIntegerCases()), CaseName());
