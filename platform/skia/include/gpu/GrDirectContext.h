#pragma once
// The GPU context: owns the textures of GPU surfaces and uploads them.

#include "include/gpu/GrRecordingContext.h"
#include "include/gpu/GrTypes.h"

#include <vector>

class SkSurface;

/// Stands for the OpenGL context current on the calling thread. GPU
/// surfaces draw on the CPU exactly as raster surfaces do; flushAndSubmit
/// uploads each of them into its GL texture, so the GPU path and the memory
/// path give the same pixels.
///
/// Threads: the thread whose GL context was current at MakeGL, with that
/// context current, for every call (the render thread). Destroying the last
/// reference deletes the textures it still owns, so the GL context must be
/// current then too.
class GrDirectContext : public GrRecordingContext
{
public:
    ~GrDirectContext() override;

    /// A context for the GL context current on this thread; null when none is
    /// current or its version is below 3.2, which tells the caller to draw
    /// into memory instead (nothing is skipped silently).
    static sk_sp<GrDirectContext> MakeGL();

    GrDirectContext* asDirectContext() override { return this; }

    /// Declares GL state changed outside the drawing layer. Each upload sets
    /// every piece of state it relies on, so nothing is cached to forget.
    void resetContext(unsigned state = kAll_GrBackendState) { (void)state; }
    /// Uploads every GPU surface of this context into its texture (GL_BGRA
    /// rows, flipped for bottom-left origins) and deletes textures released
    /// since the last flush. Allocates only when a surface grew.
    void flushAndSubmit();

    /// For GPU surfaces: register on creation, unregister on destruction
    /// (handing over a texture the surface owned, to delete at next flush).
    void registerSurface(SkSurface* surface);
    void unregisterSurface(SkSurface* surface, unsigned ownedTexture);

private:
    GrDirectContext() = default;
    void deleteReleasedTextures();

    std::vector<SkSurface*> surfaces_;
    std::vector<unsigned> releasedTextures_;
};
