#pragma once
// TLM0029DSP: the product's DSP node. Once per host block it
// - reacts to the block's parameter values (metering offset, glide times,
//   reset requests, trim gain, channel trims, polarity, solo, mute, mono sum,
//   Ignore Silence);
// - applies the channel gains and the mono sum to a double-precision copy of
//   the input;
// - measures (unless the metering settings skip the block) BS.1770 loudness,
//   per-channel RMS, sample peak, crest factor and left/right balance before
//   the trim gain;
// - computes the gain to target of the selected meter type and the balance
//   correction, and publishes both for the Apply triggers;
// - applies the trim gain, then measures integrated loudness, loudness range
//   and the long-term RMS, balance, sample peak and true peak on the trimmed
//   signal;
// - writes the output and pushes the meter values into its meter channel.
//
// Values measured before the trim gain are published with the trim
// destination in dB added, so every published value reads as if measured
// after the trim.
//
// Threads: construction on the message thread; handleMetaParameterChange on
// the thread that raises an Apply trigger (it only reads the published
// slots); everything else on the host's audio thread, where nothing
// allocates, locks, waits or throws.

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029LongTermMeter.h"
#include "dsp/TLM0029LoudnessResult.h"
#include "dsp/TLM0029PublishedPair.h"
#include "dsp/TLM0029ShortMomCalc.h"
#include "dsp/TLM0029SilenceDetector.h"
#include "dsp/TLM0029WindowedRMS.h"
#include "dsp/TLMAbstractDSP.h"
#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMBS1770Analyzer.h"
#include "dsp/TLMEasingFloat.h"

#include "vector/TLMArray.h"

#include <limits>
#include <memory>
#include <vector>

class TLM0029DSP : public TLMAbstractDSP
{
public:
    using Metric = TLM0029Metric;
    using LoudnessResult = TLM0029LoudnessResult;

    /** Published gain to target: (gain dB, "Measurement Window" value). */
    using GainToTarget = TLM0029PublishedPair<2>;
    /** Published balance correction: (left trim dB, right trim dB,
        "Balance Measurement Window" value). */
    using BalanceCorrection = TLM0029PublishedPair<3>;

    /** Parameter indices the DSP reads (the product's parameter table). */
    enum Parameter : unsigned
    {
        TargetLufs = 1,
        TargetRms = 2,
        TargetPeak = 3,
        TargetTruePeak = 4,
        MeterType = 5,
        TrimGain = 9,
        MeasurementWindow = 10,
        ResetMeters = 11,
        ApplyMomentary = 12,
        ApplyShortTerm = 13,
        ApplyLongTerm = 14,
        MeterMode = 15,
        LeftPolarity = 17,
        LeftSolo = 18,
        LeftMute = 19,
        MonoSum = 20,
        RightPolarity = 21,
        RightSolo = 22,
        RightMute = 23,
        LeftTrim = 24,
        RightTrim = 25,
        BalanceWindow = 26,
        ApplyBalanceShortTerm = 27,
        ApplyBalanceLongTerm = 28,
        ResetOnApply = 30,
        ResetOnPlayback = 31,
        PlaybackOnly = 32,
        UIOnly = 33,
        IgnoreSilence = 34,
        MeteringOffset = 35,
        TrimUpGlide = 37,
        TrimDownGlide = 38,
        AdvPage = 39
    };

    /** Builds the whole DSP for blocks of up to maxBlockSize frames at
        sampleRate Hz, numInputs main input channels and numOutputs output
        channels (every per-channel member is sized by numOutputs), with its
        own meter channel. numSidechainInputs is stored; the last argument has
        no effect. Every parameter slot starts at its default and marked
        changed. Throws "TLMSRC: source Sr is out of bounds" for a rate
        outside 8000..1536000 Hz. Message thread; allocates. */
    TLM0029DSP(unsigned maxBlockSize, double sampleRate, unsigned numInputs, unsigned numOutputs,
               unsigned numSidechainInputs = 0, unsigned unused = 0);

    ~TLM0029DSP() override;

    /** One block of n frames (n <= the construction's block size; larger
        blocks are processed in pieces). input carries the main input (one
        channel is copied into every channel), output numOutputs channels;
        output may alias input. The side-chain buffer and the flag are not
        used. Audio thread; never allocates, locks, waits or throws. */
    void process(TLMAudioBuffer<float>* input, TLMAudioBuffer<float>* output, TLMAudioBuffer<float>* sideChain,
                 unsigned n, bool flag) override;

    /** An Apply trigger (source 12, 13, 14, 27 or 28) rose from 0: sets the
        linked target ("Trim Gain", "Left Trim" or "Right Trim") to the
        correction the audio thread last published for the trigger's window,
        through the host. Does nothing for other sources, without a rise, with
        nothing published, or when the published window is not the
        trigger's. Thread of the trigger's setter; never waits. */
    void handleMetaParameterChange(KRTMetaParameter* target, const KRTMetaParameter* source) override;

    /** Does nothing: a host reset neither clears the meters nor makes the
        smoothed gains jump. */
    void reset() override;

    /** Clears the meters when "Reset On Playback" is on. Audio thread. */
    void resetOnPlayback() override;

    /** 40. */
    virtual unsigned parameterCount() const noexcept;

    /** Resets every measurement (analysers, windows, long-term values,
        converter, results, loudness range, true-peak-over latch); leaves the
        gains, the published slots and the settings alone. Audio thread. */
    void clear() noexcept;

    /** The gain to target of one block from a copy of the selected meter
        type's result and its target: publishes it and pushes the loudness
        meter keys. Audio thread. */
    void process_loudness_meter(LoudnessResult result, float target, unsigned n) noexcept;

    /** Post-trim measurement of one segment of the block (the silence
        detector's closure): long-term RMS, balance, sample and true peak,
        true-peak windows. Audio thread. */
    void process_post(TLMAudioBuffer<double>& segment, unsigned frames, bool silent) noexcept;

    /** The trim destination in dB (ln * 8.6858896380650368 in double, as
        float): added to every value measured before the trim. Audio thread
        (keeps the last conversion). */
    float trimDestinationDb() const noexcept;

    /** Test hook: called on the audio thread with the key of every meter value
        the DSP pushes, right after the push, in push order. Null (the
        default) calls nothing. */
    using MeterPushObserver = void (*)(void* context, int id, int sub);
    void setMeterPushObserver(MeterPushObserver observer, void* context) noexcept
    {
        mPushObserver = observer;
        mPushObserverContext = context;
    }

    // Published for the Apply triggers (written on the audio thread).
    GainToTarget mGainToTarget;
    BalanceCorrection mBalanceCorrection;

    TLMAudioBuffer<double> mInput;  ///< the block in double precision, numOutputs channels
    /** The block after the trim, made while metering so that both analysers
        filter at once; copied into mInput in place of the trim's multiply. */
    TLMAudioBuffer<double> mTrimmed;
    bool mTrimmedHeld = false;      ///< mTrimmed holds this block's trimmed samples
    double mOversampledRate;        ///< sampleRate x k for true peak

    bool mResetOnApply = false;
    bool mResetOnPlayback = false;
    float mMeteringOffset = 0.0f;   ///< "Loudness Metering Offset", dB
    float mLoudnessRange = 0.0f;    ///< LU, 0 until valid
    bool mTruePeakOver = false;     ///< long-term true peak + offset went above 0 dB since the last clear
    /** The trim has been steady at exactly 1 in every metering pass since
        the last clear: both analysers have filtered the same samples, so the
        long-term one takes the short-term one's K-weighting. */
    bool mKWeightingShared = true;

    LoudnessResult mLufsResult;
    LoudnessResult mRmsResult;
    LoudnessResult mBalanceResult;
    LoudnessResult mRmsWindowResult;
    LoudnessResult mPeakResult;
    LoudnessResult mPeakWindowResult;
    LoudnessResult mTruePeakResult;
    LoudnessResult mCrestFactorResult;

    TLM0029SilenceDetector mSilenceDetector;
    TLMBS1770::Analyzer<float> mAnalyzerShortTerm;  ///< momentary, short term and their maxima
    TLMBS1770::Analyzer<float> mAnalyzerLongTerm;   ///< integrated and loudness range
    TLM0029LongTermMeter mLongTerm;                 ///< long-term means, converter, true-peak windows
    std::vector<std::unique_ptr<TLMAudioBuffer<double>>> mChannelViews;  ///< one-channel views of mInput
    std::vector<TLM0029WindowedRMS> mWindowedRMS;   ///< one per channel
    std::vector<TLM0029RMSShortMomCalc> mRMSCalcs;  ///< one per channel, 1 s and 3 s
    std::vector<float> mChannelRms3s;
    std::vector<float> mChannelRmsWindowed;
    std::vector<float> mChannelRms1s;
    TLM0029PeakShortMomCalc mPeakCalc;              ///< 150 ms, 1 s, 3 s over all channels
    std::vector<double> mChannelGainsDb;
    std::vector<double> mBalanceTargetsDb;
    std::vector<std::unique_ptr<TLMEasingFloat<double>>> mChannelGains;  ///< linear, one per channel
    TLMArray<double> mMonoBuffer;                                        ///< mono mix (two or more channels)
    std::unique_ptr<TLMEasingFloat<double>> mMonoFade;                   ///< 0 as is, 1 mono (two or more channels)
    std::unique_ptr<TLMEasingFloat<double>> mTrimGain;                   ///< linear trim at the sample rate
    std::unique_ptr<TLMEasingFloat<double>> mOversampledTrimGain;        ///< the same at the oversampled rate

private:
    /** A gain in dB kept with the linear gain it was converted from: a gain
        that did not move costs no logarithm. */
    struct DbOfGain
    {
        double linear = std::numeric_limits<double>::quiet_NaN();
        double db = 0.0;
        /** dbD(g), converted again only when g differs from the last one. */
        double of(double g) noexcept;
    };
    mutable DbOfGain mTrimDestinationDb;
    std::vector<DbOfGain> mChannelGainDb;  ///< of each channel gain's destination magnitude

    const TLMParameterValue<float>& slot(Parameter p) const noexcept { return mParameterSlots[p]; }
    float value(Parameter p) const noexcept { return mParameterSlots[p].mValue; }
    bool isOn(Parameter p) const noexcept { return mParameterSlots[p].mValue == 1.0f; }
    bool live() const noexcept;

    /** Pushes one meter value (callers test live() first); false when the
        key's ring was full and the value was dropped. */
    template <typename Record, typename... Args>
    bool pushMeter(int id, int sub, const Args&... args) noexcept
    {
        const bool stored = mMeterMessaging->SourceMeterDSP<Record>(id, sub, args...);
        if (mPushObserver != nullptr)
            mPushObserver(mPushObserverContext, id, sub);
        return stored;
    }

    /** Pushes the block's gain to target d′ and its length n for the level
        indicator, whose intervals add up block lengths: a measured block the
        ring had no room for (small blocks at high rates outrun the frames)
        is folded into the next one as their time-weighted mean and summed
        length, so no block's time is lost. A backlog older than a second is
        dropped. */
    void pushGainToTarget(float dPrime, unsigned n) noexcept;
    float mIndicatorBacklogMean = 0.0f;    ///< time-weighted mean d′ of the blocks not yet delivered
    float mIndicatorBacklogFrames = 0.0f;  ///< their summed length, samples

    void processPiece(const TLMAudioBuffer<float>& input, TLMAudioBuffer<float>& output, unsigned n) noexcept;
    void reactToParameters() noexcept;
    void applyTrimGainChange() noexcept;
    void applyChannelGainChanges() noexcept;
    void applyChannelGains(unsigned n) noexcept;
    void applyMonoSum(unsigned n) noexcept;
    void measure(unsigned n) noexcept;
    /** Both BS.1770 analysers: the short-term one on mInput, the long-term
        one on the block after the trim (already ramped for this block). */
    void analyse(unsigned n) noexcept;
    void measureRmsAndBalance(unsigned n) noexcept;
    void balanceCorrection(unsigned n) noexcept;
    void applyTrimGain(unsigned n) noexcept;
    void measureAfterTrim(unsigned n) noexcept;
    void pushSummary() noexcept;
    void pushMeterMode() noexcept;
    void pushAudioMeters(const TLMAudioBuffer<float>& output, unsigned n) noexcept;

    // Views of the current piece of a block longer than mMaxBlockSize, and
    // the input that stands in for a missing one.
    TLMAudioBuffer<float> mInputPiece;
    TLMAudioBuffer<float> mOutputPiece;
    TLMAudioBuffer<float> mNoInput{0u};

    MeterPushObserver mPushObserver = nullptr;
    void* mPushObserverContext = nullptr;
};
