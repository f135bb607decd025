/*
 * Implements building, multiplying, inverting and point mapping for 3x3 matrices stored as nine
 * row-major scalars. Products, determinants and mapped coordinates are worked out in double and
 * then converted back to SkScalar. Inversion refuses a non-finite matrix, a zero or overflowing
 * determinant, and any non-finite result. Mapping divides by w only for matrices with perspective.
 */
#include "include/core/SkMatrix.h"

#include <algorithm>
#include <cmath>

SkMatrix SkMatrix::Scale(SkScalar sx, SkScalar sy)
{
    SkMatrix m;
    m.m_[kMScaleX] = sx;
    m.m_[kMScaleY] = sy;
    return m;
}

SkMatrix SkMatrix::Translate(SkScalar dx, SkScalar dy)
{
    SkMatrix m;
    m.m_[kMTransX] = dx;
    m.m_[kMTransY] = dy;
    return m;
}

SkMatrix SkMatrix::RotateDeg(SkScalar degrees)
{
    // Exact values at multiples of 90 degrees keep rotated rectangles on the pixel grid.
    const double rad = double(degrees) * (M_PI / 180.0);
    double s = std::sin(rad), c = std::cos(rad);
    // At 90 degrees, sin comes out near 1 and cos as a tiny nonzero value because pi is rounded;
    // rounding turns them into exactly 1 and 0, and fmod also matches negative multiples such as
    // -90.
    if (std::fmod(double(degrees), 90.0) == 0.0)
    {
        s = std::round(s);
        c = std::round(c);
    }
    SkMatrix m;
    // The first row holds cos and -sin, so on a y-down canvas a positive angle turns clockwise.
    m.setAll(SkScalar(c), SkScalar(-s), 0, SkScalar(s), SkScalar(c), 0, 0, 0, 1);
    return m;
}

SkMatrix SkMatrix::Concat(const SkMatrix& a, const SkMatrix& b)
{
    SkMatrix r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
        {
            double sum = 0;
            // Entry (row, col) is the dot product of a's row with b's column, so the result maps a
            // point by b first and then by a.
            for (int k = 0; k < 3; ++k) sum += double(a.m_[row * 3 + k]) * double(b.m_[k * 3 + col]);
            r.m_[row * 3 + col] = SkScalar(sum);
        }
    return r;
}

SkMatrix& SkMatrix::setAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                           SkScalar transY, SkScalar pers0, SkScalar pers1, SkScalar pers2)
{
    const SkScalar v[9] = {scaleX, skewX, transX, skewY, scaleY, transY, pers0, pers1, pers2};
    std::copy(v, v + 9, m_);
    return *this;
}

bool SkMatrix::isFinite() const
{
    return std::all_of(m_, m_ + 9, [](SkScalar v) { return std::isfinite(v); });
}

bool SkMatrix::invert(SkMatrix* inverse) const
{
    if (!isFinite()) return false;
    double a[9];
    for (int i = 0; i < 9; ++i) a[i] = m_[i];
    // c0, c1 and c2 are the cofactors of the first row, and the determinant is expanded along that
    // row.
    const double c0 = a[4] * a[8] - a[5] * a[7];
    const double c1 = a[5] * a[6] - a[3] * a[8];
    const double c2 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    // A tiny determinant can have a reciprocal that overflows to infinity, so that case is checked
    // as well.
    if (det == 0 || !std::isfinite(det) || !std::isfinite(1.0 / det)) return false;
    const double inv = 1.0 / det;
    // Each entry is the matching entry of the adjugate (the transposed cofactor matrix) times
    // 1/det.
    const double r[9] = {c0 * inv,
                         (a[2] * a[7] - a[1] * a[8]) * inv,
                         (a[1] * a[5] - a[2] * a[4]) * inv,
                         c1 * inv,
                         (a[0] * a[8] - a[2] * a[6]) * inv,
                         (a[2] * a[3] - a[0] * a[5]) * inv,
                         c2 * inv,
                         (a[1] * a[6] - a[0] * a[7]) * inv,
                         (a[0] * a[4] - a[1] * a[3]) * inv};
    SkMatrix result;
    for (int i = 0; i < 9; ++i) result.m_[i] = SkScalar(r[i]);
    // Values that fit in a double can still overflow when converted to SkScalar, so the converted
    // matrix is checked again.
    if (!result.isFinite()) return false;
    // inverse may be null, which only tests whether the matrix can be inverted; on failure it is
    // never written.
    if (inverse) *inverse = result;
    return true;
}

SkPoint SkMatrix::mapXY(SkScalar x, SkScalar y) const
{
    const double px = double(m_[0]) * x + double(m_[1]) * y + m_[2];
    const double py = double(m_[3]) * x + double(m_[4]) * y + m_[5];
    // Affine matrices skip the divide by w; with perspective, a w of zero gives infinite or NaN
    // coordinates.
    if (isAffine()) return {SkScalar(px), SkScalar(py)};
    const double w = double(m_[6]) * x + double(m_[7]) * y + m_[8];
    return {SkScalar(px / w), SkScalar(py / w)};
}

SkVector SkMatrix::mapVector(SkScalar dx, SkScalar dy) const
{
    // Vectors ignore translation and perspective, so only the upper-left 2x2 part is applied.
    return {SkScalar(double(m_[0]) * dx + double(m_[1]) * dy), SkScalar(double(m_[3]) * dx + double(m_[4]) * dy)};
}

void SkMatrix::mapPoints(SkPoint dst[], const SkPoint src[], int count) const
{
    // dst may be the same array as src, because each point is read before its slot is written.
    for (int i = 0; i < count; ++i) dst[i] = mapXY(src[i].fX, src[i].fY);
}

bool SkMatrix::mapRect(SkRect* dst, const SkRect& src) const
{
    SkPoint corners[4] = {{src.fLeft, src.fTop}, {src.fRight, src.fTop}, {src.fRight, src.fBottom},
                          {src.fLeft, src.fBottom}};
    mapPoints(corners, 4);
    // If any mapped corner is not finite, the result is an empty rectangle.
    if (!dst->setBoundsCheck(corners, 4)) *dst = SkRect::MakeEmpty();
    // Returns true only for affine matrices whose skew entries are zero, such as scales and
    // translations; a 90-degree rotation returns false even though its image is a rectangle.
    return isAffine() && m_[kMSkewX] == 0 && m_[kMSkewY] == 0;
}

bool operator==(const SkMatrix& a, const SkMatrix& b) { return std::equal(a.m_, a.m_ + 9, b.m_); }
