/*
 * Builds a Skia font for a text style and orders styles field by field, so styles can serve as
 * ordered cache keys.
 */
#include "ui/KRTTextStyle.h"

SkFont KRTTextStyle::getFont() const
{
    SkFont font;
    if (sk_sp<SkTypeface> t = KRTTypefaceFind(typeface)) font.setTypeface(std::move(t));
    font.setSize(size);
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    return font;
}

bool KRTTextStyle::operator<(const KRTTextStyle& o) const
{
    if (typeface != o.typeface) return typeface < o.typeface;
    // Sizes are tested with < both ways, so equal sizes fall through to colour.
    if (size < o.size) return true;
    if (o.size < size) return false;
    if (colour != o.colour) return colour < o.colour;
    return align < o.align;
}
