#pragma once
// Internal: the kernels that filter 32-bit float, 32-bit integer and 16-bit
// integer samples with double-precision taps, one table per variant, for
// tests (no entry point of the engine calls them yet).
//
// Every block kernel of one type pair runs the same 128-bit operations in all
// four variants and gives identical bits; the one-sample kernels exist in
// sse_ only (null in the other tables).
//
// Index convention of a feed-forward and recursive pair of order N: output i
// of a call belongs to element N + i of `src`, `hist` and `dst` and to
// element i of `work`; elements 0 .. N-1 of `src` and `hist` hold the inputs
// and the unscaled outputs before the call; dst[0 .. N-1] are never written.
//
// Arrays: feed-forward taps are 2N + 2 doubles (each b_k twice), 16-byte
// aligned; the recursion matrix is 4N + 8 doubles (N rows of four weights of
// the previous outputs, the impulse response h0 .. h3, then x, x, h1, h2),
// 16-byte aligned; `work` holds `len` doubles, 16-byte aligned. Integer
// outputs are the double output times 2^-scale, clamped to the destination
// range (NaN gives the upper bound) and rounded by the current rounding
// mode; float outputs are rounded by the current rounding mode. The recursion
// and `dstWide` keep the unscaled double output.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

struct IIRState_64f;

/// The double-tap kernels of mixed real types of one variant. Threads: any,
/// calls on disjoint arrays and states may run at once. No kernel allocates,
/// locks or checks an argument.
struct IIRMixed64fKernels {
    /// Feed-forward pass on 32f samples: work[i] = b0·x[N+i] + ... + bN·x[i].
    void (*ownsIIRxAR64f_32f)(const float* src, double* work, int64_t len, const double* taps, int32_t order);
    /// Recursive pass to 32f samples: dst[N+i] and (part of) hist[N+i].
    void (*ownsIIRyAR64f_32f)(const double* work, double* hist, int64_t len, const double* matrix, int32_t order,
                              float* dst);
    /// One sample through the order-N filter of an AR state (sse_ only).
    void (*ownsIIRAROne64f_32f)(const float* src, float* dst, const IIRState_64f* state);
    /// The same, also storing the unrounded output through dstWide (sse_ only).
    void (*ownsIIRAROne64f_32f_64f)(const float* src, float* dst, double* dstWide, const IIRState_64f* state);
    /// One sample through the biquad cascade of a state (sse_ only).
    void (*ownsIIRBQOne64f_32f)(const float* src, float* dst, const IIRState_64f* state);

    void (*ownsIIRxAR64f_32s)(const int32_t* src, double* work, int64_t len, const double* taps, int32_t order);
    void (*ownsIIRyAR64f_32s)(const double* work, double* hist, int64_t len, const double* matrix, int32_t order,
                              int32_t* dst, int32_t scale);
    void (*ownsIIRAROne64f_32s)(const int32_t* src, int32_t* dst, const IIRState_64f* state, int32_t scale);
    void (*ownsIIRAROne64f_32s_64f)(const int32_t* src, int32_t* dst, double* dstWide, const IIRState_64f* state,
                                    int32_t scale);
    void (*ownsIIRBQOne64f_32s)(const int32_t* src, int32_t* dst, const IIRState_64f* state, int32_t scale);

    /// The 16-bit feed-forward pass takes a 32-bit length.
    void (*ownsIIRxAR64f_16s)(const int16_t* src, double* work, int32_t len, const double* taps, int32_t order);
    void (*ownsIIRyAR64f_16s)(const double* work, double* hist, int64_t len, const double* matrix, int32_t order,
                              int16_t* dst, int32_t scale);
    void (*ownsIIRAROne64f_16s)(const int16_t* src, int16_t* dst, const IIRState_64f* state, int32_t scale);
    void (*ownsIIRAROne64f_16s_64f)(const int16_t* src, int16_t* dst, double* dstWide, const IIRState_64f* state,
                                    int32_t scale);
    void (*ownsIIRBQOne64f_16s)(const int16_t* src, int16_t* dst, const IIRState_64f* state, int32_t scale);
};

extern const IIRMixed64fKernels iirMixed64fSse;
extern const IIRMixed64fKernels iirMixed64fAvx;
extern const IIRMixed64fKernels iirMixed64fAvx2;
extern const IIRMixed64fKernels iirMixed64fAvx512;
