#pragma once
// TLMFR2FIR<double>: designs an N-tap FIR filter from a sampled magnitude
// response (bin k at k x sampleRate / N, for k below N / 2), with linear
// phase (the zero-phase response centred at N / 2) or minimum phase (by the
// real cepstrum). The caller writes the magnitudes into the first N / 2
// entries of mRe and calls calc().
//
// One thread at a time; construction allocates, calc() does not.

#include "vector/TLMArray.h"
#include "vector/vTLM_FFT.h"

#include <memory>

template <typename T>
class TLMFR2FIR
{
public:
    /** N = the smallest power of two >= length (at least 2). The rate may be
        null; the design does not use it. Allocates. */
    TLMFR2FIR(const double* sampleRate, unsigned length, bool linearPhase);

    /** Turns the magnitudes in mRe[0 .. N/2) (in dB when inDb, else linear;
        positive for minimum phase) into N taps written to out. mRe and mIm
        are used as work space and hold no response afterwards. */
    void calc(T* out, bool inDb) noexcept;

    bool mLinearPhase;
    unsigned mFftSize;           ///< N
    unsigned mHalf;              ///< N / 2
    TLMArray<T> mRe, mIm;        ///< N each; the caller fills mRe[0 .. N/2)
    TLMArray<T> mTmpRe, mTmpIm;  ///< N each, minimum phase only
    vTLM_FFT::Fwd_CtoC<T> mForward;
    vTLM_FFT::Inv_CtoC<T> mInverse;
    vTLM_FFT::Inv_CtoR<T> mInverseReal;

private:
    void mirrorAndInvert() noexcept;
};

extern template class TLMFR2FIR<double>;
