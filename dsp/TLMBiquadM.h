#pragma once
// TLMBiquadM<float>: one biquad cascade per channel (TLMBiquad), with rows
// written per channel and stage and installed at each channel's next block,
// optionally cross-faded over 150 ms. The loudness analyser's K-weighting
// uses it without cross-fading.
//
// Audio thread once built; construction allocates, nothing else does.

#include "dsp/TLMBiquad.h"

#include <memory>
#include <vector>

template <typename T>
class TLMBiquadM
{
public:
    /** numChannels cascades of numStages sections for blocks of up to
        maxBlockSize samples at sampleRate Hz; nothing installed yet (samples
        pass through). Allocates. */
    TLMBiquadM(unsigned numChannels, unsigned numStages, unsigned maxBlockSize, double sampleRate, bool eased);

    /** Writes one stage's row (normalised by a0) of one channel, installed at
        that channel's next block. A channel or stage out of range is
        ignored. */
    void setStage(unsigned channel, unsigned stage, double b0, double b1, double b2, double a1, double a2) noexcept;

    /** Filters n samples of one channel in place (a channel out of range is
        left untouched). */
    void processChannel(unsigned channel, T* samples, unsigned n) noexcept;

    /** processChannel(first, a, n) and processChannel(second, b, n), with
        the same results, the two cascades side by side where they can be
        (faster). first and second must differ, and so must a and b. */
    void processChannels(unsigned first, T* a, unsigned second, T* b, unsigned n) noexcept;

    /** Zeroes every channel's filter memory; coefficients stay installed. */
    void clearDelays() noexcept;

    /** TLMBiquad::followMemoryOf for every channel other also has. */
    void followMemoryOf(const TLMBiquadM& other) noexcept;

    std::vector<std::unique_ptr<TLMBiquad<T>>> mChannels;
    unsigned mNumChannels;
};

extern template class TLMBiquadM<float>;
