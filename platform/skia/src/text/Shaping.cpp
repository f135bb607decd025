/*
 * Wraps HarfBuzz and FriBidi into the analyses a shaper needs. bidiLevels and scripts give one
 * value per UTF-8 byte, which callers cut into runs; visualOrder turns run levels into drawing
 * order; shapeRange turns one byte range with one font, direction, script and language into
 * positioned glyphs. No state is kept between calls except the lock that serialises language
 * lookups.
 */
#include "text/Shaping.h"

#include "text/Face.h"

#include <fribidi.h>

#include <algorithm>
#include <mutex>

namespace sk_text
{
namespace
{
// HarfBuzz publishes new language entries in a process-wide list with its
// own atomics; taking them through one lock also orders them for race
// checkers that cannot see inside the library.
hb_language_t language(const char* tag)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    // A null tag falls back to "en"; the length -1 tells HarfBuzz the tag is NUL-terminated.
    return hb_language_from_string(tag ? tag : "en", -1);
}
} // namespace

void shapeRange(const SkFont& font, const char* text, size_t length, size_t start, size_t end, bool rightToLeft,
                hb_script_t script, const char* language, const std::vector<hb_feature_t>& features,
                std::vector<ShapedGlyph>* out)
{
    // Cleared first so every early return below leaves an empty result.
    out->clear();
    const SkTypeface* tf = font.getTypefaceOrDefault();
    // An empty range, or one that runs past the text, yields no glyphs.
    if (!tf || end <= start || end > length) return;
    const Face& face = tf->face();
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text is added with only [start, end) as the item, so neighbouring bytes give
    // shaping context and glyph clusters come out as byte offsets into the whole text.
    hb_buffer_add_utf8(buffer, text, int(length), unsigned(start), int(end - start));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_language(buffer, sk_text::language(language));
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_shape(face.hbFont, buffer, features.data(), unsigned(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Font units to canvas units: size 16 with 2048 units per em gives s = 1/128. Horizontal
    // values also take the face's width scale and the font's scaleX.
    const float s = font.getSize() / float(face.upem);
    const float sx = s * face.widthScale * font.getScaleX();
    out->reserve(count);
    for (unsigned i = 0; i < count; ++i)
        out->push_back({SkGlyphID(info[i].codepoint), pos[i].x_offset * sx, -pos[i].y_offset * s,
                        pos[i].x_advance * sx, -pos[i].y_advance * s, info[i].cluster});
    hb_buffer_destroy(buffer);
}

std::vector<uint8_t> bidiLevels(const char* text, size_t length, uint8_t level)
{
    std::vector<FriBidiChar> chars;
    std::vector<size_t> firstByte;
    for (size_t i = 0; i < length;)
    {
        firstByte.push_back(i);
        chars.push_back(FriBidiChar(nextUtf8(text, length, &i)));
    }
    firstByte.push_back(length);
    // The result when the text is empty or FriBidi fails: every byte at 1 for a forced
    // right-to-left paragraph, else 0.
    std::vector<uint8_t> out(length, level == 1 ? 1 : 0);
    if (chars.empty()) return out;
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    fribidi_get_bidi_types(chars.data(), FriBidiStrIndex(chars.size()), types.data());
    fribidi_get_bracket_types(chars.data(), FriBidiStrIndex(chars.size()), types.data(), brackets.data());
    // Any level other than 0 or 1 becomes FRIBIDI_PAR_ON, which lets FriBidi take the direction
    // from the first strong character.
    FriBidiParType direction = level == 0 ? FRIBIDI_PAR_LTR : level == 1 ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(chars.size()), &direction,
                                             levels.data()))
        return out;
    // Each code point's level is copied to every one of its bytes, so a three-byte character fills
    // three entries.
    for (size_t c = 0; c < chars.size(); ++c)
        for (size_t b = firstByte[c]; b < firstByte[c + 1]; ++b) out[b] = uint8_t(levels[c]);
    return out;
}

std::vector<size_t> visualOrder(const std::vector<uint8_t>& levels)
{
    std::vector<size_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // lowestOdd stays at 255 when no level is odd, so the loop below never runs and the order
    // stays left to right.
    uint8_t highest = 0, lowestOdd = 255;
    for (uint8_t l : levels)
    {
        highest = std::max(highest, l);
        if (l & 1) lowestOdd = std::min(lowestOdd, l);
    }
    // Levels [0,1,1,2] reverse run 3 alone at level 2, then runs 1..3 at level 1, giving order
    // [0,3,2,1].
    for (int lvl = highest; lvl >= int(lowestOdd) && lvl > 0; --lvl)
        for (size_t i = 0; i < order.size();)
        {
            if (levels[order[i]] < lvl)
            {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && levels[order[j]] >= lvl) ++j;
            std::reverse(order.begin() + long(i), order.begin() + long(j));
            i = j;
        }
    return order;
}

std::vector<hb_script_t> scripts(const char* text, size_t length, hb_script_t fallback)
{
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> out(length, HB_SCRIPT_INVALID);
    hb_script_t current = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < length;)
    {
        const size_t first = i;
        const hb_script_t sc = hb_unicode_script(unicode, hb_codepoint_t(nextUtf8(text, length, &i)));
        // Common, inherited and unknown characters keep the last real script; any before the first
        // real one stay invalid for the pass below.
        if (sc != HB_SCRIPT_COMMON && sc != HB_SCRIPT_INHERITED && sc != HB_SCRIPT_UNKNOWN) current = sc;
        for (size_t b = first; b < i; ++b) out[b] = current;
    }
    // Leading common characters join the first real script.
    hb_script_t next = fallback;
    // The backward pass gives those leading bytes the next real script, or the fallback when the
    // text has none: "1 abc" becomes all Latin.
    for (size_t b = length; b-- > 0;)
    {
        if (out[b] == HB_SCRIPT_INVALID) out[b] = next;
        else next = out[b];
    }
    return out;
}
} // namespace sk_text
