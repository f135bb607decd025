#pragma once
// Immutable pixel images: decoded files and surface snapshots.

#include "include/core/SkData.h"
#include "include/core/SkImageInfo.h"
#include "include/core/SkMatrix.h"
#include "include/core/SkSamplingOptions.h"
#include "include/core/SkShader.h"
#include "include/core/SkTileMode.h"

struct _cairo_surface;

/// An immutable image in the native premultiplied pixel order. Shareable
/// between threads; drawing reads it only.
class SkImage : public SkRefCnt
{
public:
    ~SkImage() override;

    /// Decodes a PNG or JPEG file held in `encoded`. Returns null for any
    /// other format, for corrupt or truncated data and for images larger
    /// than 16384 pixels on a side; never crashes on bad bytes. Allocates.
    static sk_sp<SkImage> MakeFromEncoded(sk_sp<SkData> encoded);

    int width() const;
    int height() const;
    SkISize dimensions() const { return {width(), height()}; }
    /// Premultiplied, native order.
    SkImageInfo imageInfo() const { return SkImageInfo::MakeN32Premul(width(), height()); }

    /// A shader that draws this image tiled by (tmx, tmy) with the given
    /// sampling; `localMatrix` maps image pixels to the drawing's local
    /// units (scale 0.25 shows a pixel as a quarter unit). Null when the
    /// two tile modes differ or the local matrix is not finite or not invertible.
    sk_sp<SkShader> makeShader(SkTileMode tmx, SkTileMode tmy, const SkSamplingOptions& sampling,
                               const SkMatrix* localMatrix = nullptr) const;

    /// The drawing layer's own handle on the pixels (an image surface).
    _cairo_surface* cairoSurface() const { return surface_; }
    /// Adopts a pixel surface made by the drawing layer (one reference).
    explicit SkImage(_cairo_surface* adopted) : surface_(adopted) {}

private:
    _cairo_surface* surface_;
};
