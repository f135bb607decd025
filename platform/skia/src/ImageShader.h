#pragma once
// Image pattern shader.

#include "include/core/SkSamplingOptions.h"
#include "include/core/SkMatrix.h"
#include "include/core/SkTileMode.h"
#include "ShaderBase.h"

namespace sk_cairo
{

/// Draws pixels of an image surface, tiled (repeat) or with its edge pixels
/// extended (clamp) beyond it, sampled nearest or bilinear.
class ImageShader final : public ShaderBase
{
public:
    /// Takes a reference to `pixels`; `inverseLocal` maps local units to image pixels.
    ImageShader(cairo_surface_t* pixels, SkTileMode tile, SkFilterMode filter, const SkMatrix& inverseLocal);
    ~ImageShader() override;

    cairo_pattern_t* makePattern(double alpha) const override;
    bool bakesAlpha() const override { return false; }

private:
    cairo_surface_t* pixels_;
    SkTileMode tile_;
    SkFilterMode filter_;
    SkMatrix inverseLocal_;
};

} // namespace sk_cairo
