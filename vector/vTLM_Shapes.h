#pragma once
// vTLM_ value shaping: hard clipping, folding and wrapping variants of
// clipping, modulo and phase wrapping, thresholds, and periodic shapes
// (triangle, square and raised-cosine waves) of a normalised phase in which
// one period is 1.0. nint below is the nearest integer with halfway cases to
// even; frac(v) = v - trunc(v). The conventions of vTLM_DataMovement.h hold.

#include "vector/TLMTypes.h"

/** dst = src limited to [-1, 1]. */
void vTLM_vClip(const float* src, float* dst, unsigned n);
void vTLM_vClip(const double* src, double* dst, unsigned n);
/** dst = src limited to [lo, hi]. */
void vTLM_vClip(const float* src, float lo, float hi, float* dst, unsigned n);
void vTLM_vClip(const double* src, double lo, double hi, double* dst, unsigned n);
/** Folds src back into [-1, 1]: dst = |src - 2 nint(src / 2)| with the sign of
    src; values in [-1, 1] pass unchanged, 1.25 gives 0.75, -1.25 gives -0.75.
    dst may be src. */
void vTLM_vClipMirror(const float* src, float* dst, unsigned n);
void vTLM_vClipMirror(const double* src, double* dst, unsigned n);
/** dst = src - trunc(src) (1.25 gives 0.25, -1.25 gives -0.25). */
void vTLM_vClipWrapI(const float* src, float* dst, unsigned n);
void vTLM_vClipWrapI(const double* src, double* dst, unsigned n);
/** Wraps src into [-1, 1] with period 2: dst = src - 2 nint(src / 2) (1.25 gives -0.75). dst may be src. */
void vTLM_vClipWrapII(const float* src, float* dst, unsigned n);
void vTLM_vClipWrapII(const double* src, double* dst, unsigned n);
/** dst = p frac(src / p): the remainder of src by p with the sign of src (7 by 3 gives about 1, -7 by 3 about -1). */
void vTLM_vPhaseWrap(const float* src, float p, float* dst, unsigned n);
void vTLM_vPhaseWrap(const double* src, double p, double* dst, unsigned n);
/** Identical to vTLM_vPhaseWrap with p = m. */
void vTLM_vConstantMod(const float* src, float m, float* dst, unsigned n);
void vTLM_vConstantMod(const double* src, double m, double* dst, unsigned n);
/** With t = *threshold, w = *amount on entry and m = max(x, t) per element:
    x becomes x - m (0 where x >= t), scratch (n elements) becomes about
    (x - m) + (w - m), and *amount becomes -w. */
void vTLM_vWrapGreaterThan(float* x, const float* threshold, float* amount, float* scratch, unsigned n);
void vTLM_vWrapGreaterThan(double* x, const double* threshold, double* amount, double* scratch, unsigned n);
/** dst = src where src >= threshold; elsewhere 0 (zeroBelow) or threshold. */
void vTLM_vThreshold(const float* src, float threshold, float* dst, unsigned n, bool zeroBelow);
void vTLM_vThreshold(const double* src, double threshold, double* dst, unsigned n, bool zeroBelow);
/** dst = c where src is above threshold, -c below; at equality the float form
    gives c and the double form -c. */
void vTLM_vThreshSignedConst(const float* src, float threshold, float c, float* dst, unsigned n);
void vTLM_vThreshSignedConst(const double* src, double threshold, double c, double* dst, unsigned n);
/** dst = 2 s1 |nearest(s2 src) - s2 src|: a triangle of period 1/s2 and peak s1. */
void vTLM_vTri(const float* src, float s1, float s2, float* dst, unsigned n);
void vTLM_vTri(const double* src, double s1, double s2, double* dst, unsigned n);
/** dst = 2 |src - floor(src + 0.5)|: a triangle of period 1, 0 at integers and 1 at half-integers. */
void vTLM_vTriNorm(const float* src, float* dst, unsigned n);
void vTLM_vTriNorm(const double* src, double* dst, unsigned n);
/** dst = nint(frac(phase + 0.25)): 1 for phases in (0.25, 0.75) of a period, 0
    in [0, 0.25) and (0.75, 1) (0 at exactly 0.25 and 0.75); negative phases give 0 and -1. */
void vTLM_vSquareNorm(const float* phase, float* dst, unsigned n);
void vTLM_vSquareNorm(const double* phase, double* dst, unsigned n);
/** dst = nint(triNorm(phase)^bias) with one exponent per element: 1 where the
    raised triangle exceeds 0.5. bias 1 matches vTLM_vSquareNorm; above 1 the
    interval narrows, below 1 it widens. */
void vTLM_vSquareNormBiased(const float* phase, float* dst, const float* bias, unsigned n);
void vTLM_vSquareNormBiased(const double* phase, double* dst, const double* bias, unsigned n);
/** dst = (1 - cos(2 pi phase)) / 2: 0 at 0, 0.5 at 0.25, 1 at 0.5. */
void vTLM_vSineNorm(const float* phase, float* dst, unsigned n);
void vTLM_vSineNorm(const double* phase, double* dst, unsigned n);
