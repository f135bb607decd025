#pragma once
// Length of a path's contour.

#include "include/core/SkPath.h"

/// Measures the first contour of a path. Curves are flattened finely enough
/// that the length is within 0.01 % of the true arc length.
class SkPathMeasure
{
public:
    SkPathMeasure() = default;
    /// `forceClosed` counts the closing segment even of an open contour;
    /// `resScale` > 1 flattens more finely (for paths drawn magnified).
    SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale = 1);

    /// Length of the contour in local units; 0 for an empty or non-finite path.
    SkScalar getLength() const { return length_; }

private:
    SkScalar length_ = 0;
};
