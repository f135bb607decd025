#pragma once
// Small types of the GPU interface.

/// Which row of a GPU texture holds the top of the picture.
enum GrSurfaceOrigin
{
    kTopLeft_GrSurfaceOrigin,
    kBottomLeft_GrSurfaceOrigin,
};

/// Whether a texture has mip levels (the drawing layer never makes them).
enum class GrMipmapped : bool
{
    kNo = false,
    kYes = true,
};

/// Bits of GL state a context may assume changed behind its back.
constexpr unsigned kAll_GrBackendState = 0xffffffffu;

/// Whether a GPU allocation counts against the context's cache budget (kept for the caller).
enum class SkBudgeted : bool
{
    kNo = false,
    kYes = true,
};
