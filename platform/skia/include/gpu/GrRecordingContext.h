#pragma once
// The GPU context as surfaces and canvases see it.

#include "include/core/SkRefCnt.h"

class GrDirectContext;

/// Base of the GPU context; what a GPU canvas reports as its recording context.
class GrRecordingContext : public SkRefCnt
{
public:
    /// The direct context behind this one (always itself here).
    virtual GrDirectContext* asDirectContext() = 0;

protected:
    GrRecordingContext() = default;
};
