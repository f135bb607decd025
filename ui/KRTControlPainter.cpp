/*
 * Paints the parts every parameter control shares, on the render thread, from the newest Data
 * record the data mover holds. skPaint sets the fade of the value texts and draws the hover
 * brackets. Then, under a saved canvas state, it draws the dim layer, the lock ticks, the
 * background and label drawings and the subclass's skPaintControl, steps any running animations
 * and restores the canvas. The lock-tick path and the label drawings are built on first need and
 * kept in members. The label drawings are rebuilt only when the language, theme or hover-marker
 * flag changes.
 */
#include "KRTControlPainter.h"

#include "KRTParameterRow.h"
#include "KRTSkiaComponent.h"
#include "QZDrawingData.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <algorithm>
#include <cmath>

namespace
{
// Maps a 0 to 1 amount to an 8-bit alpha, rounding to nearest: 0.65 gives 166 (165.75 rounded).
// The negated test sends anything at or below 0, and NaN, to 0; anything from 1 up gives 255.
juce::uint8 toByte (float v)
{
    if (! (v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (juce::uint8) std::lround (v * 255.0f);
}
} // namespace

KRTControl::Painter::Painter (KRTSkiaComponent* owner, unsigned animationCount, const QZParameter& rowOfTable, float value)
    : KRTSkiaPainterBase (animationCount, owner->scaffold.get()),
      row (&rowOfTable),
      lockable (KRTParameterRow::lockable (rowOfTable))
{
    // The render thread must find a first record.
    data.staged.value = value;
    data.performUpdate();

    animations.at (hoverAnimation).setDuration (500.0f);
    animations.at (dimAnimation).animates = false;
    animations.at (coverAnimation).animates = false;
    // Every controller is started here, including those set not to animate.
    for (auto& a : animations)
        a.start();
}

KRTControl::Painter::~Painter() = default;

juce::Colour KRTControl::Painter::rowColour (const Data& record) const
{
    return KRTParameterRow::colour (*row, record.darkMode == 1);
}

void KRTControl::Painter::skPaintControl (SkCanvas*, const Data&) {}

void KRTControl::Painter::drawHoverMarkers (SkCanvas* canvas, const Data& record)
{
    const bool dark = record.darkMode == 1;
    const auto& hover = dark ? row->secondaryColorDark : row->secondaryColor;
    // Takes the theme's secondary colour when the row has one, else its main colour in the same
    // theme, forced opaque so only the fade below sets transparency.
    const juce::Colour c = KRTParameterRow::opaque (hover.has_value() ? *hover : (dark ? row->colorDark : row->color));
    // hoverAmount persists between frames and is eased one step toward 1 while hovered and toward
    // 0 otherwise, so the brackets fade rather than jump.
    hoverAmount = animations.at (hoverAnimation).ease (hoverAmount, record.hovered ? 1.0f : 0.0f);
    const auto alpha = toByte (0.65f * hoverAmount);
    if (alpha == 0)
        return;

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (1.0f);
    paint.setColor (c.withAlpha (alpha).getARGB());

    const auto& r = row->outlineArea;
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Four L-shaped brackets, one per corner of outlineArea, each with a 5-unit horizontal and a
    // 6-unit vertical arm meeting at the middle point of its triple.
    const SkPoint corners[4][3] = {
        { { x + 5, y }, { x, y }, { x, y + 6 } },
        { { x, y + h - 6 }, { x, y + h }, { x + 5, y + h } },
        { { x + w, y + h - 6 }, { x + w, y + h }, { x + w - 5, y + h } },
        { { x + w - 5, y }, { x + w, y }, { x + w, y + 6 } },
    };
    for (const auto& corner : corners)
    {
        SkPath bracket;
        bracket.moveTo (corner[0]);
        bracket.lineTo (corner[1]);
        bracket.lineTo (corner[2]);
        canvas->drawPath (bracket, paint);
    }
}

void KRTControl::Painter::skPaint (SkCanvas* canvas)
{
    const Data* latest = data.readLatest();
    if (latest == nullptr || canvas == nullptr)
        return;
    const Data& record = *latest;
    if (record.textData != nullptr)
    {
        // A dimmed control's value text fades to three quarters.
        record.textData->valueText.alpha = 1.0f - 0.25f * record.dim;
        record.textData->suffixText.alpha = 1.0f - 0.25f * record.dim;
    }

    // Drawn before the save below, so the brackets stay outside the dim layer and its opacity.
    if (record.hoverMarkers)
        drawHoverMarkers (canvas, record);

    // Restoring to the count taken before save pops both the save and any layer pushed below,
    // whichever branches ran.
    const int saveCount = canvas->getSaveCount();
    canvas->save();

    const bool ranged = KRTParameterRow::hasRangePair (*row);
    if (! ranged)
    {
        // Dim 1 gives layer alpha 0.4, which toByte turns into 102; dim 0 gives 1 and no layer.
        // Ranged rows and rows of style 3 never get the layer.
        const float a = 1.0f - 0.6f * record.dim;
        if (a != 1.0f && row->style != 3)
            canvas->saveLayerAlpha (nullptr, toByte (a));
    }

    if (lockable && record.locked)
    {
        // The path depends only on the row, which the painter never changes, so it is built on the
        // first locked frame and reused after that.
        if (! lockTicksBuilt)
        {
            lockTicks = buildLockTicks (*row);
            lockTicksBuilt = true;
        }
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setStyle (SkPaint::kStroke_Style);
        paint.setStrokeWidth (1.0f);
        paint.setColor ((row->pane == 1 || row->pane == 3) ? 0x73FFFFFF : 0x73808080);
        canvas->drawPath (lockTicks, paint);
    }

    if (! ranged)
        skiaDrawLabel (canvas, record);

    skPaintControl (canvas, record);

    // Animations advance after the drawing, so this frame used their current values; stopped
    // controllers are left alone.
    for (auto& a : animations)
        if (a.running.load())
            a.advanceFrame();

    canvas->restoreToCount (saveCount);
}

const char* KRTControl::Painter::languageCode (std::uint32_t language)
{
    static const char* const codes[] = { "en", "ko", "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none" };
    return language < std::size (codes) ? codes[language] : "";
}

void KRTControl::Painter::skiaDrawLabel (SkCanvas* canvas, TLMChecked<Data> given)
{
    // An absent record falls back to the newest published one; with neither, nothing is drawn.
    const Data* record = given.isValid() ? &given.get() : data.readLatest();
    if (record == nullptr)
        return;
    // Rebuilds only on the first call or when one of these fields differs from the values the
    // cached drawings were built for.
    if (! labelCacheValid || record->language != labelLanguage || record->darkMode != labelDarkMode
        || record->hoverMarkers != labelHoverMarkers)
    {
        labelLanguage = record->language;
        labelDarkMode = record->darkMode;
        labelHoverMarkers = record->hoverMarkers;
        labelCacheValid = true;

        const std::string theme = record->darkMode == 1 ? "dark" : "default";
        const std::string id = std::to_string (KRTParameterRow::drawingId (*row));
        auto document = drawingData->document();
        backgroundDrawing = QZDrawingData::getDrawableComposite (
            QZDrawingJSON::child (QZDrawingJSON::child (*document, "param-bgs"), id), theme);
        // Only a non-English language triggers the parse, after the background was already looked
        // up. The document is fetched again so the label lookup reads what the parse produced.
        if (record->language != KRTLanguage::English)
        {
            drawingData->parseOnLangChange ((KRTLanguage::Language) record->language);
            document = drawingData->document();
        }
        const auto& labels = QZDrawingJSON::child (QZDrawingJSON::child (*document, "param-labels"), id);
        labelDrawing = QZDrawingData::getDrawableComposite (QZDrawingJSON::child (labels, languageCode (record->language)), theme);
    }
    // Both drawings are drawn on every call, background first so the label lands on top.
    backgroundDrawing.skiaDraw (canvas);
    labelDrawing.skiaDraw (canvas);
}

SkPath KRTControl::Painter::buildLockTicks (const QZParameter& r)
{
    SkPath ticks;
    // A kind-12 control whose sketch is not its row's own gets an empty path, so its locked frames
    // draw no ticks.
    if (r.controlKind == 12)
    {
        if (! KRTParameterRow::sketchBelongsToRow (r))
            return ticks;
    }

    const auto& sized = r.paintBounds.has_value() ? *r.paintBounds : r.bounds;
    const float W = sized.getWidth(), H = sized.getHeight();
    const auto& a = r.hitArea;
    const float x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
    // d is the depth of the tick band: the larger of the smaller vertical and smaller horizontal
    // margin of hitArea, held to 3...6. Example: W 100, H 40 and hitArea (8, 5, 84, 30) give
    // margins 5 and 8, so m is 8 and d is 6.
    const float m = std::max (std::min (y, H - (y + h)), std::min (x, W - (x + w)));
    const float d = std::clamp (m, 3.0f, 6.0f);

    auto line = [&ticks] (float x0, float y0, float x1, float y1)
    {
        SkPath piece;
        piece.moveTo (x0, y0);
        piece.lineTo (x1, y1);
        ticks.addPath (piece);
    };
    auto count = [] (float length) { return (int) std::lround (length / 2.5f); }; // halves away from zero

    // In that example nv = lround(28 / 2.5) = 11 and s is about 2.55. i runs from 1 to 10, so ten
    // ticks per side sit strictly between the corners. Fewer than two divisions leave a side bare.
    const int nv = count (H - 2 * d);
    if (nv >= 2)
    {
        const float s = (H - 2 * d) / (float) nv;
        for (int i = 1; i < nv; ++i)
        {
            line (0, d + (float) i * s, d, d + (float) i * s);
            line (W - d, d + (float) i * s, W, d + (float) i * s);
        }
    }
    const int nh = count (W - 2 * d);
    if (nh >= 2)
    {
        const float s = (W - 2 * d) / (float) nh;
        for (int i = 1; i < nh; ++i)
        {
            line (d + (float) i * s, 0, d + (float) i * s, d);
            line (d + (float) i * s, H - d, d + (float) i * s, H);
        }
    }
    // Nested L marks at each corner, stepping inward by 2.5: d 6 gives e 5.5 and 3, while d 3
    // gives only e 2.5.
    for (float e = d - 0.5f; e >= 2.0f; e -= 2.5f)
    {
        const SkPoint shapes[4][3] = {
            { { e, 0 }, { e, e }, { 0, e } },
            { { W - e, 0 }, { W - e, e }, { W, e } },
            { { e, H }, { e, H - e }, { 0, H - e } },
            { { W - e, H }, { W - e, H - e }, { W, H - e } },
        };
        for (const auto& s : shapes)
        {
            SkPath corner;
            corner.moveTo (s[0]);
            corner.lineTo (s[1]);
            corner.lineTo (s[2]);
            ticks.addPath (corner);
        }
    }
    return ticks;
}
