#pragma once
// TLMAbstractDSP: the node every DSP of the system hangs on. A node owns one
// change-tracked slot per host parameter, the host transport state, the
// reset callbacks of its smoothed values, a shared meter channel and a list
// of child nodes. Every tree-wide operation (reset, tick, tock, transport
// setters, latency) acts on the node and then on each child in order.
//
// Threads: construction on the message thread before processing starts;
// handleMetaParameterChange on the thread that sets a linked trigger
// parameter; everything else on the host's audio thread, in the block order
// that TLMPublicDSP drives. Nothing here locks; after construction nothing
// allocates.

#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMParameterValue.h"
#include "dsp/TLMResetter.h"

#include <cstdint>
#include <memory>
#include <vector>

class KRTMetaParameter;
class MeterMessaging;

class TLMAbstractDSP
{
public:
    /** Host frame-rate codes. */
    enum class KRTFrameRate : std::int32_t
    {
        None = 0,
        Fps23976 = 1,
        Fps24 = 2,
        Fps25 = 3,
        Fps2997 = 4,
        Fps2997Drop = 5,
        Fps30 = 6,
        Fps30Drop = 7,
        Fps47952 = 8,
        Fps48 = 9,
        Fps50 = 10,
        Fps5994 = 11,
        Fps5994Drop = 12,
        Fps60 = 13,
        Fps60Drop = 14,
        Fps100 = 15,
        Fps11988 = 16,
        Fps11988Drop = 17,
        Fps120 = 18,
        Fps120Drop = 19
    };

    /** Host plug-in format codes; this build always runs as VST. */
    enum class KRTWrapperType : std::int32_t
    {
        Undefined = 0,
        VST = 1,
        VST3 = 2,
        AU = 3,
        AUv3 = 4,
        RTAS = 5,
        AAX = 6,
        Standalone = 7,
        Unity = 8
    };

    /** Channel-type code of one main-bus channel, as the plug-in model maps
        the framework's channel types (0 unknown, 1 to 27 the mapped types);
        the node only stores and forwards them. */
    enum class KRTChannelType : std::int32_t
    {
        Unknown = 0
    };

    /** Stores the sizes; no parameter slot, no meter channel, no child yet
        (the product DSP adds them). Message thread; allocates nothing. */
    TLMAbstractDSP(unsigned maxBlockSize, double sampleRate, unsigned numInputs, unsigned numOutputs,
                   unsigned numSidechainInputs, unsigned rateDivisor);

    virtual ~TLMAbstractDSP();

    TLMAbstractDSP(const TLMAbstractDSP&) = delete;
    TLMAbstractDSP& operator=(const TLMAbstractDSP&) = delete;

    /** Double-precision block processing; does nothing by default. */
    virtual void process(TLMAudioBuffer<double>* in, TLMAudioBuffer<double>* out,
                         TLMAudioBuffer<double>* sidechain, unsigned n, bool flag);

    /** The product's block work: n frames from in (and sidechain, which may
        be null) into out. in may be the host's input, which may share memory
        with out: an override reads in before writing out and never writes
        in. Audio thread; must not allocate or lock. */
    virtual void process(TLMAudioBuffer<float>* in, TLMAudioBuffer<float>* out, TLMAudioBuffer<float>* sidechain,
                         unsigned n, bool flag) = 0;

    /** Runs after process() on the same block; does nothing by default. */
    virtual void postProcess(TLMAudioBuffer<float>* out, unsigned n);

    /** Hands the node an extra buffer; does nothing by default. */
    virtual void addAudioBuffer(unsigned index, TLMAudioBuffer<float>* buffer);

    /** Runs the resetter's closures in order, then resetOnPlayback(), then
        reset() on every child. Audio thread (or message thread while no
        block runs). */
    virtual void reset();

    /** A trigger parameter linked to target changed (source); does nothing by
        default. Called on the thread that set the trigger. */
    virtual void handleMetaParameterChange(KRTMetaParameter* target, const KRTMetaParameter* source);

    /** Writes the node's internal state; does nothing by default. */
    virtual void getInternalState(float* state);

    /** Floats written by getInternalState(); 0 by default. */
    virtual unsigned getInternalStateSize();

    /** Start of every processed block: copies the meter channel's live flag
        into mMetersLive, calls resetOnPlayback() when playback started since
        the last tock(), then tick() on every child. Audio thread. */
    virtual void tick();

    /** End of every processed block: closes the change tracking of every
        parameter slot, of mIsPlaying and of mMetersLive, then tock() on every
        child. Audio thread. */
    virtual void tock();

    /** Hook run when playback starts (and by the base reset()); does nothing
        by default. Audio thread. */
    virtual void resetOnPlayback();

    /** The node's own latency plus that of every child, recursively, in
        samples. The holder hands it to the bypass fader. */
    unsigned getMaxLatencyInSamps() const noexcept;

    /** The same sum; the holder reports it to the host. */
    unsigned getLatencyInSamps() const noexcept;

    /** Host position in quarter notes and tempo in beats per minute.
        mTempoChanged becomes true when tempo differs from the stored one (NaN
        counts as different). Forwarded to every child. */
    void setBeatAndTempo(double beat, double tempo);

    /** Host play state, assigned by the change-tracking rule; forwarded. */
    void setIsPlaying(bool playing);

    /** Host time position in seconds; forwarded. */
    void setTime(double seconds);

    /** Channel types of the main input bus; every child gets its own copy. */
    void setChannelTypes(std::vector<KRTChannelType> types);

    /** Host frame-rate code; forwarded. */
    void setFrameRate(KRTFrameRate rate);

    /** Host format code; forwarded. */
    void setWrapperType(KRTWrapperType type);

    unsigned mMaxBlockSize;           ///< largest block in frames
    double mSampleRate;               ///< Hz
    unsigned mNumInputs;              ///< channels of the main input bus
    unsigned mNumOutputs;             ///< channels of the main output bus
    unsigned mNumSidechainInputs;     ///< side-chain channels (0 in this product)
    unsigned mRateDivisor;            ///< divisor of block size and rate for the display; 0 = none
    std::vector<TLMParameterValue<float>> mParameterSlots;  ///< one per parameter, raw coerced values
    TLMResetter mResetter;            ///< callbacks run first by reset()
    std::shared_ptr<MeterMessaging> mMeterMessaging;  ///< meter channel (set by the product DSP)
    unsigned mLatencyInSamps = 0;     ///< the node's own latency
    double mBeatPosition = 0.0;       ///< host position in quarter notes
    double mTempo = 120.0;            ///< host tempo in beats per minute
    bool mTempoChanged = true;        ///< the last setBeatAndTempo changed the tempo; tock() leaves it
    TLMParameterValue<bool> mIsPlaying{false};  ///< host play state
    double mTimeInSeconds = 0.0;      ///< host time position
    KRTFrameRate mFrameRate = KRTFrameRate::None;
    std::vector<KRTChannelType> mChannelTypes;
    KRTWrapperType mWrapperType = KRTWrapperType::Undefined;
    TLMParameterValue<bool> mMetersLive{false};  ///< meter channel live flag, copied in tick()
    std::vector<std::shared_ptr<TLMAbstractDSP>> mChildren;  ///< run in vector order
};
