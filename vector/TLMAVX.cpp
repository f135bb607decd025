#include "vector/TLMAVX.h"

#include <cstdint>

unsigned TLMAVX::getAlignment() const noexcept
{
    return 32;
}

bool TLMAVX::getIsAligned(const float* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

bool TLMAVX::getIsAligned(const double* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

unsigned TLMAVX::getNumParallel(const float*) const noexcept
{
    return 8;
}

unsigned TLMAVX::getNumParallel(const double*) const noexcept
{
    return 4;
}
