#pragma once
// Multi-line text built from runs in text styles, laid out at a width.

#include "modules/skparagraph/include/ParagraphBuilder.h"
#include "ui/KRTTextStyle.h"

#include <memory>
#include <string>

/// A paragraph: reset, append runs, lay out at a width (rebuilt only when
/// the width changes or text was added), then read its measures and paint
/// `paragraph`. Built on the message thread; once laid out and handed over
/// it is only read by the render thread. Every call may allocate.
class KRTParagraph
{
public:
    /// Starts a new empty paragraph; with `withEllipsis` it keeps one line
    /// ending in "…" where the text does not fit.
    void reset(bool withEllipsis);
    /// Adds `text` (UTF-8) in `style`; the paragraph takes the alignment of
    /// the last appended run. Ignored before the first reset.
    void append(const std::string& text, KRTTextStyle style);
    /// Builds and lays out at `width` unless already laid out at that width
    /// with nothing appended since; does nothing while empty.
    void layout(float width);

    std::unique_ptr<skia::textlayout::Paragraph> paragraph;
    std::unique_ptr<skia::textlayout::ParagraphBuilder> builder;
    float lastWidth = 0;
    bool laidOut = false;
    KRTAlign align = KRTAlignCentre;
    bool empty = true;
};
