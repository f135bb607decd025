/*
 * Wraps a decoded cairo pixel surface as an image. The image holds one reference to the surface
 * and releases it on destruction. It reads its size from the surface and can turn it into a
 * pattern shader.
 */
#include "include/core/SkImage.h"

#include "ImageDecoder.h"
#include "ImageShader.h"

SkImage::~SkImage() { cairo_surface_destroy(surface_); }

int SkImage::width() const { return cairo_image_surface_get_width(surface_); }
int SkImage::height() const { return cairo_image_surface_get_height(surface_); }

sk_sp<SkImage> SkImage::MakeFromEncoded(sk_sp<SkData> encoded)
{
    if (!encoded) return nullptr;
    // If decoding fails the surface is null, and so the image is null too.
    cairo_surface_t* pixels = sk_cairo::decodeImage(encoded->bytes(), encoded->size());
    return pixels ? sk_sp<SkImage>(new SkImage(pixels)) : nullptr;
}

sk_sp<SkShader> SkImage::makeShader(SkTileMode tmx, SkTileMode tmy, const SkSamplingOptions& sampling,
                                    const SkMatrix* localMatrix) const
{
    // One tiling for both axes is all the pattern can express.
    if (tmx != tmy) return nullptr;
    SkMatrix inverse;
    // A local matrix that can't be inverted gives no shader; otherwise the shader receives the
    // inverse matrix.
    if (!(localMatrix ? *localMatrix : SkMatrix()).invert(&inverse)) return nullptr;
    return sk_sp<SkShader>(new sk_cairo::ImageShader(surface_, tmx, sampling.filter, inverse));
}
