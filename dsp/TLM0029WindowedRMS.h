#pragma once
// RMS of one channel over a 300 ms Kaiser window (beta 8), refreshed at the
// end of each completed 25 ms hop. The last 300 ms of squares live in a
// mirrored ring, so the weighted mean reads one contiguous run.
//
// Every calculator of one window length reads one shared, immutable copy of
// the weights: both channels of a DSP and every instance in the process, so
// that the weighted means stream one weight array through the cache instead
// of one per channel.
//
// Threads: built on the message thread, used on the audio thread only.
// Construction allocates and locks (the table of shared weights); feed,
// reset and rms never allocate, lock or throw.

#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMAudioCircBuffer.h"
#include "vector/TLMArray.h"

#include <memory>

class TLM0029WindowedRMS
{
public:
    /** maxBlockSize: longest block passed to feed; fs in Hz. The other three
        arguments have no effect. Allocates. */
    TLM0029WindowedRMS(unsigned maxBlockSize, unsigned, int, int, double fs);
    TLM0029WindowedRMS(const TLM0029WindowedRMS&) = default;

    /** Appends frames samples of the first channel of view (frames <=
        maxBlockSize). Afterwards the value is that of the last 300 ms at the
        end of the last completed hop, however the samples were split into
        calls (it is computed once per call, for the last hop the call
        completes). Non-finite samples count as silence. */
    void feed(const TLMAudioBuffer<double>& view, unsigned frames) noexcept;

    /** feed of a and b with frames samples of viewA and viewB, their
        weighted means taken in one pass over the shared weights when both
        stand at the same place in their hops (as two calculators fed the
        same frame counts since their construction or reset do). */
    static void feedPair(TLM0029WindowedRMS& a, const TLMAudioBuffer<double>& viewA, TLM0029WindowedRMS& b,
                         const TLMAudioBuffer<double>& viewB, unsigned frames) noexcept;

    /** Back to a window of zeros at the start of a hop. */
    void reset() noexcept;

    /** sqrt(latest weighted mean square) * sqrt(2): linear RMS with a full-scale
        sine reading 1.0. */
    double rms() const noexcept;

    int hop() const noexcept { return mHop; }
    int window() const noexcept { return mWindow; }
    int position() const noexcept { return mPosition; }
    /** The Kaiser weights, scaled to a mean of 1, oldest sample first. */
    const TLMArray<double>& weights() const noexcept { return *mWeights; }

private:
    /** Squares m samples into the ring. */
    void appendSquares(const double* samples, unsigned m) noexcept;
    /** The weighted mean square from weighted, the ring's sum with the
        weights, with the ring's non-finite squares counted as 0. */
    double meanOf(double weighted) noexcept;
    const double* oldestSquare() const noexcept;
    /** Splits frames at the hop ends: evaluate(offset, m, false) for each
        piece, then evaluate(offset, m, true) after the piece that completes
        the last hop of the call, before the rest is appended. */
    template <typename Evaluate>
    void forEachPiece(unsigned frames, Evaluate&& evaluate) noexcept;

    int mHop;
    int mWindow;
    int mPosition = 0;
    TLMAudioCircBuffer<double> mSquares;    // the last mWindow squares, a delay line full of zeros at first
    std::shared_ptr<const TLMArray<double>> mWeights;
    double mValue = 0.0;
};
