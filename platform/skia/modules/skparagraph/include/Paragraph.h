#pragma once
// A laid-out paragraph: lines of shaped text.

#include "include/core/SkCanvas.h"
#include "modules/skparagraph/include/DartTypes.h"

#include <memory>
#include <vector>

namespace skia
{
namespace textlayout
{
class ParagraphData;

/// Text with styled runs, shaped once when built and broken into lines by
/// layout(). Lines break after spaces, at ideographs and at line feeds; a
/// word wider than the width is broken between characters. Text indices of
/// the query functions count UTF-16 units. Built and laid out on one thread;
/// a laid-out paragraph may then be painted and queried from another
/// (nothing changes it but layout).
class Paragraph
{
public:
    explicit Paragraph(std::unique_ptr<ParagraphData> data);
    ~Paragraph();

    /// Breaks the text into lines of at most `width` (non-finite or negative
    /// widths count as unlimited and 0).
    void layout(SkScalar width);
    /// Sets the alignment the next layout uses.
    void updateTextAlign(TextAlign align);
    /// Draws the lines with the paragraph's top-left corner at (x, y).
    void paint(SkCanvas* canvas, SkScalar x, SkScalar y);

    SkScalar getHeight() const;
    SkScalar getMaxWidth() const;
    /// Width of the widest line, trailing spaces excluded.
    SkScalar getLongestLine() const;
    /// Width of the text on one line.
    SkScalar getMaxIntrinsicWidth() const;
    size_t lineNumber() const;
    /// Ascent of the first line (distance from the top to its baseline).
    SkScalar getAlphabeticBaseline() const;

    /// Boxes around the text of [start, end) (UTF-16 units), one per line
    /// and direction piece, each spanning its line's height.
    std::vector<TextBox> getRectsForRange(unsigned start, unsigned end, RectHeightStyle heightStyle,
                                          RectWidthStyle widthStyle);
    /// The text index nearest to a point (UTF-16 units).
    PositionWithAffinity getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy);
    /// The word around `offset` (UTF-16 units); a space or sign on its own.
    SkRange<size_t> getWordBoundary(unsigned offset);

private:
    std::unique_ptr<ParagraphData> d_;
};
} // namespace textlayout
} // namespace skia
