/*
 * Turns a JUCE attributed string into a row of shaped runs and draws them, scaled and placed, in a
 * rectangle. `setCacheInternal` clears `ready`, rebuilds the runs with each one placed after the
 * width of the one before, then sets `ready`; `drawTextInRect` draws nothing while `ready` is
 * clear. `getBounds` joins the run boxes, and `getTransformForRect` turns that box into a
 * scale-then-translate matrix, which `drawTextInRect` applies to the canvas.
 */
#include "ui/KRTTextCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

KRTTypeface KRTTextCache::typefaceForFont(const juce::Font& font)
{
    // Matches names exactly; for the sans face, the italic flag picks between two typefaces.
    const juce::String name = font.getTypefaceName();
    // The symbol font answers to its family and to its typographic family;
    // the product symbol font to both of its names.
    if (name == "Tlm Symbols" || name == "Tlm Numbers") return KRTSymbols;
    if (name == "Vezuri Rivarir" || name == "Quarvel Symbols") return KRTPluginSymbols;
    if (name == "Tlm Numbers Compressed Regular") return KRTNumbers;
    if (name == "Tlm Numbers Super Compressed Regular") return KRTNumbersNarrow;
    if (name == "Bold") return KRTTextBold;
    if (name == "<Sans-Serif>" || name == "Corvane Text Bold") return font.isItalic() ? KRTTextItalic : KRTTextRegular;
    // Unknown names are logged and flushed at once, so the line appears even if the process stops
    // soon after.
    std::printf("defaulting:%s\n", name.toRawUTF8());
    std::fflush(stdout);
    return KRTTextItalic;
}

void KRTTextCache::setCacheInternal(const juce::AttributedString& text, Justification newJustification, bool, float)
{
    ready.exchange(false);
    runs.clear();
    justification = newJustification;
    float x = 0;
    const juce::String& all = text.getText();
    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute(i);
        const std::string runText =
            all.substring(attribute.range.getStart(), attribute.range.getEnd()).toStdString();
        // The size is the font height minus 3; for example, height 17 gives a run of size 14.
        const KRTTextStyle style{typefaceForFont(attribute.font), attribute.font.getHeight() - 3.0f,
                                 attribute.colour.getARGB(), KRTAlignCentre};
        runs.emplace_back();
        runs.back().shape(runText, style, {x, 0});
        // Each run starts where the previous run's box ends, so the runs form one line.
        x += runs.back().bounds.width();
    }
    ready.exchange(true);
}

juce::Rectangle<float> KRTTextCache::getBounds() const
{
    SkRect box = SkRect::MakeEmpty();
    for (const auto& run : runs) box.join(run.bounds);
    return {box.fLeft, box.fTop, box.width(), box.height()};
}

juce::AffineTransform KRTTextCache::getTransformForRect(juce::Rectangle<float> rect, float scale) const
{
    const juce::Rectangle<float> b = getBounds();
    // Example: rect y 0, height 40, box y −12, height 16, scale 1 gives ty = 20 − (−12 + 8) = 24.
    const float ty = rect.getY() + rect.getHeight() / 2 - scale * (b.getY() + b.getHeight() / 2);
    float tx = rect.getX() + rect.getWidth() / 2 - scale * (b.getX() + b.getWidth() / 2);
    if (justification == Left) tx = rect.getX() - scale * b.getX();
    else if (justification == Right) tx = rect.getX() + rect.getWidth() - scale * (b.getX() + b.getWidth());
    return juce::AffineTransform(scale, 0, tx, 0, scale, ty);
}

void KRTTextCache::drawTextInRect(SkCanvas* canvas, juce::Rectangle<float> rect, float scale) const
{
    if (!canvas || !ready.load()) return;
    const int count = canvas->save();
    const juce::AffineTransform t = getTransformForRect(rect, scale);
    SkMatrix m;
    // Copies the affine rows into a 3 × 3 matrix whose last row is 0 0 1.
    m.setAll(t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12, 0, 0, 1);
    canvas->concat(m);
    if (alpha != 1.0f || dropShadow)
    {
        SkPaint layer;
        layer.setAntiAlias(true);
        if (dropShadow) layer.setImageFilter(KRTDropShadow().makeImageFilter());
        if (alpha != 1.0f) layer.setAlpha(U8CPU(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)));
        canvas->saveLayer(nullptr, &layer);
    }
    // Runs are drawn at the origin, since their offsets and the rectangle placement are already in
    // the matrix.
    for (const auto& run : runs) run.draw(canvas, {0, 0}, SkRect::MakeEmpty());
    canvas->restoreToCount(count);
}
