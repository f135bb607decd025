#pragma once

#include "KRTComponent.h"
#include "KRTFocusRing.h"
#include "TLMAtomicSharedPtr.h"

#include <array>
#include <cstdint>
#include <memory>

class SkPath;

/**
 * The layer over the whole window that draws the animated dashed ring
 * around the control holding the keyboard focus. The editor's timer hands
 * it the ring of the focused control (or none) on the message thread; the
 * painter reads it on the render thread and advances the dash phase once per
 * drawn frame, so the dashes crawl around the shape while a ring shows.
 *
 * The layer sits at (−8, −8) in base units, 8 units larger than the window
 * on every side, so that a ring standing outside a control at the window's
 * edge is not cut off by the layer's own bounds.
 */
class KRTFocusRingParent : public KRTComponent
{
public:
    /** One ring, in the layer's base units before the painter's 8-unit shift. */
    struct Data
    {
        std::int32_t id = -1; ///< the ring's owner (a parameter index), −1 none
        float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
        float dashOn = 4.0f;  ///< length of a dash, px
        float dashOff = 3.0f; ///< length of a gap, px
        float outset = 3.0f;  ///< how far the ring stands outside the shape, px
        bool visible = false;
        float x = 0.0f, y = 0.0f;
        float cornerRadius = 0.0f;
        float width = 0.0f, height = 0.0f;
        float strokeWidth = 1.0f;
        /** 0 rounded rectangle, 1 straight line, 2 tab open on its left
            side; any other value draws as 1. */
        std::uint32_t shape = 0;
        /** Scale x, skew x, translate x, skew y, scale y, translate y. */
        std::array<float, 6> transform { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f };

        /** Field by field; NaN is never equal. */
        bool operator== (const Data& other) const noexcept;
        bool operator!= (const Data& other) const noexcept { return ! (*this == other); }
    };

    /** Draws the current ring. Render thread, except `current`. */
    class Painter : public KRTSkiaPainterBase
    {
    public:
        explicit Painter (KRTSkiaScaffold* scaffold);
        void skPaint (SkCanvas* canvas) override;
        /** The dash phase, in (−1, 0]; steps by 1/90 per drawn ring. */
        float getPhase() const noexcept { return phase; }

        /** The ring to draw, written by the message thread; null for none. */
        TLMAtomicSharedPtr<const Data> current;

    private:
        float phase = 0.0f;
        Data shown;
    };

    /** The offset of the layer's origin from the window's, base units. */
    static constexpr int margin = 8;

    KRTFocusRingParent();

    /** The ring to draw from now on; null for none. Message thread. */
    void setRing (std::shared_ptr<const Data> ring);
    /** The ring last set (null for none). Any thread. */
    std::shared_ptr<const Data> getRing() const { return painter->current.load(); }

    /** Marks the layer for redrawing every frame while a ring shows (which
        animates the dashes), and once more after it went away or when
        forced; returns whether it did. Message thread. */
    bool update (bool force) override;

    /** The outline of `ring` (its shape grown by the outset), untransformed. */
    static SkPath ringPath (const Data& ring);

    /** Dash intervals fitted to a path of length `length`: a whole number
        of periods runs around it (lengths under half a period give a solid
        line: intervals {length, 0}). Returns {on, off}. */
    static std::array<float, 2> fitDashes (float length, float dashOn, float dashOff);

    /** The ring of a focused widget `holder` whose record is in its own
        coordinates, placed by `toLayer` (the widget's coordinates to the
        window's base units); `tab` draws the open-sided tab shape. */
    static Data fromWidget (const KRTFocusRing::Data& holder, const juce::AffineTransform& toLayer, bool tab);

    /** The ring `widget` shows while it holds the keyboard focus, placed by
        `toLayer`; null when it shows none: it keeps no ring record, or it is
        not a control and its record is hidden, or its shape is not laid out
        yet (a sketch control before the display places it gets no ring
        rather than a speck at its origin). A slider of the tab style gets
        the open-sided tab. Message thread; allocates. */
    static std::shared_ptr<const Data> ringFor (const juce::Component& widget, const juce::AffineTransform& toLayer);

    std::shared_ptr<Painter> painter;

private:
    bool changed = false;
};
