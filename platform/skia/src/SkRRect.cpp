/*
 * Sets a rounded rectangle from a rectangle and four corner radii. It sorts the rectangle, zeroes
 * any corner with a non-positive radius, and shrinks all radii by one shared factor when adjacent
 * radii overrun a side. Non-finite input is sent to the finite-check handler and leaves the
 * default rounded rectangle.
 */
#include "include/core/SkRRect.h"
#include "include/core/SkFiniteCheck.h"

#include <algorithm>
#include <cmath>

void SkRRect::setRectXY(const SkRect& rect, SkScalar xRad, SkScalar yRad)
{
    const SkVector radii[4] = {{xRad, yRad}, {xRad, yRad}, {xRad, yRad}, {xRad, yRad}};
    setRectRadii(rect, radii);
}

void SkRRect::setRectRadii(const SkRect& rect, const SkVector radii[4])
{
    *this = SkRRect();
    bool finite = rect.isFinite();
    for (int i = 0; i < 4; ++i) finite = finite && radii[i].isFinite();
    if (!finite)
    {
        SkFiniteCheck::report("SkRRect::setRectRadii");
        return;
    }
    rect_ = rect;
    rect_.sort();
    for (int i = 0; i < 4; ++i)
    {
        SkVector r = radii[i];
        // Both radii of a corner are zeroed when either one is not positive (NaN included), so
        // each corner is either elliptical or square.
        if (!(r.fX > 0) || !(r.fY > 0)) r = {0, 0};
        radii_[i] = r;
    }
    // Scale all radii by one factor so that the radii along each side fit it.
    const double w = rect_.width(), h = rect_.height();
    // For example, a width of 10 with top radii of 8 and 4 gives a scale of 10/12, which shrinks
    // every radius, the vertical ones too, to 5/6 of its size.
    double scale = 1.0;
    auto fit = [&](double side, double a, double b) {
        if (a + b > side) scale = std::min(scale, side / (a + b));
    };
    fit(w, radii_[kUpperLeft_Corner].fX, radii_[kUpperRight_Corner].fX);
    fit(w, radii_[kLowerLeft_Corner].fX, radii_[kLowerRight_Corner].fX);
    fit(h, radii_[kUpperLeft_Corner].fY, radii_[kLowerLeft_Corner].fY);
    fit(h, radii_[kUpperRight_Corner].fY, radii_[kLowerRight_Corner].fY);
    if (scale < 1.0)
        for (auto& r : radii_) r = {SkScalar(r.fX * scale), SkScalar(r.fY * scale)};
}
