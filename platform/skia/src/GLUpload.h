#pragma once
// The few OpenGL calls of GPU surfaces.

#include <cstddef>
#include <cstdint>

namespace sk_cairo
{

/// Creates a GL_RGBA8 texture of the size (linear filtering, edges clamped,
/// no mip levels); 0 on failure. Leaves the texture binding as it was.
unsigned createTexture(int width, int height);

/// Replaces the whole texture with rows of native-order pixels (GL_BGRA
/// bytes), `stride` bytes apart. Sets the unpack state it needs and restores
/// it, and the texture and unpack-buffer bindings, afterwards.
void uploadTexture(unsigned texture, int width, int height, const uint8_t* rows, size_t stride);

/// Deletes textures (GL context current).
void deleteTextures(const unsigned* textures, int count);

/// The current context's GL version as major × 10 + minor; 0 when no context is current.
int currentGLVersion();

} // namespace sk_cairo
