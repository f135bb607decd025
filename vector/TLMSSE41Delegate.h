#pragma once
// TLMSSE41Delegate: stands in for a wider kernel set whose own kernels are not
// written yet. It reports that set's alignment and lane counts -- the library
// aligns every buffer to them -- and computes with the SSE4.1 kernels, whose
// per-element results every kernel set repeats. Baseline code only: it holds
// no instruction of the wider set.

#include "vector/TLMSSE41.h"

#include <cstdint>

template <unsigned Alignment, unsigned FloatLanes, unsigned DoubleLanes>
class TLMSSE41Delegate : public TLMSSE41
{
public:
    /** The wider set's alignment in bytes. */
    unsigned getAlignment() const noexcept override { return Alignment; }
    /** True when p is a multiple of the wider set's alignment. */
    bool getIsAligned(const float* p) const noexcept override { return isAligned(p); }
    bool getIsAligned(const double* p) const noexcept override { return isAligned(p); }
    /** The wider set's lanes; p is not read. */
    unsigned getNumParallel(const float*) const noexcept override { return FloatLanes; }
    unsigned getNumParallel(const double*) const noexcept override { return DoubleLanes; }

private:
    static bool isAligned(const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p) % Alignment == 0; }
};
