#pragma once
// TLMAVX512F: the kernel set for processors with AVX-512F (and FMA): 64-byte
// alignment, 16 float and 8 double lanes. Its kernels run 512-bit loops where
// they gain from them and the AVX2+FMA set's 256-bit loops elsewhere. The
// class and all its code live in one translation unit compiled with
// -mavx512f alone and are local to it; only the factory below leaves it.

#include "vector/TLMSIMD.h"

/** Creates a TLMAVX512F kernel object (plain heap allocation; deleting it
    through the TLMSIMD pointer releases it). Its operations may be called only
    on a processor with AVX-512F whose operating system saves the opmask and
    512-bit register state; creating and destroying it is safe anywhere. */
TLMSIMD* createTLMAVX512F();
