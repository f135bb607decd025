/*
 * Turns styled UTF-8 text into positioned glyph lines and answers geometry queries about them. The
 * builder appends text and records one style run per addText call; Build hands the text and runs
 * to ParagraphData, which shapes once: it decodes code points, picks a font per code point with
 * fallback, splits segments where style, font, bidi level or script changes, shapes each segment
 * and gives every code point its advance. layout() then breaks lines against a width, or cuts a
 * single ellipsized line, builds each Line's glyph runs and character boxes, and positions lines
 * by alignment. Paint and the hit-testing queries read only the lines from the last layout(),
 * mapping code points to UTF-16 offsets through cpUtf16.
 */
#include "modules/skparagraph/include/Paragraph.h"
#include "modules/skparagraph/include/ParagraphBuilder.h"
#include "modules/skparagraph/include/TypefaceFontProvider.h"

#include "text/Face.h"
#include "text/ParagraphData.h"

#include <algorithm>
#include <cmath>

namespace skia
{
namespace textlayout
{
namespace
{
// The no-break space counts as a space, so it is trimmed at line ends and takes no width there.
bool isSpace(SkUnichar u) { return u == ' ' || u == '\t' || u == 0x3000 || u == 0x2009 || u == 0xA0; }
// A space a line may break at: every space but the no-break space, which
// keeps a number and its unit on one line.
bool isBreakingSpace(SkUnichar u) { return isSpace(u) && u != 0xA0; }
bool isLineFeed(SkUnichar u) { return u == '\n' || u == 0x2029 || u == 0x2028; }
// Ideographs, kana and Hangul may break anywhere.
bool breaksAnywhere(SkUnichar u) { return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF); }
// ASCII letters, digits, underscore and apostrophe, and any other code point outside the spaces,
// line feeds, the U+2000–U+206F punctuation block and the U+3000–U+303F CJK symbol block.
bool isWordChar(SkUnichar u)
{
    if (u < 128) return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '\'';
    return !isSpace(u) && !isLineFeed(u) && !(u >= 0x2000 && u <= 0x206F) && !(u >= 0x3000 && u <= 0x303F);
}

// Example: U+20AC is written as E2 82 AC. Callers pass only values up to U+10FFFF.
void appendUtf8(std::string* out, uint32_t u)
{
    if (u < 0x80) out->push_back(char(u));
    else if (u < 0x800) { out->push_back(char(0xC0 | (u >> 6))); out->push_back(char(0x80 | (u & 0x3F))); }
    else if (u < 0x10000)
    {
        out->push_back(char(0xE0 | (u >> 12)));
        out->push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out->push_back(char(0x80 | (u & 0x3F)));
    }
    else
    {
        out->push_back(char(0xF0 | (u >> 18)));
        out->push_back(char(0x80 | ((u >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out->push_back(char(0x80 | (u & 0x3F)));
    }
}

std::string toUtf8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        uint32_t u = s[i];
        // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600. Any unpaired surrogate becomes U+FFFD.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            u = 0x10000 + ((u - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (u >= 0xD800 && u < 0xE000)
            u = 0xFFFD;
        appendUtf8(&out, u);
    }
    return out;
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

void ParagraphStyle::setEllipsis(const std::u16string& ellipsis) { ellipsis_ = SkString(toUtf8(ellipsis)); }

// ---- fonts -----------------------------------------------------------------

size_t TypefaceFontProvider::registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias)
{
    std::lock_guard<std::mutex> hold(lock_);
    // A null typeface is ignored, and an alias already in the map is replaced; the return value
    // counts distinct aliases either way.
    if (typeface) aliases_[alias.c_str()] = std::move(typeface);
    return aliases_.size();
}

size_t TypefaceFontProvider::registerTypeface(sk_sp<SkTypeface> typeface)
{
    SkString family;
    // Registers under the typeface's own family name; a null typeface adds nothing.
    if (typeface) typeface->getFamilyName(&family);
    return registerTypeface(std::move(typeface), family);
}

// The requested style is ignored: only an exact alias match returns a typeface.
sk_sp<SkTypeface> TypefaceFontProvider::onMatchFamilyStyle(const char familyName[], const SkFontStyle&) const
{
    if (!familyName) return nullptr;
    std::lock_guard<std::mutex> hold(lock_);
    auto it = aliases_.find(familyName);
    return it == aliases_.end() ? nullptr : it->second;
}

std::vector<sk_sp<SkTypeface>> FontCollection::findTypefaces(const std::vector<SkString>& families,
                                                             SkFontStyle style) const
{
    std::vector<sk_sp<SkTypeface>> out;
    for (const SkString& family : families)
    {
        // The asset manager is tried before the default one; families neither matches are dropped,
        // and the rest keep their order.
        sk_sp<SkTypeface> t = asset_ ? asset_->matchFamilyStyle(family.c_str(), style) : nullptr;
        if (!t && default_) t = default_->matchFamilyStyle(family.c_str(), style);
        if (t) out.push_back(std::move(t));
    }
    return out;
}

sk_sp<SkTypeface> FontCollection::defaultFallback(SkUnichar unichar, SkFontStyle style, const char* locale) const
{
    if (!default_) return nullptr;
    const char* langs[] = {locale};
    // With no locale, zero languages are passed, so the array entry is not read.
    return default_->matchFamilyStyleCharacter(nullptr, style, langs, locale ? 1 : 0, unichar);
}

// ---- builder ---------------------------------------------------------------

ParagraphBuilder::ParagraphBuilder(const ParagraphStyle& style, sk_sp<FontCollection> fonts)
    : paragraphStyle_(style), fonts_(std::move(fonts))
{
}

std::unique_ptr<ParagraphBuilder> ParagraphBuilder::make(const ParagraphStyle& style, sk_sp<FontCollection> fonts)
{
    return std::unique_ptr<ParagraphBuilder>(new ParagraphBuilder(style, std::move(fonts)));
}

void ParagraphBuilder::pushStyle(const TextStyle& style) { stack_.push_back(style); }

void ParagraphBuilder::pop()
{
    if (!stack_.empty()) stack_.pop_back();
}

TextStyle ParagraphBuilder::peekStyle() const
{
    return stack_.empty() ? paragraphStyle_.getTextStyle() : stack_.back();
}

void ParagraphBuilder::addText(const char* text)
{
    if (text) addText(text, std::char_traits<char>::length(text));
}

void ParagraphBuilder::addText(const char* text, size_t length)
{
    // Empty text adds no run, so runs stay contiguous, in byte order and never empty.
    if (!text || !length) return;
    const size_t start = text_.size();
    text_.append(text, length);
    // Each run takes the style on top of the stack at the time of the call.
    runs_.push_back({start, text_.size(), peekStyle()});
}

void ParagraphBuilder::addText(const std::u16string& text)
{
    const std::string utf8 = toUtf8(text);
    addText(utf8.data(), utf8.size());
}

// The builder keeps its text and runs, so a later Build includes everything added so far.
std::unique_ptr<Paragraph> ParagraphBuilder::Build()
{
    std::vector<ParagraphData::StyleRun> runs;
    for (const Run& r : runs_) runs.push_back({r.start, r.end, r.style});
    return std::make_unique<Paragraph>(std::make_unique<ParagraphData>(paragraphStyle_, fonts_, text_, runs));
}

// ---- shaping ---------------------------------------------------------------

ParagraphData::ParagraphData(const ParagraphStyle& s, sk_sp<FontCollection> f, std::string t,
                             std::vector<StyleRun> r)
    : style(s), fonts(std::move(f)), text(std::move(t)), runs(std::move(r))
{
    shape();
}

void ParagraphData::shape()
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();)
    {
        // cpByte and cpUtf16 get one entry per code point plus an end entry. Example: "aé😀" gives
        // bytes {0, 1, 3, 7} and UTF-16 offsets {0, 1, 2, 4}.
        cpByte.push_back(i);
        cpUtf16.push_back(units);
        const SkUnichar u = sk_text::nextUtf8(text.data(), text.size(), &i);
        cps.push_back(u);
        units += u >= 0x10000 ? 2 : 1;
    }
    cpByte.push_back(text.size());
    cpUtf16.push_back(units);
    const size_t n = cps.size();
    advance.assign(n, 0);
    cpSegment.assign(n, 0);
    if (n == 0) return;

    // The font of every code point: the style's first family that has it,
    // else a system font that has it, else the first family (missing glyph).
    std::vector<size_t> cpStyle(n, 0);
    std::vector<SkFont> cpFont(n);
    size_t run = 0;
    std::vector<std::vector<sk_sp<SkTypeface>>> families(runs.size());
    for (size_t k = 0; k < runs.size(); ++k)
        families[k] = fonts ? fonts->findTypefaces(runs[k].style.getFontFamilies(), runs[k].style.getFontStyle())
                            : std::vector<sk_sp<SkTypeface>>();
    sk_sp<SkTypeface> lastFallback;
    for (size_t c = 0; c < n; ++c)
    {
        while (run + 1 < runs.size() && cpByte[c] >= runs[run].end) ++run;
        cpStyle[c] = run;
        const TextStyle& ts = runs[run].style;
        const auto& found = families[run];
        sk_sp<SkTypeface> tf = found.empty() ? sk_ref_sp(sk_text::defaultTypeface()) : found.front();
        const SkUnichar u = cps[c];
        // Line feeds, ZWNJ, ZWJ and the combining marks U+0300–U+036F never start a fallback
        // search.
        const bool needsGlyph = !isLineFeed(u) && u != 0x200C && u != 0x200D && !(u >= 0x0300 && u < 0x0370);
        if (needsGlyph && tf && !tf->unicharToGlyph(u))
        {
            sk_sp<SkTypeface> alt;
            for (const auto& t : found)
                if (t->unicharToGlyph(u)) { alt = t; break; }
            // The last fallback font is tried before asking the system again, so a stretch of
            // fallback characters tends to stay in one font and one segment.
            if (!alt && lastFallback && lastFallback->unicharToGlyph(u)) alt = lastFallback;
            if (!alt && fonts) alt = fonts->defaultFallback(u, ts.getFontStyle(), nullptr);
            // With no alternative, the primary font stays and shows its missing glyph.
            if (alt) tf = lastFallback = alt;
        }
        else if (!needsGlyph && c > 0 && cpStyle[c - 1] == run)
            tf = cpFont[c - 1].refTypeface();  // marks and joiners stay with their base
        cpFont[c] = SkFont(tf, ts.getFontSize());
        cpFont[c].setEdging(SkFont::Edging::kAntiAlias);
        cpFont[c].setSubpixel(true);
        cpFont[c].setHinting(SkFontHinting::kNone);
    }

    // Both tables are indexed by byte offset, so they are read below through cpByte. An RTL
    // paragraph starts at bidi level 1.
    const std::vector<uint8_t> levels =
        sk_text::bidiLevels(text.data(), text.size(), style.getTextDirection() == TextDirection::kRtl ? 1 : 0);
    const std::vector<hb_script_t> scripts = sk_text::scripts(text.data(), text.size(), HB_SCRIPT_COMMON);

    size_t first = 0;
    for (size_t c = 1; c <= n; ++c)
    {
        // c == n closes the last segment; any change in run, font, bidi level or script starts a
        // new one. Odd levels are shaped right to left.
        const bool cut = c == n || cpStyle[c] != cpStyle[first] || cpFont[c].getTypeface() != cpFont[first].getTypeface() ||
                         levels[cpByte[c]] != levels[cpByte[first]] || scripts[cpByte[c]] != scripts[cpByte[first]];
        if (!cut) continue;
        Segment seg{cpByte[first], cpByte[c], cpStyle[first], cpFont[first], levels[cpByte[first]], {}};
        sk_text::shapeRange(seg.font, text.data(), text.size(), seg.start, seg.end, seg.level & 1,
                            scripts[cpByte[first]], "en", {}, &seg.glyphs);
        for (size_t k = first; k < c; ++k) cpSegment[k] = segments.size();
        // Each glyph's advance belongs to the code point its cluster starts at.
        for (const auto& g : seg.glyphs)
        {
            // Finds the code point whose bytes hold the cluster. Example: cpByte {0, 1, 3, 7} and
            // cluster 3 give index 3 − 1 = 2. cp < n drops a cluster at the text's end.
            const size_t cp = size_t(std::upper_bound(cpByte.begin(), cpByte.end(), size_t(g.cluster)) - cpByte.begin()) - 1;
            if (cp < n) advance[cp] += g.advanceX;
        }
        segments.push_back(std::move(seg));
        first = c;
    }
    // The single-line width: every advance except line feeds, spaces included.
    for (size_t c = 0; c < n; ++c)
        if (!isLineFeed(cps[c])) intrinsic += advance[c];
}

// ---- layout ----------------------------------------------------------------

ParagraphData::Line ParagraphData::makeLine(size_t first, size_t end, const std::vector<sk_text::ShapedGlyph>* ellipsis,
                                            const SkFont* ellipsisFont, SkColor ellipsisColor) const
{
    Line line;
    line.firstCp = first;
    line.endCp = end;
    // Trailing spaces and the line feed take no width.
    size_t visibleEnd = end;
    while (visibleEnd > first && (isSpace(cps[visibleEnd - 1]) || isLineFeed(cps[visibleEnd - 1]))) --visibleEnd;

    // Pieces of segments on this line, in visual order.
    struct Piece
    {
        size_t segment, firstCp, endCp;
    };
    std::vector<Piece> pieces;
    // Groups consecutive code points of one segment, then reorders the groups by bidi level so x
    // can run left to right.
    for (size_t c = first; c < end;)
    {
        size_t e = c;
        while (e < end && cpSegment[e] == cpSegment[c]) ++e;
        pieces.push_back({cpSegment[c], c, e});
        c = e;
    }
    std::vector<uint8_t> levelOf;
    for (const Piece& p : pieces) levelOf.push_back(segments[p.segment].level);
    std::vector<Piece> visual;
    for (size_t i : sk_text::visualOrder(levelOf)) visual.push_back(pieces[i]);
    pieces = std::move(visual);

    float ascent = 0, descent = 0, leading = 0;
    // Skia ascents are negative, so the minimum is the tallest; descent and leading take the
    // maximum over the line's fonts.
    auto takeMetrics = [&](const SkFont& font) {
        SkFontMetrics m;
        font.getMetrics(&m);
        ascent = std::min(ascent, m.fAscent);
        descent = std::max(descent, m.fDescent);
        leading = std::max(leading, m.fLeading);
    };
    float x = 0;
    for (const Piece& p : pieces)
    {
        const Segment& seg = segments[p.segment];
        takeMetrics(seg.font);
        GlyphRun gr{seg.font, runs[seg.styleIndex].style.getColor(), {}, {}};
        const size_t b0 = cpByte[p.firstCp], b1 = cpByte[p.endCp];
        const bool rtl = seg.level & 1;
        // Character boxes follow the glyphs: each glyph widens its cluster's box.
        std::vector<CharBox> boxes;
        for (const auto& g : seg.glyphs)
        {
            // A segment can span lines, so only glyphs whose cluster starts inside this piece's
            // bytes are placed.
            if (g.cluster < b0 || g.cluster >= b1) continue;
            const size_t cp = size_t(std::upper_bound(cpByte.begin(), cpByte.end(), size_t(g.cluster)) - cpByte.begin()) - 1;
            if ((cp >= visibleEnd && !rtl) || (cp < cps.size() && isLineFeed(cps[cp]))) continue;
            gr.glyphs.push_back(g.glyph);
            gr.positions.push_back({x + g.offsetX, g.offsetY});
            // Glyphs of one cluster widen a single box; x runs on across pieces, so boxes come out
            // in visual order.
            if (!boxes.empty() && boxes.back().cp == cp) boxes.back().right = x + g.advanceX;
            else boxes.push_back({cp, x, x + g.advanceX, rtl});
            x += g.advanceX;
        }
        line.boxes.insert(line.boxes.end(), boxes.begin(), boxes.end());
        if (!gr.glyphs.empty()) line.runs.push_back(std::move(gr));
    }
    // The ellipsis is placed after the last kept glyph and uses its own font's metrics.
    if (ellipsis && ellipsisFont)
    {
        takeMetrics(*ellipsisFont);
        GlyphRun gr{*ellipsisFont, ellipsisColor, {}, {}};
        for (const auto& g : *ellipsis)
        {
            gr.glyphs.push_back(g.glyph);
            gr.positions.push_back({x + g.offsetX, g.offsetY});
            x += g.advanceX;
        }
        line.runs.push_back(std::move(gr));
    }
    // A line with no pieces still takes the metrics of the segment at `first`, or of the last code
    // point past the end, so a trailing empty line has height.
    if (pieces.empty() && !runs.empty())
    {
        const size_t s = first < cps.size() ? cpSegment[std::min(first, cps.size() - 1)] : 0;
        if (s < segments.size()) takeMetrics(segments[s].font);
    }
    // Width without trailing spaces: the extent of the visible boxes.
    float w = 0;
    for (const CharBox& b : line.boxes)
        if (b.cp < visibleEnd) w = std::max(w, b.right);
    // With an ellipsis the width runs to its end; otherwise it is the right edge of the furthest
    // visible box.
    line.width = ellipsis ? x : w;
    line.height = descent - ascent + leading;
    // Example: ascent −12, descent 4 and leading 2 give height 18 and baseline 13, half the
    // leading going above the text.
    line.baseline = -ascent + leading / 2;
    return line;
}

void ParagraphData::layout(float requested)
{
    // Negative widths, NaN and −∞ give 0; +∞ gives 1e9.
    width = std::isfinite(requested) ? std::max(0.0f, requested) : (requested > 0 ? 1e9f : 0.0f);
    lines.clear();
    const size_t n = cps.size();
    // Only the text before the first line feed is laid out, as one line; the rest is not shown.
    if (style.ellipsized())
    {
        size_t end = 0;
        while (end < n && !isLineFeed(cps[end])) ++end;
        float total = 0;
        for (size_t c = 0; c < end; ++c) total += advance[c];
        // Empty first lines never get an ellipsis.
        if (total <= width || end == 0)
            lines.push_back(makeLine(0, end, nullptr, nullptr, 0));
        else
        {
            // The font of the last character kept shapes the ellipsis.
            const SkFont font = segments[cpSegment[0]].font;
            const SkColor color = runs[segments[cpSegment[0]].styleIndex].style.getColor();
            std::vector<sk_text::ShapedGlyph> dots;
            const SkString& e = style.getEllipsis();
            sk_text::shapeRange(font, e.c_str(), e.size(), 0, e.size(), false, HB_SCRIPT_COMMON, "en", {}, &dots);
            float dotsWidth = 0;
            for (const auto& g : dots) dotsWidth += g.advanceX;
            size_t keep = 0;
            float used = 0;
            while (keep < end && used + advance[keep] + dotsWidth <= width) used += advance[keep++];
            while (keep > 0 && isSpace(cps[keep - 1])) --keep;
            const SkFont lastFont = keep ? segments[cpSegment[keep - 1]].font : font;
            const SkColor lastColor = keep ? runs[segments[cpSegment[keep - 1]].styleIndex].style.getColor() : color;
            if (keep) sk_text::shapeRange(lastFont, e.c_str(), e.size(), 0, e.size(), false, HB_SCRIPT_COMMON, "en", {}, &dots);
            lines.push_back(makeLine(0, keep, &dots, &lastFont, lastColor));
        }
    }
    else
    {
        size_t start = 0;
        while (start < n)
        {
            float w = 0;
            size_t breakAt = 0;  // 0: no break opportunity yet
            size_t c = start;
            bool feed = false;
            for (; c < n; ++c)
            {
                if (isLineFeed(cps[c]))
                {
                    feed = true;
                    break;
                }
                // Breaking spaces never overflow a line, so they hang past the width. c > start
                // keeps at least one code point per line, so each pass moves forward.
                if (!isBreakingSpace(cps[c]) && w + advance[c] > width && c > start)
                {
                    // Breaks at the last opportunity if there is one; otherwise the word is cut
                    // where it overflows.
                    if (breakAt > start) c = breakAt;
                    break;
                }
                w += advance[c];
                // A break is allowed after a breaking space, after a character that breaks
                // anywhere, and before one. Example: width 20 and advances of 6 turn "ab cd" into
                // "ab " and "cd".
                if (isBreakingSpace(cps[c]) || breaksAnywhere(cps[c]) ||
                    (c + 1 < n && breaksAnywhere(cps[c + 1])))
                    breakAt = c + 1;
            }
            // The line feed stays on its own line.
            const size_t end = feed ? c + 1 : c;
            lines.push_back(makeLine(start, end, nullptr, nullptr, 0));
            start = end;
        }
        // Text ending in a line feed gets an empty last line for the caret.
        if (n > 0 && isLineFeed(cps[n - 1])) lines.push_back(makeLine(n, n, nullptr, nullptr, 0));
    }
    // Empty text has no runs and so gets no lines at all.
    if (lines.empty() && !runs.empty()) lines.push_back(makeLine(0, 0, nullptr, nullptr, 0));

    height = 0;
    longest = 0;
    const TextAlign align = style.getTextAlign();
    const bool rtl = style.getTextDirection() == TextDirection::kRtl;
    for (Line& line : lines)
    {
        line.top = height;
        height += line.height;
        longest = std::max(longest, line.width);
        // room is negative when a line overflows, such as one long word, which pushes right- or
        // centre-aligned lines left of 0. Any alignment not tested here starts at 0.
        const float room = width - line.width;
        const bool right = align == TextAlign::kRight || (align == TextAlign::kEnd && !rtl) ||
                           (align == TextAlign::kStart && rtl);
        line.x = align == TextAlign::kCenter ? room / 2 : right ? room : 0;
        // A non-finite offset falls back to 0.
        line.x = finiteOr(line.x, 0);
    }
}

// ---- paragraph -------------------------------------------------------------

Paragraph::Paragraph(std::unique_ptr<ParagraphData> data) : d_(std::move(data)) {}
Paragraph::~Paragraph() = default;

// Paint and the queries read only what this call builds; before the first call there are no lines.
void Paragraph::layout(SkScalar width) { d_->layout(width); }
// Line offsets are computed in layout(), so the new alignment shows only after the next layout().
void Paragraph::updateTextAlign(TextAlign align) { d_->style.setTextAlign(align); }

void Paragraph::paint(SkCanvas* canvas, SkScalar x, SkScalar y)
{
    if (!canvas) return;
    for (const auto& line : d_->lines)
        for (const auto& run : line.runs)
        {
            SkTextBlobBuilder builder;
            const auto& buffer = builder.allocRunPos(run.font, int(run.glyphs.size()));
            std::copy(run.glyphs.begin(), run.glyphs.end(), buffer.glyphs);
            std::copy(run.positions.begin(), run.positions.end(), buffer.points());
            SkPaint paint;
            paint.setAntiAlias(true);
            paint.setColor(run.color);
            // One blob per glyph run; glyph positions are relative to the line's offset and
            // baseline.
            canvas->drawTextBlob(builder.make(), x + line.x, y + line.top + line.baseline, paint);
        }
}

SkScalar Paragraph::getHeight() const { return d_->height; }
SkScalar Paragraph::getMaxWidth() const { return d_->width; }
SkScalar Paragraph::getLongestLine() const { return d_->longest; }
SkScalar Paragraph::getMaxIntrinsicWidth() const { return d_->intrinsic; }
size_t Paragraph::lineNumber() const { return d_->lines.size(); }
// The first line starts at 0, so its baseline is also the paragraph's.
SkScalar Paragraph::getAlphabeticBaseline() const { return d_->lines.empty() ? 0 : d_->lines[0].baseline; }

// start and end are UTF-16 offsets; a box is included when its code point starts in [start, end).
// The height and width styles are ignored, and every box spans its full line height.
std::vector<TextBox> Paragraph::getRectsForRange(unsigned start, unsigned end, RectHeightStyle, RectWidthStyle)
{
    std::vector<TextBox> out;
    for (const auto& line : d_->lines)
    {
        bool open = false;
        for (const auto& b : line.boxes)
        {
            const size_t u = d_->cpUtf16[b.cp];
            if (u < start || u >= end)
            {
                open = false;
                continue;
            }
            const SkRect r = SkRect::MakeLTRB(line.x + b.left, line.top, line.x + b.right, line.top + line.height);
            const TextDirection dir = b.rtl ? TextDirection::kRtl : TextDirection::kLtr;
            // Boxes that touch, within 0.01, and share a direction merge into one rectangle.
            if (open && out.back().direction == dir && std::abs(out.back().rect.fRight - r.fLeft) < 0.01f)
                out.back().rect.fRight = r.fRight;
            else
                out.emplace_back(r, dir);
            open = true;
        }
    }
    return out;
}

PositionWithAffinity Paragraph::getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy)
{
    const auto& lines = d_->lines;
    if (lines.empty()) return {0, Affinity::kDownstream};
    size_t li = 0;
    while (li + 1 < lines.size() && dy >= lines[li].top + lines[li].height) ++li;
    const auto& line = lines[li];
    const float x = dx - line.x;
    // Clamping to the code point count keeps the cpUtf16 index inside the table.
    auto unit = [&](size_t cp) { return int32_t(d_->cpUtf16[std::min(cp, d_->cps.size())]); };
    if (line.boxes.empty()) return {unit(line.firstCp), Affinity::kDownstream};
    for (const auto& b : line.boxes)
    {
        if (x >= b.right) continue;
        const bool leftHalf = x < (b.left + b.right) / 2;
        // The left half of an LTR box, or the right half of an RTL one, gives the position before
        // the character; the other half gives the position after it, upstream.
        if (leftHalf != b.rtl) return {unit(b.cp), Affinity::kDownstream};
        return {unit(b.cp + 1), Affinity::kUpstream};
    }
    // Past the right end: after the last visible character of the line.
    size_t last = line.firstCp;
    for (const auto& b : line.boxes) last = std::max(last, b.cp + 1);
    return {unit(last), Affinity::kUpstream};
}

SkRange<size_t> Paragraph::getWordBoundary(unsigned offset)
{
    const auto& units = d_->cpUtf16;
    const size_t n = d_->cps.size();
    if (n == 0) return {0, 0};
    // upper_bound − 1 finds the code point holding the offset, so an offset inside a surrogate
    // pair maps to its code point.
    size_t cp = size_t(std::upper_bound(units.begin(), units.end(), size_t(offset)) - units.begin());
    cp = cp == 0 ? 0 : cp - 1;
    // Offsets at or past the end give an empty range at the end.
    if (cp >= n) return {units[n], units[n]};
    if (!isWordChar(d_->cps[cp])) return {units[cp], units[cp + 1]};
    // Example: in "don't stop", offset 2 widens over the apostrophe to [0, 5).
    size_t a = cp, b = cp;
    while (a > 0 && isWordChar(d_->cps[a - 1])) --a;
    while (b < n && isWordChar(d_->cps[b])) ++b;
    return {units[a], units[b]};
}
} // namespace textlayout
} // namespace skia
