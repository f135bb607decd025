#pragma once
// The IIR filter engine's entry points.
//
// A filter lives in a state that the engine lays out inside a buffer owned by
// the caller: ask for the buffer size, allocate it (fltsMalloc_8u), build the
// state in it (fltsIIRInit_BiQuad_*), filter blocks in place through it
// (fltsIIR_*_I) and read or replace its delay line. The engine never allocates
// for a state; the state lives exactly as long as its buffer.
//
// Every entry point forwards to one of four processor variants; the first call
// of any of them picks the variant for the rest of the process (lock-free, safe
// from any thread). Every operation that reports an outcome returns a status
// (IIRStatus below): 0 success, negative errors after which nothing was
// changed unless the operation says otherwise, positive warnings.
//
// Threads: any, but one state belongs to one thread at a time. Nothing here
// locks or throws; only fltsMalloc_8u allocates.
#include <cstdint>

/// Opaque single-precision filter state (biquad cascade, transposed direct form II).
struct IIRState_32f;
/// Opaque double-precision filter state (biquad cascade, transposed direct form II).
struct IIRState_64f;

/// Statuses of the engine.
enum IIRStatus : int32_t {
    kIIRStsNoErr = 0,              ///< success
    kIIRStsSizeErr = -6,           ///< the number of samples is 0 or negative
    kIIRStsNullPtrErr = -8,        ///< a required pointer is null
    kIIRStsDivByZeroErr = -10,     ///< a section's a0 or b0 tap is zero
    kIIRStsContextMatchErr = -13,  ///< the state's kind is not one the operation accepts
    kIIRStsNumSectionsErr = -25,   ///< the number of sections is 0 or less, or too large for the state format
};

/// Allocates `size` bytes aligned to 64 bytes. Returns null for a size of 0 or
/// less, or when the allocation fails. Release with fltsFree. Allocates.
void* fltsMalloc_8u(int32_t size);

/// Releases a block from fltsMalloc_8u; null is ignored.
void fltsFree(void* ptr);

/// Stores in `*bufferSize` the buffer size in bytes that a single-precision
/// biquad state of `numSections` sections needs (4920 for one section).
/// Returns -8 for a null pointer, -25 for numSections <= 0 or a size beyond
/// 2^31 - 1 bytes (the size is then left unchanged), else 0.
int32_t fltsIIRGetStateSize_BiQuad_32f(int32_t numSections, int32_t* bufferSize);

/// As fltsIIRGetStateSize_BiQuad_32f for a double-precision state (9472 bytes
/// for one section).
int32_t fltsIIRGetStateSize_BiQuad_64f(int32_t numSections, int32_t* bufferSize);

/// Builds a single-precision biquad cascade in `buffer` (of at least the size
/// reported by fltsIIRGetStateSize_BiQuad_32f; any alignment) and stores the
/// state's address in `*state`. `taps` holds b0, b1, b2, a0, a1, a2 per
/// section, for (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
/// `delayLine` holds two values per section (s1, s2 of transposed direct form
/// II, section after section), or is null for a filter at rest.
/// Returns -8 for a null state pointer, taps or buffer; -25 for a section count
/// of 0 or less (or too large); -10 when a section's a0 or b0 is zero (the
/// buffer then holds no usable state: filtering through it returns -13);
/// otherwise 0. Never allocates.
int32_t fltsIIRInit_BiQuad_32f(IIRState_32f** state, const float* taps, int32_t numSections,
                               const float* delayLine, uint8_t* buffer);

/// As fltsIIRInit_BiQuad_32f for a double-precision cascade.
int32_t fltsIIRInit_BiQuad_64f(IIRState_64f** state, const double* taps, int32_t numSections,
                               const double* delayLine, uint8_t* buffer);

/// Replaces the state's delay line with `delayLine` (two values per section),
/// or zeroes it when `delayLine` is null. Returns -8 for a null state, -13
/// for a state of another precision or an unbuilt one, else 0.
int32_t fltsIIRSetDlyLine_32f(IIRState_32f* state, const float* delayLine);

/// As fltsIIRSetDlyLine_32f for a double-precision state.
int32_t fltsIIRSetDlyLine_64f(IIRState_64f* state, const double* delayLine);

/// Copies the state's delay line (two values per section) to `delayLine`
/// without changing the state. Returns -8 for a null pointer, -13 for a state
/// of another precision or an unbuilt one, else 0.
int32_t fltsIIRGetDlyLine_32f(const IIRState_32f* state, float* delayLine);

/// As fltsIIRGetDlyLine_32f for a double-precision state.
int32_t fltsIIRGetDlyLine_64f(const IIRState_64f* state, double* delayLine);

/// Filters `length` samples in place through the state and keeps its memory
/// for the next call, so a signal may be filtered in calls of any lengths.
/// Returns -8 for a null state or samples, -6 for a length of 0 or less, -13
/// for a state that is not a single-precision filter, else 0. Never allocates.
int32_t fltsIIR_32f_I(float* samples, int32_t length, IIRState_32f* state);

/// As fltsIIR_32f_I for double-precision samples and states.
int32_t fltsIIR_64f_I(double* samples, int32_t length, IIRState_64f* state);

/// Filters two blocks of `length` samples in place, `a` through `sa` and `b`
/// through `sb`, with exactly the results and statuses of fltsIIR_32f_I(a,
/// length, sa) followed by fltsIIR_32f_I(b, length, sb), and the first of
/// their statuses that is not 0 (the arrays must not overlap unless they are
/// the same array). Two biquad cascades with the same
/// number of sections are filtered side by side, which hides most of the
/// recursion's latency (the usual case: a stereo signal's two channels through
/// the same filter); any other pair is filtered one after the other. Returns
/// -8 when a pointer is null and -6 for a length of 0 or less (nothing
/// filtered). Never allocates.
int32_t fltsIIR2_32f_I(float* a, float* b, int32_t length, IIRState_32f* sa, IIRState_32f* sb);

/// Filters four blocks of `length` samples in place, x[i] through s[i], with
/// exactly the results of fltsIIR2_32f_I(x[0], x[1], length, s[0], s[1])
/// followed by fltsIIR2_32f_I(x[2], x[3], length, s[2], s[3]), and the first
/// of their statuses that is not 0 (the arrays must not overlap). Four biquad
/// cascades with the same number of sections (distinct states and arrays)
/// are filtered side by side, which hides the recursion's latency once more
/// (two analyses of a stereo signal); any other set is filtered in those two
/// pairs. Returns -8 when a pointer is null and -6 for a length of 0 or less
/// (nothing filtered). Never allocates.
int32_t fltsIIR4_32f_I(float* const* x, int32_t length, IIRState_32f* const* s);
