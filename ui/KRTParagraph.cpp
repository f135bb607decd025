/*
 * Wraps Skia's paragraph builder. `reset` starts a fresh builder, `append` pushes one styled run,
 * and `layout` builds the paragraph from all the runs and lays it out. `layout` skips the work
 * when already laid out at the same width with no text appended since.
 */
#include "ui/KRTParagraph.h"

using namespace skia::textlayout;

void KRTParagraph::reset(bool withEllipsis)
{
    laidOut = false;
    align = KRTAlignCentre;
    empty = true;
    ParagraphStyle style;
    if (withEllipsis) style.setEllipsis(SkString("\xE2\x80\xA6"));
    builder = ParagraphBuilder::make(style, GlobalFontCollection());
    paragraph.reset();
}

void KRTParagraph::append(const std::string& text, KRTTextStyle style)
{
    if (!builder) return;
    TextStyle textStyle;
    textStyle.setFontFamilies({SkString(KRTTypefaceAlias(style.typeface))});
    textStyle.setFontSize(style.size);
    textStyle.setColor(style.colour);
    align = style.align;
    builder->pushStyle(textStyle);
    builder->addText(text.data(), text.size());
    builder->pop();
    laidOut = false;
    empty = false;
}

void KRTParagraph::layout(float width)
{
    if (empty || !builder) return;
    // `append` clears `laidOut`, so new text forces a rebuild even at the same width.
    if (laidOut && width == lastWidth) return;
    lastWidth = width;
    laidOut = true;
    paragraph = builder->Build();
    // The builder's style fixed the alignment at reset; the runs decide it.
    paragraph->updateTextAlign(align == KRTAlignRight    ? TextAlign::kRight
                            : align == KRTAlignCentre ? TextAlign::kCenter
                                                      : TextAlign::kLeft);
    paragraph->layout(width);
}
