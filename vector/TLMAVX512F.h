#pragma once
// TLMAVX512F: the kernel set for AVX-512F: 64-byte alignment,
// 16 float and 8 double lanes. Created by the load-time choice when the
// processor's level and FMA flag select it. Until its own kernels are written
// it computes with the SSE4.1 kernels.

#include "vector/TLMSSE41Delegate.h"

class TLMAVX512F final : public TLMSSE41Delegate<64, 16, 8>
{
};
