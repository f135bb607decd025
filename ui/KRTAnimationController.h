#pragma once

#include "KRTSignals.h"

#include <atomic>

/**
 * One eased run counted in painted frames, for hover fades, dimming and
 * shaped curves, or in the time those frames took (`advanceBy`, `easeOver`)
 * for what must keep pace with the audio whatever the frame rate. The message thread starts runs and collects their ends once
 * per editor tick (`start`, `tick`, `setDuration`); the render thread moves
 * them once per painted frame (`advanceFrame`). Painters read `ease`,
 * `running` and `progress` on either thread.
 *
 * Everything shared between the two threads is a single atomic; nothing here
 * locks, waits or allocates after construction. Controllers live in a vector
 * sized once by their painter and are never copied.
 */
class KRTAnimationController
{
public:
    /** A controller at rest with the defaults: 150 ms at 60 frames per second,
        e^-5 of the distance left after one run, jumping until the first tick. */
    KRTAnimationController();

    KRTAnimationController (const KRTAnimationController&) = delete;
    KRTAnimationController& operator= (const KRTAnimationController&) = delete;

    /** Length of one run in milliseconds (> 0). Recomputes the per-frame step
        and easing factor only when it differs from the current length.
        Message thread. */
    void setDuration (float ms);

    /** Begins a run: at the end at once while `jump` is set or `animates` is
        clear, else from progress 0. A run already going on runs once more.
        Message thread. */
    void start();

    /** Moves a running controller by one painted frame; does nothing at rest.
        Render thread. */
    void advanceFrame();
    /** As `advanceFrame`, by the frames `seconds` hold at the controller's
        frame rate, for runs that follow elapsed time (the meters'): one
        frame's time moves it exactly one frame. Render thread. */
    void advanceBy (float seconds);

    /** The next value of an eased quantity moving from `value` toward
        `target`: a step of the easing factor while a run is in progress,
        `target` itself otherwise. Any thread. */
    float ease (float value, float target) const;
    /** As `ease`, over the frames `seconds` hold: the easing factor raised
        to that many frames. Any thread. */
    float easeOver (float value, float target, float seconds) const;

    /** Once per editor tick of the owner: emits `finished` when a run ended
        since the last tick, then stops further starts from jumping.
        Message thread. */
    void tick();

    /** Emitted on the message thread (from `tick`) when a run has ended. */
    KRTSignals::Signal<void()> finished;

    std::atomic<bool> running { false };   ///< a run is in progress
    std::atomic<float> progress { 1.0f };  ///< 0 ... 1 within the run; 1 at rest
    std::atomic<float> durationMs { 150.0f };
    std::atomic<float> step;               ///< progress added per frame
    std::atomic<float> target;             ///< distance left after one run of easing
    bool jump = true;                      ///< starts jump to the end; cleared by tick
    bool animates = true;                  ///< when false every start jumps
    float framesPerSecond = 60.0f;
    std::atomic<float> factor;             ///< per-frame easing factor, target^step
    int repeatCount = 0;                   ///< further runs after the first
    int repeatsDone = 0;                   ///< render thread
    std::atomic<bool> restart { false };   ///< a start came after the last tick

private:
    void recompute (float ms);
    void advance (float frames);

    std::atomic<bool> finishedFlag { false };
};
