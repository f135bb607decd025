#pragma once
// One shaping call of HarfBuzz over a byte range of a text, shared by the
// shaper and the paragraph layout.

#include "include/core/SkFont.h"

#include <hb.h>

#include <vector>

namespace sk_text
{
/// One positioned glyph, canvas units at the font's size, y down.
struct ShapedGlyph
{
    SkGlyphID glyph;
    float offsetX, offsetY;    ///< from the pen position
    float advanceX, advanceY;  ///< pen movement
    uint32_t cluster;          ///< byte offset in the whole text
};

/// Shapes bytes [start, end) of `text` (the bytes around give context) in
/// visual order: right to left runs come out reversed, as drawn.
/// `features` use byte offsets of the whole text. Thread-safe.
void shapeRange(const SkFont& font, const char* text, size_t length, size_t start, size_t end, bool rightToLeft,
                hb_script_t script, const char* language, const std::vector<hb_feature_t>& features,
                std::vector<ShapedGlyph>* out);

/// Bidirectional embedding level of every byte of UTF-8 text; `level` 0
/// or 1 forces the paragraph direction, anything else takes it from the
/// first strong character (left to right when there is none).
std::vector<uint8_t> bidiLevels(const char* text, size_t length, uint8_t level);

/// The visual order of runs with the given embedding levels (rule L2:
/// every sequence at or above each odd level is reversed, highest first);
/// returns run indices from left to right.
std::vector<size_t> visualOrder(const std::vector<uint8_t>& levels);

/// Script of every byte: common and inherited characters take the script
/// of the run they are in (the one before, or the first one after).
std::vector<hb_script_t> scripts(const char* text, size_t length, hb_script_t fallback);
} // namespace sk_text
