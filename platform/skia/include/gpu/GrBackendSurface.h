#pragma once
// A GPU texture described for the drawing layer.

#include "include/gpu/GrTypes.h"
#include "include/gpu/gl/GrGLTypes.h"

/// An existing OpenGL texture with its size. Does not own the texture.
class GrBackendTexture
{
public:
    /// Invalid.
    GrBackendTexture() = default;
    GrBackendTexture(int width, int height, GrMipmapped, const GrGLTextureInfo& info)
        : width_(width), height_(height), info_(info), valid_(width >= 0 && height >= 0 && info.fID != 0)
    {
    }

    bool isValid() const { return valid_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Copies the texture's GL names into `info`; false when invalid.
    bool getGLTextureInfo(GrGLTextureInfo* info) const
    {
        if (!valid_ || !info) return false;
        *info = info_;
        return true;
    }

private:
    int width_ = 0;
    int height_ = 0;
    GrGLTextureInfo info_;
    bool valid_ = false;
};
