#pragma once
// Internal: the one-sample steps of complex filters, for tests. Nothing in the
// product calls them; they exist in sse_ only.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

struct IIRState_32f;
struct IIRState_64f;

/// One sample through a complex filter held in a state, updating its delay
/// line in place. Complex samples are interleaved (real part first); every
/// sample pointer addresses one complex value and needs no alignment: double*
/// for 64fc, float* for 32fc, int32_t* for 32sc, int16_t* for 16sc.
///
/// Arguments: source, destination, history slot (the unconverted output in
/// the taps' precision; the names ending in a third type only), state (its
/// taps, delay line and table in the taps' precision: IIRState_64f for 64fc
/// taps, IIRState_32f for 32fc taps; delay line and tables 16-byte aligned),
/// scale (integer outputs only: the output is multiplied by 2^-scale, -1023 ..
/// 1022 with 64fc taps, -127 .. 126 with 32fc taps; then rounded in the
/// caller's rounding mode and saturated, a NaN giving the upper bound with
/// 64fc taps and -32768 with 32fc taps).
///
/// AR: a direct-form filter of order N (the delay-line length field) over
/// N + 1 delay values whose last one is zero and never written. BQ: a cascade
/// of the state's number of sections; zero sections pass the input through.
/// Any thread; one state must not be stepped from two threads at once; no
/// allocation, no lock, no change of the floating-point control state.
struct IIRComplexOneKernels {
    void (*ownsIIRAROne_64fc)(const double* src, double* dst, const IIRState_64f* state);
    void (*ownsIIRBQOne_64fc)(const double* src, double* dst, const IIRState_64f* state);
    void (*ownsIIRAROne64fc_32sc)(const int32_t* src, int32_t* dst, const IIRState_64f* state, int32_t scale);
    void (*ownsIIRAROne64fc_32sc_64fc)(const int32_t* src, int32_t* dst, double* hist, const IIRState_64f* state,
                                       int32_t scale);
    void (*ownsIIRBQOne64fc_32sc)(const int32_t* src, int32_t* dst, const IIRState_64f* state, int32_t scale);
    void (*ownsIIRAROne64fc_16sc)(const int16_t* src, int16_t* dst, const IIRState_64f* state, int32_t scale);
    void (*ownsIIRAROne64fc_16sc_64fc)(const int16_t* src, int16_t* dst, double* hist, const IIRState_64f* state,
                                       int32_t scale);
    void (*ownsIIRBQOne64fc_16sc)(const int16_t* src, int16_t* dst, const IIRState_64f* state, int32_t scale);
    void (*ownsIIRAROne64fc_32fc)(const float* src, float* dst, const IIRState_64f* state);
    void (*ownsIIRAROne64fc_32fc_64fc)(const float* src, float* dst, double* hist, const IIRState_64f* state);
    void (*ownsIIRBQOne64fc_32fc)(const float* src, float* dst, const IIRState_64f* state);
    void (*ownsIIRAROne_32fc)(const float* src, float* dst, const IIRState_32f* state);
    void (*ownsIIRBQOne_32fc)(const float* src, float* dst, const IIRState_32f* state);
    void (*ownsIIRAROne32fc_16sc)(const int16_t* src, int16_t* dst, const IIRState_32f* state, int32_t scale);
    void (*ownsIIRAROne32fc_16sc_32fc)(const int16_t* src, int16_t* dst, float* hist, const IIRState_32f* state,
                                       int32_t scale);
    void (*ownsIIRBQOne32fc_16sc)(const int16_t* src, int16_t* dst, const IIRState_32f* state, int32_t scale);
};

extern const IIRComplexOneKernels iirComplexOneSse;
