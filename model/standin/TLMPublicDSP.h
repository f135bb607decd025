#pragma once

// Stand-in for the host-side DSP holder until the signal-processing library
// exists. Audio passes through the processor unchanged while it is in use.
// Replace this file with the real holder when it lands.

#include "TLMAbstractDSP.h"

#include <atomic>
#include <cstdint>
#include <memory>

/** The host-side holder of the product DSP. Built on the message thread before
    audio starts; the parameters keep weak references to it. */
class TLMPublicDSP
{
public:
    std::uint32_t maximumBlockSize = 0;
    double sampleRate = 0.0;
    std::uint32_t inputChannelCount = 0;
    std::uint32_t outputChannelCount = 0;
    std::uint32_t extraInputChannelCount = 0;
    std::atomic<std::uint32_t> latencyInSamples { 0 };
    std::shared_ptr<TLMAbstractDSP> dsp;
};
