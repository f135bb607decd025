/*
 * Implements SkFont's measuring and outline queries over the typeface's Face. When the font has no
 * typeface, the process default is used; when even that is missing, results are zero or empty.
 * Sizes convert font units to canvas units as size over units per em. Text queries decode the
 * input to one code point per glyph with no shaping, map each through the typeface's character
 * map, and then sum advances or join glyph extents; getPath supplies the outlines that canvas text
 * drawing fills.
 */
#include "include/core/SkFont.h"

#include "text/Face.h"

#include <cmath>
#include <vector>

namespace
{
// Code points of the text, one per glyph of unshaped drawing.
std::vector<SkUnichar> decode(const void* text, size_t length, SkTextEncoding encoding)
{
    std::vector<SkUnichar> out;
    // Null text decodes to no code points, so textToGlyphs reports zero.
    if (!text) return out;
    switch (encoding)
    {
    case SkTextEncoding::kUTF8:
    {
        const auto* s = static_cast<const char*>(text);
        for (size_t i = 0; i < length;) out.push_back(sk_text::nextUtf8(s, length, &i));
        break;
    }
    case SkTextEncoding::kUTF16:
    {
        const auto* s = static_cast<const uint16_t*>(text);
        // An odd trailing byte is ignored.
        const size_t n = length / 2;
        for (size_t i = 0; i < n; ++i)
        {
            uint32_t u = s[i];
            // A valid surrogate pair joins into one code point: 0xD83D 0xDE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is passed through as it is.
            if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
                u = 0x10000 + ((u - 0xD800) << 10) + (s[++i] - 0xDC00);
            out.push_back(SkUnichar(u));
        }
        break;
    }
    case SkTextEncoding::kUTF32:
    {
        const auto* s = static_cast<const int32_t*>(text);
        // Trailing bytes that do not fill a whole four-byte unit are dropped.
        out.assign(s, s + length / 4);
        break;
    }
    case SkTextEncoding::kGlyphID:
        // Glyph IDs have no code points; textToGlyphs handles that encoding before decoding.
        break;
    }
    return out;
}
} // namespace

SkFont::SkFont() = default;

SkFont::SkFont(sk_sp<SkTypeface> typeface, SkScalar size) : typeface_(std::move(typeface)) { setSize(size); }

void SkFont::setSize(SkScalar size)
{
    // Non-finite or negative sizes are ignored and the previous size is kept.
    if (std::isfinite(size) && size >= 0) size_ = size;
}

SkTypeface* SkFont::getTypefaceOrDefault() const
{
    return typeface_ ? typeface_.get() : sk_text::defaultTypeface();
}

SkScalar SkFont::getMetrics(SkFontMetrics* metrics) const
{
    SkFontMetrics m;
    const SkTypeface* tf = getTypefaceOrDefault();
    if (!tf)
    {
        if (metrics) *metrics = m;
        return 0;
    }
    const sk_text::Face& face = tf->face();
    const float s = size_ / float(face.upem);
    const float sx = s * face.widthScale * scaleX_;
    // Reads an OpenType metric in font units, or the fallback when the font does not give it.
    auto get = [&](hb_ot_metrics_tag_t tag, float fallback) {
        hb_position_t v = 0;
        return hb_ot_metrics_get_position(face.hbFont, tag, &v) ? float(v) : fallback;
    };
    const float ascender = get(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, face.upem * 0.8f);
    const float descender = get(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -face.upem * 0.2f);
    const float gap = get(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, 0);
    float cap = get(HB_OT_METRICS_TAG_CAP_HEIGHT, 0);
    if (cap <= 0)
    {
        // Fonts without the measure: the height of a capital H, else 70 % of the ascent.
        hb_codepoint_t h = 0;
        hb_glyph_extents_t e{};
        if (hb_font_get_nominal_glyph(face.hbFont, 'H', &h) && hb_font_get_glyph_extents(face.hbFont, h, &e))
            cap = float(e.y_bearing);
        if (cap <= 0) cap = ascender * 0.7f;
    }
    // Y grows downward, so the ascender becomes a negative ascent. With 1000 units per em, size
    // 10, ascender 800, descender -200 and no gap, fAscent is -8, fDescent is 2 and the call
    // returns 10.
    m.fAscent = -ascender * s;
    m.fDescent = -descender * s;
    m.fLeading = gap * s;
    m.fTop = m.fAscent;
    m.fBottom = m.fDescent;
    m.fCapHeight = cap * s;
    m.fXHeight = get(HB_OT_METRICS_TAG_X_HEIGHT, cap * 0.7f) * s;
    m.fAvgCharWidth = face.upem * 0.5f * sx;
    m.fMaxCharWidth = face.upem * sx;
    m.fUnderlineThickness = get(HB_OT_METRICS_TAG_UNDERLINE_SIZE, face.upem / 20.0f) * s;
    // The offset is negated for the same downward y, so a position below the baseline comes out
    // positive.
    m.fUnderlinePosition = -get(HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -face.upem / 10.0f) * s;
    if (metrics) *metrics = m;
    // The returned value is the line spacing: descent minus ascent plus leading.
    return m.fDescent - m.fAscent + m.fLeading;
}

SkGlyphID SkFont::unicharToGlyph(SkUnichar unichar) const
{
    const SkTypeface* tf = getTypefaceOrDefault();
    return tf ? tf->unicharToGlyph(unichar) : 0;
}

int SkFont::textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                         int maxGlyphCount) const
{
    if (encoding == SkTextEncoding::kGlyphID)
    {
        // Glyph IDs are two bytes each. The full count is returned even when glyphs is null or
        // maxGlyphCount is smaller, so callers can size a buffer first.
        const int n = int(byteLength / 2);
        for (int i = 0; glyphs && i < n && i < maxGlyphCount; ++i) glyphs[i] = static_cast<const SkGlyphID*>(text)[i];
        return n;
    }
    const std::vector<SkUnichar> chars = decode(text, byteLength, encoding);
    // Same contract as above: only up to maxGlyphCount are written, but the full count is
    // returned.
    for (size_t i = 0; glyphs && i < chars.size() && int(i) < maxGlyphCount; ++i) glyphs[i] = unicharToGlyph(chars[i]);
    return int(chars.size());
}

void SkFont::getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[]) const
{
    const SkTypeface* tf = getTypefaceOrDefault();
    for (int i = 0; i < count; ++i)
        widths[i] = tf ? tf->face().advanceUnits(glyphs[i]) * size_ * scaleX_ / float(tf->face().upem) : 0;
}

SkScalar SkFont::measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds) const
{
    // Two passes: the first only counts glyphs, and the second fills the sized buffer.
    std::vector<SkGlyphID> glyphs(size_t(textToGlyphs(text, byteLength, encoding, nullptr, 0)));
    textToGlyphs(text, byteLength, encoding, glyphs.data(), int(glyphs.size()));
    const SkTypeface* tf = getTypefaceOrDefault();
    SkScalar x = 0;
    SkRect box = SkRect::MakeEmpty();
    bool any = false;
    for (SkGlyphID g : glyphs)
    {
        if (!tf) break;
        const sk_text::Face& face = tf->face();
        const float s = size_ / float(face.upem);
        hb_glyph_extents_t e{};
        // Only glyphs with ink widen the bounds; a space with zero width still advances x but adds
        // no box.
        if (bounds && hb_font_get_glyph_extents(face.hbFont, g, &e) && e.width != 0)
        {
            const float sx = s * face.widthScale * scaleX_;
            SkRect r = SkRect::MakeLTRB(x + e.x_bearing * sx, -e.y_bearing * s, x + (e.x_bearing + e.width) * sx,
                                        -(e.y_bearing + e.height) * s);
            // A negative width would give left past right, so the edges are swapped to keep the
            // rectangle ordered.
            if (r.fLeft > r.fRight) std::swap(r.fLeft, r.fRight);
            // The first inked glyph sets the box, so the bounds do not have to include the origin.
            if (!any) box = r;
            else box.join(r);
            any = true;
        }
        x += face.advanceUnits(g) * s * scaleX_;
    }
    if (bounds) *bounds = box;
    return x;
}

bool SkFont::getPath(SkGlyphID glyph, SkPath* path) const
{
    if (!path) return false;
    const SkTypeface* tf = getTypefaceOrDefault();
    if (!tf)
    {
        path->reset();
        return false;
    }
    // The outline comes at the font's size. Horizontal scale and skew are applied afterwards as x'
    // = scaleX·x + skewX·y, and skipped when both are neutral.
    const bool has = tf->face().outline(glyph, size_, path);
    if (has && (scaleX_ != 1 || skewX_ != 0))
    {
        SkMatrix m;
        m.setAll(scaleX_, skewX_, 0, 0, 1, 0, 0, 0, 1);
        path->transform(m);
    }
    return has;
}
