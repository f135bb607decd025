// The AVX2+FMA kernel set against its own scalar model: the same checker as
// the SSE4.1 set (every length, offset and permitted alias, bit for bit), with
// references that repeat this set's steps, fused products, reciprocal
// estimates, lane-sum trees and main-loop/tail split. Kernels this set hands
// to the baseline set are checked against the SSE4.1 references elsewhere.
// Skipped, with a message, on a processor without AVX2 and FMA.

#include "KernelCheck.h"

#include "vector/TLMAVX2FMA.h"
#include "vector/TLMCPUDetect.h"

#include <memory>

using namespace kernelcheck;

namespace
{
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
std::vector<Case<T>> allCases()
{
    std::vector<Case<T>> cases;
    for (auto table : {setIndependentCases<T>(), reductionCases<T>(Fusion::Fused), divisionCases<T>(Fusion::Fused),
                       compoundCases<T>(Fusion::Fused), selectionCases<T>(), waveShapeCases<T>(),
                       polynomialCases<T>(Fusion::Fused), convolutionCases<T>(Fusion::Fused, false),
                       decimationCases<T>(Fusion::Fused), complexCases<T>(Fusion::Fused),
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
