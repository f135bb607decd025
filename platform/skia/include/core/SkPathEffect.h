#pragma once
// Geometry changes applied to a path before it is drawn.

#include "include/core/SkRefCnt.h"

/// Changes a path before it is filled or stroked (dashes, rounded corners);
/// made by SkDashPathEffect and SkCornerPathEffect; immutable and shareable.
class SkPathEffect : public SkRefCnt
{
protected:
    SkPathEffect() = default;
};
