#pragma once
// TLMConv<float>: the valid part of the linear convolution of a signal span
// with an impulse response of up to L taps: directly for short spans, by FFT
// overlap-add in segments of L samples (FFT size N = 2L) for long ones, with
// the crossover taken from a cost estimate. Calls are independent: no signal
// state carries over from one call to the next.
//
// Audio thread once built; construction allocates, nothing else does.

#include "vector/TLMArray.h"
#include "vector/vTLM_FFT.h"

#include <memory>

template <typename T>
class TLMConv
{
public:
    /** Room for responses of up to `length` taps: N = the smallest power of
        two >= 2 length - 1 (at least 2), L = N / 2. Allocates. */
    explicit TLMConv(unsigned length);

    /** Takes the impulse response h of hLength taps (already time-reversed
        when reversed is true). A response longer than L taps is refused:
        returns false and keeps the previous one. Allocates nothing. */
    bool setH(const T* h, unsigned hLength, bool reversed) noexcept;

    /** out[k] = sum over m < hLength of h[m] in[k + hLength - 1 - m] for k <
        count; reads in[0 .. count + hLength - 2]. Direct below mDirectBelow
        outputs, FFT overlap-add from there on. */
    void process(const T* in, T* out, unsigned count) noexcept;

    /** Convolves mInput (one segment, second half zero) into the ring. */
    void performConv() noexcept;

    unsigned mFftSize;            ///< N
    unsigned mSegment;            ///< L = N / 2
    unsigned mHLength = 0;        ///< taps of the response
    std::shared_ptr<vTLM_FFT::Fwd_RtoC<T>> mForward;
    std::shared_ptr<vTLM_FFT::Inv_CtoR<T>> mInverse;
    TLMArray<T> mHDirect;         ///< the response time-reversed, for the direct path
    TLMArray<T> mInput;           ///< the current segment, second half zero
    TLMArray<T> mHRe, mHIm;       ///< the response's packed spectrum
    T mDcGain = 0, mNyquistGain = 0;
    TLMArray<T> mXRe, mXIm;       ///< the segment's spectrum
    unsigned mZeroLead = 0;       ///< L - mHLength
    unsigned mDirectBelow = 0;    ///< outputs below which the direct path is cheaper
    unsigned mRingOffset = 0;     ///< where the last segment's result starts
    unsigned mPreviousOffset;     ///< second half of the segment before
    TLMArray<T> mRing;            ///< the last two segment results (2N)
};

extern template class TLMConv<float>;
