#pragma once
// An off-screen OpenGL 3.2 core context for tests (GLX on the X display,
// Xvfb with Mesa's software renderer in CI), with helpers to upload pixels
// as a texture, draw a texture and read the result back.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Owns a display connection, a core-profile context and a small pbuffer,
/// and keeps the context current on the creating thread while it lives.
class GLTestContext
{
public:
    /// A current 3.2+ core context, or null with the reason in `error`.
    static std::unique_ptr<GLTestContext> Create(std::string& error);
    ~GLTestContext();

    /// A GL_RGBA8 texture filled from native-order pixels (GL_BGRA bytes,
    /// tight rows, row 0 first); nearest filtering.
    unsigned makeTexture(int width, int height, const uint32_t* pixels = nullptr);

    /// Draws the whole texture over a `width` × `height` framebuffer with a
    /// textured quad (texture row 0 on framebuffer row 0) and reads the
    /// framebuffer back with glReadPixels as GL_BGRA: row 0 is the bottom row.
    std::vector<uint32_t> drawAndRead(unsigned texture, int width, int height);

private:
    GLTestContext() = default;
    struct Native;
    std::unique_ptr<Native> native_;
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
};
