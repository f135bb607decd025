#pragma once
// The post-trim measurement of the product DSP, run once per segment that the
// silence detector hands over: long-term RMS, left/right balance, maximum
// sample peak and maximum true peak (all skipped for silent segments), and the
// 150 ms and 1 s true-peak windows (fed by every segment).
//
// True peak is measured on the signal oversampled by k = ceil(352800 / fs)
// (k = 1 from 352800 Hz on) with the sample-rate converter. The long-term true
// peak is taken on the trimmed signal; for the windows the trim is divided out
// again, sample by sample while it glides, so that they read like the other
// pre-trim short-window values. Where the trim is below -96 dB (a gain of 0,
// or the first samples of a glide up from 0) the pre-trim level cannot be
// recovered and those samples count as silence in the windows.
//
// A segment longer than the converter's input capacity is converted in pieces,
// so true peak is never skipped.
//
// Threads: built on the message thread; process and reset on the audio thread
// only. Construction allocates and throws the converter's range errors
// ("TLMSRC: source Sr is out of bounds"); process and reset never allocate,
// lock or throw.

#include "dsp/TLM0029ShortMomCalc.h"
#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMEasingFloat.h"
#include "dsp/TLMSRC.h"

#include <vector>

class TLM0029LongTermMeter
{
public:
    /** numChannels output channels, segments of at most maxBlockSize frames
        (longer ones are split), sampleRate in Hz (8000..1536000). Allocates. */
    TLM0029LongTermMeter(unsigned numChannels, unsigned maxBlockSize, double sampleRate);

    /** Oversampling factor for true peak: floor(44100 / fs * 8), raised until
        fs * k >= 352800 (so ceil(352800 / fs) up to 352800 Hz, 1 above). A
        rate that is not a whole number takes the factor of the nearest
        standard rate (44100.5 Hz: 8, as 44100 Hz). */
    static unsigned oversamplingFactor(double sampleRate) noexcept;

    /** Measures frames frames of segment (numChannels channels). silent: a
        segment of digital silence, which leaves the long-term values alone
        but still passes through the converter and the true-peak windows.
        trimGain is the trim gain at the oversampled rate (frame capacity
        oversampledCapacity()), advanced here by the oversampled frame count. */
    void process(const TLMAudioBuffer<double>& segment, unsigned frames, bool silent,
                 TLMEasingFloat<double>& trimGain) noexcept;

    /** Forgets every measurement: long-term means and maxima, converter
        history, true-peak windows. */
    void reset() noexcept;

    /** Long-term RMS of all non-silent segments, dB (a full-scale sine reads
        0), -inf before any. */
    double rmsDb() const noexcept { return mRmsDb; }
    /** Long-term right-minus-left level, dB; 0 until measured and with other
        than two channels. */
    double balanceDb() const noexcept { return mBalanceDb; }
    /** Largest sample peak, dBFS; -inf before any. */
    double peakDb() const noexcept { return mPeakDb; }
    /** Largest true peak of the trimmed signal, dBTP; -inf before any. */
    double truePeakDb() const noexcept { return mTruePeakDb; }
    /** True peak over the last 150 ms and 1 s before the trim, dBTP. */
    float truePeakMomentaryDb() const noexcept { return mTruePeakMomentary; }
    float truePeakShortTermDb() const noexcept { return mTruePeakShortTerm; }

    unsigned factor() const noexcept { return mFactor; }
    double oversampledRate() const noexcept { return mOversampledRate; }
    /** Largest oversampled block: the frame capacity of the trim gain. */
    unsigned oversampledCapacity() const noexcept { return mSRC.outputCapacity(); }
    const TLMSRC<double, float, true>& converter() const noexcept { return mSRC; }

private:
    void measureLongTerm(const TLMAudioBuffer<double>& segment, unsigned frames) noexcept;
    /** Hands the oversampled samples [from, to) of channel c, of a block of
        t samples, to run(samples, count, first index, index step) as
        contiguous runs (one per phase when the output is phase by phase). */
    template <typename Run>
    void forEachRun(unsigned c, unsigned from, unsigned to, unsigned t, Run&& run) const noexcept;
    void measureTruePeak(unsigned t, bool silent, const TLMEasingFloat<double>& trimGain) noexcept;

    struct MeanSquare
    {
        double lastLength = 0.0;
        double mean = 0.0;
        double weight = 1.0;
    };

    unsigned mNumChannels;
    unsigned mFactor;
    double mOversampledRate;
    std::vector<MeanSquare> mLongTermMeanSquares;
    double mRmsDb;
    double mBalanceDb = 0.0;
    double mPeakDb;
    double mTruePeakDb;
    float mTruePeakMomentary;
    float mTruePeakShortTerm;
    TLMSRC<double, float, true> mSRC;
    bool mPhased = false; // an integer upsampler: its float output is read phase by phase
    TLMAudioBuffer<double> mOversampled; // the copy when the rate needs no oversampling
    TLMAudioBuffer<double> mPiece; // a view of the part of a segment being converted
    TLM0029PeakShortMomCalc mTruePeakCalc;
};
