#pragma once
// Axis-aligned rectangles: float (SkRect) and integer (SkIRect).

#include "include/core/SkPoint.h"

#include <cstdint>

/// Integer rectangle, left and top inclusive, right and bottom exclusive.
struct SkIRect
{
    int32_t fLeft = 0;
    int32_t fTop = 0;
    int32_t fRight = 0;
    int32_t fBottom = 0;

    static constexpr SkIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
    static constexpr SkIRect MakeWH(int32_t w, int32_t h) { return {0, 0, w, h}; }
    static constexpr SkIRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }
    int32_t x() const { return fLeft; }
    int32_t y() const { return fTop; }
    int32_t width() const { return fRight - fLeft; }
    int32_t height() const { return fBottom - fTop; }
    bool isEmpty() const { return fRight <= fLeft || fBottom <= fTop; }
    friend bool operator==(const SkIRect& a, const SkIRect& b)
    {
        return a.fLeft == b.fLeft && a.fTop == b.fTop && a.fRight == b.fRight && a.fBottom == b.fBottom;
    }
};

/// Float rectangle given by its four edges. A rectangle is empty when
/// right <= left or bottom <= top (and when any edge is NaN).
struct SkRect
{
    SkScalar fLeft = 0;
    SkScalar fTop = 0;
    SkScalar fRight = 0;
    SkScalar fBottom = 0;

    static constexpr SkRect MakeEmpty() { return {0, 0, 0, 0}; }
    static constexpr SkRect MakeLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { return {l, t, r, b}; }
    static constexpr SkRect MakeXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) { return {x, y, x + w, y + h}; }
    static constexpr SkRect MakeWH(SkScalar w, SkScalar h) { return {0, 0, w, h}; }
    static SkRect Make(const SkIRect& r)
    {
        return {SkScalar(r.fLeft), SkScalar(r.fTop), SkScalar(r.fRight), SkScalar(r.fBottom)};
    }

    SkScalar x() const { return fLeft; }
    SkScalar y() const { return fTop; }
    SkScalar left() const { return fLeft; }
    SkScalar top() const { return fTop; }
    SkScalar right() const { return fRight; }
    SkScalar bottom() const { return fBottom; }
    SkScalar width() const { return fRight - fLeft; }
    SkScalar height() const { return fBottom - fTop; }
    SkScalar centerX() const { return 0.5f * (fLeft + fRight); }
    SkScalar centerY() const { return 0.5f * (fTop + fBottom); }

    /// True when the rectangle encloses no area (NaN edges count as empty).
    bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
    /// True when all four edges are finite.
    bool isFinite() const;
    void setLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { *this = {l, t, r, b}; }
    void setXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) { *this = MakeXYWH(x, y, w, h); }
    void offset(SkScalar dx, SkScalar dy) { fLeft += dx; fTop += dy; fRight += dx; fBottom += dy; }
    /// Moves every edge inward by (dx, dy); negative values grow the rectangle.
    void inset(SkScalar dx, SkScalar dy) { fLeft += dx; fTop += dy; fRight -= dx; fBottom -= dy; }
    void outset(SkScalar dx, SkScalar dy) { inset(-dx, -dy); }
    SkRect makeOffset(SkScalar dx, SkScalar dy) const { return {fLeft + dx, fTop + dy, fRight + dx, fBottom + dy}; }
    SkRect makeInset(SkScalar dx, SkScalar dy) const { return {fLeft + dx, fTop + dy, fRight - dx, fBottom - dy}; }
    SkRect makeOutset(SkScalar dx, SkScalar dy) const { return makeInset(-dx, -dy); }
    /// Swaps edges so that left <= right and top <= bottom.
    void sort();
    /// True when (x, y) lies inside: left and top inclusive, right and bottom exclusive.
    bool contains(SkScalar x, SkScalar y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }
    /// Grows this rectangle to enclose `r`. An empty `r` changes nothing; an
    /// empty this becomes `r`.
    void join(const SkRect& r);
    /// Replaces this with its overlap with `r`; returns false (and leaves this
    /// unchanged) when they do not overlap.
    bool intersect(const SkRect& r);
    /// Rounds each edge to the nearest integer (halves up).
    SkIRect round() const;
    /// Smallest integer rectangle enclosing this one.
    SkIRect roundOut() const;
    /// Sets this to the bounds of `count` points; false (and empty) when a point is not finite.
    bool setBoundsCheck(const SkPoint pts[], int count);

    friend bool operator==(const SkRect& a, const SkRect& b)
    {
        return a.fLeft == b.fLeft && a.fTop == b.fTop && a.fRight == b.fRight && a.fBottom == b.fBottom;
    }
    friend bool operator!=(const SkRect& a, const SkRect& b) { return !(a == b); }
};
