#pragma once
// The vector library's public surface: the vTLM_ free functions. This header
// holds the queries of the active kernel set, its control-word access and the
// test hooks that replace the kernel object; the denormal guard is in
// vTLM_dazftzSentry.h.

#include "vector/TLMTypes.h"

/** Does nothing: the kernel object is created when the image is loaded. */
void vTLM_vInit() noexcept;

/** Byte alignment of the active kernel set (16, 32 or 64); aligned buffers of
    the whole system use it. Any thread. */
unsigned vTLM_alignment() noexcept;

/** True when the low 32 bits of p's address are a multiple of
    vTLM_alignment(). Any thread. */
bool vTLM_isAligned(const void* p) noexcept;

/** The larger of 16 and the active kernel set's float lane count (always 16
    with the existing kernel sets); p is not read. */
unsigned vTLM_getNumParallel(const float* p) noexcept;

/** The larger of 8 and the active kernel set's double lane count (always 8
    with the existing kernel sets); p is not read. */
unsigned vTLM_getNumParallel(const double* p) noexcept;

/** Sets (on) or clears denormals-are-zero and flush-to-zero in the calling
    thread's control word. */
void vTLM_setDAZFTZ(bool on) noexcept;

/** Test hook: replaces the kernel object by the class for the requested level
    (5 to 9) and FMA flag (used unchanged: pass true only on processors with
    FMA). Returns false and keeps the current object when this processor's
    level is below the requested one or no kernel set serves the level (below
    5). Only while no other thread uses the library. Allocates. */
bool vTLM_vSSETestInit(int level, bool fma);

/** Test hook: installs again the class the load-time choice makes on this
    processor. Only while no other thread uses the library. Allocates. */
void vTLM_wrapperReset();
