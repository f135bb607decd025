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
    mPhased = mSRC.mode() == TLMSRC<double, float, true>::Up && mSRC.ratio() == std::floor(mSRC.ratio());
    mOversampled.alloc(mPhased ? 1u : std::max(1u, mSRC.outputCapacity()));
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
        const unsigned t = mPhased ? mSRC.upsamplePhases(mPiece, piece) : mSRC.processSrc(mPiece, piece, mOversampled);
        if (t > 0)
        {
            trimGain.vRamp(t);
            measureTruePeak(t, silent, trimGain);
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

template <typename Run>
void TLM0029LongTermMeter::forEachRun(unsigned c, unsigned from, unsigned to, unsigned t, Run&& run) const noexcept
{
    if (!mPhased)
    {
        run(mOversampled.mChannels[c] + from, to - from, from, 1u);
        return;
    }
    // Phase p holds the samples j = q r + p, q < t / r, as one run.
    const unsigned r = mFactor;
    const unsigned steps = t / r;
    const float* phases = mSRC.phaseOutput(c);
    for (unsigned p = 0; p < r; ++p)
    {
        const unsigned first = from > p ? (from - p + r - 1) / r : 0u;
        const unsigned end = to > p ? (to - p + r - 1) / r : 0u;
        if (end > first)
            run(phases + p * steps + first, end - first, first * r + p, r);
    }
}

void TLM0029LongTermMeter::measureTruePeak(unsigned t, bool silent, const TLMEasingFloat<double>& trimGain) noexcept
{
    const double* ramp = trimGain.mRamp.data();
    const double value = trimGain.mOutput;
    const bool easing = trimGain.isEasing();
    double longTerm = 0.0;
    // One pass over the oversampled block: each span that the windows store
    // as one value yields its largest magnitude, which serves the long-term
    // true peak as it is and the windows with the trim divided out. A steady
    // trim is divided out of the span's largest magnitude: scaling by a
    // positive constant keeps the order of magnitudes, so that is the
    // largest of the scaled samples, to the bit.
    // The converter's peaks per input step cover spans that start and end
    // on whole steps.
    const float* peaks = mPhased ? mSRC.phasePeaks() : nullptr;
    mTruePeakCalc.processSpans(t, [&](unsigned from, unsigned length) {
        const unsigned to = from + length;
        double largest = 0.0;
        if (peaks != nullptr && from % mFactor == 0 && length % mFactor == 0)
            largest = tlmGuardedMaxMagnitude(peaks + from / mFactor, length / mFactor);
        else
            for (unsigned c = 0; c < mNumChannels; ++c)
                if (mPhased && from == 0 && to == t)
                    // The whole block: its phases lie one after the other.
                    largest = std::max(largest, tlmGuardedMaxMagnitude(mSRC.phaseOutput(c), t));
                else
                    forEachRun(c, from, to, t, [&](const auto* x, unsigned n, unsigned, unsigned) {
                        largest = std::max(largest, tlmGuardedMaxMagnitude(x, n));
                    });
        longTerm = std::max(longTerm, largest);
        if (!easing)
        {
            if (!(value >= kTrimFloor))
                return 0.0;
            return value != 1.0 ? largest * (1.0 / value) : largest;
        }
        // While the trim glides, each sample is divided by its own gain.
        double window = 0.0;
        auto divide = [&](unsigned a, unsigned b) {
            for (unsigned c = 0; c < mNumChannels; ++c)
                forEachRun(c, a, b, t, [&](const auto* x, unsigned n, unsigned j, unsigned step) {
                    for (unsigned i = 0; i < n; ++i, j += step)
                        if (ramp[j] >= kTrimFloor)
                        {
                            const double v = std::fabs(x[i] / ramp[j]);
                            if (std::isfinite(v) && v > window)
                                window = v;
                        }
                });
        };
        if (peaks == nullptr)
        {
            divide(from, to);
            return window;
        }
        // An input step whose largest sample over its smallest gain does not
        // exceed the window cannot raise it: rounding keeps the order of the
        // quotients, so none of its samples divided by its own gain can. Only
        // the other steps are divided sample by sample.
        for (unsigned q = from / mFactor; q * mFactor < to; ++q)
        {
            const unsigned a = std::max(from, q * mFactor);
            const unsigned b = std::min(to, q * mFactor + mFactor);
            double smallest = std::numeric_limits<double>::infinity();
            for (unsigned j = a; j < b; ++j)
                if (ramp[j] >= kTrimFloor)
                    smallest = std::min(smallest, ramp[j]);
            if (!(static_cast<double>(peaks[q]) / smallest <= window))
                divide(a, b);
        }
        return window;
    });
    if (!silent)
        mTruePeakDb = std::max(mTruePeakDb, std::log(longTerm) * kDbPerNeper);
    const std::vector<float>& windows = mTruePeakCalc.getResults();
    mTruePeakMomentary = windows[0];
    mTruePeakShortTerm = windows[1];
}
