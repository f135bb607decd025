#pragma once
// 4x4 transform, the form in which a canvas reports its total matrix.

#include "include/core/SkMatrix.h"

/// Column-major 4x4 matrix. The drawing layer works in 2-D: a 4x4 matrix
/// given to a canvas is reduced to its x, y and w rows and columns.
class SkM44
{
public:
    /// Identity.
    constexpr SkM44() = default;
    /// The 4x4 form of a 3x3 matrix (z passes through unchanged).
    explicit SkM44(const SkMatrix& m);

    /// Entry at row r, column c (0 to 3).
    SkScalar rc(int r, int c) const { return m_[c * 4 + r]; }
    void setRC(int r, int c, SkScalar value) { m_[c * 4 + r] = value; }
    /// The 3x3 matrix of the x, y and w rows and columns.
    SkMatrix asM33() const;

    friend bool operator==(const SkM44& a, const SkM44& b);
    friend bool operator!=(const SkM44& a, const SkM44& b) { return !(a == b); }

private:
    SkScalar m_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
