#pragma once
// Internal: the operations that each processor variant exports, one constant
// table per variant. The dispatcher forwards every entry point through these
// tables; tests and benchmarks call a variant's table directly to exercise
// variants other than the one this processor selects.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

struct IIRState_32f;
struct IIRState_64f;

/// The processor variants, in the order of the variant index.
enum class IIRIsa { Sse, Avx, Avx2, Avx512 };

/// The entry points of one variant, in the engine's order.
struct IIREntryPoints {
    void* (*fltsMalloc_8u)(int32_t size);
    void (*fltsFree)(void* ptr);
    int32_t (*fltsIIRGetStateSize_BiQuad_32f)(int32_t numSections, int32_t* bufferSize);
    int32_t (*fltsIIRGetStateSize_BiQuad_64f)(int32_t numSections, int32_t* bufferSize);
    int32_t (*fltsIIRInit_BiQuad_32f)(IIRState_32f** state, const float* taps, int32_t numSections,
                                      const float* delayLine, uint8_t* buffer);
    int32_t (*fltsIIRInit_BiQuad_64f)(IIRState_64f** state, const double* taps, int32_t numSections,
                                      const double* delayLine, uint8_t* buffer);
    int32_t (*fltsIIRSetDlyLine_32f)(IIRState_32f* state, const float* delayLine);
    int32_t (*fltsIIRSetDlyLine_64f)(IIRState_64f* state, const double* delayLine);
    int32_t (*fltsIIRGetDlyLine_32f)(const IIRState_32f* state, float* delayLine);
    int32_t (*fltsIIRGetDlyLine_64f)(const IIRState_64f* state, double* delayLine);
    int32_t (*fltsIIR_32f_I)(float* samples, int32_t length, IIRState_32f* state);
    int32_t (*fltsIIR_64f_I)(double* samples, int32_t length, IIRState_64f* state);
    int32_t (*fltsIIR2_32f_I)(float* a, float* b, int32_t length, IIRState_32f* sa, IIRState_32f* sb);
    int32_t (*fltsIIR4_32f_I)(float* const* x, int32_t length, IIRState_32f* const* s);
};

/// The memory primitives of one variant: copy (source and destination may be
/// the same array, otherwise they must not overlap), zero fill, overlapping
/// move and multiplication by a constant. Each checks null pointers (-8), then
/// the count (-6 for 0 or less). fltsCopy_8u and the moves are null in sse_.
struct IIRMemoryOps {
    int32_t (*fltsCopy_8u)(const uint8_t* src, uint8_t* dst, int32_t bytes);
    int32_t (*fltsCopy_32f)(const float* src, float* dst, int32_t count);
    int32_t (*fltsCopy_64f)(const double* src, double* dst, int32_t count);
    int32_t (*fltsZero_32f)(float* dst, int32_t count);
    int32_t (*fltsZero_64f)(double* dst, int32_t count);
    int32_t (*fltsMove_32f)(const float* src, float* dst, int32_t count);
    int32_t (*fltsMove_64f)(const double* src, double* dst, int32_t count);
    int32_t (*fltsMulC_32f)(const float* src, float value, float* dst, int32_t count);
    int32_t (*fltsMulC_64f)(const double* src, double value, double* dst, int32_t count);
};

/// The direct-form kernels of one variant, for tests. The passes take
/// (src, work, len, feed-forward taps, order) and (work, dst, len, recursion
/// matrix, order); the fused kernels (src, hist, dst, len, state) are null in
/// sse_.
struct IIRDirectFormKernels {
    void (*ownsIIRxAR_32f)(const float* src, float* work, int32_t len, const float* taps, int32_t order);
    void (*ownsIIRxAR_64f)(const double* src, double* work, int32_t len, const double* taps, int32_t order);
    void (*ownsIIRyAR_32f)(const float* work, float* dst, int32_t len, const float* matrix, int32_t order);
    void (*ownsIIRyAR_64f)(const double* work, double* dst, int32_t len, const double* matrix, int32_t order);
    void (*ownsIIRxyAR_N_32f_avx)(const float* src, const float* hist, float* dst, int32_t len,
                                  const IIRState_32f* state);
    void (*ownsIIRxyAR_N_64f_avx)(const double* src, const double* hist, double* dst, int32_t len,
                                  const IIRState_64f* state);
};

/// Everything one variant exports.
struct IIRVariantTable {
    const char* name;  ///< "sse_", "avx_", "avx2_" or "avx512_"
    IIREntryPoints entry;
    IIRMemoryOps memory;
    IIRDirectFormKernels directForm;
};

extern const IIRVariantTable iirVariantSse;
extern const IIRVariantTable iirVariantAvx;
extern const IIRVariantTable iirVariantAvx2;
extern const IIRVariantTable iirVariantAvx512;

/// Executes one AVX-512 instruction sequence (masked load, shuffle, masked
/// store on a two-element scratch array) and returns its result, 0. Only for
/// processors whose operating system saves the AVX-512 state.
uint64_t avx512_ownAvx512Sequence();
