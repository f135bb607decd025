#include "vector/vTLM.h"

#include "vector/TLMAVX.h"
#include "vector/TLMAVX2FMA.h"
#include "vector/TLMAVX512F.h"
#include "vector/TLMAVXFMA.h"
#include "vector/TLMCPUDetect.h"
#include "vector/TLMSIMDWrapper.h"
#include "vector/TLMSSE41.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace
{
// The one holder. It and the load-time choice below are initialised before
// every ordinary static initialiser of the image, so no other initialiser can
// meet a missing kernel object, and the holder is destroyed after them.
__attribute__((init_priority(101))) TLMSIMDWrapper wrapper;

bool processorHasFMA(int level)
{
    return level >= 7 && TLMCPUDetect::hasFMA(TLMCPUDetect::processor());
}

/** For tests: TLM_KERNEL_SET in the environment (sse41, avx, avxfma, avx2fma
    or avx512f) installs that kernel set instead of the load-time choice, so
    that whole test programs, and the plug-in loaded by the end-to-end tests,
    run with each set in turn. A set this processor cannot run, or any other
    value, leaves the load-time choice. */
void installForcedKernelSet()
{
    const char* name = std::getenv("TLM_KERNEL_SET");
    if (name == nullptr)
        return;
    struct Set
    {
        const char* name;
        int level;
        bool fma;
    };
    static const Set sets[] = {
        {"sse41", 5, false}, {"avx", 7, false}, {"avxfma", 7, true}, {"avx2fma", 8, true}, {"avx512f", 9, true}};
    for (const Set& set : sets)
        if (std::strcmp(name, set.name) == 0 && (!set.fma || processorHasFMA(TLMCPUDetect::instrset_detect())))
            vTLM_vSSETestInit(set.level, set.fma);
}

struct LoadTimeChoice
{
    LoadTimeChoice()
    {
        wrapper.mSIMD = vTLM_chooseKernels(TLMCPUDetect::instrset_detect(), TLMCPUDetect::processor());
        installForcedKernelSet();
    }
};
__attribute__((init_priority(101))) LoadTimeChoice loadTimeChoice;
} // namespace

TLMSIMD* const& TLMSIMDWrapper::sActive = wrapper.mSIMD;

TLMSIMDWrapper::~TLMSIMDWrapper()
{
    delete mSIMD;
}

TLMSIMD* vTLM_createKernels(int level, bool fma)
{
    if (level >= 9 && fma)
        return createTLMAVX512F();
    if (level >= 8)
        return fma ? createTLMAVX2FMA() : createTLMAVX();
    if (level == 7)
        return fma ? createTLMAVXFMA() : createTLMAVX();
    if (level >= 5)
        return new TLMSSE41();
    return nullptr;
}

TLMSIMD* vTLM_chooseKernels(int level, const TLMCPUDetect::Source& cpu)
{
    const bool fma = level >= 7 && TLMCPUDetect::hasFMA(cpu);
    TLMSIMD* kernels = vTLM_createKernels(level, fma);
    if (kernels == nullptr)
        throw std::runtime_error("vTLM: CPU does not support SSE3");
    return kernels;
}

void vTLM_vInit() noexcept {}

unsigned vTLM_alignment() noexcept
{
    return TLMSIMDWrapper::kernels().getAlignment();
}

bool vTLM_isAligned(const void* p) noexcept
{
    const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
    return (low & (vTLM_alignment() - 1)) == 0;
}

unsigned vTLM_getNumParallel(const float* p) noexcept
{
    return std::max(16u, TLMSIMDWrapper::kernels().getNumParallel(p));
}

unsigned vTLM_getNumParallel(const double* p) noexcept
{
    return std::max(8u, TLMSIMDWrapper::kernels().getNumParallel(p));
}

void vTLM_setDAZFTZ(bool on) noexcept
{
    TLMSIMDWrapper::kernels().setDAZFTZ(on);
}

bool vTLM_vSSETestInit(int level, bool fma)
{
    // A level no kernel set serves would leave the library without a kernel
    // object, and the next vector call would crash; keep the current one.
    if (TLMCPUDetect::instrset_detect() < level || level < 5)
        return false;
    TLMSIMD* replacement = vTLM_createKernels(level, fma);
    delete wrapper.mSIMD;
    wrapper.mSIMD = replacement;
    return true;
}

void vTLM_wrapperReset()
{
    const int level = TLMCPUDetect::instrset_detect();
    vTLM_vSSETestInit(level, processorHasFMA(level));
}
