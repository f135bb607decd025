/*
 * Provides rectangle helpers for finiteness, sorting, union, intersection, integer rounding and
 * building bounds from a set of points.
 */
#include "include/core/SkRect.h"

#include <algorithm>
#include <cmath>

bool SkRect::isFinite() const
{
    return std::isfinite(fLeft) && std::isfinite(fTop) && std::isfinite(fRight) && std::isfinite(fBottom);
}

void SkRect::sort()
{
    if (fLeft > fRight) std::swap(fLeft, fRight);
    if (fTop > fBottom) std::swap(fTop, fBottom);
}

void SkRect::join(const SkRect& r)
{
    // An empty argument takes no part in a union, and an empty receiver is simply replaced by the
    // argument.
    if (r.isEmpty()) return;
    if (isEmpty())
    {
        *this = r;
        return;
    }
    fLeft = std::min(fLeft, r.fLeft);
    fTop = std::min(fTop, r.fTop);
    fRight = std::max(fRight, r.fRight);
    fBottom = std::max(fBottom, r.fBottom);
}

bool SkRect::intersect(const SkRect& r)
{
    const SkRect overlap{std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
                         std::min(fBottom, r.fBottom)};
    // When the overlap is empty, this rectangle stays unchanged and false is returned.
    if (overlap.isEmpty()) return false;
    *this = overlap;
    return true;
}

SkIRect SkRect::round() const
{
    // Halves round upward, so 1.5 gives 2 and -1.5 gives -1.
    auto r = [](SkScalar v) { return int32_t(std::floor(v + 0.5f)); };
    return {r(fLeft), r(fTop), r(fRight), r(fBottom)};
}

SkIRect SkRect::roundOut() const
{
    // Left and top are floored and right and bottom are ceiled, so the result covers the
    // rectangle: (0.2, 0.2, 1.1, 1.1) gives (0, 0, 2, 2).
    return {int32_t(std::floor(fLeft)), int32_t(std::floor(fTop)), int32_t(std::ceil(fRight)),
            int32_t(std::ceil(fBottom))};
}

bool SkRect::setBoundsCheck(const SkPoint pts[], int count)
{
    *this = MakeEmpty();
    // No points counts as success, with an empty result.
    if (count <= 0) return true;
    // Seeding the bounds with the first point means no infinite starting values are needed.
    SkRect b{pts[0].fX, pts[0].fY, pts[0].fX, pts[0].fY};
    for (int i = 0; i < count; ++i)
    {
        // A non-finite point fails and leaves behind the empty rectangle assigned on entry.
        if (!pts[i].isFinite()) return false;
        b.fLeft = std::min(b.fLeft, pts[i].fX);
        b.fTop = std::min(b.fTop, pts[i].fY);
        b.fRight = std::max(b.fRight, pts[i].fX);
        b.fBottom = std::max(b.fBottom, pts[i].fY);
    }
    *this = b;
    return true;
}
