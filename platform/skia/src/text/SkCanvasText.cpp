// The canvas's text drawing: glyph outlines filled as one path per blob, so
// text takes the same clip, transform, anti-aliasing, shader and layers as
// every other shape.
#include "include/core/SkCanvas.h"
#include "include/core/SkFiniteCheck.h"
#include "include/core/SkTextBlob.h"
#include "include/core/SkTextSizeProbe.h"

#include <cmath>

void SkCanvas::drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint)
{
    if (!blob) return;
    if (!std::isfinite(x) || !std::isfinite(y))
    {
        SkFiniteCheck::report("SkCanvas::drawTextBlob");
        return;
    }
    const SkTextSizeProbe::Handler probe = SkTextSizeProbe::handler();
    // A glyph's height is measured along the transformed vertical axis.
    const float vertical = probe ? std::hypot(ctm_.getSkewX(), ctm_.getScaleY()) : 0.0f;
    SkPath all;
    SkPath glyph;
    for (const auto& run : blob->runs())
    {
        if (probe && !run->glyphs.empty()) probe(run->font.getSize() * vertical);
        for (size_t i = 0; i < run->glyphs.size(); ++i)
        {
            if (!run->font.getPath(run->glyphs[i], &glyph)) continue;
            const SkPoint p = run->positions[i];
            all.addPath(glyph, SkMatrix::Translate(x + p.fX, y + p.fY));
        }
    }
    if (!all.isEmpty()) drawPath(all, paint);
}

void SkCanvas::drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                              const SkFont& font, const SkPaint& paint)
{
    sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText(text, byteLength, font, encoding);
    drawTextBlob(blob.get(), x, y, paint);
}
