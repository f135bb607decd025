/*
 * Draws one line of text in a rectangle, either shaped through KRTShapedText with the style's own
 * alignment, or unshaped in one of two fixed typefaces with its cap height centred. The two
 * unshaped entry points differ only in the typeface they pass to a shared helper.
 */
#include "ui/KRTDrawText.h"

#include "ui/KRTShapedText.h"

#include <cstring>

void KRTDrawSimpleString(SkCanvas* canvas, SkRect rect, const char* text, KRTTextStyle style, KRTAlign verticalAlign)
{
    KRTShapedText shaped;
    shaped.shape(text ? text : "", style, {0, 0});
    const SkRect& b = shaped.bounds;
    // In baseline mode the bottom of the shaped bounds sits on the rectangle's bottom. Otherwise
    // the bounds box is centred: with rect top 10, height 20 and bounds top −8, height 10, dy = 10
    // + 8 + 5 = 23, so the box spans 15 to 25.
    const float dy = verticalAlign == KRTAlignRight ? rect.fBottom - b.fBottom
                                                    : rect.fTop - b.fTop + (rect.height() - b.height()) / 2;
    shaped.draw(canvas, {shaped.alignIn(rect), dy}, SkRect::MakeEmpty());
}

namespace
{
void drawUnshaped(SkCanvas* canvas, SkRect rect, const char* text, float size, uint32_t colour, KRTAlign align,
                  KRTTypeface typeface)
{
    if (!canvas || !text) return;
    const KRTTextStyle style{typeface, size, colour, align};
    const SkFont font = style.getFont();
    const size_t bytes = std::strlen(text);
    const float width = font.measureText(text, bytes, SkTextEncoding::kUTF8);
    SkFontMetrics metrics;
    font.getMetrics(&metrics);
    float x = rect.fLeft + (rect.width() - width) / 2;
    if (align == KRTAlignLeft) x = rect.fLeft;
    else if (align == KRTAlignRight) x = rect.fRight - width;
    // The baseline sits half a cap height below the middle: with rect top 0, height 20 and cap
    // height 10, the baseline is at 15 and capitals span 5 to 15.
    const float y = rect.fTop + rect.height() / 2 + metrics.fCapHeight / 2;
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    canvas->drawSimpleText(text, bytes, SkTextEncoding::kUTF8, x, y, font, paint);
}
} // namespace

void KRTDrawMonospaceText(SkCanvas* canvas, SkRect rect, const char* text, float size, uint32_t colour,
                          KRTAlign align)
{
    drawUnshaped(canvas, rect, text, size, colour, align, KRTNumbers);
}

void KRTDrawSymbol(SkCanvas* canvas, SkRect rect, const char* text, float size, uint32_t colour, KRTAlign align)
{
    drawUnshaped(canvas, rect, text, size, colour, align, KRTSymbols);
}
