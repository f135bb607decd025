#include "vector/TLMAVX512F.h"

#include <cstdint>

unsigned TLMAVX512F::getAlignment() const noexcept
{
    return 64;
}

bool TLMAVX512F::getIsAligned(const float* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

bool TLMAVX512F::getIsAligned(const double* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

unsigned TLMAVX512F::getNumParallel(const float*) const noexcept
{
    return 16;
}

unsigned TLMAVX512F::getNumParallel(const double*) const noexcept
{
    return 8;
}
