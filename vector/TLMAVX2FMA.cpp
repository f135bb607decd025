#include "vector/TLMAVX2FMA.h"

#include <cstdint>

unsigned TLMAVX2FMA::getAlignment() const noexcept
{
    return 32;
}

bool TLMAVX2FMA::getIsAligned(const float* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

bool TLMAVX2FMA::getIsAligned(const double* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

unsigned TLMAVX2FMA::getNumParallel(const float*) const noexcept
{
    return 8;
}

unsigned TLMAVX2FMA::getNumParallel(const double*) const noexcept
{
    return 4;
}
