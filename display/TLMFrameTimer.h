#pragma once

/**
 * The time between two prepared frames of the display, which its glides,
 * fades and scrolling follow so that the picture does not depend on how
 * often frames come. Their constants are given per frame at 60 frames a
 * second; `nominalFramesPerSecond` converts.
 *
 * Render thread only; never allocates.
 */
class TLMFrameTimer
{
public:
    /** The frame rate the per-frame constants of the display are given for. */
    static constexpr float nominalFramesPerSecond = 60.0f;

    /** Seconds from the previous call to `nowSeconds` (a steady clock); one
        nominal frame for the first call, and no time for a clock that stood
        still, went back or is not finite. */
    float next (double nowSeconds) noexcept;

    /** The same, from now on the timer's clock. */
    float next() noexcept { return next (clock()); }

    /** What the last `next` returned: one nominal frame before the first. */
    float seconds() const noexcept { return lastSeconds; }

    /** The steady clock in seconds. */
    static double steadySeconds() noexcept;

    /** The clock `next()` reads, in seconds: the steady clock, or a test's. */
    double (*clock)() noexcept = steadySeconds;

private:
    double last = 0.0;
    float lastSeconds = 1.0f / nominalFramesPerSecond;
    bool started = false;
};
