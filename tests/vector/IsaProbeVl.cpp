// Compiled with AVX-512VL only to show that the instruction-set check for the
// AVX-512F kernel set rejects a 256-bit EVEX operation; never linked into
// anything.
#include <immintrin.h>

__m256 tlmIsaProbeVl(__mmask8 k, __m256 a, __m256 b)
{
    return _mm256_maskz_add_ps(k, a, b);
}
