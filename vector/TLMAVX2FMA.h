#pragma once
// TLMAVX2FMA: the kernel set for processors with AVX2 and FMA3: 32-byte
// alignment, 8 float and 4 double lanes, 256-bit vectors, products fused with
// the following sum where its contract says so. The class and all its code
// live in one translation unit compiled with -mavx2 -mfma and are local to it;
// only the factory below leaves it.

#include "vector/TLMSIMD.h"

/** Creates a TLMAVX2FMA kernel object (plain heap allocation; deleting it
    through the TLMSIMD pointer releases it). Its operations may be called only
    on a processor with AVX2 and FMA enabled by the operating system; creating
    and destroying it is safe anywhere. */
TLMSIMD* createTLMAVX2FMA();
