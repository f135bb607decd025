#pragma once
// TLMAVX: the kernel set for AVX without fused multiply-add: 32-byte alignment,
// 8 float and 4 double lanes. Created by the load-time choice when the
// processor's level and FMA flag select it. Until its own kernels are written
// it computes with the SSE4.1 kernels.

#include "vector/TLMSSE41Delegate.h"

class TLMAVX final : public TLMSSE41Delegate<32, 8, 4>
{
};
