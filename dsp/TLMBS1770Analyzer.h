#pragma once
// Loudness after ITU-R BS.1770 / EBU R 128 on a stream of multichannel blocks:
// momentary (400 ms) and short-term (3 s) loudness with their maxima, gated
// integrated loudness (also relative to -23 LUFS) and loudness range. Windows
// advance in hops of 100 ms and start at whole hops since the last clear.
//
// Each channel is K-weighted (a +4 dB high shelf and a 38 Hz high-pass, two
// biquads in single precision up to 48 kHz, in double precision above) and
// reduced to one mean square per hop as the samples arrive; a window is the
// mean of its newest hops, so a window never covers samples that have not
// arrived and a 3 s window costs one hop per step. At rates where 0.1 s is
// not a whole number of samples a window spans ceil(length / hop) whole hops
// (4 x 1103 samples at 11025 Hz).
//
// Non-finite input samples count as silence: they never reach the filter
// states or the means.
//
// Threads: built on the message thread; process, getResults and clear on the
// audio thread only (no locks, no atomics). Construction allocates; process,
// getResults and clear never allocate, lock or throw.

#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMBS1770IntegratedGate.h"
#include "dsp/TLMBiquadM.h"
#include "dsp/TLMBS1770RangeSummary.h"
#include "vector/TLMArray.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TLMBS1770
{
/** What an analyser measures; stored as a 32-bit int. */
enum AnalysisTypes : int32_t
{
    IntegratedRelative = 0, ///< integrated loudness + 23 (LU relative to -23 LUFS)
    Integrated = 1,         ///< gated integrated loudness, LUFS
    Momentary = 2,          ///< 400 ms loudness, LUFS
    MaxMomentary = 3,       ///< largest momentary loudness since the last clear
    ShortTerm = 4,          ///< 3 s loudness, LUFS
    MaxShortTerm = 5,       ///< largest short-term loudness since the last clear
    LoudnessRange = 6,      ///< loudness range, LU
    AllTypes = 7            ///< only in the constructor's list: enables 0 to 6
};

/** One reported value: valid is false for a type that is disabled or has not
    been measured yet (then value is 0). */
struct Result
{
    float value = 0.0f;
    bool valid = false;
};

/** Results indexed by AnalysisTypes 0 to 6. */
using Results = std::array<Result, 7>;

/** Rounds a reported value to 0.1 in single precision, halves away from zero
    (q = v / 0.1f; trunc(q + copysign(0.49999997f, q)) * 0.1f). */
float roundToTenth(float v) noexcept;

template <typename T>
class Analyzer
{
public:
    /** numChannels channels (weights 1.0 for channels 0 to 2, 1.41 from 3 on),
        blocks of at most maxBlockSize frames, sampleRate in Hz. types lists
        the measurements to run (AllTypes enables all). Allocates. */
    Analyzer(unsigned numChannels, unsigned maxBlockSize, double sampleRate, const std::vector<AnalysisTypes>& types);

    /** Analyses frames [0, n) of input, whose channels pair with the
        analyser's as TLMAudioBuffer::fill pairs them (a one-channel input
        feeds every channel). n <= maxBlockSize; larger blocks are ignored.
        n = 0 does nothing. */
    void process(const TLMAudioBuffer<double>* input, unsigned n) noexcept;

    /** a.process(aInput, n), then b.process(bInput, n), with the same
        results; two stereo analysers K-weight their four channels side by
        side (faster). a and b must be distinct. Audio thread; never
        allocates. */
    static void processTwo(Analyzer& a, const TLMAudioBuffer<double>* aInput, Analyzer& b,
                           const TLMAudioBuffer<double>* bInput, unsigned n) noexcept;

    /** As process on the block that twin has just processed, for an analyser
        built like twin (channels, block size, rate) whose K-weighting held
        the same memory as twin's before that block: takes twin's K-weighted
        block and filter memory instead of filtering again, which gives the
        same bits. The caller keeps that precondition (both cleared together
        and fed the same samples since). Audio thread; never allocates. */
    void processLike(const Analyzer& twin, unsigned n) noexcept;

    /** The enabled types' values rounded to 0.1 (halves away from zero);
        IntegratedRelative adds 23 after rounding, and both integrated types
        are valid only above -70 LUFS. Disabled types are invalid. */
    Results getResults() const noexcept;

    /** The unrounded value of a type, NaN while it has not been measured. */
    double rawValue(AnalysisTypes type) const noexcept;

    /** Forgets all history: filter memories, windows, maxima, the integrated
        gate and the loudness-range summary; every result becomes invalid. */
    void clear() noexcept;

    /** Whether type (0 to 6) was enabled at construction. */
    bool isEnabled(AnalysisTypes type) const noexcept { return type >= 0 && type < AllTypes && mTypeEnabled[type]; }
    /** Enabled types in ascending order. */
    const std::vector<AnalysisTypes>& types() const noexcept { return mTypes; }
    int32_t shortTermLength() const noexcept { return mShortTermLength; }
    int32_t momentaryLength() const noexcept { return mMomentaryLength; }
    int32_t hopLength() const noexcept { return mHopLength; }
    int32_t momentaryHops() const noexcept { return mMomentaryHops; }
    int32_t shortTermHops() const noexcept { return mShortTermHops; }

    /** K-weighting for fs Hz: two rows b0 b1 b2 a1 a2 (normalised by a0), the
        +4 dB high shelf at 1500.78 Hz, then the high-pass at 38.14 Hz. */
    static std::array<double, 10> kWeighting(double fs) noexcept;

    /** Whether the K-weighting at fs Hz runs in double precision: above
        48 kHz. The high-pass's poles approach z = 1 as the rate rises; in
        single precision their taps and filter memory hold the distance ever
        worse (a 20 Hz tone read 0.06 LU low at 96 kHz and 0.3 LU high at
        192 kHz, a 1 kHz tone 6 LU high at 1.3 MHz, and the filter diverged
        at 1.536 MHz). Up to 48 kHz the single-precision filter keeps its
        readings. */
    static bool weightsInDouble(double fs) noexcept { return fs > 48000.0; }

private:
    /** Whether process does anything for a block of n frames. */
    bool takes(unsigned n) const noexcept;
    /** The block converted to T into mWork, non-finite samples guarded. */
    void load(const TLMAudioBuffer<double>* input, unsigned n) noexcept;
    /** K-weights mWork in double precision into mWideWork, which the
        measurement then reads. */
    void weighWide(unsigned n) noexcept;
    /** Channel c's eight values of mWideMemory. */
    double* wideMemory(unsigned c) noexcept { return mWideMemory.data() + 8 * c; }
    /** After the K-weighting: restarts channels whose filters overflowed,
        then measures. */
    void finish(unsigned n) noexcept;
    /** Hops and windows over the K-weighted frames [0, n) of mWork
        (mWideWork when mWide). */
    void measureWeighted(unsigned n) noexcept;
    void accumulate(unsigned offset, unsigned length) noexcept;
    void completeHop() noexcept;
    double windowPower(int32_t hops) const noexcept;
    /** Stores the loudness of window power z as type and raises maxType. */
    double record(AnalysisTypes type, AnalysisTypes maxType, double z) noexcept;
    void momentaryStep(double z) noexcept;
    void shortTermStep(double z) noexcept;

    unsigned mNumChannels;
    unsigned mMaxBlockSize;
    std::array<bool, 7> mTypeEnabled{};
    std::vector<AnalysisTypes> mTypes;
    bool mMomentaryPathOn = false;
    bool mShortTermPathOn = false;
    int32_t mShortTermLength;
    int32_t mMomentaryLength;
    int32_t mHopLength;
    int32_t mMomentaryHops;
    int32_t mShortTermHops;

    bool mWide;                         // K-weighting in double precision (weightsInDouble)
    std::array<double, 10> mRows;       // the K-weighting's two rows (kWeighting)
    TLMAudioBuffer<T> mWork;            // the block converted to T, K-weighted in place unless mWide
    TLMBiquadM<T> mKWeighting;          // two stages per channel, no coefficient easing; none when mWide
    TLMAudioBuffer<double> mWideWork;   // when mWide: the K-weighted block
    TLMArray<double> mWideMemory;       // when mWide: 8 values per channel, both stages' filter memory

    // Per-hop mean squares of each channel: a ring of the newest mHopRing hops.
    unsigned mHopFill = 0;              // samples of the current hop seen so far
    std::vector<double> mHopSum;        // per channel, sum of squares of the current hop
    std::vector<TLMArray<double>> mHops; // per channel, 2 * mHopRing (mirrored)
    int32_t mHopRing = 1;
    int32_t mHopWrite = 0;
    int32_t mHopsHeld = 0;
    std::vector<double> mChannelWeight;

    std::array<double, 7> mRaw{}; // unrounded values, NaN while unmeasured
    IntegratedGate mGate;
    RangeSummary mRange;
};

extern template class Analyzer<float>;
} // namespace TLMBS1770
