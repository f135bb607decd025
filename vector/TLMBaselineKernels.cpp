/*
 * Hands out one shared SSE4.1 kernel object, built once on first call.
 */
#include "vector/TLMBaselineKernels.h"

#include "vector/TLMSSE41.h"

const TLMSIMD& tlmBaselineKernels() noexcept
{
    static const TLMSSE41 kernels;
    return kernels;
}
