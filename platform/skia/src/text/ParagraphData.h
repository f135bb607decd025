#pragma once
// What a built paragraph holds: its text, styled runs shaped once, and the
// lines of the last layout.

#include "include/core/SkTextBlob.h"
#include "modules/skparagraph/include/FontCollection.h"
#include "modules/skparagraph/include/ParagraphStyle.h"
#include "text/Shaping.h"

#include <string>
#include <vector>

namespace skia
{
namespace textlayout
{
class ParagraphData
{
public:
    struct StyleRun
    {
        size_t start, end;  // bytes
        TextStyle style;
    };
    // A shaped piece of text: one style, font, direction and script.
    struct Segment
    {
        size_t start, end;  // bytes
        size_t styleIndex;
        SkFont font;
        uint8_t level;
        std::vector<sk_text::ShapedGlyph> glyphs;  // visual order
    };
    struct GlyphRun
    {
        SkFont font;
        SkColor color;
        std::vector<SkGlyphID> glyphs;
        std::vector<SkPoint> positions;  // relative to the line's left end and baseline
    };
    struct CharBox
    {
        size_t cp;          // code point index
        float left, right;  // relative to the line's left end
        bool rtl;
    };
    struct Line
    {
        size_t firstCp, endCp;  // code points [firstCp, endCp)
        float x = 0, top = 0, baseline = 0, height = 0, width = 0;
        std::vector<GlyphRun> runs;
        std::vector<CharBox> boxes;  // visual order
    };

    ParagraphData(const ParagraphStyle& style, sk_sp<FontCollection> fonts, std::string text,
                  std::vector<StyleRun> runs);
    void layout(float width);

    ParagraphStyle style;
    sk_sp<FontCollection> fonts;
    std::string text;
    std::vector<StyleRun> runs;
    // Per code point: first byte, first UTF-16 unit, the value, its advance.
    std::vector<size_t> cpByte;
    std::vector<size_t> cpUtf16;
    std::vector<SkUnichar> cps;
    std::vector<float> advance;
    std::vector<size_t> cpSegment;
    std::vector<Segment> segments;

    float width = 0;
    float height = 0;
    float longest = 0;
    float intrinsic = 0;
    std::vector<Line> lines;

private:
    void shape();
    Line makeLine(size_t first, size_t end, const std::vector<sk_text::ShapedGlyph>* ellipsis,
                  const SkFont* ellipsisFont, SkColor ellipsisColor) const;
    size_t utf16Length() const { return cpUtf16.empty() ? 0 : cpUtf16.back(); }
};
} // namespace textlayout
} // namespace skia
