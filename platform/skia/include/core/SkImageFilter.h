#pragma once
// Filters applied to a drawn result (a layer) as a whole.

#include "include/core/SkRefCnt.h"

/// Processes the pixels of a layer when it is composited; made by the
/// factories of SkImageFilters; immutable and shareable.
class SkImageFilter : public SkRefCnt
{
protected:
    SkImageFilter() = default;
};
