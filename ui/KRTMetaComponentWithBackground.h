#pragma once

#include "KRTMetaComponent.h"

class SkCanvas;

/**
 * A container that draws a background of its own beneath its children (the
 * modal viewer's dimming, the preset browser's panel, a preset section's
 * header bar), where a plain container only groups them. The background is
 * drawn by the painter the subclass installs, on the render thread, like
 * every element of the toolkit; the component's own `skiaPaint` draws
 * nothing.
 *
 * Message thread.
 */
class KRTMetaComponentWithBackground : public KRTMetaComponent
{
public:
    /** Nothing: the installed painter draws the background. */
    void skiaPaint (SkCanvas*) override {}
};
