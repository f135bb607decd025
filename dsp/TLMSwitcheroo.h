#pragma once
// TLMSwitcheroo<T, S>: a two-state switch whose transitions take time. It
// holds the state the output is in, the state asked for, and whether a
// transition runs or waits; derived classes say how a transition sounds
// (TLMCrossfaded). Audio thread only; never allocates.

template <typename T, typename S>
class TLMSwitcheroo
{
public:
    virtual ~TLMSwitcheroo() = default;

    /** Transition time in milliseconds; the base only stores it. */
    virtual void setTiming(float ms) noexcept { mTimingMs = ms; }

    /** Asks for state `on`. Compared with the target while a transition runs
        and with the state otherwise; a difference marks a switch pending, and
        while one is pending the request becomes the target. A request during
        a transition waits until it has ended. */
    void setTarget(S on) noexcept
    {
        const S reference = mFading ? mTarget : mState;
        if (reference != on)
            mPending = true;
        if (mPending)
            mTarget = on;
    }

    S mState{};              ///< the state the output is in when not fading
    S mTarget{};             ///< the state asked for
    bool mFading = false;    ///< a transition runs
    bool mPending = false;   ///< a switch waits to start
    float mTimingMs = 0;     ///< transition time
};
