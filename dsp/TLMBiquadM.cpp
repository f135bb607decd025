/*
 * Holds one TLMBiquad cascade per channel and forwards each per-channel call to the cascade at
 * that index, dropping any index at or beyond mNumChannels without error. processChannels sends
 * two distinct valid channels through processPair on the first cascade; otherwise it runs the two
 * channels one after the other.
 */
#include "dsp/TLMBiquadM.h"

template <typename T>
TLMBiquadM<T>::TLMBiquadM(unsigned numChannels, unsigned numStages, unsigned maxBlockSize, double sampleRate,
                          bool eased)
    : mNumChannels(numChannels)
{
    // mNumChannels is fixed here and equals mChannels.size(), which every bounds check below
    // relies on.
    for (unsigned c = 0; c < numChannels; ++c)
        mChannels.push_back(std::make_unique<TLMBiquad<T>>(numStages, maxBlockSize, sampleRate, eased));
}

template <typename T>
void TLMBiquadM<T>::setStage(unsigned channel, unsigned stage, double b0, double b1, double b2, double a1,
                             double a2) noexcept
{
    if (channel < mNumChannels)
        mChannels[channel]->setStage(stage, b0, b1, b2, a1, a2);
}

template <typename T>
void TLMBiquadM<T>::processChannel(unsigned channel, T* samples, unsigned n) noexcept
{
    if (channel < mNumChannels)
        mChannels[channel]->process(samples, n);
}

template <typename T>
void TLMBiquadM<T>::processChannels(unsigned first, T* a, unsigned second, T* b, unsigned n) noexcept
{
    // The paired path needs two different, existing cascades. If either index is out of range, or
    // both are the same, the two separate calls below run instead, and each one drops an
    // out-of-range channel by itself.
    if (first < mNumChannels && second < mNumChannels && first != second)
        mChannels[first]->processPair(a, *mChannels[second], b, n);
    else
    {
        processChannel(first, a, n);
        processChannel(second, b, n);
    }
}

template <typename T>
void TLMBiquadM<T>::clearDelays() noexcept
{
    for (auto& channel : mChannels)
        channel->clearDelays();
}

template <typename T>
void TLMBiquadM<T>::followMemoryOf(const TLMBiquadM& other) noexcept
{
    // This stops at the smaller channel count, so channels that other lacks keep their own memory.
    for (unsigned c = 0; c < mNumChannels && c < other.mNumChannels; ++c)
        mChannels[c]->followMemoryOf(*other.mChannels[c]);
}

template class TLMBiquadM<float>;
