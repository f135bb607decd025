#pragma once
// TLMEasingFloat<T>: a value that glides to a new destination instead of
// jumping, rendered one audio block at a time into its own buffer, which the
// owner multiplies into the signal or uses as a cross-fade law.
//
// Each glide is a cubic that starts at the current value with the current
// velocity and arrives at the destination with zero velocity, so a
// destination that changes in mid-glide bends the curve instead of kinking
// it; a guard keeps the bent curve between the old and the new destination.
// The glide length is proportional to the distance (mRatePerSample of mRange
// per sample), with a floor of a quarter of the full-range time.
//
// Audio thread only. Construction allocates; nothing else does.

#include "dsp/TLMResetter.h"

#include "vector/TLMArray.h"

template <typename T>
class TLMEasingFloat
{
public:
    /** A value at 0 for blocks of up to maxBlockSize samples at sampleRate Hz,
        gliding over the full range in 100 ms. Allocates. */
    TLMEasingFloat(unsigned maxBlockSize, double sampleRate);

    /** As above, at *sampleRate (44100 Hz when null), registered with
        resetter so that a DSP reset makes the next destination a jump; the
        first destination is taken at once. Allocates. */
    TLMEasingFloat(unsigned maxBlockSize, const double* sampleRate, TLMResetter& resetter);

    TLMEasingFloat(const TLMEasingFloat&) = delete;
    TLMEasingFloat& operator=(const TLMEasingFloat&) = delete;

    /** Starts a glide from the current value to destination. A jump instead
        when a jump was asked for (setToJumpToNext) or the rate is infinite
        (or not positive). Setting the current value while steady does
        nothing; while gliding elsewhere it ends the glide where it is. A
        destination that is not finite is refused (nothing changes). */
    void setDestWithMinPerc(T destination) noexcept;

    /** Renders the next n values (1 <= n <= maxBlockSize) into mRamp and
        advances the glide; clears a pending jump request. n = 0 does
        nothing. */
    void vRamp(unsigned n) noexcept;

    /** True while a glide runs, and for the one block after the block in
        which it reached its destination (rendered at the destination). */
    bool isEasing() const noexcept { return mEasing; }

    /** Makes the next destination a jump (until the next vRamp). */
    void setToJumpToNext() noexcept { mJumpToNext = true; }

    /** Completes a rendering of n values: while easing, mOutput takes entry
        n - 1; otherwise the buffer is filled with mOutput unless it already
        holds it in at least n entries. */
    void applyRampFunction(unsigned n) noexcept;

    /** Puts the value at rest at v: current, destination, previous and output
        v, not easing, guards off, the buffer filled with v. */
    void resetTo(T v) noexcept;

    /** Equal-power cross-fade by the ramp r: dst = a sin(pi r / 2) +
        b cos(pi r / 2), so b at r = 0 and a at r = 1. While easing a is
        overwritten (a sin term) and scratch is used; n <= maxBlockSize. */
    void vCrossfadeEqPwr(T* scratch, T* a, const T* b, T* dst, unsigned n) noexcept;

    // Set by owners right after construction:
    T mRange = 1;                 ///< full-scale span
    T mRatePerSample;             ///< fraction of mRange per sample at full speed; infinity jumps
    T mLowClamp = 0;              ///< lower bound of every rendered value, when mLowClampOn
    bool mLowClampOn = false;
    T mHighClamp = 0;             ///< upper bound of every rendered value, when mHighClampOn
    bool mHighClampOn = false;

    // Read by owners:
    TLMArray<T> mRamp;            ///< the block's values
    T mCurrent = 0;               ///< value at the end of the last rendered block
    T mDestination = 0;           ///< value being glided to
    T mPrevious = 0;              ///< value one sample before mCurrent (gives the velocity)
    T mOutput = 0;                ///< value at the end of the block as owners read it
    bool mEasing = false;         ///< a glide is in progress
    bool mJumpToNext = false;     ///< the next destination is taken at once
    unsigned mMaxBlockSize;       ///< longest block
    double mSampleRate;           ///< Hz
    unsigned mRampLength = 0;     ///< length of the current glide in samples
    unsigned mRampPos = 0;        ///< samples of the glide already rendered

    // Internal state of the glide and of the buffer cache:
    double mA = 0, mB = 0, mC = 0;  ///< cubic coefficients of the glide
    double mStart = 0;              ///< value at the start of the glide
    T mFloorGuard = 0;
    bool mFloorGuardOn = false;
    T mCeilingGuard = 0;
    bool mCeilingGuardOn = false;
    T mCachedFillValue = 0;
    unsigned mCachedFillLength = 0;
    bool mCachedFillValid = false;

private:
    T limit(T v) const noexcept;
};

extern template class TLMEasingFloat<float>;
extern template class TLMEasingFloat<double>;
