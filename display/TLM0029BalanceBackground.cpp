/*
 * Draws the balance scale's dB symbol, labels and ticks, and eases their colours towards a
 * highlight while the pointer is over it. balancePosition maps a dB value through r(g) of its
 * linear gain, stretched so that −range and +range land on the two ends. Values are placed outward
 * in steps on both sides; the tick path is built only on a drawing that found it empty, and each
 * drawn label is recorded.
 */
#include "TLM0029BalanceBackground.h"

#include "QZProductTables.h"

#include "ui/KRTDrawText.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <algorithm>
#include <cmath>

namespace
{
// The symbol font's glyph for "dB" (U+E803).
const char* const decibelSymbol = "\xee\xa0\x83";

// r(g) = (g − 1)/(g + 1) of a linear gain, 1 for an infinite gain.
float ratio (float g) { return std::isinf (g) ? 1.0f : (g - 1.0f) / (g + 1.0f); }

// Rounds a position to the nearest device pixel in local units, using the canvas's x scale: with
// scale 2, 10.3 becomes 10.5.
float snapped (const SkCanvas* canvas, float v)
{
    const float s = canvas->getLocalToDevice().rc (0, 0);
    return s > 0.0f ? std::round (v * s) / s : v;
}

juce::String shortest (float v)
{
    // Whole values print without a fraction: 3 gives "3", and 1.5 gives "1.5".
    return v == std::trunc (v) ? juce::String ((int) v) : juce::String (v);
}

// Opaque `under` with `over` composited on it, in 8-bit integer steps.
juce::Colour over (juce::Colour under, juce::Colour top) { return under.overlaidWith (top); }
} // namespace

TLM0029BalanceBackground::TLM0029BalanceBackground (std::int32_t id) : TLMSketch (id)
{
    drawOrder = -10;
    animation.setDuration (500.0f);
    // The render thread drives this animation alone: every start animates.
    animation.jump = false;
}

float TLM0029BalanceBackground::balancePosition (float value, float range, float width) noexcept
{
    // t is r at −range, so −range maps to 0, +range maps to width (r(1/g) = −r(g)), and 0 dB maps
    // to width/2. Example: range 12, width 200 and value 6 give t ≈ −0.599, r ≈ 0.332 and x ≈
    // 155.5.
    const float t = ratio (std::pow (10.0f, -std::abs (range) / 20.0f));
    return (ratio (std::pow (10.0f, value / 20.0f)) - t) * width / (-2.0f * t);
}

void TLM0029BalanceBackground::prepareForDrawing (float)
{
    // Keeps redrawing while the animation runs, so the highlight reaches its target.
    if (animation.running.load())
        markForRedraw();
}

bool TLM0029BalanceBackground::shouldDraw (Layer) { return true; }

void TLM0029BalanceBackground::setHover (bool isOver)
{
    if (hover == isOver)
        return;
    hover = isOver;
    animation.start();
    markForRedraw();
}

TLM0029BalanceBackground::Colours TLM0029BalanceBackground::colours() const
{
    const TLMRGBColor& c = darkMode ? description->colorDark : description->color;
    const juce::Colour sketchColour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f);
    const juce::Colour black = juce::Colours::black, white = juce::Colours::white;
    return { over (black, white.withAlpha ((juce::uint8) (darkMode ? 107 : 148))),
             over (black, white.withAlpha ((juce::uint8) (darkMode ? 112 : 140))),
             over (sketchColour, black.withAlpha ((juce::uint8) (darkMode ? 34 : 42))) };
}

void TLM0029BalanceBackground::updateSkiaBackground (SkCanvas* canvas)
{
    const Colours c = colours();
    highlight = animation.ease (highlight, hover ? 1.0f : 0.0f);
    const std::uint32_t labelColour = c.label.interpolatedWith (c.highlight, highlight).getARGB();
    const juce::Colour tickColour = c.tick.interpolatedWith (c.highlight, highlight);

    const float w = description->bounds.getWidth();
    // Ticks are appended only while the path was empty when this drawing began; labels are drawn
    // every time.
    const bool rebuild = ticks.isEmpty();
    canvas->save();
    clipToArea (canvas);
    drawnLabels.clear();
    KRTDrawMonospaceText (canvas, SkRect::MakeLTRB (w / 2 - 6, 0, w / 2 + 6, 12), decibelSymbol, 15.0f, labelColour, KRTAlignCentre);
    drawnLabels.push_back ({ juce::String (juce::CharPointer_UTF8 (decibelSymbol)), w / 2 });

    struct Side
    {
        float lastTick = 0.0f, lastLabel = 0.0f;
        bool labelled = false, placed = false;
    } right, left;
    const auto place = [&] (Side& side, float value) {
        const float x = snapped (canvas, balancePosition (value, balanceRange, w));
        // The first value on a side is always labelled; later ones only when more than 10 units
        // from the previous mark and more than 16 from the last label. A label too near the edge
        // is not drawn but still counts as the last label.
        const bool label = ! side.placed
                           || (std::abs (x - side.lastTick) > 10.0f && (! side.labelled || std::abs (x - side.lastLabel) > 16.0f));
        side.placed = true;
        if (label)
        {
            side.labelled = true;
            side.lastLabel = x;
            if (x >= 8.0f && x <= w - 8.0f)
            {
                const juce::String text = shortest (value);
                KRTDrawMonospaceText (canvas, SkRect::MakeLTRB (x - 6, 4, x + 6, 16), text.toRawUTF8(), 12.0f, labelColour, KRTAlignCentre);
                drawnLabels.push_back ({ text, x });
                if (rebuild)
                    ticks.moveTo (x, 4).lineTo (x, 0);
            }
        }
        else if (x >= 3.0f && x <= w - 3.0f && rebuild)
            ticks.moveTo (x, 7).lineTo (x, 0);
        side.lastTick = x;
    };
    if (balanceRange > 0.0f)
    {
        // Example: range 12 steps by 2 up to 12, range 24 by 3, range 3 by 1, and an infinite
        // range by 3 up to 48.
        const float step = std::isinf (balanceRange) ? 3.0f : std::clamp (balanceRange / 6.0f, 1.0f, 3.0f);
        const float last = std::min (balanceRange, 48.0f);
        for (int k = 1; (float) k * step <= last; ++k)
        {
            place (right, (float) k * step);
            place (left, -(float) k * step);
        }
    }

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (1.0f);
    paint.setColor (tickColour.getARGB());
    canvas->drawPath (ticks, paint);
    canvas->restore();
    animation.advanceFrame();
}
