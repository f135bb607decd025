// Compiled with the widest kernel flags only to show that the instruction-set
// check recognises VEX and EVEX code; never linked into anything.
#include <immintrin.h>

__m512 tlmIsaProbe(__m512 a, __m512 b)
{
    return _mm512_add_ps(a, b);
}

__m256 tlmIsaProbeAvx(__m256 a, __m256 b)
{
    return _mm256_mul_ps(a, b);
}

// A 512-bit operation that names no 512-bit register: eight doubles read
// from memory narrowed to eight floats in a ymm register (EVEX.512, as the
// compiler emits it for a narrowing loop at -O3). Written out so that every
// build type holds this very encoding.
asm(".text\n"
    "tlmIsaProbeNarrowing:\n"
    "    vcvtpd2ps (%rdi), %ymm0\n"
    "    ret\n");
