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
