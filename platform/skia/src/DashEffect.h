#pragma once
// The dash path effect.

#include "include/core/SkPathEffect.h"
#include "include/core/SkTypes.h"

#include <vector>

namespace sk_cairo
{

/// On and off lengths with a starting phase, applied when stroking.
class DashEffect final : public SkPathEffect
{
public:
    DashEffect(std::vector<double> intervals, double phase) : intervals_(std::move(intervals)), phase_(phase) {}
    const std::vector<double>& intervals() const { return intervals_; }
    double phase() const { return phase_; }

private:
    std::vector<double> intervals_;
    double phase_;
};

} // namespace sk_cairo
