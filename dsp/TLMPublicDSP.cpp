/*
 * Adapts host blocks of any length and layout to a DSP built for a fixed block size. Each block is
 * cut into chunks, and each chunk's channel pointers are aimed at host memory or at silent
 * internal channels. The fader and DSP calls then run in a fixed order. prepare resets and returns
 * a holder that canServe the layout, or builds a new one.
 */
#include "dsp/TLMPublicDSP.h"

#include "vector/vTLM_dazftzSentry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Parameters that only make sense with two input channels: "Left/Right
// Link", "Mono Sum", "Right Polarity", "Right Solo", "Right Mute", "Right
// Trim", "Apply Balance Short Term", "Apply Balance Long Term".
bool isSecondChannelParameter(unsigned index)
{
    switch (index)
    {
    case 16:
    case 20:
    case 21:
    case 22:
    case 23:
    case 25:
    case 27:
    case 28:
        return true;
    default:
        return false;
    }
}
} // namespace

TLMPublicDSP::TLMPublicDSP(std::shared_ptr<TLMAbstractDSP> dsp, std::vector<KRTChannelType> channelTypes,
                           KRTWrapperType wrapperType)
    : mMaxBlockSize(std::max(dsp->mMaxBlockSize, 1u)),
      mSampleRate(dsp->mSampleRate),
      mNumInputs(dsp->mNumInputs),
      mNumOutputs(dsp->mNumOutputs),
      mNumSidechainInputs(dsp->mNumSidechainInputs),
      mLatency(dsp->getLatencyInSamps()),
      mDsp(std::move(dsp))
{
    // One allocation holds the main and side-chain channels, and the views split it by channel
    // range. The side-chain view exists only when there are side-chain inputs.
    mInputBuffer = std::make_unique<TLMAudioBuffer<float>>(mNumInputs + mNumSidechainInputs, mMaxBlockSize);
    mInputView = std::make_unique<TLMAudioBuffer<float>>(*mInputBuffer, TLMRange<unsigned>{0, mNumInputs});
    // Copied before channelTypes is moved into the DSP below, since the argument can no longer be
    // read after that move.
    mChannelTypes = channelTypes;
    if (mNumSidechainInputs != 0)
        mSidechainView = std::make_unique<TLMAudioBuffer<float>>(
            *mInputBuffer, TLMRange<unsigned>{mNumInputs, mNumInputs + mNumSidechainInputs});
    // Holds channel pointers only; processChunk aims them into the host's output for each chunk.
    mOutputBuffer = std::make_unique<TLMAudioBuffer<float>>(mNumOutputs);
    // The delay line is sized by the DSP's maximum latency, while the latency passed per block is
    // mLatency.
    mOnOff = std::make_unique<TLMOnOff<float>>(mNumOutputs, mMaxBlockSize, mDsp->getMaxLatencyInSamps(),
                                               &mSampleRate);
    mDsp->setChannelTypes(std::move(channelTypes));
    mDsp->setWrapperType(wrapperType);
}

std::shared_ptr<TLMPublicDSP> TLMPublicDSP::prepare(std::shared_ptr<TLMPublicDSP> existing, unsigned maxBlockSize,
                                                    double sampleRate, unsigned numInputs, unsigned numOutputs,
                                                    std::vector<KRTChannelType> channelTypes,
                                                    KRTWrapperType wrapperType, const DSPFactory& makeDSP)
{
    maxBlockSize = std::max(maxBlockSize, 1u);
    // Re-use needs a block size at least as large plus an exact match of rate and channel counts,
    // and a holder with side-chain inputs is never re-used.
    if (existing && existing->canServe(maxBlockSize, sampleRate, numInputs, numOutputs))
    {
        existing->reset();
        return existing;
    }
    return std::make_shared<TLMPublicDSP>(makeDSP(maxBlockSize, sampleRate, numInputs, numOutputs),
                                          std::move(channelTypes), wrapperType);
}

bool TLMPublicDSP::canServe(unsigned maxBlockSize, double sampleRate, unsigned numInputs,
                            unsigned numOutputs) const noexcept
{
    return mMaxBlockSize >= std::max(maxBlockSize, 1u) && mSampleRate == sampleRate && mNumInputs == numInputs &&
           mNumOutputs == numOutputs && mNumSidechainInputs == 0;
}

void TLMPublicDSP::reset()
{
    mOnOff->reset();
    mDsp->reset();
}

void TLMPublicDSP::setParameter(unsigned index, float value, bool) noexcept
{
    if (index >= mDsp->mParameterSlots.size())
        return;
    // Forcing 0 before assign makes the slot record a change to 0, like any other write.
    if (isSecondChannelParameter(index) && mNumInputs == 1 && (mNumOutputs == 1 || mNumOutputs == 2))
        value = 0.0f;
    mDsp->mParameterSlots[index].assign(value);
}

void TLMPublicDSP::processBlock(const float* const* input, unsigned numInputChannels, float* const* output,
                                unsigned n) noexcept
{
    const vTLM_dazftzSentry denormalGuard;
    // Example: n = 1000 with mMaxBlockSize = 256 runs chunks of 256, 256, 256 and 232 frames, all
    // under one denormal sentry.
    for (unsigned offset = 0; offset < n; offset += mMaxBlockSize)
        processChunk(input, numInputChannels, output, offset, std::min(mMaxBlockSize, n - offset));
}

void TLMPublicDSP::processChunk(const float* const* input, unsigned numInputChannels, float* const* output,
                                unsigned offset, unsigned n) noexcept
{
    for (unsigned c = 0; c < mNumInputs; ++c)
    {
        // A single host channel feeds every input; otherwise channel c reads host channel c when
        // it exists.
        const unsigned source = numInputChannels == 1 ? 0 : c;
        if (source < numInputChannels)
        {
            // The fader and the DSP read the host's input where it lies: both
            // take what they need before the output (which may be the same
            // memory) is written, and neither writes its input.
            mInputView->mChannels[c] = const_cast<float*>(input[source] + offset);
        }
        else
        {
            mInputView->mChannels[c] = mInputBuffer->mChannels[c];
            std::memset(mInputView->mChannels[c], 0, sizeof(float) * n);
        }
    }
    for (unsigned c = 0; c < mNumOutputs; ++c)
        mOutputBuffer->mChannels[c] = output[c] + offset;
    mOutputBuffer->mNumFrames = n;

    TLMAbstractDSP& dsp = *mDsp;
    if (!dsp.mParameterSlots.empty() && dsp.mParameterSlots[0].mChanged)
        mOnOff->setTarget(dsp.mParameterSlots[0].mValue != 0.0f);
    mOnOff->preProcessFill(mInputView.get(), n);
    dsp.tick();
    dsp.process(mInputView.get(), mOutputBuffer.get(), mSidechainView.get(), n, false);
    dsp.postProcess(mOutputBuffer.get(), n);
    mOnOff->process(mOutputBuffer.get(), n, mLatency.load(std::memory_order_relaxed));
    dsp.tock();
}
