#pragma once
// TLMAVX2FMA: the kernel set for AVX2 with FMA3: 32-byte alignment, 8 float and 4 double lanes.
// Until its own kernels are written it computes with the SSE4.1 kernels, whose
// per-element results every kernel set repeats; this file then contains only
// baseline code. Created by the load-time choice when the processor's level
// and FMA flag select it.

#include "vector/TLMSSE41.h"

class TLMAVX2FMA final : public TLMSSE41
{
public:
    TLMAVX2FMA() noexcept = default;
    /** Returns 32. */
    unsigned getAlignment() const noexcept override;
    /** True when p is a multiple of 32 bytes. */
    bool getIsAligned(const float* p) const noexcept override;
    bool getIsAligned(const double* p) const noexcept override;
    /** 8 float lanes, 4 double lanes; p is not read. */
    unsigned getNumParallel(const float* p) const noexcept override;
    unsigned getNumParallel(const double* p) const noexcept override;
};
