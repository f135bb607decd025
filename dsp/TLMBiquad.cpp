/*
 * Filters one channel through a cascade of biquad stages whose rows are staged by setStage and
 * installed only when the next block is processed. Without easing, installRows loads the staged
 * rows into mCascade and zeroes its memory; the pair and quad paths do the same for each filter
 * before handing all cascades to the vector engine together. With easing, processEased loads new
 * rows into mNextCascade at rest, filters the block through both cascades and blends their
 * outputs, then copies the new cascade over the running one when the fade ends.
 * mCoefficientsChanged is the flag that setStage raises and either install path clears.
 */
#include "dsp/TLMBiquad.h"

#include "vector/vTLM_Arithmetic.h"

#include <algorithm>
#include <cstring>

// maxBlockSize is raised to at least 1, so the eased chunk loop in process always advances and
// mWork has room for a block.
template <typename T>
TLMBiquad<T>::TLMBiquad(unsigned numStages, unsigned maxBlockSize, double sampleRate, bool eased)
    : mNumStages(numStages),
      mMaxBlockSize(std::max(maxBlockSize, 1u)),
      mSampleRate(sampleRate),
      mEased(eased),
      mCoefficients(5 * numStages),
      mWork(std::max(maxBlockSize, 1u)),
      mCascade(numStages),
      mNextCascade(eased ? numStages : 0u)
{
    if (eased)
    {
        mFade = std::make_unique<TLMEasingFloat<T>>(mMaxBlockSize, sampleRate);
        mFade->mRange = T(1);
        // The ramp climbs 1 / (0.15 fs) per sample, so at 48 kHz the fade spans 7200 samples.
        mFade->mRatePerSample = static_cast<T>(6.666666666666667 / sampleRate); // 0 -> 1 in 150 ms
        mFade->setToJumpToNext();
    }
}

template <typename T>
void TLMBiquad<T>::setStage(unsigned stage, double b0, double b1, double b2, double a1, double a2) noexcept
{
    if (stage >= mNumStages)
        return;
    double* row = mCoefficients.data() + 5 * stage;
    row[0] = b0;
    row[1] = b1;
    row[2] = b2;
    row[3] = a1;
    row[4] = a2;
    mCoefficientsChanged = true;
    // Any write arms installation of all stages, so stages never written are installed with
    // whatever rows mCoefficients holds for them.
    mActiveStages = mNumStages;
}

template <typename T>
void TLMBiquad<T>::clearDelays() noexcept
{
    mCascade.clear();
    if (mEased)
        mNextCascade.clear();
}

template <typename T>
void TLMBiquad<T>::installRows() noexcept
{
    // A change without easing restarts the filter from rest.
    if (mCoefficientsChanged)
    {
        mCascade.clear();
        mCascade.setCoefficients(mActiveStages, mCoefficients.data());
        mCoefficientsChanged = false;
    }
}

template <typename T>
void TLMBiquad<T>::followMemoryOf(const TLMBiquad& other) noexcept
{
    if (mEased)
        return;
    // Installing first matters: installRows zeroes mCascade when rows are pending, so copying
    // before it would lose other's memory.
    installRows();
    mCascade.copyDelays(other.mCascade);
}

template <typename T>
void TLMBiquad<T>::process(T* samples, unsigned n) noexcept
{
    if (!mEased)
    {
        installRows();
        mCascade.process(samples, n);
        return;
    }
    for (unsigned offset = 0; offset < n; offset += mMaxBlockSize)
        processEased(samples + offset, std::min(mMaxBlockSize, n - offset));
}

template <typename T>
void TLMBiquad<T>::processPair(T* samples, TLMBiquad& other, T* otherSamples, unsigned n) noexcept
{
    // If either filter eases, the side-by-side engine is skipped and each filter runs alone, with
    // the same results.
    if (mEased || other.mEased)
    {
        process(samples, n);
        other.process(otherSamples, n);
        return;
    }
    installRows();
    other.installRows();
    vTLM_biquad::processPair(mCascade, samples, other.mCascade, otherSamples, n);
}

template <typename T>
void TLMBiquad<T>::processQuad(TLMBiquad* const (&f)[4], T* const (&x)[4], unsigned n) noexcept
{
    // One eased filter sends all four through processPair, which splits further only for the pair
    // that holds it.
    if (f[0]->mEased || f[1]->mEased || f[2]->mEased || f[3]->mEased)
    {
        f[0]->processPair(x[0], *f[1], x[1], n);
        f[2]->processPair(x[2], *f[3], x[3], n);
        return;
    }
    for (TLMBiquad* b : f)
        b->installRows();
    vTLM_biquad::Vectorized<T>* const cascades[4] = {&f[0]->mCascade, &f[1]->mCascade, &f[2]->mCascade,
                                                     &f[3]->mCascade};
    vTLM_biquad::processQuad(cascades, x, n);
}

template <typename T>
void TLMBiquad<T>::processEased(T* samples, unsigned n) noexcept
{
    TLMEasingFloat<T>& fade = *mFade;
    if (!fade.isEasing() && mCoefficientsChanged)
    {
        // The new rows go into the second cascade, which starts at rest and is
        // faded in; a change during a fade waits until it has finished.
        mNextCascade.setCoefficients(mActiveStages, mCoefficients.data());
        mNextCascade.clear();
        fade.resetTo(T(0));
        fade.setDestWithMinPerc(T(1));
        mCoefficientsChanged = false;
        if (!fade.isEasing())
        {
            // The law jumped (the first installation, or a reset asked for
            // it): the new cascade takes over at once.
            mCascade = mNextCascade;
            fade.resetTo(T(0));
        }
    }

    if (!fade.isEasing())
    {
        mCascade.process(samples, n);
        fade.vRamp(1);
        return;
    }

    // The incoming cascade filters a copy, because mCascade filters samples in place and the blend
    // needs both outputs.
    std::memcpy(mWork.data(), samples, sizeof(T) * n);
    mCascade.process(samples, n);
    mNextCascade.process(mWork.data(), n);
    fade.vRamp(n);
    if (fade.isEasing())
        vTLM_vCrossfade(mWork.data(), samples, fade.mRamp.data(), samples, n);
    else
    {
        // When the fade ends inside this block, the ramp's first value stands for the whole block:
        // 1 takes the new output, 0 keeps the old, anything between blends at that one weight.
        const T r = fade.mRamp.data()[0];
        if (r == T(1))
            std::memcpy(samples, mWork.data(), sizeof(T) * n);
        else if (r != T(0))
            vTLM_vsCrossfade(mWork.data(), samples, r, samples, n);
        // The fade is over: the new cascade, with its live memory, runs on.
        mCascade = mNextCascade;
    }
}

// Only the float instantiation is built here, matching the extern declaration in the header.
template class TLMBiquad<float>;
