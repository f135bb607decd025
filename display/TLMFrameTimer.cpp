/*
 * Measures each frame's elapsed seconds from successive clock readings and keeps the last result.
 * `next()` without an argument reads the swappable `clock` pointer.
 */
#include "TLMFrameTimer.h"

#include <chrono>
#include <cmath>

float TLMFrameTimer::next (double now) noexcept
{
    // A non-finite reading changes neither `last` nor `started`, so the next finite reading
    // measures from the previous finite one.
    if (! std::isfinite (now))
        return lastSeconds = 0.0f;
    const double previous = last;
    const bool first = ! started;
    last = now;
    started = true;
    if (first)
        return lastSeconds = 1.0f / nominalFramesPerSecond;
    // Readings of 10.00 and then 10.02 give 0.02.
    return lastSeconds = now > previous ? (float) (now - previous) : 0.0f;
}

double TLMFrameTimer::steadySeconds() noexcept
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
