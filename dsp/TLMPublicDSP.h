#pragma once
// TLMPublicDSP: the host-side holder of the DSP. It owns the DSP node, the
// buffers for silent inputs and the click-free bypass fader, takes every
// parameter value, and drives the DSP block by block in a fixed order:
//   parameters (setParameter) and transport (the DSP's setters), then per
//   block: input view (the host's input, read in place); with denormals
//   flushed: the fader follows a change of
//   "Master On/Off" (slot 0), the fader's pre-fill, tick, process,
//   postProcess, the fader, tock.
// It works with any TLMAbstractDSP.
//
// Threads: creation, re-use (prepare) and reset on the message thread while
// no block runs; setParameter and processBlock on the audio thread, where
// nothing allocates, locks or waits. mLatency is atomic because the message
// thread reads it for the host's latency report.

#include "dsp/TLMAbstractDSP.h"
#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMOnOff.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TLMPublicDSP
{
public:
    using KRTChannelType = TLMAbstractDSP::KRTChannelType;
    using KRTWrapperType = TLMAbstractDSP::KRTWrapperType;

    /** Makes the product DSP for a block size, sample rate and main-bus
        channel counts (no side-chain channels, rate divisor 0). */
    using DSPFactory = std::function<std::shared_ptr<TLMAbstractDSP>(unsigned maxBlockSize, double sampleRate,
                                                                     unsigned numInputs, unsigned numOutputs)>;

    /** Holds dsp, sized from its own fields (a block size of 0 counts as 1):
        latency from getLatencyInSamps(), input buffer and views, output
        buffer, fader with getMaxLatencyInSamps(); then hands the DSP the main
        input bus's channel types and the wrapper type. Message thread;
        allocates. */
    TLMPublicDSP(std::shared_ptr<TLMAbstractDSP> dsp, std::vector<KRTChannelType> channelTypes,
                 KRTWrapperType wrapperType);

    TLMPublicDSP(const TLMPublicDSP&) = delete;
    TLMPublicDSP& operator=(const TLMPublicDSP&) = delete;

    /** Preparation for playback: re-uses existing when it can serve the
        configuration (canServe), after reset(); otherwise builds a new holder
        around a new DSP from makeDSP. A block size of 0 is taken as 1 (longer
        host blocks are processed in chunks). Message thread; exceptions of
        the DSP's construction reach the caller. */
    static std::shared_ptr<TLMPublicDSP> prepare(std::shared_ptr<TLMPublicDSP> existing, unsigned maxBlockSize,
                                                 double sampleRate, unsigned numInputs, unsigned numOutputs,
                                                 std::vector<KRTChannelType> channelTypes,
                                                 KRTWrapperType wrapperType, const DSPFactory& makeDSP);

    /** True when this holder serves blocks of up to maxBlockSize frames at
        sampleRate with these channel counts: its block size is at least as
        large, the rest equal, and it has no side-chain channels. */
    bool canServe(unsigned maxBlockSize, double sampleRate, unsigned numInputs, unsigned numOutputs) const noexcept;

    /** Host reset and re-use: the fader's next switch jumps, its delay line
        is cleared, then the DSP's reset() runs. */
    void reset();

    /** Writes a raw (coerced) parameter value into the DSP's slot by the
        change-tracking rule. With one input and one or two outputs the
        second-channel and link parameters (16, 20, 21, 22, 23, 25, 27, 28)
        are forced to 0. An index without a slot is ignored. The third
        argument is not used. Audio thread; never allocates. */
    void setParameter(unsigned index, float value, bool = false) noexcept;

    /** Runs n frames through the DSP: input (numInputChannels channel
        pointers; one channel feeds every input channel, missing channels are
        silent) and output (mNumOutputs channel pointers; may be the input's
        memory) with the fixed block order, flush-to-zero and
        denormals-are-zero set, in chunks of at most mMaxBlockSize frames.
        Audio thread; never allocates, locks or waits. */
    void processBlock(const float* const* input, unsigned numInputChannels, float* const* output,
                      unsigned n) noexcept;

    unsigned mMaxBlockSize;                            ///< largest block the holder runs at once
    double mSampleRate;                                ///< Hz
    unsigned mNumInputs;                               ///< main input channels
    unsigned mNumOutputs;                              ///< main output channels
    unsigned mNumSidechainInputs;                      ///< side-chain channels (0 here)
    std::atomic<unsigned> mLatency;                    ///< the DSP's latency at creation, in samples
    std::shared_ptr<TLMAbstractDSP> mDsp;              ///< the DSP
    std::unique_ptr<TLMAudioBuffer<float>> mInputBuffer;   ///< inputs + side-chain x mMaxBlockSize
    std::unique_ptr<TLMAudioBuffer<float>> mInputView;     ///< the block's main inputs: the host's, or silent channels of the input buffer
    std::vector<KRTChannelType> mChannelTypes;             ///< the main input bus's types
    std::unique_ptr<TLMAudioBuffer<float>> mSidechainView; ///< the side-chain channels, or none
    std::unique_ptr<TLMAudioBuffer<float>> mOutputBuffer;  ///< channel pointers into the host's output
    std::unique_ptr<TLMOnOff<float>> mOnOff;               ///< the bypass fader

private:
    void processChunk(const float* const* input, unsigned numInputChannels, float* const* output, unsigned offset,
                      unsigned n) noexcept;
};
