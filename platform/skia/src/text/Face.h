#pragma once
// The font data behind an SkTypeface: HarfBuzz objects made once and then
// only read, so that shaping, measuring and outlines need no lock.

#include "include/core/SkFontArguments.h"
#include "include/core/SkFontStyle.h"
#include "include/core/SkPath.h"
#include "include/core/SkString.h"
#include "include/core/SkTypeface.h"

#include <hb.h>
#include <hb-ot.h>

#include <vector>

namespace sk_text
{
/// One face of a font at one variation position. Immutable after make().
struct Face
{
    ~Face();

    /// Loads face `index` of `data` (FreeType checks that it is a font and
    /// names it); `coords` are applied as in SkTypeface::makeClone. Null when
    /// the bytes are no font or the face does not exist.
    static std::unique_ptr<Face> make(sk_sp<SkData> data, int index,
                                      const SkFontArguments::VariationPosition::Coordinate* coords, int count);

    /// Glyph advance in font units, width emulation applied.
    float advanceUnits(hb_codepoint_t glyph) const;
    /// The glyph's outline at `size` canvas units per em, y down.
    bool outline(hb_codepoint_t glyph, float size, SkPath* path) const;

    sk_sp<SkData> data;
    int index = 0;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;  // scale = units per em, immutable
    int upem = 1000;
    float widthScale = 1;         // 'wdth' emulation for fonts without the axis
    std::vector<SkFontArguments::VariationPosition::Coordinate> position;
    SkString family;
    SkFontStyle style;
};

/// The typeface an SkFont without one uses: the system's sans-serif.
/// Never null unless the system has no font at all.
SkTypeface* defaultTypeface();

/// Decodes one code point of UTF-8 at `*i` (advancing it); malformed bytes
/// give U+FFFD and advance by one.
SkUnichar nextUtf8(const char* text, size_t length, size_t* i);
} // namespace sk_text
