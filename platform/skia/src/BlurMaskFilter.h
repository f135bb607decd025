#pragma once
// The normal gaussian blur mask filter.

#include "include/core/SkMaskFilter.h"

namespace sk_cairo
{

/// Blurs a shape's coverage with a gaussian of `sigma`.
class BlurMaskFilter final : public SkMaskFilter
{
public:
    BlurMaskFilter(SkScalar sigma, bool respectCTM) : sigma_(sigma), respectCTM_(respectCTM) {}
    /// Standard deviation in local units (respectCTM) or device pixels.
    SkScalar sigma() const { return sigma_; }
    bool respectCTM() const { return respectCTM_; }

private:
    SkScalar sigma_;
    bool respectCTM_;
};

} // namespace sk_cairo
