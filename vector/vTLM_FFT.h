#pragma once
// The vector library's Fourier transforms over power-of-two lengths, for float
// and double samples. Conventions (n the length, X the DFT of x):
// - forward: X[k] = sum over m of x[m] e^(-2 pi i k m / n);
// - unnormalised inverse: y[m] = sum over k of X[k] e^(+2 pi i k m / n), so y = n x;
// - packed half spectrum of a real signal (two arrays of n/2): re[0] = X[0]
//   and im[0] = X[n/2] (both real), re[k] + i im[k] = X[k] for 0 < k < n/2.
//
// Scaling of the three forms, and what getScale returns (the factor that turns
// the result of executeRaw into that of execute (Standard) or executeTrue (True)):
//
//   class      execute  executeRaw  executeTrue  getScale(Standard)  getScale(True)
//   Fwd_RtoC   X        X           X / n        1                   1/n
//   Fwd_CtoC   X        X           X / n        1                   1/n
//   Inv_CtoC   x        y           y            1/n                 1
//   Inv_CtoR   x        y           y            1/n                 1
//
// execute pairs with execute and executeTrue with executeTrue for a round trip
// that returns the input. Each transform owns one set-up built for its length
// in the constructor (which allocates and may throw); the transforms then
// allocate, lock and throw nothing, so they run on the audio thread. A
// transform belongs to one thread at a time (its buffers are written by every
// call); distinct transforms are independent.

#include "vector/FFTData.h"

#include <cstdint>
#include <memory>

namespace vTLM_FFT
{

/** What the four transforms share: the owned set-up and getScale. Direction
    is +1 for the forward and -1 for the inverse transforms. */
template <DataType Kind, typename T, int Direction>
class Transform
{
public:
    /** Transform of n points, n a power of two (1 included); anything else,
        0 included, throws std::runtime_error("vTLM_FFT: FFT length is not a
        power of two"). Allocates. */
    explicit Transform(std::uint32_t n) : mData(std::make_unique<FFTData<Kind, T>>(n)) {}

    /** The factor of the table above: 1 or 1/n (1/n computed in T). */
    T getScale(Scaling scaling) const;

    /** The set-up: length and buffers. */
    const FFTData<Kind, T>& data() const { return *mData; }

protected:
    std::unique_ptr<FFTData<Kind, T>> mData;
};

/** Forward transform of n real samples into a packed half spectrum. */
template <typename T>
class Fwd_RtoC : public Transform<DataType::Real, T, 1>
{
public:
    using Transform<DataType::Real, T, 1>::Transform;

    /** X of the n samples of input into outRe and outIm (n/2 each, packed).
        The input is read completely before any output is written, so an
        output may be the input array. */
    void execute(const T* input, T* outRe, T* outIm);
    /** Identical to execute. */
    void executeRaw(const T* input, T* outRe, T* outIm);
    /** X / n. */
    void executeTrue(const T* input, T* outRe, T* outIm);
    /** 2 X, packed, left in the work buffer (data().work()). */
    void execute(const T* input);
};

/** Forward transform of n complex samples (separate real and imaginary arrays). */
template <typename T>
class Fwd_CtoC : public Transform<DataType::Complex, T, 1>
{
public:
    using Transform<DataType::Complex, T, 1>::Transform;

    /** X into outRe and outIm (n each); the outputs may be the input arrays (in place). */
    void execute(const T* inRe, const T* inIm, T* outRe, T* outIm);
    /** Identical to execute. */
    void executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm);
    /** X / n. */
    void executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm);
};

/** Inverse of Fwd_CtoC. */
template <typename T>
class Inv_CtoC : public Transform<DataType::Complex, T, -1>
{
public:
    using Transform<DataType::Complex, T, -1>::Transform;

    /** y / n (= x) into outRe and outIm (n each); the outputs may be the input arrays. */
    void execute(const T* inRe, const T* inIm, T* outRe, T* outIm);
    /** y, unscaled. */
    void executeRaw(const T* inRe, const T* inIm, T* outRe, T* outIm);
    /** y, unscaled (identical to executeRaw). */
    void executeTrue(const T* inRe, const T* inIm, T* outRe, T* outIm);
};

/** Inverse of Fwd_RtoC: a packed half spectrum back to n real samples. */
template <typename T>
class Inv_CtoR : public Transform<DataType::Real, T, -1>
{
public:
    using Transform<DataType::Real, T, -1>::Transform;

    /** y / n (= x) of the packed spectrum (inRe, inIm; n/2 each) into output (n).
        The spectrum is read completely before output is written. */
    void execute(const T* inRe, const T* inIm, T* output);
    /** y, unscaled. */
    void executeRaw(const T* inRe, const T* inIm, T* output);
    /** y, unscaled (identical to executeRaw). */
    void executeTrue(const T* inRe, const T* inIm, T* output);
};

extern template class Fwd_RtoC<float>;
extern template class Fwd_RtoC<double>;
extern template class Fwd_CtoC<float>;
extern template class Fwd_CtoC<double>;
extern template class Inv_CtoC<float>;
extern template class Inv_CtoC<double>;
extern template class Inv_CtoR<float>;
extern template class Inv_CtoR<double>;

} // namespace vTLM_FFT
