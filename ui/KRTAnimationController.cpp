#include "KRTAnimationController.h"

#include "TLMPrecalc.h"

#include <cmath>

KRTAnimationController::KRTAnimationController()
    : target (precalc::TLM_exp (-5.0f))
{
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
    progress.exchange ((jump || ! animates) ? 1.0f : 0.0f);
}

void KRTAnimationController::advanceFrame()
{
    if (! running.load())
        return;

    const float now = progress.load();
    if (now != 1.0f)
    {
        const float next = now + step.load();
        progress.exchange (next >= 1.0f ? 1.0f : next);
    }
    else if (repeatsDone < repeatCount)
    {
        ++repeatsDone;
        progress.exchange (0.0f);
    }
    else
    {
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

void KRTAnimationController::tick()
{
    if (finishedFlag.exchange (false))
        finished();
    jump = false;
    restart.exchange (false);
}
