#pragma once
// A point or vector in 2-D.

#include "include/core/SkTypes.h"

#include <cmath>

/// A point (or a vector) with float coordinates.
struct SkPoint
{
    SkScalar fX = 0;
    SkScalar fY = 0;

    static constexpr SkPoint Make(SkScalar x, SkScalar y) { return {x, y}; }
    SkScalar x() const { return fX; }
    SkScalar y() const { return fY; }
    void set(SkScalar x, SkScalar y) { fX = x; fY = y; }
    void offset(SkScalar dx, SkScalar dy) { fX += dx; fY += dy; }
    /// True when both coordinates are finite.
    bool isFinite() const { return std::isfinite(fX) && std::isfinite(fY); }
    /// Distance from the origin.
    SkScalar length() const { return std::hypot(fX, fY); }

    friend SkPoint operator+(SkPoint a, SkPoint b) { return {a.fX + b.fX, a.fY + b.fY}; }
    friend SkPoint operator-(SkPoint a, SkPoint b) { return {a.fX - b.fX, a.fY - b.fY}; }
    friend SkPoint operator*(SkPoint a, SkScalar s) { return {a.fX * s, a.fY * s}; }
    friend bool operator==(SkPoint a, SkPoint b) { return a.fX == b.fX && a.fY == b.fY; }
    friend bool operator!=(SkPoint a, SkPoint b) { return !(a == b); }
};

/// A vector has the same representation as a point.
using SkVector = SkPoint;
