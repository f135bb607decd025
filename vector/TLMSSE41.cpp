// TLMSSE41: alignment and lane queries, and the control-word access.

#include "vector/TLMSSE41.h"

#include <cstdint>
#include <immintrin.h>

unsigned TLMSSE41::getAlignment() const noexcept
{
    // 16 bytes is the width of one 128-bit SSE register.
    return 16;
}

bool TLMSSE41::getIsAligned(const float* p) const noexcept
{
    // A null pointer counts as aligned, since 0 % 16 is 0.
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

bool TLMSSE41::getIsAligned(const double* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

unsigned TLMSSE41::getNumParallel(const float*) const noexcept
{
    // Four 32-bit floats fill one 128-bit register.
    return 4;
}

unsigned TLMSSE41::getNumParallel(const double*) const noexcept
{
    // Two 64-bit doubles fill one 128-bit register.
    return 2;
}

unsigned TLMSSE41::getCSR() const noexcept
{
    return _mm_getcsr();
}

void TLMSSE41::setCSR(unsigned csr) const noexcept
{
    _mm_setcsr(csr);
}

void TLMSSE41::setDAZFTZ(bool on) const noexcept
{
    // Two loads, denormals-are-zero first, each from a fresh read of the word.
    constexpr unsigned kDenormalsAreZero = 0x40;
    constexpr unsigned kFlushToZero = 0x8000;
    if (on)
    {
        // OR sets only that bit, keeping the rounding mode, exception masks and status flags as
        // read.
        _mm_setcsr(_mm_getcsr() | kDenormalsAreZero);
        _mm_setcsr(_mm_getcsr() | kFlushToZero);
    }
    else
    {
        // AND with the complement clears only that bit, leaving every other bit of the word
        // unchanged.
        _mm_setcsr(_mm_getcsr() & ~kDenormalsAreZero);
        _mm_setcsr(_mm_getcsr() & ~kFlushToZero);
    }
}
