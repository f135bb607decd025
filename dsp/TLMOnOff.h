#pragma once
// TLMOnOff<float>: the click-free bypass around the DSP. Before the DSP runs
// it keeps a copy of the block's dry input (delayed by the DSP's latency when
// there is one); after the DSP it cross-fades the processed output with that
// copy whenever the on/off state changes, over 50 ms with the cubic law of
// TLMEasingFloat. While off, the output is the dry input bit for bit.
//
// Audio thread only; construction allocates, nothing else does.

#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMCrossfaded.h"
#include "dsp/TLMDelay.h"

#include <memory>

template <typename T>
class TLMOnOff
{
public:
    /** A fader for numChannels channels and blocks of up to maxBlockSize
        frames, on and steady, fading over 50 ms at *sampleRate (44100 Hz when
        null); a delay line for the dry path when latency is not 0. Allocates. */
    TLMOnOff(unsigned numChannels, unsigned maxBlockSize, unsigned latency, const double* sampleRate);

    /** Asks for on or off (the switch rules of TLMSwitcheroo). */
    void setTarget(bool on) noexcept { mCrossfade.setTarget(on); }

    /** Host reset: the next switch jumps instead of fading, and the delay
        line is cleared. */
    void reset() noexcept;

    /** Before the DSP: advances the switch, renders the fade law and keeps
        n frames of input as the dry signal (channel pairing of
        TLMAudioBuffer) where process will read it. n <= maxBlockSize. */
    void preProcessFill(const TLMAudioBuffer<T>* input, unsigned n) noexcept;

    /** After the DSP: cross-fades out with the dry signal while switching,
        leaves it while on, and replaces it by the dry signal while off. */
    void process(TLMAudioBuffer<T>* out, unsigned n, unsigned latency) noexcept;

    unsigned mNumChannels;
    unsigned mLatency;
    TLMAudioBuffer<T> mDry;                       ///< the block's dry input, kept only while process reads it
    TLMCrossfaded<T, bool> mCrossfade;            ///< the switch and its fade law
    std::unique_ptr<TLMDelay<T>> mDelay;          ///< dry-path delay line, when latency is not 0
};

extern template class TLMOnOff<float>;
