#pragma once
// Internal: the filter state format, shared byte for byte by every processor
// variant, so a state built while one variant served may be filtered by any
// other. (Not so the tap arrays of the complex kernels with single-precision
// taps: sse_ and the AVX family take different forms, see
// IIRComplex32WideKernels.h.)
//
// Included by the variant translation units, which are compiled with wider
// instruction sets: this header must hold only types without member functions
// and constants, never an inline function or a template.
#include <cstddef>
#include <cstdint>

/// State kinds, stored in the state's first field.
enum IIRKind : int32_t {
    kIIRKindBiquad32f = 0x49493032,      ///< float biquad cascade, transposed direct form II
    kIIRKindBiquad64f = 0x49493134,      ///< double biquad cascade, transposed direct form II
    kIIRKindBiquadDF1_32f = 0x49493239,  ///< float biquad cascade, direct form I
    kIIRKindDirect32f = 0x49493031,      ///< float direct-form filter of order N
    kIIRKindDirect64f = 0x49493133,      ///< double direct-form filter of order N
};

/// Samples per block of the filtering driver, and values in the work buffer.
constexpr int32_t kIIRBlockLength = 1024;
/// Group size of the fused direct-form kernels: outputs per step.
constexpr int32_t kIIRFusedGroup32f = 8;
constexpr int32_t kIIRFusedGroup64f = 4;
/// Largest direct-form order that the fused kernels handle.
constexpr int32_t kIIRFusedMaxOrder = 8;
/// Values in each window of the fused direct-form path.
constexpr int32_t kIIRWindowLength = 24;

// Header of a state. The state starts at the first multiple of 32 at or after
// the buffer's start; its arrays follow the header (see the layout in the
// variants' state initialisation). Reserved fields keep the offsets that the
// comments give.
struct IIRState_32f {
    int32_t kind;                         // 0
    int32_t reserved4;
    float* taps;                          // 8: normalised taps
    float* delayLine;                     // 16
    int32_t delayLength;                  // 24: 2n (biquad), 4n (direct form I), N (direct form)
    int32_t reserved28;
    float* feedForwardTaps;               // 32
    float* recursionMatrix;               // 40: or the fused block matrix
    int32_t numSections;                  // 48
    int32_t reserved52;
    float* oneSampleTaps;                 // 56
    float* work;                          // 64
    float* work2;                         // 72: null for the biquad kinds
    int32_t unused80;                     // 80: set to 0, read by nothing
    int32_t reserved84[7];
    int32_t phase;                        // 112: fused direct-form path
    int32_t sinceReset;                   // 116: fused direct-form path
    float inWindow[kIIRWindowLength];     // 120
    float outWindow[kIIRWindowLength];
    float savedIn[kIIRWindowLength];      // most recent N + 8 inputs, oldest first
    float savedOut[kIIRWindowLength];     // most recent N + 8 outputs, oldest first
    int32_t reserved504[2];
};

struct IIRState_64f {
    int32_t kind;
    int32_t reserved4;
    double* taps;
    double* delayLine;
    int32_t delayLength;
    int32_t reserved28;
    double* feedForwardTaps;
    double* recursionMatrix;
    int32_t numSections;
    int32_t reserved52;
    double* oneSampleTaps;
    double* work;
    double* work2;
    int32_t unused80;
    int32_t reserved84[7];
    int32_t phase;
    int32_t sinceReset;
    double inWindow[kIIRWindowLength];
    double outWindow[kIIRWindowLength];
    double savedIn[kIIRWindowLength];     // most recent N + 4 inputs, oldest first
    double savedOut[kIIRWindowLength];    // most recent N + 4 outputs, oldest first
    int32_t reserved888[2];
};

/// Header sizes in bytes.
constexpr int32_t kIIRHeader32f = 512;
constexpr int32_t kIIRHeader64f = 896;

static_assert(sizeof(IIRState_32f) == kIIRHeader32f && sizeof(IIRState_64f) == kIIRHeader64f);
static_assert(offsetof(IIRState_32f, taps) == 8 && offsetof(IIRState_32f, delayLine) == 16 &&
              offsetof(IIRState_32f, delayLength) == 24 && offsetof(IIRState_32f, feedForwardTaps) == 32 &&
              offsetof(IIRState_32f, recursionMatrix) == 40 && offsetof(IIRState_32f, numSections) == 48 &&
              offsetof(IIRState_32f, oneSampleTaps) == 56 && offsetof(IIRState_32f, work) == 64 &&
              offsetof(IIRState_32f, work2) == 72 && offsetof(IIRState_32f, unused80) == 80 &&
              offsetof(IIRState_32f, phase) == 112 && offsetof(IIRState_32f, sinceReset) == 116 &&
              offsetof(IIRState_32f, inWindow) == 120 && offsetof(IIRState_32f, outWindow) == 120 + 24 * 4 &&
              offsetof(IIRState_32f, savedIn) == 120 + 48 * 4 && offsetof(IIRState_32f, savedOut) == 120 + 72 * 4);
static_assert(offsetof(IIRState_64f, taps) == 8 && offsetof(IIRState_64f, delayLine) == 16 &&
              offsetof(IIRState_64f, delayLength) == 24 && offsetof(IIRState_64f, feedForwardTaps) == 32 &&
              offsetof(IIRState_64f, recursionMatrix) == 40 && offsetof(IIRState_64f, numSections) == 48 &&
              offsetof(IIRState_64f, oneSampleTaps) == 56 && offsetof(IIRState_64f, work) == 64 &&
              offsetof(IIRState_64f, work2) == 72 && offsetof(IIRState_64f, unused80) == 80 &&
              offsetof(IIRState_64f, phase) == 112 && offsetof(IIRState_64f, sinceReset) == 116 &&
              offsetof(IIRState_64f, inWindow) == 120 && offsetof(IIRState_64f, outWindow) == 120 + 24 * 8 &&
              offsetof(IIRState_64f, savedIn) == 120 + 48 * 8 && offsetof(IIRState_64f, savedOut) == 120 + 72 * 8);
