/*
 * Turns an image surface into a Cairo surface pattern for the canvas. The shader holds its own
 * reference to the pixels for as long as it lives, and each makePattern call builds a new pattern
 * from them.
 */
#include "ImageShader.h"

#include "CairoBridge.h"

namespace sk_cairo
{

ImageShader::ImageShader(cairo_surface_t* pixels, SkTileMode tile, SkFilterMode filter, const SkMatrix& inverseLocal)
    : pixels_(cairo_surface_reference(pixels)), tile_(tile), filter_(filter), inverseLocal_(inverseLocal)
{
}

ImageShader::~ImageShader() { cairo_surface_destroy(pixels_); }

// The alpha argument is ignored because bakesAlpha() is false, so the canvas applies the paint's
// alpha through a mask instead.
cairo_pattern_t* ImageShader::makePattern(double) const
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels_);
    // Only kRepeat tiles the image; every other tile mode pads by extending the edge pixels.
    cairo_pattern_set_extend(pattern, tile_ == SkTileMode::kRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, filter_ == SkFilterMode::kNearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    const cairo_matrix_t m = toCairo(inverseLocal_);
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
}

} // namespace sk_cairo
