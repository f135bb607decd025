#pragma once
// Rounded rectangles with an elliptical radius per corner.

#include "include/core/SkRect.h"

/// A rectangle with four corner radii (x and y each). Radii that do not fit
/// are scaled down together so adjacent corners never overlap; a negative
/// radius counts as zero; a non-finite rectangle or radius gives an empty
/// rounded rectangle, which draws nothing.
class SkRRect
{
public:
    /// Corner order of radii arrays.
    enum Corner
    {
        kUpperLeft_Corner,
        kUpperRight_Corner,
        kLowerRight_Corner,
        kLowerLeft_Corner,
    };

    SkRRect() = default;

    static SkRRect MakeRect(const SkRect& r) { SkRRect rr; rr.setRectXY(r, 0, 0); return rr; }
    static SkRRect MakeRectXY(const SkRect& r, SkScalar xRad, SkScalar yRad)
    {
        SkRRect rr;
        rr.setRectXY(r, xRad, yRad);
        return rr;
    }
    /// Same radii at all four corners.
    void setRectXY(const SkRect& rect, SkScalar xRad, SkScalar yRad);
    /// One (x, y) radius per corner in Corner order.
    void setRectRadii(const SkRect& rect, const SkVector radii[4]);

    const SkRect& rect() const { return rect_; }
    const SkRect& getBounds() const { return rect_; }
    SkVector radii(Corner corner) const { return radii_[corner]; }
    SkScalar width() const { return rect_.width(); }
    SkScalar height() const { return rect_.height(); }
    bool isEmpty() const { return rect_.isEmpty(); }

private:
    SkRect rect_;
    SkVector radii_[4];
};
