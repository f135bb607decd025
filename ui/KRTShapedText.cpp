/*
 * Shapes one line of UTF-8 text with SkShaper into a text blob and a box, then draws, aligns or
 * outlines it from that stored result. `shape` builds the four run iterators, picks OpenType
 * features by typeface, lets KRTSkTextBlobBuilderRunHandler fill the blob, and sets `bounds` from
 * the handler's cap height and end pen position. `draw`, `alignIn` and `asPath` only read `blob`
 * and `bounds`, so `shape` must run first; until then they see a null blob and an empty box.
 */
#include "ui/KRTShapedText.h"

#include "modules/skshaper/include/SkShaper.h"
#include "ui/KRTSkTextBlobBuilderRunHandler.h"

#include <cstdio>

namespace
{
void report(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}
} // namespace

void KRTShapedText::shape(std::string newText, KRTTextStyle newStyle, SkPoint start)
{
    text = std::move(newText);
    style = newStyle;
    SkShaper::PurgeCaches();
    // The handler keeps a pointer into the member `text` and copies each run's bytes from it, so
    // `text` must not change until shaping ends.
    KRTSkTextBlobBuilderRunHandler handler(text.c_str());
    font = style.getFont();
    blob = nullptr;
    // A zero-width box at `start`; it stays, with a null blob, when shaping gives up below.
    bounds = SkRect::MakeLTRB(start.fX, start.fY, start.fX, start.fY);

    const char* utf8 = text.c_str();
    const size_t bytes = text.size();
    std::unique_ptr<SkShaper> shaper = SkShaper::Make();
    auto bidi = SkShaper::MakeBiDiRunIterator(utf8, bytes, 0xFE);
    if (!bidi) report("no bidi");
    auto language = SkShaper::MakeStdLanguageRunIterator(utf8, bytes);
    if (!language) report("no lang");
    auto script = SkShaper::MakeScriptRunIterator(utf8, bytes, SkSetFourByteTag('Z', 'y', 'y', 'y'));
    if (!script) report("no script");
    auto fontRuns = SkShaper::MakeFontMgrRunIterator(
        utf8, bytes, font, SkFontMgr::RefDefault(), "Times",
        SkFontStyle(SkFontStyle::kBold_Weight, SkFontStyle::kNormal_Width, SkFontStyle::kUpright_Slant),
        language.get());
    if (!fontRuns) report("no font");
    if (!shaper || !bidi || !language || !script || !fontRuns) return;

    // The number typefaces get the 'ss01' or 'ss02' stylistic set and the rest tabular figures;
    // every typeface but KRTNumbersNarrow also gets kerning.
    std::vector<SkShaper::Feature> features;
    if (style.typeface == KRTNumbersNarrow)
        features.push_back({SkSetFourByteTag('s', 's', '0', '1'), 1, 0, 100});
    else if (style.typeface == KRTNumbers)
    {
        features.push_back({SkSetFourByteTag('s', 's', '0', '2'), 1, 0, 100});
        features.push_back({SkSetFourByteTag('k', 'e', 'r', 'n'), 1, 0, 1000});
    }
    else
    {
        features.push_back({SkSetFourByteTag('t', 'n', 'u', 'm'), 1, 0, 100});
        features.push_back({SkSetFourByteTag('k', 'e', 'r', 'n'), 1, 0, 1000});
    }
    shaper->shape(utf8, bytes, *fontRuns, *bidi, *script, *language, features.data(), features.size(), 5000,
                  &handler);
    blob = handler.makeBlob();
    // The box runs from the tallest run's cap height above the baseline at `start.fY` down to that
    // baseline, and across the whole advance.
    bounds = SkRect::MakeLTRB(start.fX, start.fY - handler.maxCapHeight(), start.fX + handler.endPoint().fX, start.fY);
}

SkRect KRTShapedText::draw(SkCanvas* canvas, SkPoint offset, SkRect rect) const
{
    if (rect.fRight > rect.fLeft && rect.fBottom > rect.fTop)
    {
        offset.fX += alignIn(rect);
        // Example: rect top 10 and height 40, box top 0 and height 20: the y offset grows by 10 +
        // 10 = 20, putting the box at 20 to 40, centred in 10 to 50.
        offset.fY += rect.fTop - bounds.fTop + (rect.height() - bounds.height()) / 2;
    }
    if (canvas && blob)
    {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setStyle(SkPaint::kFill_Style);
        paint.setColor(style.colour);
        // The blob's baseline sits on the bottom edge of the moved box.
        canvas->drawTextBlob(blob, bounds.fLeft + offset.fX, bounds.fBottom + offset.fY, paint);
    }
    // Returned even without a canvas or blob, so a call with a null canvas just measures the
    // placed box.
    return bounds.makeOffset(offset.fX, offset.fY);
}

float KRTShapedText::alignIn(SkRect rect) const
{
    if (style.align == KRTAlignLeft) return rect.fLeft - bounds.fLeft;
    // Example: rect 0 to 100 and box 10 to 40: the move is 0 − 10 + 100 − 30 = 60, so the box ends
    // at 100.
    if (style.align == KRTAlignRight) return rect.fLeft - bounds.fLeft + rect.width() - bounds.width();
    return rect.fLeft - bounds.fLeft + (rect.width() - bounds.width()) / 2;
}

SkPath KRTShapedText::asPath(SkPoint offset) const
{
    SkPath result;
    if (!blob) return result;
    SkTextBlob::Iter it(*blob);
    SkTextBlob::Iter::ExperimentalRun run;
    SkPath glyph;
    while (it.experimentalNext(&run))
    {
        SkPath runPath;
        for (int i = 0; i < run.count; ++i)
            if (run.font.getPath(run.glyphs[i], &glyph))
                runPath.addPath(glyph, SkMatrix::Translate(run.positions[i].fX + offset.fX,
                                                           run.positions[i].fY + offset.fY));
        result.addPath(runPath);
    }
    return result;
}
