#pragma once
// TLMAVXFMA: the kernel set for AVX with FMA3 on processors without AVX2: 32-byte alignment, 8 float and 4 double
// lanes, 256-bit vectors, products fused with the following sum where its contract says so. The class and all its code live in one
// translation unit compiled with -mavx -mfma and are local to it; only the
// factory below leaves it.

#include "vector/TLMSIMD.h"

/** Creates a TLMAVXFMA kernel object (plain heap allocation; deleting it through
    the TLMSIMD pointer releases it). Its operations may be called only on a
    processor with AVX and FMA enabled by the operating system; creating and
    destroying it is safe anywhere. */
TLMSIMD* createTLMAVXFMA();
