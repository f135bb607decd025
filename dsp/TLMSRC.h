#pragma once
// Sample-rate converter for double-precision channels that filters in single
// precision with a Kaiser-windowed sinc low-pass (beta 12.26526). Handles equal
// rates (copy), integer and rational upsampling and integer and rational
// downsampling. The product uses it to oversample by an integer factor so that
// true peaks can be measured.
//
// Filtering runs polyphase: the outputs j = q r + p of an integer upsampler by
// r are one short FIR over q with branch p of the filter (every r-th tap),
// which is the sum a convolution of the zero-stuffed input gives without the
// multiplications by zero. Channel pairs share one pass over each branch.
//
// The converter keeps the input tail the filter still needs between calls
// (mHistory samples); it starts with that many zeros, so the first block
// already yields frames * r samples (the filter's delay of (taps - 1) / 2
// output samples is not compensated).
//
// Threads: setup on the message thread, everything else on the audio thread.
// setup allocates and throws std::runtime_error; processSrc and reset never
// allocate, lock or throw.

#include "dsp/TLMAudioBuffer.h"
#include "vector/TLMArray.h"

#include <vector>

template <typename Sample, typename Filter, bool OwnsBuffers>
class TLMSRC
{
    static_assert(OwnsBuffers, "the converter always owns its buffers");

public:
    enum Mode : unsigned
    {
        Equal = 0,
        Up = 1,
        Down = 2
    };

    TLMSRC() = default;
    TLMSRC(const TLMSRC&) = delete;
    TLMSRC& operator=(const TLMSRC&) = delete;

    /** Designs the filter and sizes every buffer for channels channels and
        blocks of at most inCapacity input frames, from sourceRate to destRate
        Hz (both floored, each within 8000..1536000). Throws
        "TLMSRC: can't call setup twice", "TLMSRC: source Sr is out of bounds",
        "TLMSRC: dest Sr is out of bounds". Message thread; allocates. */
    void setup(unsigned channels, unsigned inCapacity, double sourceRate, double destRate);

    /** Converts frames frames of input and writes the output frames to
        output (frames from 0); returns how many (frames * r in steady state
        for integer upsampling, at most outputCapacity()). Returns 0 without
        converting when the converter is not set up or frames >
        inputCapacity(). A one-channel input feeds every channel; otherwise
        the first min(input, output) channels are paired. Non-finite input
        samples are converted as 0. Audio thread; never allocates or throws. */
    unsigned processSrc(const TLMAudioBuffer<Sample>& input, unsigned frames, TLMAudioBuffer<Sample>& output) noexcept;

    /** As processSrc for an integer upsampler by r, but the output stays in
        single precision, phase by phase: returns the output frame count t
        (0 for any other kind of converter), and channel c's output sample
        j = q r + p (q < t / r) is phaseOutput(c)[p * (t / r) + q] until the
        next call. Audio thread; never allocates or throws. */
    unsigned upsamplePhases(const TLMAudioBuffer<Sample>& input, unsigned frames) noexcept;
    /** Channel c's output of the last upsamplePhases call, phase-major. */
    const Filter* phaseOutput(unsigned c) const noexcept { return mOutFloat[c].data(); }
    /** After upsamplePhases of t frames: element q (q < t / r) is the largest
        |output| of j = q r .. q r + r - 1 over every channel, taken as the
        outputs were made; null when that call did not take them. */
    const Filter* phasePeaks() const noexcept { return mPeaksTaken ? mPeaks.data() : nullptr; }

    /** Back to the state right after setup (history of zeros, counters 0). */
    void reset() noexcept;

    bool isSetUp() const noexcept { return mSetupDone; }
    Mode mode() const noexcept { return mMode; }
    double ratio() const noexcept { return mRatio; }
    unsigned taps() const noexcept { return mTaps; }
    unsigned history() const noexcept { return mHistory; }
    unsigned inputCapacity() const noexcept { return mInCapacity; }
    /** Largest output block: size the output buffer with it. */
    unsigned outputCapacity() const noexcept { return mOutCapacity; }
    /** The filter in reversed order (single precision). */
    const TLMArray<Filter>& coefficients() const noexcept { return mCoefficients; }
    /** L and M of the rational path (dest and source rate over their gcd). */
    unsigned up() const noexcept { return mUp; }
    unsigned down() const noexcept { return mDown; }
    /** The integer upsampler's branch that holds the filter's centre tap
        and otherwise only taps far below it, whose outputs are taken as the
        centre products where that gives the filtered bits; -1 if none. */
    int passBranch() const noexcept { return mPassBranch; }

private:
    void design();
    void buildBranches(unsigned phases);
    bool appendInput(const TLMAudioBuffer<Sample>& input, unsigned frames) noexcept;
    void consume(unsigned count) noexcept;
    unsigned upsampleInteger(unsigned frames, bool allZero, Sample* const* output) noexcept;
    unsigned filterPhases(unsigned frames, bool allZero) noexcept;
    unsigned resampleRational(Sample* const* output) noexcept;
    unsigned downsampleInteger(Sample* const* output) noexcept;
    void writeOutput(Sample* const* output, unsigned frames) noexcept;
    void findPassBranch(unsigned phases);
    void buildBank(unsigned phases);
    bool bankReads() const noexcept;
    bool passesThrough(const Filter* source, unsigned steps) const noexcept;

    unsigned mZeroRun = 0;
    unsigned mChannels = 0;
    bool mSetupDone = false;
    std::vector<TLMArray<Filter>> mSource; // per channel: held input, oldest first
    unsigned mHeld = 0;                    // frames held in mSource
    unsigned mUnboundedHeld = 0;           // held frames up to the last block that may hold a sample of 2^64 or more
    unsigned mSourceCapacity = 0;
    unsigned mInCapacity = 0;
    std::vector<TLMArray<Filter>> mOutFloat;
    unsigned mOutCapacity = 0;
    unsigned mMaxOutFrames = 0;
    double mSourceRate = 0.0;
    double mDestRate = 0.0;
    Mode mMode = Equal;
    double mRatio = 1.0;
    bool mNonInteger = false;
    unsigned mUp = 1;
    unsigned mDown = 1;
    double mAttenuation = 120.0;
    double mCutoff = 1.0;
    double mBeta = 12.26526;
    unsigned mTaps = 0;
    TLMArray<Filter> mCoefficients;
    unsigned mHistory = 0;
    unsigned mInPos = 0;
    unsigned mOutPos = 0;
    // Polyphase branches: branch p holds every phases-th reversed coefficient
    // from mBranchOffset[p], zero-padded to mBranchStride.
    TLMArray<Filter> mBranches;
    std::vector<unsigned> mBranchOffset;
    std::vector<unsigned> mBranchLength;
    unsigned mBranchStride = 0;
    // The branch through the filter's centre tap (-1: none): all its other
    // taps are zeros of the sinc that single precision leaves at about 1e-18.
    // Where every centre sample outweighs them (passesThrough) its outputs
    // are the centre products themselves, to the bit.
    int mPassBranch = -1;
    unsigned mPassTap = 0;
    Filter mPassGain = 0;
    double mPassRest = 0.0; // sum of the other taps' magnitudes
    // The integer upsampler's phases as one filter bank over the held input:
    // row p is the branch of output phase p, led by a zero tap where that
    // phase starts one sample later, all mBankSpan taps long (0: no bank).
    TLMArray<Filter> mBank;
    unsigned mBankSpan = 0;
    // The rows after the first without their zero taps (mBankSpan - 1 taps
    // each, read from the second held sample): the bank for the phases the
    // centre branch leaves to filter when it passes samples through.
    TLMArray<Filter> mLaterBank;
    TLMArray<Filter> mPeaks; // per input step, the largest |output| of its phases over both channels
    bool mPeaksTaken = false;
};

extern template class TLMSRC<double, float, true>;
