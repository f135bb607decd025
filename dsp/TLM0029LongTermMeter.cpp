#include "dsp/TLM0029LongTermMeter.h"

#include "dsp/TLMFiniteGuard.h"
#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_DataMovement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
constexpr double kDbPerNeper = 8.685889638065037; // 20 / ln 10
/** -96 dB: the quietest trim; below it the trim reads as a gain of 0. */
constexpr double kTrimFloor = 1.5848931924611134e-05;

/** The standard rate closest (by ratio) to a host rate. */
double nearestStandardRate(double sampleRate) noexcept
{
    static constexpr double kStandard[] = {8000,   11025,  16000,  22050,  24000,   32000,   44100,  48000,  88200,
                                           96000,  176400, 192000, 352800, 384000,  705600,  768000, 1411200, 1536000};
    double best = kStandard[0];
    for (double rate : kStandard)
        if (std::fabs(std::log(sampleRate / rate)) < std::fabs(std::log(sampleRate / best)))
            best = rate;
    return best;
}
} // namespace

unsigned TLM0029LongTermMeter::oversamplingFactor(double sampleRate) noexcept
{
    if (!(sampleRate > 0.0))
        return 1;
    // A rate that is not a whole number of hertz is a standard rate a little
    // off (a host's measured clock); it keeps that rate's factor, so the
    // converter stays an integer upsampler instead of a huge rational one.
    const double rate = sampleRate == std::floor(sampleRate) ? sampleRate : nearestStandardRate(sampleRate);
    unsigned k = static_cast<unsigned>(std::floor(44100.0 / rate * 8.0));
    while (rate * k < 352800.0)
        ++k;
    return std::max(k, 1u);
}

TLM0029LongTermMeter::TLM0029LongTermMeter(unsigned numChannels, unsigned maxBlockSize, double sampleRate)
    : mNumChannels(numChannels),
      mFactor(oversamplingFactor(sampleRate)),
      mOversampledRate(sampleRate * mFactor),
      mLongTermMeanSquares(numChannels),
      mOversampled(numChannels),
      mPiece(numChannels),
      mTruePeakCalc({150, 1000}, 0, sampleRate * mFactor)
{
    // The converter works on whole hertz: from the floored rate to exactly k
    // times it, so a fractional host rate still converts by the integer k.
    mSRC.setup(numChannels, maxBlockSize, sampleRate, std::floor(sampleRate) * mFactor);
    mOversampled.alloc(std::max(1u, mSRC.outputCapacity()));
    reset();
}

void TLM0029LongTermMeter::process(const TLMAudioBuffer<double>& segment, unsigned frames, bool silent,
                                   TLMEasingFloat<double>& trimGain) noexcept
{
    if (!silent)
        measureLongTerm(segment, frames);
    const unsigned capacity = std::max(1u, mSRC.inputCapacity());
    for (unsigned done = 0; done < frames;)
    {
        const unsigned piece = std::min(frames - done, capacity);
        for (unsigned c = 0; c < mNumChannels; ++c)
            mPiece.mChannels[c] = segment.mChannels[c] + done;
        mPiece.mNumFrames = piece;
        const unsigned t = oversample(mPiece, piece, silent);
        if (t > 0)
        {
            trimGain.vRamp(t);
            removeTrim(trimGain.mRamp.data(), trimGain.mOutput, trimGain.isEasing(), t);
            mTruePeakCalc.process(mOversampled, t);
            const std::vector<float>& windows = mTruePeakCalc.getResults();
            mTruePeakMomentary = windows[0];
            mTruePeakShortTerm = windows[1];
        }
        done += piece;
    }
}

void TLM0029LongTermMeter::reset() noexcept
{
    for (MeanSquare& m : mLongTermMeanSquares)
        m = MeanSquare{};
    mRmsDb = mPeakDb = mTruePeakDb = kMinusInf;
    mBalanceDb = 0.0;
    mSRC.reset();
    mTruePeakCalc.reset();
    mTruePeakMomentary = mTruePeakShortTerm = static_cast<float>(kMinusInf);
}

void TLM0029LongTermMeter::measureLongTerm(const TLMAudioBuffer<double>& segment, unsigned frames) noexcept
{
    if (frames == 0 || mNumChannels == 0)
        return;
    double sum = 0.0;
    double largest = 0.0;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        // The weights keep mean the exact sample-weighted mean square of every
        // non-silent segment since the last reset.
        const double ms = tlmGuardedSumSq(segment.mChannels[c], frames) / frames;
        MeanSquare& m = mLongTermMeanSquares[c];
        m.weight = m.weight / (m.lastLength / frames + m.weight);
        m.mean = std::fma(m.weight, ms - m.mean, m.mean);
        m.lastLength = frames;
        sum += m.mean;
        largest = std::max(largest, tlmGuardedMaxMagnitude(segment.mChannels[c], frames));
    }
    mRmsDb = std::log(std::sqrt(sum / mNumChannels) * 1.414213562373095) * kDbPerNeper;
    if (mNumChannels == 2)
        mBalanceDb = std::log(std::sqrt(mLongTermMeanSquares[1].mean)) * kDbPerNeper -
                     std::log(std::sqrt(mLongTermMeanSquares[0].mean)) * kDbPerNeper;
    mPeakDb = std::max(mPeakDb, std::log(largest) * kDbPerNeper);
}

unsigned TLM0029LongTermMeter::oversample(const TLMAudioBuffer<double>& piece, unsigned frames, bool silent) noexcept
{
    const unsigned t = mSRC.processSrc(piece, frames, mOversampled);
    if (t > 0 && !silent)
    {
        double largest = 0.0;
        for (unsigned c = 0; c < mNumChannels; ++c)
            largest = std::max(largest, tlmGuardedMaxMagnitude(mOversampled.mChannels[c], t));
        mTruePeakDb = std::max(mTruePeakDb, std::log(largest) * kDbPerNeper);
    }
    return t;
}

void TLM0029LongTermMeter::removeTrim(const double* ramp, double value, bool easing, unsigned frames) noexcept
{
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        double* x = mOversampled.mChannels[c];
        if (easing)
        {
            for (unsigned i = 0; i < frames; ++i)
                x[i] = ramp[i] >= kTrimFloor ? x[i] / ramp[i] : 0.0;
        }
        else if (!(value >= kTrimFloor))
            vTLM_vClr(x, frames);
        else if (value != 1.0)
            vTLM_vsMul(x, 1.0 / value, x, frames);
    }
}
