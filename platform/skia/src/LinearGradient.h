#pragma once
// Linear gradient shader, clamped at both ends.

#include "include/core/SkColor.h"
#include "include/core/SkMatrix.h"
#include "ShaderBase.h"

#include <vector>

namespace sk_cairo
{

/// Colour stops along the line from `start` to `end`, mapped by a local
/// matrix. Stops are interpolated unpremultiplied (the pattern premultiplies
/// after interpolating), and the first and last colours extend beyond the ends.
class LinearGradient final : public ShaderBase
{
public:
    struct Stop
    {
        double offset;
        SkColor color;
    };
    /// `stops` sorted by offset in [0, 1]; `inverseLocal` maps local units to gradient space.
    LinearGradient(SkPoint start, SkPoint end, std::vector<Stop> stops, const SkMatrix& inverseLocal);

    cairo_pattern_t* makePattern(double alpha) const override;
    bool bakesAlpha() const override { return true; }

private:
    SkPoint start_, end_;
    std::vector<Stop> stops_;
    SkMatrix inverseLocal_;
};

} // namespace sk_cairo
