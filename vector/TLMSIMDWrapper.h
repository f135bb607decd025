#pragma once
// The holder of the one process-wide kernel object. Internal to the vector
// library: code outside it reaches the kernels only through the vTLM_
// functions. The single instance lives in vTLM.cpp with internal linkage; the
// library's functions read it through kernels().

#include "vector/TLMCPUDetect.h"
#include "vector/TLMSIMD.h"

struct TLMSIMDWrapper
{
    /** The active kernel object, owned; null until the load-time choice. */
    TLMSIMD* mSIMD = nullptr;

    /** Destroys the kernel object (at image unload or process end). */
    ~TLMSIMDWrapper();

    /** The active kernel object. The load-time choice runs before any other
        static initialiser of the image, so it exists whenever library code
        runs. Any thread; two loads, no lock. */
    static const TLMSIMD& kernels() noexcept { return *sActive; }

private:
    static TLMSIMD* const& sActive;
};

/** Creates the kernel object for an instruction-set level and FMA flag:
    level 9 or more with FMA: TLMAVX512F; level 8 or more: TLMAVX2FMA with FMA,
    TLMAVX without; level 7: TLMAVXFMA with FMA, TLMAVX without; levels 5 and 6:
    TLMSSE41; below 5: null (no kernel set serves the processor). Allocates. */
TLMSIMD* vTLM_createKernels(int level, bool fma);

/** The load-time choice for a processor of the given instruction-set level:
    reads its FMA flag (only at level 7 and above) and creates the kernel
    object vTLM_createKernels gives. Throws std::runtime_error "vTLM: CPU does
    not support SSE3" when no kernel set serves the processor (below SSE4.1).
    Allocates. */
TLMSIMD* vTLM_chooseKernels(int level, const TLMCPUDetect::Source& cpu);

