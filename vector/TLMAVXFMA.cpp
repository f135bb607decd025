#include "vector/TLMAVXFMA.h"

#include <cstdint>

unsigned TLMAVXFMA::getAlignment() const noexcept
{
    return 32;
}

bool TLMAVXFMA::getIsAligned(const float* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

bool TLMAVXFMA::getIsAligned(const double* p) const noexcept
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

unsigned TLMAVXFMA::getNumParallel(const float*) const noexcept
{
    return 8;
}

unsigned TLMAVXFMA::getNumParallel(const double*) const noexcept
{
    return 4;
}
