#pragma once
// Fallbacks for blocks that carry non-finite samples (NaN or infinity). The
// measurements treat such a sample as silence, so one bad sample from a host
// or a plug-in upstream cannot poison a filter state or a long-term mean.
// The fast paths run the vector kernels and only fall back to these scalar
// loops when a kernel result is not finite. Any thread; never allocate.

/** Sum of the squares of the finite samples of x[0..n-1], in double. */
double tlmFiniteSumSq(const double* x, unsigned n) noexcept;

/** Sum of the squares of the finite samples of x[0..n-1], in double (no
    square of a finite float overflows there). */
double tlmFiniteSumSq(const float* x, unsigned n) noexcept;

/** Largest magnitude among the finite samples of x[0..n-1]; 0 when none. */
double tlmFiniteMaxMagnitude(const double* x, unsigned n) noexcept;

/** Replaces every non-finite sample of x[0..n-1] by 0. */
void tlmZeroNonFinite(float* x, unsigned n) noexcept;

/** Sum of squares of x[0..n-1] through the active kernel set; when that sum is
    not finite (a NaN or infinite sample, or an overflow), the sum over the
    finite samples instead. */
double tlmGuardedSumSq(const double* x, unsigned n) noexcept;

/** Largest magnitude of x[0..n-1] through the active kernel set;
    non-finite samples are skipped. 0 for n = 0. */
double tlmGuardedMaxMagnitude(const double* x, unsigned n) noexcept;
double tlmGuardedMaxMagnitude(const float* x, unsigned n) noexcept;

/** Makes x[0..n-1] finite in place: when the kernel sum of squares is not
    finite, every non-finite sample becomes 0. Returns the sum of squares of the
    result in float (inf only for finite samples whose squares overflow). */
float tlmGuardFloatBlock(float* x, unsigned n) noexcept;
