#pragma once
// Splits a block at the edges of silence. Per sample it decides whether any
// channel lies above a threshold; a rise to "above" takes effect at the first
// sample above it, a fall to "below" only after a hold of ceil(hold * fs) + 1
// consecutive samples at or below it. Each segment of the block is handed to
// processAbove or processBelow, in order, as a view into the caller's buffer.
//
// Threads: built on the message thread, used on the audio thread only.
// Construction and setThreshold allocate (the segment list is reserved for the
// worst case of one segment per sample); process never allocates, locks or
// throws by itself.

#include "dsp/TLMAudioBuffer.h"

#include <cstdint>
#include <vector>

template <typename T>
class TLMThresholdProcessor
{
public:
    /** One segment of a block: state (0 below, 1 above), first frame, length. */
    struct Segment
    {
        uint32_t state;
        uint32_t start;
        uint32_t length;
    };

    /** maxBlockSize frames at most per process call; fs in Hz; numChannels
        channels per block. Starts enabled, "below", threshold -inf dB. */
    TLMThresholdProcessor(unsigned maxBlockSize, double fs, unsigned numChannels);
    virtual ~TLMThresholdProcessor() = default;

    /** Threshold in dB (linear 10^(dB/20)) and hold time in seconds (>= 0); the
        third argument has no effect. Keeps the current state. Allocates. */
    void setThreshold(double thresholdDb, double holdSeconds, double = 0.0);

    /** Switching on runs reset(); switching to the current setting does nothing. */
    void setEnabled(bool on) noexcept;
    bool isEnabled() const noexcept { return mEnabled; }

    /** State, candidate and hold counter back to "below". */
    void reset() noexcept;

    /** Splits frames [0, frames) of buffer (at least numChannels channels)
        and calls the hooks; disabled, it calls processAbove once with buffer
        itself. frames <= maxBlockSize. */
    void process(TLMAudioBuffer<T>& buffer, unsigned frames);

    /** 0 below, 1 above, after the last processed sample. */
    uint32_t state() const noexcept { return mState; }
    /** Segments of the last processed block (lengths 0 included). */
    const std::vector<Segment>& segments() const noexcept { return mSegments; }
    double threshold() const noexcept { return mThreshold; }
    uint32_t holdCount(unsigned targetState) const noexcept { return mHoldCount[targetState != 0]; }

protected:
    /** A segment above the threshold: a view of frames frames. */
    virtual void processAbove(TLMAudioBuffer<T>& segment, unsigned frames);
    /** A segment at or below the threshold (silence). */
    virtual void processBelow(TLMAudioBuffer<T>& segment, unsigned frames);

private:
    bool anyAbove(const TLMAudioBuffer<T>& buffer, unsigned frame) const noexcept;
    /** True when one channel is above the threshold in every one of the
        frames: then every frame reads "above". */
    bool someChannelAlwaysAbove(const TLMAudioBuffer<T>& buffer, unsigned frames) const noexcept;
    /** True when no channel is above the threshold in any of the frames
        (frames > 0): then every frame reads "below". */
    bool everyChannelBelow(const TLMAudioBuffer<T>& buffer, unsigned frames) const noexcept;
    /** The frame scan's counting over frames frames that all read "below",
        at once. */
    void countBelow(unsigned frames) noexcept;

    unsigned mMaxBlockSize;
    double mSampleRate;
    unsigned mNumChannels;
    bool mReady = false;
    bool mEnabled = true;
    TLMAudioBuffer<T> mView; // channel pointers into the processed buffer
    double mThreshold = 0.0;
    uint32_t mHoldCount[2] = {1, 1};
    uint32_t mState = 0;
    uint32_t mCandidate = 0;
    uint32_t mInitialState = 0;
    uint64_t mCounter = 0;
    std::vector<Segment> mSegments;
};

extern template class TLMThresholdProcessor<double>;
