#pragma once
// The baseline (SSE4.1) kernel set as a service for the wider kernel sets.
// A wide kernel translation unit must not hold standard-library templates or
// any other code the linker could share with baseline callers; where an
// operation gives the same results in every set (the index sort, the block
// clear) or a wide set has no kernel of its own for it yet, the wide set calls
// this object instead.

#include "vector/TLMSIMD.h"

/** The process-wide SSE4.1 kernel object, created on first use (static
    storage, no allocation). Any thread; stateless like every kernel set. */
const TLMSIMD& tlmBaselineKernels() noexcept;
