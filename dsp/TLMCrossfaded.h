#pragma once
// TLMCrossfaded<float, bool>: a two-state switch whose transition is a
// cross-fade: the amount of the new state glides from 0 to 1 (the cubic of
// TLMEasingFloat), linearly or with equal power. Owners call startBlock()
// before the block and mix() for each channel after it.
//
// Audio thread only; construction allocates, nothing else does.

#include "dsp/TLMEasingFloat.h"
#include "dsp/TLMSwitcheroo.h"

#include "vector/TLMArray.h"

template <typename T, typename S>
class TLMCrossfaded : public TLMSwitcheroo<T, S>
{
public:
    /** Cross-fade law. */
    enum class Mode
    {
        Linear = 0,
        EqualPower = 1
    };

    /** Off, not fading, the fade value at 0 clamped to [0, 1] with its first
        destination a jump, and a 100 ms transition. Allocates. */
    TLMCrossfaded(unsigned maxBlockSize, double sampleRate, Mode mode);

    /** Transition over ms milliseconds for the full 0 to 1 glide; 0 makes
        every transition a jump. */
    void setTiming(float ms) noexcept override;

    /** Advances the switch and renders n values of the fade law (n <=
        maxBlockSize): a fade whose law no longer eases is over (the state
        becomes the faded-to one and the law returns to 0); otherwise a
        pending switch starts a fade. */
    void startBlock(unsigned n) noexcept;

    /** dst = incoming r + outgoing (1 - r) with r the rendered law (n
        samples; dst may be either source). Where the law has reached 1 the
        incoming samples are copied exactly. In equal-power mode incoming is
        overwritten. */
    void mix(T* incoming, const T* outgoing, T* dst, unsigned n) noexcept;

    Mode mMode;
    TLMEasingFloat<T> mFade;  ///< the amount of the new state
    TLMArray<T> mScratch;     ///< equal-power work buffer (empty in linear mode)
    S mFadingTo{};            ///< the target latched when a fade starts
};

extern template class TLMCrossfaded<float, bool>;
