#include "dsp/TLMThresholdProcessor.h"

#include "vector/vTLM_Statistics.h"

#include <cmath>
#include <limits>

template <typename T>
TLMThresholdProcessor<T>::TLMThresholdProcessor(unsigned maxBlockSize, double fs, unsigned numChannels)
    : mMaxBlockSize(maxBlockSize), mSampleRate(fs), mNumChannels(numChannels), mView(numChannels)
{
    setThreshold(-std::numeric_limits<double>::infinity(), 0.0);
    mState = mCandidate = mInitialState;
    mCounter = mHoldCount[0];
    mSegments.clear();
    mReady = true;
    mSegments.reserve(mMaxBlockSize + 2u);
}

template <typename T>
void TLMThresholdProcessor<T>::setThreshold(double thresholdDb, double holdSeconds, double)
{
    mHoldCount[0] = static_cast<uint32_t>(std::ceil(holdSeconds * mSampleRate)) + 1u;
    mHoldCount[1] = 1u;
    mThreshold = std::exp(thresholdDb * 0.11512925464970228);
    mCounter = mHoldCount[mState == 1 ? 1 : 0];
    // Every sample can start a segment when the hold is short, so the list is
    // reserved for one segment per frame plus the block's first.
    if (mReady)
        mSegments.reserve(mMaxBlockSize + 2u);
}

template <typename T>
void TLMThresholdProcessor<T>::setEnabled(bool on) noexcept
{
    if (on == mEnabled)
        return;
    mEnabled = on;
    if (on)
        reset();
}

template <typename T>
void TLMThresholdProcessor<T>::reset() noexcept
{
    mState = mCandidate = mInitialState;
    mCounter = mHoldCount[mState != 0];
    mSegments.clear();
}

template <typename T>
bool TLMThresholdProcessor<T>::anyAbove(const TLMAudioBuffer<T>& buffer, unsigned frame) const noexcept
{
    for (unsigned c = 0; c < mNumChannels; ++c)
        if (std::fabs(buffer.mChannels[c][frame]) > mThreshold)
            return true;
    return false;
}

template <typename T>
bool TLMThresholdProcessor<T>::someChannelAlwaysAbove(const TLMAudioBuffer<T>& buffer, unsigned frames) const noexcept
{
    // A NaN smallest magnitude (some sample is NaN) fails the comparison.
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        T smallest = 0;
        vTLM_minMag(buffer.mChannels[c], &smallest, frames);
        if (smallest > mThreshold)
            return true;
    }
    return false;
}

template <typename T>
bool TLMThresholdProcessor<T>::everyChannelBelow(const TLMAudioBuffer<T>& buffer, unsigned frames) const noexcept
{
    // The largest magnitude passes over NaN, which is not above either.
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        T largest = 0;
        vTLM_maxMag(buffer.mChannels[c], &largest, frames);
        if (largest > mThreshold)
            return false;
    }
    return true;
}

template <typename T>
void TLMThresholdProcessor<T>::countBelow(unsigned frames) noexcept
{
    // The count after the first frame, then one more per frame; where it
    // reaches the fall's hold count the state falls (a segment starts there)
    // and the count stays at the hold count.
    const uint64_t hold = mHoldCount[0];
    const uint64_t first = mCandidate == 0 ? mCounter + 1 : 1;
    if (first + (frames - 1) >= hold)
    {
        const uint32_t at = first >= hold ? 0u : static_cast<uint32_t>(hold - first);
        if (mState != 0)
        {
            mState = 0;
            mSegments.push_back({0, at, 0});
        }
        mCounter = hold;
    }
    else
        mCounter = first + (frames - 1);
    mCandidate = 0;
}

template <typename T>
void TLMThresholdProcessor<T>::process(TLMAudioBuffer<T>& buffer, unsigned frames)
{
    if (!mEnabled)
    {
        processAbove(buffer, frames);
        return;
    }
    mSegments.clear();
    mSegments.push_back({mState, 0, 0});

    if (mState == 1 && mHoldCount[1] == 1 && frames > 0 && someChannelAlwaysAbove(buffer, frames))
    {
        // Every frame reads "above": the scan below would keep the state and
        // leave the count at the rise's hold count (1), starting no segment.
        mCandidate = 1;
        mCounter = mHoldCount[1];
    }
    else if (frames > 0 && everyChannelBelow(buffer, frames))
    {
        // At rest below, the scan changes nothing; holding above, it counts
        // on towards the fall.
        if (mState == 1)
            countBelow(frames);
    }
    else
    {
        for (unsigned i = 0; i < frames; ++i)
        {
            const uint32_t s = anyAbove(buffer, i) ? 1u : 0u;
            mCounter = (s == mCandidate) ? mCounter + 1 : 1;
            if (mCounter >= mHoldCount[s])
            {
                mCounter = mHoldCount[s];
                if (s != mState)
                {
                    mState = s;
                    mSegments.push_back({s, i, 0});
                }
            }
            mCandidate = s;
        }
    }

    for (size_t k = 0; k < mSegments.size(); ++k)
    {
        const uint32_t end = (k + 1 < mSegments.size()) ? mSegments[k + 1].start : frames;
        mSegments[k].length = end - mSegments[k].start;
    }
    for (const Segment& segment : mSegments)
    {
        if (segment.length == 0)
            continue;
        for (unsigned c = 0; c < mNumChannels; ++c)
            mView.mChannels[c] = buffer.mChannels[c] + segment.start;
        mView.mNumFrames = segment.length;
        if (segment.state == 1)
            processAbove(mView, segment.length);
        else
            processBelow(mView, segment.length);
    }
}

template <typename T>
void TLMThresholdProcessor<T>::processAbove(TLMAudioBuffer<T>&, unsigned)
{
}

template <typename T>
void TLMThresholdProcessor<T>::processBelow(TLMAudioBuffer<T>&, unsigned)
{
}

template class TLMThresholdProcessor<double>;
