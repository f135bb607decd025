/*
 * Base node of a tree of DSP objects held in mChildren. The constructor records the block size,
 * rate, channel counts and rate divisor, and the processing hooks do nothing by default. reset,
 * tick, tock and the transport setters apply to this node first and then to each child, and
 * latencies add up along the tree.
 */
#include "dsp/TLMAbstractDSP.h"

#include "dsp/MeterMessaging.h"

#include <utility>

TLMAbstractDSP::TLMAbstractDSP(unsigned maxBlockSize, double sampleRate, unsigned numInputs, unsigned numOutputs,
                               unsigned numSidechainInputs, unsigned rateDivisor)
    : mMaxBlockSize(maxBlockSize),
      mSampleRate(sampleRate),
      mNumInputs(numInputs),
      mNumOutputs(numOutputs),
      mNumSidechainInputs(numSidechainInputs),
      mRateDivisor(rateDivisor)
{
}

TLMAbstractDSP::~TLMAbstractDSP() = default;

void TLMAbstractDSP::process(TLMAudioBuffer<double>*, TLMAudioBuffer<double>*, TLMAudioBuffer<double>*, unsigned,
                             bool)
{
}

void TLMAbstractDSP::postProcess(TLMAudioBuffer<float>*, unsigned) {}

void TLMAbstractDSP::addAudioBuffer(unsigned, TLMAudioBuffer<float>*) {}

void TLMAbstractDSP::handleMetaParameterChange(KRTMetaParameter*, const KRTMetaParameter*) {}

void TLMAbstractDSP::getInternalState(float*) {}

unsigned TLMAbstractDSP::getInternalStateSize()
{
    return 0;
}

void TLMAbstractDSP::resetOnPlayback() {}

// Each forwarding loop copies the child's shared pointer, so a child stays
// alive for the duration of its call (a counted reference; no allocation).

void TLMAbstractDSP::reset()
{
    // This node's own state, including its playback state, is reset before its children.
    mResetter.run();
    resetOnPlayback();
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->reset();
}

void TLMAbstractDSP::tick()
{
    const bool live = mMeterMessaging != nullptr && mMeterMessaging->isLive();
    mMetersLive.assign(live);
    // Playback state is reset only when the playing flag is marked changed and is now true; tock
    // later calls endBlock on the flag.
    if (mIsPlaying.mChanged && mIsPlaying.mValue)
        resetOnPlayback();
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->tick();
}

void TLMAbstractDSP::tock()
{
    // Every parameter slot, the playing flag and the meters-live flag end their block, then each
    // child does the same.
    for (auto& slot : mParameterSlots)
        slot.endBlock();
    mIsPlaying.endBlock();
    mMetersLive.endBlock();
    for (const std::shared_ptr<TLMAbstractDSP>& child : mChildren)
        child->tock();
}

unsigned TLMAbstractDSP::getMaxLatencyInSamps() const noexcept
{
    // Own latency plus every descendant's: with 64 here and children of 128 and 0, the result is
    // 192.
    unsigned latency = mLatencyInSamps;
    for (const auto& child : mChildren)
        latency += child->getMaxLatencyInSamps();
    return latency;
}

unsigned TLMAbstractDSP::getLatencyInSamps() const noexcept
{
    unsigned latency = mLatencyInSamps;
    for (const auto& child : mChildren)
        latency += child->getLatencyInSamps();
    return latency;
}

void TLMAbstractDSP::setBeatAndTempo(double beat, double tempo)
{
    // Compared with the previous call's tempo; a NaN tempo never compares equal, so it always
    // counts as changed.
    mTempoChanged = !(tempo == mTempo);
    mBeatPosition = beat;
    mTempo = tempo;
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->setBeatAndTempo(beat, tempo);
}

void TLMAbstractDSP::setIsPlaying(bool playing)
{
    mIsPlaying.assign(playing);
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->setIsPlaying(playing);
}

void TLMAbstractDSP::setTime(double seconds)
{
    mTimeInSeconds = seconds;
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->setTime(seconds);
}

void TLMAbstractDSP::setChannelTypes(std::vector<KRTChannelType> types)
{
    // Children receive copies before this node moves the vector into its own member; moving first
    // would hand them a moved-from vector.
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->setChannelTypes(types);
    mChannelTypes = std::move(types);
}

void TLMAbstractDSP::setFrameRate(KRTFrameRate rate)
{
    mFrameRate = rate;
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->setFrameRate(rate);
}

void TLMAbstractDSP::setWrapperType(KRTWrapperType type)
{
    mWrapperType = type;
    for (std::shared_ptr<TLMAbstractDSP> child : mChildren)
        child->setWrapperType(type);
}
