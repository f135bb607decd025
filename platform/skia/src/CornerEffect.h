#pragma once
// The corner-rounding path effect.

#include "include/core/SkPath.h"
#include "include/core/SkPathEffect.h"

namespace sk_cairo
{

/// Rounds the corners between line segments.
class CornerEffect final : public SkPathEffect
{
public:
    explicit CornerEffect(SkScalar radius) : radius_(radius) {}
    /// `src` with each corner of a contour made only of lines replaced by a
    /// quadratic from `radius` before to `radius` after it (at most half of
    /// either segment); contours with curves are copied unchanged. Allocates.
    SkPath apply(const SkPath& src) const;

private:
    SkScalar radius_;
};

} // namespace sk_cairo
