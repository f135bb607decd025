#include "dsp/TLM0029DSP.h"

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029Units.h"

#include "model/QZDSPParameter.h"

#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_DataMovement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace TLM0029Units;
using SharedMeterTypes::DataPoint;

namespace
{
constexpr float kMinusInfF = -std::numeric_limits<float>::infinity();

// The converter and the analysers are built for host rates in this range; a
// rate outside it is refused before anything is built.
double checkedRate(double sampleRate)
{
    if (!(sampleRate >= 8000.0 && sampleRate <= 1536000.0))
        throw std::runtime_error("TLMSRC: source Sr is out of bounds");
    return sampleRate;
}

// A smoothed gain of the DSP: registered with the resetter, range 1, covering
// the full range in 1 / perSecond seconds; its first destination is a jump.
std::unique_ptr<TLMEasingFloat<double>> makeGain(unsigned frames, const double* rate, TLMResetter& resetter,
                                                 double perSecond)
{
    auto gain = std::make_unique<TLMEasingFloat<double>>(frames, rate, resetter);
    gain->mRange = 1.0;
    gain->mRatePerSample = perSecond / *rate;
    gain->setToJumpToNext();
    return gain;
}

// The true peak is measured on a single-precision oversampled copy of the
// trimmed signal, which holds samples up to 12 dB below the float maximum
// (its outputs stay below 4 times its input peak); beyond, a sample overflows
// it or is dropped as not finite. Where a window's sample peak comes within
// that, allowing for a trim of up to +24 dB, the true peak of the window
// reads at least its sample peak, which it is then known to be. Normal
// levels never come near: 20 log10(FLT_MAX) - 12 dB - 24 dB.
constexpr float kTruePeakCeilingDb = 734.6f;

float atLeastSamplePeak(float truePeakDb, float samplePeakDb) noexcept
{
    return samplePeakDb > kTruePeakCeilingDb ? std::max(truePeakDb, samplePeakDb) : truePeakDb;
}

// x times a gain at rest at v (its ramp holds v in its first n entries) into
// dst. A silenced channel (v = 0) takes each sample's sign onto the ramp's
// zeros: the same +-0 that x * 0 gives every finite sample, and 0 where x * 0
// would make a NaN of an infinity or a NaN.
void applySteadyGain(const TLMEasingFloat<double>& gain, const double* x, double* dst, unsigned n) noexcept
{
    const double v = gain.mRamp.data()[0];
    if (v == 0.0)
        vTLM_vCopySign(gain.mRamp.data(), x, dst, n);
    else
        vTLM_vsMul(x, v, dst, n);
}

// Crest factor from a peak and an RMS level in dB (the RMS already carries
// the sqrt(2) of a sine), as a linear ratio; -inf when either is missing.
float crestFactor(float peakDb, float rmsDb) noexcept
{
    if (std::isnan(peakDb) || std::isnan(rmsDb) || peakDb == kMinusInfF || rmsDb == kMinusInfF)
        return kMinusInfF;
    const float v = std::exp((peakDb - rmsDb) * kDbToLinearF) * 1.41421354f;
    return std::isnan(v) ? kMinusInfF : v;
}

} // namespace

TLM0029DSP::TLM0029DSP(unsigned maxBlockSize, double sampleRate, unsigned numInputs, unsigned numOutputs,
                       unsigned numSidechainInputs, unsigned)
    : TLMAbstractDSP(std::max(maxBlockSize, 1u), checkedRate(sampleRate), numInputs, numOutputs, numSidechainInputs,
                     0),
      mInput(numOutputs, mMaxBlockSize),
      mTrimmed(numOutputs, mMaxBlockSize),
      mOversampledRate(sampleRate * TLM0029LongTermMeter::oversamplingFactor(sampleRate)),
      mLufsResult({Metric::Momentary, Metric::ShortTerm, Metric::LongTerm, Metric::MaxShortTerm, Metric::MaxMomentary},
                  &mMeteringOffset, kMinusInfF),
      mRmsResult({Metric::Momentary, Metric::ShortTerm, Metric::LongTerm}, &mMeteringOffset, kMinusInfF),
      mBalanceResult({Metric::Momentary, Metric::ShortTerm, Metric::LongTerm}, nullptr, 0.0f),
      mRmsWindowResult({Metric::Momentary, Metric::ShortTerm}, nullptr, kMinusInfF),
      mPeakResult({Metric::Momentary, Metric::ShortTerm, Metric::LongTerm}, &mMeteringOffset, kMinusInfF),
      mPeakWindowResult({Metric::Momentary, Metric::ShortTerm}, nullptr, kMinusInfF),
      mTruePeakResult({Metric::Momentary, Metric::ShortTerm, Metric::LongTerm}, &mMeteringOffset, kMinusInfF),
      mCrestFactorResult({Metric::Momentary, Metric::ShortTerm, Metric::LongTerm}, nullptr, kMinusInfF),
      mSilenceDetector(mMaxBlockSize, sampleRate, numOutputs),
      mAnalyzerShortTerm(numOutputs, mMaxBlockSize, sampleRate,
                         {TLMBS1770::Momentary, TLMBS1770::ShortTerm, TLMBS1770::MaxMomentary,
                          TLMBS1770::MaxShortTerm}),
      mAnalyzerLongTerm(numOutputs, mMaxBlockSize, sampleRate, {TLMBS1770::Integrated, TLMBS1770::LoudnessRange}),
      mLongTerm(numOutputs, mMaxBlockSize, sampleRate),
      mChannelRms3s(numOutputs, 0.0f),
      mChannelRmsWindowed(numOutputs, 0.0f),
      mChannelRms1s(numOutputs, 0.0f),
      mPeakCalc({150, 1000, 3000}, 0, sampleRate),
      mChannelGainsDb(numOutputs, 0.0),
      mBalanceTargetsDb(numOutputs, 0.0),
      mChannelGainDb(numOutputs),
      mInputPiece(std::max({numInputs, numOutputs, 2u})),
      mOutputPiece(std::max({numInputs, numOutputs, 2u}))
{
    mMeterMessaging = std::make_shared<MeterMessaging>();
    mParameterSlots.reserve(QZParameterCount);
    for (const QZDSPParameter& row : TLM0029KRTDSP_Parameters)
        mParameterSlots.emplace_back(row.defaultValue);

    mSilenceDetector.setThreshold(-192.66, 1.0);
    mSilenceDetector.setCallback(
        [this](TLMAudioBuffer<double>& segment, unsigned frames, bool silent) { process_post(segment, frames, silent); });

    mTrimGain = makeGain(mMaxBlockSize, &mSampleRate, mResetter, 6.666666666666667);
    mOversampledTrimGain =
        makeGain(std::max(1u, mLongTerm.oversampledCapacity()), &mOversampledRate, mResetter, 6.666666666666667);

    // One of each per output channel.
    mWindowedRMS.reserve(numOutputs);
    mRMSCalcs.reserve(numOutputs);
    mChannelGains.reserve(numOutputs);
    for (unsigned c = 0; c < numOutputs; ++c)
    {
        mChannelViews.push_back(std::make_unique<TLMAudioBuffer<double>>(mInput, TLMRange<unsigned>{c, c + 1}));
        mRMSCalcs.emplace_back(std::vector<int>{1000, 3000}, 0, sampleRate);
        mWindowedRMS.emplace_back(mMaxBlockSize, 0u, 0, 0, sampleRate);
        mChannelGains.push_back(makeGain(mMaxBlockSize, &mSampleRate, mResetter, 20.0));
    }
    if (numOutputs > 1)
    {
        mMonoBuffer = TLMArray<double>(mMaxBlockSize);
        mMonoFade = makeGain(mMaxBlockSize, &mSampleRate, mResetter, 20.0);
    }
}

TLM0029DSP::~TLM0029DSP() = default;

unsigned TLM0029DSP::parameterCount() const noexcept
{
    return QZParameterCount;
}

void TLM0029DSP::reset() {}

void TLM0029DSP::resetOnPlayback()
{
    if (mResetOnPlayback)
        clear();
}

bool TLM0029DSP::live() const noexcept
{
    return mMeterMessaging != nullptr && mMeterMessaging->isLive();
}

double TLM0029DSP::DbOfGain::of(double g) noexcept
{
    if (!(g == linear))
    {
        linear = g;
        db = dbD(g);
    }
    return db;
}

float TLM0029DSP::trimDestinationDb() const noexcept
{
    return static_cast<float>(mTrimDestinationDb.of(mTrimGain->mDestination));
}

void TLM0029DSP::clear() noexcept
{
    mSilenceDetector.reset();
    mAnalyzerShortTerm.clear();
    mAnalyzerLongTerm.clear();
    mLongTerm.reset(); // long-term means, converter history, true-peak windows
    for (LoudnessResult* r : {&mLufsResult, &mRmsResult, &mBalanceResult, &mRmsWindowResult, &mPeakResult,
                              &mPeakWindowResult, &mTruePeakResult, &mCrestFactorResult})
        r->clear();
    for (TLM0029RMSShortMomCalc& calc : mRMSCalcs)
        calc.reset();
    mPeakCalc.reset();
    for (TLM0029WindowedRMS& w : mWindowedRMS)
        w.reset();
    mLoudnessRange = 0.0f;
    mTruePeakOver = false;
    mKWeightingShared = true;
}

// ---------------------------------------------------------------------------
// The block

void TLM0029DSP::process(TLMAudioBuffer<float>* input, TLMAudioBuffer<float>* output, TLMAudioBuffer<float>*,
                         unsigned n, bool)
{
    if (output == nullptr)
        return;
    reactToParameters();

    const TLMAudioBuffer<float>& in = input != nullptr ? *input : mNoInput;
    if (n <= mMaxBlockSize)
    {
        processPiece(in, *output, n);
        return;
    }
    // A block longer than the DSP was built for runs in pieces of the
    // construction's size; the parameter reactions above ran once.
    for (unsigned offset = 0; offset < n; offset += mMaxBlockSize)
    {
        const unsigned piece = std::min(mMaxBlockSize, n - offset);
        mInputPiece.mNumChannels = std::min(in.mNumChannels, static_cast<unsigned>(mInputPiece.mChannels.size()));
        for (unsigned c = 0; c < mInputPiece.mNumChannels; ++c)
            mInputPiece.mChannels[c] = in.mChannels[c] + offset;
        mOutputPiece.mNumChannels =
            std::min(output->mNumChannels, static_cast<unsigned>(mOutputPiece.mChannels.size()));
        for (unsigned c = 0; c < mOutputPiece.mNumChannels; ++c)
            mOutputPiece.mChannels[c] = output->mChannels[c] + offset;
        mOutputPiece.mNumFrames = piece;
        processPiece(mInputPiece, mOutputPiece, piece);
    }
}

void TLM0029DSP::reactToParameters() noexcept
{
    if (slot(MeteringOffset).mChanged)
        mMeteringOffset = value(MeteringOffset);

    // Channel gains and mono sum glide over the larger of the two trim glide
    // times, at most 50 ms; "Off" (10) on either makes them switch at once.
    if (slot(TrimUpGlide).mChanged || slot(TrimDownGlide).mChanged)
    {
        float g = std::max(value(TrimUpGlide), value(TrimDownGlide));
        if (g == 10.0f)
            g = 0.0f;
        g = std::min(g, 50.0f);
        auto setGlide = [g](TLMEasingFloat<double>& e) {
            e.mRange = 1.0;
            e.mRatePerSample = g == 0.0f ? std::numeric_limits<double>::infinity() : 1000.0 / g / e.mSampleRate;
        };
        if (mMonoFade)
            setGlide(*mMonoFade);
        for (auto& gain : mChannelGains)
            setGlide(*gain);
    }

    if (slot(ResetOnApply).mChanged)
        mResetOnApply = isOn(ResetOnApply);
    if (slot(ResetOnPlayback).mChanged)
        mResetOnPlayback = isOn(ResetOnPlayback);

    const bool applyRose = slot(ApplyMomentary).mIncreased || slot(ApplyShortTerm).mIncreased ||
                           slot(ApplyLongTerm).mIncreased || slot(ApplyBalanceShortTerm).mIncreased ||
                           slot(ApplyBalanceLongTerm).mIncreased;
    if (slot(ResetMeters).mIncreased || (mResetOnApply && applyRose))
        clear();

    if (slot(TrimGain).mChanged)
        applyTrimGainChange();
    applyChannelGainChanges();

    if (mMonoFade && slot(MonoSum).mChanged)
        mMonoFade->setDestWithMinPerc(isOn(MonoSum) ? 1.0 : 0.0);

    if (slot(IgnoreSilence).mChanged)
        mSilenceDetector.setEnabled(isOn(IgnoreSilence));
}

void TLM0029DSP::applyTrimGainChange() noexcept
{
    const float db = value(TrimGain);
    const double l = db == -96.0f ? 0.0 : static_cast<double>(std::exp(db * kDbToLinearF));
    const double vc = mTrimGain->mOutput;
    const float g = l > vc ? value(TrimUpGlide) : value(TrimDownGlide);
    TLMEasingFloat<double>* both[] = {mTrimGain.get(), mOversampledTrimGain.get()};

    if (g == 10.0f)
    {
        for (TLMEasingFloat<double>* e : both)
            e->resetTo(l);
        return;
    }
    if (std::max(l, vc) > 1.0)
    {
        // Below unity a change costs g ms per unit of linear gain; above it
        // every 12 dB cost as much as the linear step from -12 dB to unity.
        const double above = std::fabs(static_cast<double>(std::log(static_cast<float>(std::max(l, 1.0))) *
                                                           kLinearToDbF) -
                                       std::log(std::max(vc, 1.0)) * kLinearToDbD);
        const double t = g * (std::fabs(std::min(l, 1.0) - std::min(vc, 1.0)) + 0.7488113641738892 * above / 12.0);
        for (TLMEasingFloat<double>* e : both)
        {
            const double distance = std::fabs(l - e->mCurrent);
            if (l != e->mCurrent)
            {
                e->mRange = distance;
                e->mRatePerSample =
                    t == 0.0 ? std::numeric_limits<double>::infinity() : (1000.0 / t) * distance / e->mSampleRate;
            }
            e->setDestWithMinPerc(l);
        }
        return;
    }
    for (TLMEasingFloat<double>* e : both)
    {
        e->mRange = 1.0;
        e->mRatePerSample = 1000.0 / g / e->mSampleRate;
        e->setDestWithMinPerc(l);
    }
}

void TLM0029DSP::applyChannelGainChanges() noexcept
{
    const bool leftSolo = isOn(LeftSolo);
    const bool rightSolo = isOn(RightSolo);
    // A solo silences the other side unless both are soloed; a mute silences
    // its side whatever the solos say; polarity inverts the sign.
    auto gain = [](bool silenced, float trimDb, bool inverted) {
        if (silenced)
            return 0.0;
        const double x = std::exp(trimDb * kDbToLinearF);
        return inverted ? -x : x;
    };
    if (!mChannelGains.empty() &&
        (slot(LeftTrim).mChanged || slot(LeftPolarity).mChanged || slot(LeftMute).mChanged ||
         slot(LeftSolo).mChanged || slot(RightSolo).mChanged))
        mChannelGains[0]->setDestWithMinPerc(
            gain((rightSolo && !leftSolo) || isOn(LeftMute), value(LeftTrim), isOn(LeftPolarity)));
    if (mChannelGains.size() >= 2 &&
        (slot(RightTrim).mChanged || slot(RightPolarity).mChanged || slot(RightMute).mChanged ||
         slot(LeftSolo).mChanged || slot(RightSolo).mChanged))
        mChannelGains[1]->setDestWithMinPerc(
            gain((leftSolo && !rightSolo) || isOn(RightMute), value(RightTrim), isOn(RightPolarity)));
}

void TLM0029DSP::processPiece(const TLMAudioBuffer<float>& input, TLMAudioBuffer<float>& output,
                              unsigned n) noexcept
{
    // The meter values of the block go out as one run.
    const bool publishing = live();
    if (publishing)
        mMeterMessaging->beginPublishing();
    // Input copy: one channel feeds every channel; channels the input lacks
    // are silent.
    if (input.mNumChannels == 0)
        for (unsigned c = 0; c < mInput.mNumChannels; ++c)
            vTLM_vClr(mInput.mChannels[c], n);
    else
    {
        mInput.fill(&input, n);
        if (input.mNumChannels > 1)
            for (unsigned c = input.mNumChannels; c < mInput.mNumChannels; ++c)
                vTLM_vClr(mInput.mChannels[c], n);
    }

    applyChannelGains(n);
    applyMonoSum(n);

    // The trim's ramp for this block is known before the measurements, which
    // never change it: the long-term analyser's input can be made early.
    const double trimBeforeBlock = mTrimGain->mOutput;
    mTrimGain->vRamp(n);
    mTrimmedHeld = false;

    const bool metering = !(isOn(PlaybackOnly) && !mIsPlaying.mValue) && !(isOn(UIOnly) && !live());
    if (metering)
        measure(n);
    else
        // The oversampled trim advances in the true-peak measurement; without
        // it, it must still follow the trim so that the windows divide the
        // right gain out once metering resumes.
        mOversampledTrimGain->vRamp(n * mLongTerm.factor());

    const int meterType = static_cast<int>(value(MeterType));
    switch (meterType)
    {
    case 1:
        process_loudness_meter(mRmsResult, value(TargetRms), n);
        break;
    case 2:
        process_loudness_meter(mPeakResult, value(TargetPeak), n);
        break;
    case 3:
        process_loudness_meter(mTruePeakResult, value(TargetTruePeak), n);
        break;
    default:
        process_loudness_meter(mLufsResult, value(TargetLufs), n);
        break;
    }

    if (isOn(AdvPage) && live())
        pushSummary();
    if (metering && mInput.mNumChannels >= 2)
        balanceCorrection(n);

    if (live())
    {
        const double trim = trimBeforeBlock;
        const float shown = std::isnan(trim) ? 1.58489347e-05f
                                             : std::clamp(static_cast<float>(trim), 1.58489347e-05f, 15.8489313f);
        pushMeter<DataPoint<float>>(5, 2, shown);
    }
    applyTrimGain(n);

    if (metering)
        measureAfterTrim(n);

    pushMeterMode();
    output.fill(&mInput, n);
    pushAudioMeters(output, n);
    if (publishing)
        mMeterMessaging->endPublishing();
}

void TLM0029DSP::applyChannelGains(unsigned n) noexcept
{
    for (unsigned c = 0; c < mInput.mNumChannels && c < mChannelGains.size(); ++c)
    {
        TLMEasingFloat<double>& gain = *mChannelGains[c];
        gain.vRamp(n);
        double* x = mInput.mChannels[c];
        if (gain.isEasing())
            vTLM_vMul(gain.mRamp.data(), x, n);
        else if (gain.mRamp.data()[0] != 1.0)
            applySteadyGain(gain, x, x, n);
    }
}

void TLM0029DSP::applyMonoSum(unsigned n) noexcept
{
    if (!mMonoFade || mInput.mNumChannels < 2)
        return;
    TLMEasingFloat<double>& fade = *mMonoFade;
    fade.vRamp(n);
    if (!fade.isEasing() && fade.mOutput == 0.0)
        return;

    // The mix averages the input channels (one input: the mix is channel 0).
    const unsigned sources = std::clamp(mNumInputs, 1u, mInput.mNumChannels);
    double* mix = mMonoBuffer.data();
    vTLM_vCopy(mInput.mChannels[0], mix, n);
    for (unsigned c = 1; c < sources; ++c)
        vTLM_vAdd(mInput.mChannels[c], mix, n);
    if (sources > 1)
        vTLM_vsMul(mix, 1.0 / sources, mix, n);

    // While the fade runs, also in the block in which it arrives, every
    // sample follows its ramp; only a fade at rest at 1 is a plain copy.
    for (unsigned c = 0; c < mInput.mNumChannels; ++c)
    {
        double* x = mInput.mChannels[c];
        if (fade.isEasing())
            vTLM_vCrossfade(mix, x, fade.mRamp.data(), x, n);
        else if (const double v = fade.mRamp.data()[0]; v == 1.0)
            vTLM_vCopy(mix, x, n);
        else if (v != 0.0)
            vTLM_vsCrossfade(mix, x, v, x, n);
    }
}

void TLM0029DSP::applyTrimGain(unsigned n) noexcept
{
    TLMEasingFloat<double>& trim = *mTrimGain;
    for (unsigned c = 0; c < mInput.mNumChannels; ++c)
    {
        double* x = mInput.mChannels[c];
        if (mTrimmedHeld)
            vTLM_vCopy(mTrimmed.mChannels[c], x, n);
        else if (trim.isEasing())
            vTLM_vMul(trim.mRamp.data(), x, n);
        else if (trim.mRamp.data()[0] != 1.0)
            applySteadyGain(trim, x, x, n);
    }
}

// ---------------------------------------------------------------------------
// Measurement before the trim gain

void TLM0029DSP::analyse(unsigned n) noexcept
{
    // At a trim of exactly 1 the trimmed block is the block the short-term
    // analyser weights, bit for bit; once the trim has been anything else
    // the filters' memories differ until the next clear.
    const TLMEasingFloat<double>& trim = *mTrimGain;
    const double v = trim.mRamp.data()[0];
    mKWeightingShared = mKWeightingShared && !trim.isEasing() && v == 1.0;
    if (mKWeightingShared)
    {
        mAnalyzerShortTerm.process(&mInput, n);
        mAnalyzerLongTerm.processLike(mAnalyzerShortTerm, n);
        return;
    }
    // The trimmed block as the trim's own multiply makes it.
    const TLMAudioBuffer<double>* trimmed = &mInput;
    if (trim.isEasing() || v != 1.0)
    {
        for (unsigned c = 0; c < mInput.mNumChannels; ++c)
        {
            if (trim.isEasing())
                vTLM_vMul(trim.mRamp.data(), mInput.mChannels[c], mTrimmed.mChannels[c], n);
            else
                applySteadyGain(trim, mInput.mChannels[c], mTrimmed.mChannels[c], n);
        }
        mTrimmedHeld = true;
        trimmed = &mTrimmed;
    }
    TLMBS1770::Analyzer<float>::processTwo(mAnalyzerShortTerm, &mInput, mAnalyzerLongTerm, trimmed, n);
}

void TLM0029DSP::measure(unsigned n) noexcept
{
    analyse(n);
    const TLMBS1770::Results r = mAnalyzerShortTerm.getResults();
    auto take = [this](const TLMBS1770::Result& x) { return x.valid ? x.value : mLufsResult.mFloor; };
    mLufsResult.at(Metric::Momentary) = take(r[TLMBS1770::Momentary]);
    mLufsResult.at(Metric::ShortTerm) = take(r[TLMBS1770::ShortTerm]);
    mLufsResult.at(Metric::MaxMomentary) = take(r[TLMBS1770::MaxMomentary]);
    mLufsResult.at(Metric::MaxShortTerm) = take(r[TLMBS1770::MaxShortTerm]);

    measureRmsAndBalance(n);

    mPeakCalc.process(mInput, n);
    const std::vector<float>& peaks = mPeakCalc.getResults();
    mPeakResult.at(Metric::Momentary) = peaks[0];
    mPeakResult.at(Metric::ShortTerm) = peaks[1];
    mPeakWindowResult.at(Metric::Momentary) = mPeakResult.at(Metric::ShortTerm);
    mPeakWindowResult.at(Metric::ShortTerm) = peaks[2];

    mCrestFactorResult.at(Metric::Momentary) =
        crestFactor(mPeakWindowResult.at(Metric::Momentary), mRmsWindowResult.at(Metric::Momentary));
    mCrestFactorResult.at(Metric::ShortTerm) =
        crestFactor(mPeakWindowResult.at(Metric::ShortTerm), mRmsWindowResult.at(Metric::ShortTerm));
}

void TLM0029DSP::measureRmsAndBalance(unsigned n) noexcept
{
    const unsigned channels = mInput.mNumChannels;
    // Fed in every metering pass: the gain to target of the RMS type reads
    // the windowed values as much as a display does. A pair of channels
    // shares one pass over the window's weights.
    if (channels == 2)
        TLM0029WindowedRMS::feedPair(mWindowedRMS[0], *mChannelViews[0], mWindowedRMS[1], *mChannelViews[1], n);
    for (unsigned c = 0; c < channels; ++c)
    {
        const TLMAudioBuffer<double>& view = *mChannelViews[c];
        if (channels != 2)
            mWindowedRMS[c].feed(view, n);
        mChannelRmsWindowed[c] = finiteF(mWindowedRMS[c].rms());
        mRMSCalcs[c].process(view, n);
        const std::vector<float>& rms = mRMSCalcs[c].getResults();
        mChannelRms1s[c] = rms[0];
        mChannelRms3s[c] = rms[1];
    }

    auto q = [](const std::vector<float>& v) {
        const float r = std::sqrt((v[0] * v[0] + v[1] * v[1]) / 2.0f);
        // Levels near the float maximum overflow the squares: computed again
        // in double there.
        return std::isinf(r) ? finiteF(std::sqrt((double(v[0]) * v[0] + double(v[1]) * v[1]) / 2.0)) : r;
    };
    if (channels == 1)
    {
        mRmsResult.at(Metric::Momentary) = dbF(mChannelRmsWindowed[0]);
        mRmsResult.at(Metric::ShortTerm) = dbF(mChannelRms3s[0]);
        mRmsWindowResult.at(Metric::Momentary) = dbF(mChannelRms1s[0]);
    }
    else if (channels == 2)
    {
        mRmsResult.at(Metric::Momentary) = dbF(q(mChannelRmsWindowed));
        mRmsResult.at(Metric::ShortTerm) = dbF(q(mChannelRms3s));
        mRmsWindowResult.at(Metric::Momentary) = dbF(q(mChannelRms1s));
        mBalanceResult.at(Metric::Momentary) = dbF(mChannelRmsWindowed[1]) - dbF(mChannelRmsWindowed[0]);
        mBalanceResult.at(Metric::ShortTerm) = dbF(mChannelRms3s[1]) - dbF(mChannelRms3s[0]);
    }
    mRmsWindowResult.at(Metric::ShortTerm) = mRmsResult.at(Metric::ShortTerm);
}

// ---------------------------------------------------------------------------
// Measurement after the trim gain

void TLM0029DSP::measureAfterTrim(unsigned n) noexcept
{
    // The long-term analyser has taken this block in analyse().
    const TLMBS1770::Results r = mAnalyzerLongTerm.getResults();
    mLufsResult.at(Metric::LongTerm) = r[TLMBS1770::Integrated].valid ? r[TLMBS1770::Integrated].value
                                                                      : mLufsResult.mFloor;
    mLoudnessRange = r[TLMBS1770::LoudnessRange].valid ? r[TLMBS1770::LoudnessRange].value : 0.0f;

    mSilenceDetector.process(mInput, n);

    mCrestFactorResult.at(Metric::LongTerm) =
        crestFactor(mPeakResult.at(Metric::LongTerm), mRmsResult.at(Metric::LongTerm));
    if (mTruePeakResult.at(Metric::LongTerm) + mMeteringOffset > 0.0f)
        mTruePeakOver = true;
}

void TLM0029DSP::process_post(TLMAudioBuffer<double>& segment, unsigned frames, bool silent) noexcept
{
    mLongTerm.process(segment, frames, silent, *mOversampledTrimGain);
    mRmsResult.at(Metric::LongTerm) = static_cast<float>(mLongTerm.rmsDb());
    if (mInput.mNumChannels == 2)
        mBalanceResult.at(Metric::LongTerm) = static_cast<float>(mLongTerm.balanceDb());
    mPeakResult.at(Metric::LongTerm) = static_cast<float>(mLongTerm.peakDb());
    // The sample peaks of the same windows: the long-term maxima after the
    // trim, and the 150 ms and 1 s windows before it, as the true-peak ones.
    mTruePeakResult.at(Metric::LongTerm) =
        atLeastSamplePeak(static_cast<float>(mLongTerm.truePeakDb()), mPeakResult.at(Metric::LongTerm));
    mTruePeakResult.at(Metric::Momentary) =
        atLeastSamplePeak(mLongTerm.truePeakMomentaryDb(), mPeakResult.at(Metric::Momentary));
    mTruePeakResult.at(Metric::ShortTerm) =
        atLeastSamplePeak(mLongTerm.truePeakShortTermDb(), mPeakResult.at(Metric::ShortTerm));
}
