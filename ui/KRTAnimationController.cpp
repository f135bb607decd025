/*
 * Runs a progress from 0 to 1, counted in frames, and eases values by a per-frame factor taken
 * from the duration, so that one full run leaves `target` of the starting distance. `start` arms a
 * run and `advance` moves it, raising a flag when it ends. `tick` turns that flag into `finished`
 * on the message thread.
 */
#include "KRTAnimationController.h"

#include "TLMPrecalc.h"

#include <algorithm>
#include <cmath>

KRTAnimationController::KRTAnimationController()
    : target (precalc::TLM_exp (-5.0f))
{
    // With the defaults, 150 ms at 60 fps is 9 frames, so step is 1/9 and factor is e^(-5/9),
    // about 0.574.
    recompute (durationMs.load());
}

void KRTAnimationController::recompute (float ms)
{
    const float frameStep = 1.0f / (framesPerSecond * ms * 0.001f);
    step.exchange (frameStep);
    factor.exchange (std::pow ((target.load() - 1.0f) + 1.0f, frameStep));
}

void KRTAnimationController::setDuration (float ms)
{
    if (durationMs.exchange (ms) != ms)
        recompute (ms);
}

void KRTAnimationController::start()
{
    running.exchange (true);
    restart.exchange (true);
    // A run that starts at 1 goes on the next advance straight to the repeat-or-finish branch, and
    // `ease` returns the target at once.
    progress.exchange ((jump || ! animates) ? 1.0f : 0.0f);
}

void KRTAnimationController::advanceFrame() { advance (1.0f); }

void KRTAnimationController::advanceBy (float seconds) { advance (seconds * framesPerSecond); }

void KRTAnimationController::advance (float frames)
{
    if (! running.load())
        return;

    const float now = progress.load();
    if (now != 1.0f)
    {
        // Negative frame counts are treated as zero, so progress never moves backwards; overshoot
        // is clamped to exactly 1.
        const float next = now + step.load() * std::max (frames, 0.0f);
        progress.exchange (next >= 1.0f ? 1.0f : next);
    }
    else if (repeatsDone < repeatCount)
    {
        ++repeatsDone;
        progress.exchange (0.0f);
    }
    else
    {
        // If a start came since the last tick, running stays set for one more end pass; otherwise
        // the run stops here.
        running.exchange (restart.exchange (false));
        repeatsDone = 0;
        finishedFlag.exchange (true);
    }
}

float KRTAnimationController::ease (float value, float towards) const
{
    if (running.load() && progress.load() != 1.0f)
        return towards + factor.load() * (value - towards);
    return towards;
}

float KRTAnimationController::easeOver (float value, float towards, float seconds) const
{
    if (running.load() && progress.load() != 1.0f)
        return towards + std::pow (factor.load(), std::max (seconds, 0.0f) * framesPerSecond) * (value - towards);
    return towards;
}

void KRTAnimationController::tick()
{
    if (finishedFlag.exchange (false))
        finished();
    jump = false;
    restart.exchange (false);
}
