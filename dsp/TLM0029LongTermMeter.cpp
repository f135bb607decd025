#include "dsp/TLM0029LongTermMeter.h"

#include "dsp/TLMFiniteGuard.h"
#include "vector/TLMSIMDWrapper.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
constexpr double kDbPerNeper = 8.685889638065037; // 20 / ln 10
/** -96 dB: the quietest trim; below it the trim reads as a gain of 0. */
constexpr double kTrimFloor = 1.5848931924611134e-05;
} // namespace

unsigned TLM0029LongTermMeter::oversamplingFactor(double sampleRate) noexcept
{
    if (!(sampleRate > 0.0))
        return 1;
    unsigned k = static_cast<unsigned>(std::floor(44100.0 / sampleRate * 8.0));
    while (sampleRate * k < 352800.0)
        ++k;
    return std::max(k, 1u);
}

TLM0029LongTermMeter::TLM0029LongTermMeter(unsigned numChannels, unsigned maxBlockSize, double sampleRate)
    : mNumChannels(numChannels),
      mFactor(oversamplingFactor(sampleRate)),
      mOversampledRate(sampleRate * mFactor),
      mLongTermMeanSquares(numChannels),
      mPiece(numChannels, nullptr),
      mTruePeakCalc({150, 1000}, 0, sampleRate * mFactor)
{
    mSRC.setup(numChannels, maxBlockSize, sampleRate, mOversampledRate);
    for (unsigned c = 0; c < numChannels; ++c)
        mOversampled.emplace_back(std::max(1u, mSRC.outputCapacity()));
    for (TLMArray<double>& channel : mOversampled)
        mOversampledChannels.push_back(channel.data());
    reset();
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

void TLM0029LongTermMeter::measureLongTerm(const double* const* segment, unsigned frames) noexcept
{
    if (frames == 0 || mNumChannels == 0)
        return;
    double sum = 0.0;
    double largest = 0.0;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        // The weights keep mean the exact sample-weighted mean square of every
        // non-silent segment since the last reset.
        const double ms = tlmGuardedSumSq(segment[c], frames) / frames;
        MeanSquare& m = mLongTermMeanSquares[c];
        m.weight = m.weight / (m.lastLength / frames + m.weight);
        m.mean = std::fma(m.weight, ms - m.mean, m.mean);
        m.lastLength = frames;
        sum += m.mean;
        largest = std::max(largest, tlmGuardedMaxMagnitude(segment[c], frames));
    }
    mRmsDb = std::log(std::sqrt(sum / mNumChannels) * 1.414213562373095) * kDbPerNeper;
    if (mNumChannels == 2)
        mBalanceDb = std::log(std::sqrt(mLongTermMeanSquares[1].mean)) * kDbPerNeper -
                     std::log(std::sqrt(mLongTermMeanSquares[0].mean)) * kDbPerNeper;
    mPeakDb = std::max(mPeakDb, std::log(largest) * kDbPerNeper);
}

unsigned TLM0029LongTermMeter::oversample(const double* const* segment, unsigned frames, bool silent) noexcept
{
    const unsigned t = mSRC.processSrc(segment, mNumChannels, frames, mOversampledChannels.data(), mNumChannels);
    if (t > 0 && !silent)
    {
        double largest = 0.0;
        for (unsigned c = 0; c < mNumChannels; ++c)
            largest = std::max(largest, tlmGuardedMaxMagnitude(mOversampledChannels[c], t));
        mTruePeakDb = std::max(mTruePeakDb, std::log(largest) * kDbPerNeper);
    }
    return t;
}

void TLM0029LongTermMeter::removeTrim(const double* ramp, double value, bool easing, unsigned frames) noexcept
{
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        double* x = mOversampledChannels[c];
        if (easing)
        {
            for (unsigned i = 0; i < frames; ++i)
                x[i] = ramp[i] >= kTrimFloor ? x[i] / ramp[i] : 0.0;
        }
        else if (!(value >= kTrimFloor))
            TLMSIMDWrapper::kernels().vClr(x, frames);
        else if (value != 1.0)
            TLMSIMDWrapper::kernels().vsMul(x, 1.0 / value, x, frames);
    }
}
