#pragma once
// TLMAVX: the kernel set for AVX without fused multiply-add: 32-byte alignment, 8 float and 4 double
// lanes, 256-bit vectors, every product rounded before it is added. The class and all its code live in one
// translation unit compiled with -mavx and are local to it; only the
// factory below leaves it.

#include "vector/TLMSIMD.h"

/** Creates a TLMAVX kernel object (plain heap allocation; deleting it through
    the TLMSIMD pointer releases it). Its operations may be called only on a
    processor with AVX enabled by the operating system; creating and
    destroying it is safe anywhere. */
TLMSIMD* createTLMAVX();
