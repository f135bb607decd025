#pragma once
// TLMAVX512F: the kernel set for AVX-512F: 64-byte alignment, 16 float and 8 double lanes.
// Until its own kernels are written it computes with the SSE4.1 kernels, whose
// per-element results every kernel set repeats; this file then contains only
// baseline code. Created by the load-time choice when the processor's level
// and FMA flag select it.

#include "vector/TLMSSE41.h"

class TLMAVX512F final : public TLMSSE41
{
public:
    TLMAVX512F() noexcept = default;
    /** Returns 64. */
    unsigned getAlignment() const noexcept override;
    /** True when p is a multiple of 64 bytes. */
    bool getIsAligned(const float* p) const noexcept override;
    bool getIsAligned(const double* p) const noexcept override;
    /** 16 float lanes, 8 double lanes; p is not read. */
    unsigned getNumParallel(const float* p) const noexcept override;
    unsigned getNumParallel(const double* p) const noexcept override;
};
