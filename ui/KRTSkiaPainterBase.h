#pragma once

#include "KRTAnimationController.h"

#include <vector>

class SkCanvas;
class KRTSkiaScaffold;

/**
 * Root of the painters: the object a component installs in its scaffold to
 * draw it with Skia on the render thread. A painter takes its values from a
 * data mover filled by its component, never from the component itself.
 */
class KRTSkiaPainterBase
{
public:
    /** A painter with `animationCount` controllers at their defaults, drawing
        the component whose scaffold is `scaffold` (colour lookups). */
    KRTSkiaPainterBase (unsigned animationCount, KRTSkiaScaffold* scaffold)
        : animationCount (animationCount), animations (animationCount), scaffold (scaffold)
    {
    }
    virtual ~KRTSkiaPainterBase() = default;

    /** Draws the component on `canvas`, already scaled to target pixels and
        clipped to the visible area. Render thread; should not allocate. */
    virtual void skPaint (SkCanvas* canvas) = 0;

    const unsigned animationCount;
    std::vector<KRTAnimationController> animations;
    KRTSkiaScaffold* const scaffold;
};
