/*
 * Keeps a dry copy of the input before the DSP runs. After the DSP it fades between the processed
 * and dry output, or replaces the output with the dry signal, as the switch state in mCrossfade
 * decides. Per block, preProcessFill must run before the DSP writes the output and process after
 * it.
 */
#include "dsp/TLMOnOff.h"

#include <algorithm>

namespace
{
double rateOrDefault(const double* sampleRate)
{
    return sampleRate != nullptr ? *sampleRate : 44100.0;
}
} // namespace

template <typename T>
TLMOnOff<T>::TLMOnOff(unsigned numChannels, unsigned maxBlockSize, unsigned latency, const double* sampleRate)
    : mNumChannels(numChannels),
      mLatency(latency),
      mDry(numChannels, maxBlockSize),
      mCrossfade(maxBlockSize, rateOrDefault(sampleRate), TLMCrossfaded<T, bool>::Mode::Linear)
{
    // 50 ms over the full range.
    mCrossfade.mFade.mRange = T(1);
    // The range of 1 is crossed in sampleRate / 20 samples, which is 50 ms. At 44100 Hz the step
    // is about 0.000454, so a fade lasts 2205 samples. The fader is built in Linear mode and
    // starts on and steady.
    mCrossfade.mFade.mRatePerSample = static_cast<T>(20.0 / rateOrDefault(sampleRate));
    mCrossfade.mTimingMs = 50.0f;
    mCrossfade.mState = true;
    mCrossfade.mTarget = true;
    if (latency != 0)
    {
        mDelay = std::make_unique<TLMDelay<T>>();
        mDelay->init(numChannels, maxBlockSize, latency);
    }
}

template <typename T>
void TLMOnOff<T>::reset() noexcept
{
    mCrossfade.mFade.setToJumpToNext();
    if (mDelay)
        mDelay->clear();
}

template <typename T>
void TLMOnOff<T>::preProcessFill(const TLMAudioBuffer<T>* input, unsigned n) noexcept
{
    mCrossfade.startBlock(n);
    if (!mDelay)
    {
        // Without a delay line the dry block is read only while fading or
        // switched off.
        if (mCrossfade.mFading || !mCrossfade.mState)
            mDry.fill(input, n);
    }
    else if (input->mNumChannels == mNumChannels)
        mDelay->fill(input, n);
    else
    {
        // The host's channel count differs from the fader's, so mDry pairs the channels first and
        // the delay line takes the paired copy.
        mDry.fill(input, n);
        mDelay->fill(&mDry, n);
    }
}

template <typename T>
void TLMOnOff<T>::process(TLMAudioBuffer<T>* out, unsigned n, unsigned latency) noexcept
{
    const unsigned channels = std::min(out->mNumChannels, mNumChannels);
    if (mCrossfade.mFading)
    {
        // With a delay line, the dry copy comes out of it into mDry, delayed by latency, before
        // the mix.
        if (mDelay)
            mDelay->process(latency, &mDry, n);
        for (unsigned c = 0; c < channels; ++c)
        {
            if (mCrossfade.mState)
                mCrossfade.mix(mDry.mChannels[c], out->mChannels[c], out->mChannels[c], n); // fading to off
            else
                mCrossfade.mix(out->mChannels[c], mDry.mChannels[c], out->mChannels[c], n); // fading to on
        }
        return;
    }
    if (mCrossfade.mState)
        return;
    if (mDelay)
        mDelay->process(latency, out, n);
    else
        out->fill(&mDry, n);
}

template class TLMOnOff<float>;
