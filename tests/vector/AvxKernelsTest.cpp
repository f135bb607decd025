// The AVX and the AVX+FMA kernel sets against their scalar models: the same
// checker as the other sets (every length, offset and permitted alias, bit
// for bit). Both sets share the case tables, which differ between them only
// in the steps the FMA set fuses (and in the FMA set's double convolution
// tail, which adds its taps in rounded pairs). Skipped, with a message, on a
// processor that cannot run the set.

#include "KernelCheck.h"

#include "vector/TLMAVX.h"
#include "vector/TLMAVXFMA.h"
#include "vector/TLMCPUDetect.h"

#include <memory>

using namespace kernelcheck;

namespace
{
bool processorRunsAvx(Fusion fusion)
{
    return TLMCPUDetect::instrset_detect() >= 7 &&
           (fusion == Fusion::Separate || TLMCPUDetect::hasFMA(TLMCPUDetect::processor()));
}

const TLMSIMD& kernelsFor(Fusion fusion)
{
    static const std::unique_ptr<TLMSIMD> avx(createTLMAVX());
    static const std::unique_ptr<TLMSIMD> avxFma(createTLMAVXFMA());
    return fusion == Fusion::Fused ? *avxFma : *avx;
}

template <typename T>
std::vector<Case<T>> casesFor(Fusion fusion)
{
    std::vector<Case<T>> cases;
    for (auto table : {setIndependentCases<T>(), reductionCases<T>(fusion), selectionCases<T>(), waveShapeCases<T>(),
                       divisionCases<T>(fusion), complexCases<T>(fusion), compoundCases<T>(fusion),
                       polynomialCases<T>(fusion), convolutionCases<T>(fusion, fusion == Fusion::Fused),
                       tableLookUpCases(wideTableRules<T>(fusion)), decimationCases<T>(fusion)})
        for (auto& c : table)
            cases.push_back(std::move(c));
    return cases;
}

/** One fixture per set and element type; skips where the processor cannot
    run the set. */
template <typename T, Fusion F>
class AvxKernels : public ::testing::TestWithParam<Case<T>>
{
protected:
    void SetUp() override
    {
        if (!processorRunsAvx(F))
            GTEST_SKIP() << "this processor cannot run this AVX kernel set";
    }
    void run() { check(kernelsFor(F), this->GetParam()); }
};
class AvxFloat : public AvxKernels<float, Fusion::Separate> {};
class AvxDouble : public AvxKernels<double, Fusion::Separate> {};
class AvxInt : public AvxKernels<int, Fusion::Separate> {};
class AvxFmaFloat : public AvxKernels<float, Fusion::Fused> {};
class AvxFmaDouble : public AvxKernels<double, Fusion::Fused> {};
class AvxFmaInt : public AvxKernels<int, Fusion::Fused> {};

TEST_P(AvxFloat, MatchModel) { run(); }
TEST_P(AvxDouble, MatchModel) { run(); }
TEST_P(AvxInt, MatchModel) { run(); }
TEST_P(AvxFmaFloat, MatchModel) { run(); }
TEST_P(AvxFmaDouble, MatchModel) { run(); }
TEST_P(AvxFmaInt, MatchModel) { run(); }
} // namespace

INSTANTIATE_TEST_SUITE_P(Avx, AvxFloat, ::testing::ValuesIn(casesFor<float>(Fusion::Separate)), CaseName());
INSTANTIATE_TEST_SUITE_P(Avx, AvxDouble, ::testing::ValuesIn(casesFor<double>(Fusion::Separate)), CaseName());
INSTANTIATE_TEST_SUITE_P(Avx, AvxInt, ::testing::ValuesIn(wrappingIntegerCases()), CaseName());
INSTANTIATE_TEST_SUITE_P(AvxFma, AvxFmaFloat, ::testing::ValuesIn(casesFor<float>(Fusion::Fused)), CaseName());
INSTANTIATE_TEST_SUITE_P(AvxFma, AvxFmaDouble, ::testing::ValuesIn(casesFor<double>(Fusion::Fused)), CaseName());
INSTANTIATE_TEST_SUITE_P(AvxFma, AvxFmaInt, ::testing::ValuesIn(wrappingIntegerCases()), CaseName());
