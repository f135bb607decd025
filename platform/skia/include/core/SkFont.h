#pragma once
// A typeface at a size, with how its glyphs are to be drawn.

#include "include/core/SkFontMetrics.h"
#include "include/core/SkFontTypes.h"
#include "include/core/SkPath.h"
#include "include/core/SkRect.h"
#include "include/core/SkTypeface.h"

/// A typeface, a size in canvas units and rendering options. A value; an
/// empty typeface means the default typeface (the system's sans-serif).
/// Outlines are never hinted; glyphs are placed at fractional positions.
/// Edging and hinting are kept as set but do not change drawing: glyphs
/// are filled outlines, anti-aliased as the paint says.
/// Measuring and outlines allocate and may run on any thread.
class SkFont
{
public:
    enum class Edging
    {
        kAlias,
        kAntiAlias,
        kSubpixelAntiAlias,
    };

    SkFont();
    SkFont(sk_sp<SkTypeface> typeface, SkScalar size);
    explicit SkFont(sk_sp<SkTypeface> typeface) : SkFont(std::move(typeface), 12) {}

    void setTypeface(sk_sp<SkTypeface> typeface) { typeface_ = std::move(typeface); }
    /// The typeface set (may be null: the default typeface is used).
    SkTypeface* getTypeface() const { return typeface_.get(); }
    sk_sp<SkTypeface> refTypeface() const { return typeface_; }
    /// The typeface glyphs come from: the set one or the default one.
    SkTypeface* getTypefaceOrDefault() const;
    /// Size in canvas units; negative or non-finite sizes are ignored.
    void setSize(SkScalar size);
    SkScalar getSize() const { return size_; }
    void setScaleX(SkScalar scale) { scaleX_ = scale; }
    SkScalar getScaleX() const { return scaleX_; }
    void setSkewX(SkScalar skew) { skewX_ = skew; }
    SkScalar getSkewX() const { return skewX_; }
    void setEdging(Edging edging) { edging_ = edging; }
    Edging getEdging() const { return edging_; }
    void setHinting(SkFontHinting hinting) { hinting_ = hinting; }
    SkFontHinting getHinting() const { return hinting_; }
    void setSubpixel(bool subpixel) { subpixel_ = subpixel; }
    bool isSubpixel() const { return subpixel_; }

    /// Fills `metrics` (when not null); returns the recommended line spacing.
    SkScalar getMetrics(SkFontMetrics* metrics) const;
    /// Sum of the advances of the text's glyphs, unshaped (one glyph per
    /// code point from the character map; invalid UTF-8 bytes count as
    /// missing glyphs). `bounds` receives the union of the glyph boxes.
    SkScalar measureText(const void* text, size_t byteLength, SkTextEncoding encoding,
                         SkRect* bounds = nullptr) const;
    /// The outline of a glyph at this size, origin at the pen position;
    /// false (and an empty path) when the glyph has no outline.
    bool getPath(SkGlyphID glyph, SkPath* path) const;
    /// The glyph of a code point (0 when missing).
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    /// Horizontal advance of each glyph, in canvas units.
    void getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[]) const;
    /// Converts text to glyphs; returns the glyph count (fills at most
    /// `maxGlyphCount` when `glyphs` is not null).
    int textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                     int maxGlyphCount) const;

private:
    sk_sp<SkTypeface> typeface_;
    SkScalar size_ = 12;
    SkScalar scaleX_ = 1;
    SkScalar skewX_ = 0;
    Edging edging_ = Edging::kAntiAlias;
    SkFontHinting hinting_ = SkFontHinting::kNormal;
    bool subpixel_ = false;
};
