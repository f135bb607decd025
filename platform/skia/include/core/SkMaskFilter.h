#pragma once
// Filters applied to a shape's coverage before it is coloured.

#include "include/core/SkBlurTypes.h"
#include "include/core/SkRefCnt.h"
#include "include/core/SkTypes.h"

/// Changes the coverage mask of a drawn shape; immutable and shareable.
class SkMaskFilter : public SkRefCnt
{
public:
    /// Gaussian blur of the shape's coverage with standard deviation `sigma`
    /// (in local units when `respectCTM`, scaled by the canvas transform; in
    /// device pixels otherwise). Returns null for a sigma that is not a
    /// positive finite number: such a paint draws the sharp shape.
    static sk_sp<SkMaskFilter> MakeBlur(SkBlurStyle style, SkScalar sigma, bool respectCTM = true);

protected:
    SkMaskFilter() = default;
};
