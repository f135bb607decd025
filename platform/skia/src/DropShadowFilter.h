#pragma once
// The drop-shadow image filter.

#include "include/core/SkColor.h"
#include "include/core/SkImageFilter.h"
#include "include/core/SkPoint.h"

namespace sk_cairo
{

/// A blurred, offset copy of the layer's alpha in one colour, under the layer.
class DropShadowFilter final : public SkImageFilter
{
public:
    DropShadowFilter(SkVector offset, SkVector sigma, SkColor color) : offset_(offset), sigma_(sigma), color_(color) {}
    /// Offset and sigmas in the layer's local units.
    SkVector offset() const { return offset_; }
    SkVector sigma() const { return sigma_; }
    SkColor color() const { return color_; }

private:
    SkVector offset_;
    SkVector sigma_;
    SkColor color_;
};

} // namespace sk_cairo
