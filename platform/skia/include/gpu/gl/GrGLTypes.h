#pragma once
// OpenGL names of a texture handed to the drawing layer.

#include <cstdint>

using GrGLenum = unsigned int;
using GrGLuint = unsigned int;

/// A GL texture: its target (GL_TEXTURE_2D), its name and its internal
/// format (GL_RGBA8; 0 means "as created").
struct GrGLTextureInfo
{
    GrGLenum fTarget = 0;
    GrGLuint fID = 0;
    GrGLenum fFormat = 0;
};
