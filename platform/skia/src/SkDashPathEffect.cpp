/*
 * Checks a dash interval array and a phase, then gives the dash effect the on/off lengths and a
 * starting offset inside one pattern period.
 */
#include "include/effects/SkDashPathEffect.h"

#include "DashEffect.h"

#include <cmath>

sk_sp<SkPathEffect> SkDashPathEffect::Make(const SkScalar intervals[], int count, SkScalar phase)
{
    // Intervals come in on/off pairs, so a null array or an odd count is rejected, and so is a
    // count below two.
    if (!intervals || count < 2 || (count & 1) || !std::isfinite(phase)) return nullptr;
    std::vector<double> on_off;
    double sum = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!(intervals[i] >= 0) || !std::isfinite(intervals[i])) return nullptr;
        on_off.push_back(intervals[i]);
        sum += intervals[i];
    }
    // A pattern whose intervals are all zero has no length to step through.
    if (!(sum > 0)) return nullptr;
    // A negative phase starts that far before the pattern's beginning.
    double start = std::fmod(double(phase), sum);
    // fmod keeps the sign of phase, so with sum 10 and phase -3 the start becomes -3 + 10 = 7.
    if (start < 0) start += sum;
    return sk_sp<SkPathEffect>(new sk_cairo::DashEffect(std::move(on_off), start));
}
