#pragma once

#include <atomic>

/**
 * A GL object owned by the renderer and referenced weakly by whoever needs
 * it. The user sets `releaseRequested` (any thread) when it no longer needs
 * the object; the renderer calls `Release` at the end of its next outermost
 * frame, on the render thread. Destructors make no GL call, so an object may
 * die on any thread once released.
 */
class KRTGPUReleasable
{
public:
    virtual ~KRTGPUReleasable() = default;

    /** Deletes the GL objects; a second call does nothing. Render thread with
        the context current. */
    virtual void Release() = 0;

    /** Marks the object for release at the end of the next outermost frame.
        Any thread; no lock. */
    void requestRelease() noexcept { releaseRequested.exchange (true); }

    std::atomic<bool> releaseRequested { false };
};

/** Two floats: a point or a size in pixels, y downward. */
struct KRTVec2
{
    float x = 0.0f;
    float y = 0.0f;
};
