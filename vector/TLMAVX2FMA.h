#pragma once
// TLMAVX2FMA: the kernel set for AVX2 with FMA3: 32-byte alignment,
// 8 float and 4 double lanes. Created by the load-time choice when the
// processor's level and FMA flag select it. Until its own kernels are written
// it computes with the SSE4.1 kernels.

#include "vector/TLMSSE41Delegate.h"

class TLMAVX2FMA final : public TLMSSE41Delegate<32, 8, 4>
{
};
