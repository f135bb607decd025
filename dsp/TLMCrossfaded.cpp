/*
 * Switches between two states by cross-fading. A TLMEasingFloat glides from 0 to 1 and serves as
 * the fade law. startBlock moves the switch from pending to fading to settled and renders the law
 * into mFade.mRamp. mix then reads that buffer, so it must come after startBlock in the same
 * block, with n no larger.
 */
#include "dsp/TLMCrossfaded.h"

#include "vector/vTLM_Arithmetic.h"

#include <cstring>
#include <limits>

template <typename T, typename S>
TLMCrossfaded<T, S>::TLMCrossfaded(unsigned maxBlockSize, double sampleRate, Mode mode)
    : mMode(mode),
      mFade(maxBlockSize, sampleRate),
      mScratch(mode == Mode::EqualPower ? maxBlockSize : 0u)
{
    // These clamps keep every rendered law value inside [0, 1], whatever the cubic does.
    mFade.mLowClamp = T(0);
    mFade.mLowClampOn = true;
    mFade.mHighClamp = T(1);
    mFade.mHighClampOn = true;
    // The jump request is only cleared by the first startBlock. A switch already pending at that
    // first block therefore lands at once instead of fading.
    mFade.setToJumpToNext();
    setTiming(100.0f);
}

template <typename T, typename S>
void TLMCrossfaded<T, S>::setTiming(float ms) noexcept
{
    mFade.mRange = T(1);
    // ms = 0 gives an infinite rate, which setDestWithMinPerc treats as a jump. For example, 100
    // ms at 48000 Hz gives 1000 / (100 * 48000) = 1/4800 per sample, so the full 0 to 1 glide
    // takes 4800 samples.
    mFade.mRatePerSample = ms == 0.0f ? std::numeric_limits<T>::infinity()
                                      : static_cast<T>(1000.0 / (static_cast<double>(ms) * mFade.mSampleRate));
    this->mTimingMs = ms;
}

template <typename T, typename S>
void TLMCrossfaded<T, S>::startBlock(unsigned n) noexcept
{
    // Settling is checked before a pending switch. A switch requested during a fade therefore
    // waits for a later block. Resetting the law to 0 makes the next fade start from silence of
    // the new state.
    if (this->mFading && !mFade.isEasing())
    {
        this->mFading = false;
        this->mState = mFadingTo;
        mFade.resetTo(T(0));
    }
    else if (this->mPending)
    {
        this->mFading = true;
        this->mPending = false;
        // The target is latched here, so later writes to mTarget cannot change which state the
        // running fade settles into.
        mFadingTo = this->mTarget;
        mFade.setDestWithMinPerc(T(1));
    }
    mFade.vRamp(n);
}

template <typename T, typename S>
void TLMCrossfaded<T, S>::mix(T* incoming, const T* outgoing, T* dst, unsigned n) noexcept
{
    const T* law = mFade.mRamp.data();
    if (mMode == Mode::EqualPower)
    {
        mFade.vCrossfadeEqPwr(mScratch.data(), incoming, outgoing, dst, n);
        return;
    }
    if (mFade.isEasing())
    {
        // The tail of the block where the law has arrived at 1 is the new
        // state exactly; (a - b) * 1 + b need not give a back bit for bit.
        unsigned k = n;
        // This trims trailing samples where the law is exactly 1. For example, law [0.9, 1, 1]
        // gives k = 1: one sample is cross-faded and two are copied.
        while (k > 0 && law[k - 1] == T(1))
            --k;
        vTLM_vCrossfade(incoming, outgoing, law, dst, k);
        if (dst != incoming)
            std::memmove(dst + k, incoming + k, sizeof(T) * (n - k));
        return;
    }
    // When the law is not easing it is constant over the block, so law[0] stands for every sample.
    const T r = law[0];
    if (r == T(0))
    {
        if (dst != outgoing)
            std::memmove(dst, outgoing, sizeof(T) * n);
    }
    else if (r == T(1))
    {
        if (dst != incoming)
            std::memmove(dst, incoming, sizeof(T) * n);
    }
    else
        vTLM_vsCrossfade(incoming, outgoing, r, dst, n);
}

template class TLMCrossfaded<float, bool>;
