#pragma once
// 3x3 transform of 2-D points (affine or perspective; the drawing layer draws
// affine transforms only).

#include "include/core/SkRect.h"

/// Row-major 3x3 matrix mapping (x, y, 1). Indices follow the named constants
/// below. Default-constructed it is the identity.
class SkMatrix
{
public:
    static constexpr int kMScaleX = 0, kMSkewX = 1, kMTransX = 2;
    static constexpr int kMSkewY = 3, kMScaleY = 4, kMTransY = 5;
    static constexpr int kMPersp0 = 6, kMPersp1 = 7, kMPersp2 = 8;

    constexpr SkMatrix() = default;

    static SkMatrix I() { return SkMatrix(); }
    static SkMatrix Scale(SkScalar sx, SkScalar sy);
    static SkMatrix Translate(SkScalar dx, SkScalar dy);
    /// Rotation by `degrees` (positive turns +x towards +y) about the origin.
    static SkMatrix RotateDeg(SkScalar degrees);
    /// a × b: maps by b first, then by a.
    static SkMatrix Concat(const SkMatrix& a, const SkMatrix& b);

    /// Sets all nine entries, row by row.
    SkMatrix& setAll(SkScalar scaleX, SkScalar skewX, SkScalar transX,
                     SkScalar skewY, SkScalar scaleY, SkScalar transY,
                     SkScalar pers0, SkScalar pers1, SkScalar pers2);
    SkMatrix& reset() { return *this = SkMatrix(); }
    SkMatrix& setScale(SkScalar sx, SkScalar sy) { return *this = Scale(sx, sy); }
    SkMatrix& setTranslate(SkScalar dx, SkScalar dy) { return *this = Translate(dx, dy); }
    /// this = this × other (other applies first).
    SkMatrix& preConcat(const SkMatrix& other) { return *this = Concat(*this, other); }
    /// this = other × this (other applies last).
    SkMatrix& postConcat(const SkMatrix& other) { return *this = Concat(other, *this); }
    SkMatrix& preTranslate(SkScalar dx, SkScalar dy) { return preConcat(Translate(dx, dy)); }
    SkMatrix& preScale(SkScalar sx, SkScalar sy) { return preConcat(Scale(sx, sy)); }

    SkScalar get(int index) const { return m_[index]; }
    SkScalar operator[](int index) const { return m_[index]; }
    void set(int index, SkScalar value) { m_[index] = value; }
    SkScalar getScaleX() const { return m_[kMScaleX]; }
    SkScalar getScaleY() const { return m_[kMScaleY]; }
    SkScalar getSkewX() const { return m_[kMSkewX]; }
    SkScalar getSkewY() const { return m_[kMSkewY]; }
    SkScalar getTranslateX() const { return m_[kMTransX]; }
    SkScalar getTranslateY() const { return m_[kMTransY]; }

    bool isIdentity() const { return *this == SkMatrix(); }
    /// True when the bottom row is (0, 0, 1).
    bool isAffine() const { return m_[6] == 0 && m_[7] == 0 && m_[8] == 1; }
    /// True when all nine entries are finite.
    bool isFinite() const;
    /// Writes the inverse into `inverse` (when not null) and returns true, or
    /// returns false for a singular or non-finite matrix.
    bool invert(SkMatrix* inverse) const;

    /// Maps `count` points from src into dst (which may be src).
    void mapPoints(SkPoint dst[], const SkPoint src[], int count) const;
    void mapPoints(SkPoint pts[], int count) const { mapPoints(pts, pts, count); }
    SkPoint mapXY(SkScalar x, SkScalar y) const;
    /// Maps a vector (ignores translation).
    SkVector mapVector(SkScalar dx, SkScalar dy) const;
    /// Bounds of the four mapped corners of `src`; returns true when the
    /// matrix keeps rectangles axis-aligned.
    bool mapRect(SkRect* dst, const SkRect& src) const;
    bool mapRect(SkRect* rect) const { return mapRect(rect, *rect); }
    SkRect mapRect(const SkRect& src) const { SkRect r; mapRect(&r, src); return r; }

    friend bool operator==(const SkMatrix& a, const SkMatrix& b);
    friend bool operator!=(const SkMatrix& a, const SkMatrix& b) { return !(a == b); }
    friend SkMatrix operator*(const SkMatrix& a, const SkMatrix& b) { return Concat(a, b); }

private:
    SkScalar m_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
