#pragma once
// TLMBiquad<float>: the biquad cascade of one channel of TLMBiquadM. New
// coefficient rows are written at any time and installed at the start of
// the next block; optionally the change is cross-faded over 150 ms from the
// running cascade to a second one that starts at rest. Filtering runs on the
// vector library's engine-backed cascade (the IIR engine, in place).
//
// Audio thread once built; construction allocates, nothing else does.

#include "dsp/TLMEasingFloat.h"

#include "vector/TLMArray.h"
#include "vector/vTLM_biquad.h"

#include <memory>

template <typename T>
class TLMBiquad
{
public:
    /** numStages sections, blocks of up to maxBlockSize samples; no
        coefficients installed (samples pass through untouched). With eased,
        coefficient changes are cross-faded over 150 ms. Allocates. */
    TLMBiquad(unsigned numStages, unsigned maxBlockSize, double sampleRate, bool eased);

    /** Writes the row of one stage (normalised by a0) for installation at the
        next block; all numStages stages are installed then. A stage out of
        range is ignored. */
    void setStage(unsigned stage, double b0, double b1, double b2, double a1, double a2) noexcept;

    /** Filters n samples in place, installing written rows first. */
    void process(T* samples, unsigned n) noexcept;

    /** process(samples, n), then other.process(otherSamples, n), with the
        same results; without easing on both, the two cascades run side by
        side (faster). other must be another cascade, and the arrays
        distinct. */
    void processPair(T* samples, TLMBiquad& other, T* otherSamples, unsigned n) noexcept;

    /** f[0]->processPair(x[0], *f[1], x[1], n), then the same for f[2] and
        f[3], with the same results; without easing on all four, the four
        cascades run side by side (faster still). The four cascades must be
        distinct, and the arrays distinct. */
    static void processQuad(TLMBiquad* const (&f)[4], T* const (&x)[4], unsigned n) noexcept;

    /** Zeroes the filter memory of the cascades (coefficients stay). */
    void clearDelays() noexcept;

    /** Installs written rows as process would, then takes over other's
        filter memory: for a cascade with the same rows and memory as other
        before other filtered a block, the same state as filtering that block
        itself. Without easing only (eased cascades are left alone). */
    void followMemoryOf(const TLMBiquad& other) noexcept;

    unsigned mNumStages;
    unsigned mMaxBlockSize;
    double mSampleRate;
    bool mEased;
    unsigned mActiveStages = 0;                     ///< stages to install with the next rows
    TLMArray<double> mCoefficients;                 ///< b0 b1 b2 a1 a2 per stage
    TLMArray<T> mWork;                              ///< the block for the incoming cascade while fading
    vTLM_biquad::Vectorized<T> mCascade;            ///< the running filter
    vTLM_biquad::Vectorized<T> mNextCascade;        ///< the filter faded in (eased only)
    std::unique_ptr<TLMEasingFloat<T>> mFade;       ///< cross-fade law (eased only)
    bool mCoefficientsChanged = false;              ///< rows written but not installed

private:
    void processEased(T* samples, unsigned n) noexcept;
    /** Without easing: installs written rows, restarting from rest. */
    void installRows() noexcept;
};

extern template class TLMBiquad<float>;
