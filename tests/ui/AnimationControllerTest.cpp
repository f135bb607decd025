// The animation controller: its coefficients, frame counts as the render
// thread's float accumulation gives them, jumps, repeats and the hand-over of
// a run's end to the message thread.
#include "ui/KRTAnimationController.h"
#include "ui/TLMPrecalc.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Receiver : KRTSignals::Trackable
{
    int ends = 0;
    void ended() { ++ends; }
};

// Painted frames until a started run reaches progress 1.
int framesToEnd (KRTAnimationController& c)
{
    int frames = 0;
    while (c.progress.load() != 1.0f && frames < 1000)
    {
        c.advanceFrame();
        ++frames;
    }
    return frames;
}
} // namespace

TEST (AnimationController, ExponentialOfMinusFive)
{
    EXPECT_FLOAT_EQ (precalc::TLM_exp (-5.0f), 0.006737948f);
    EXPECT_EQ (precalc::TLM_exp (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (precalc::TLM_exp (1.0f), 2.7182817f);
}

TEST (AnimationController, DurationsGiveFactorsAndFrameCounts)
{
    struct Case { float ms; float factor; int frames; };
    for (const Case& k : { Case { 150, 0.5737534f, 9 }, Case { 125, 0.5134171f, 8 }, Case { 500, 0.8464817f, 31 },
                           Case { 50, 0.0f, 4 }, Case { 100, 0.0f, 7 }, Case { 250, 0.0f, 16 } })
    {
        SCOPED_TRACE (k.ms);
        std::vector<KRTAnimationController> v (1);
        KRTAnimationController& c = v[0];
        c.setDuration (k.ms);
        if (k.factor != 0.0f)
        {
            EXPECT_FLOAT_EQ (c.factor.load(), k.factor);
        }
        c.tick(); // past the first tick: starts animate
        c.start();
        EXPECT_EQ (c.progress.load(), 0.0f);
        EXPECT_EQ (framesToEnd (c), k.frames);
    }
}

TEST (AnimationController, EasesUntilTheEndThenSnaps)
{
    KRTAnimationController c;
    c.tick();
    c.start();
    float value = 1.0f;
    value = c.ease (value, 0.0f);
    EXPECT_FLOAT_EQ (value, 0.5737534f);
    framesToEnd (c);
    EXPECT_EQ (c.ease (value, 0.0f), 0.0f);
}

TEST (AnimationController, JumpStartEndsOnTheNextFrameAndReportsAtTheFollowingTick)
{
    Receiver r;
    KRTAnimationController c;
    c.finished.connectWithArgs (&Receiver::ended, &r);
    c.start(); // before the first tick: jumps
    EXPECT_EQ (c.progress.load(), 1.0f);
    c.advanceFrame();
    EXPECT_EQ (r.ends, 0);
    c.tick();
    EXPECT_EQ (r.ends, 1);
    c.advanceFrame(); // the start before the tick keeps it running one more pass
    EXPECT_FALSE (c.running.load());
    c.tick();
    EXPECT_EQ (r.ends, 2);
}

TEST (AnimationController, RepeatCountTwoRunsThreeTimes)
{
    Receiver r;
    KRTAnimationController c;
    c.finished.connectWithArgs (&Receiver::ended, &r);
    c.repeatCount = 2;
    c.tick();
    c.start();
    c.tick(); // the owner's next editor tick: no further start pending
    int runs = 1, frames = 0;
    while (c.running.load() && frames < 1000)
    {
        const float before = c.progress.load();
        c.advanceFrame();
        ++frames;
        if (before == 1.0f && c.progress.load() == 0.0f)
            ++runs;
    }
    EXPECT_EQ (runs, 3);
    EXPECT_EQ (frames, 3 * 9 + 2 + 1); // three runs, two restarts, one end
    c.tick();
    EXPECT_EQ (r.ends, 1);
}

TEST (AnimationController, SameDurationTwiceKeepsTheFactor)
{
    KRTAnimationController c;
    c.setDuration (500);
    c.factor.store (0.25f); // a marker: recomputing would overwrite it
    c.setDuration (500);
    EXPECT_EQ (c.factor.load(), 0.25f);
    c.setDuration (125);
    EXPECT_FLOAT_EQ (c.factor.load(), 0.5134171f);
}

TEST (AnimationController, NotAnimatingEveryStartJumps)
{
    KRTAnimationController c;
    c.animates = false;
    c.tick();
    c.start();
    EXPECT_EQ (c.progress.load(), 1.0f);
    EXPECT_EQ (c.ease (3.0f, 1.0f), 1.0f);
    c.advanceFrame();
    c.tick();
    c.advanceFrame();
    EXPECT_FALSE (c.running.load());
}
