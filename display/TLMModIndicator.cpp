#include "TLMModIndicator.h"
#include "TLMFrameTimer.h"

#include "QZParameter.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/effects/SkGradientShader.h"

#include <algorithm>

TLMModIndicator::TLMModIndicator (std::int32_t sketchId) : TLMSketch (sketchId)
{
    fade.setDuration (1000.0f);
    // Restarted on this thread by the owner and advanced here, so a start is
    // never a jump to the end.
    fade.jump = false;
}

void TLMModIndicator::prepareForDrawing (float frameSeconds)
{
    if (! on && ! fade.running.load())
        return;
    fade.tick();
    // The fade keeps time with the gain it shows, however often frames come;
    // one that starts in this frame runs from one nominal frame before it,
    // as it does at 60 frames a second.
    const bool starting = fade.running.load() && fade.progress.load() == 0.0f;
    const float seconds = starting ? std::min (frameSeconds, 1.0f / TLMFrameTimer::nominalFramesPerSecond) : frameSeconds;
    alpha = fade.easeOver (alpha, visibilityTarget, seconds);
    fade.advanceBy (seconds);
    if (alpha > 0.0f)
        markForRedraw();
}

void TLMModIndicator::updateSkiaBackground (SkCanvas* canvas)
{
    if (! on || ! description->parameter.present)
        return;
    const QZParameter& parameter = QZ_Parameters.at (description->parameter.index);
    const auto& track = parameter.hitArea;
    const float tx = track.getX(), ty = track.getY(), tw = track.getWidth(), th = track.getHeight();
    const float w = description->bounds.getWidth(), h = description->bounds.getHeight();
    const float lo = std::clamp (centre - halfWidth, 0.0f, 1.0f), hi = std::clamp (centre + halfWidth, 0.0f, 1.0f);
    const TLMRGBColor& c = darkMode ? description->colorDark : description->color;
    const juce::Colour colour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f);

    SkRect band;
    SkPoint ends[2];
    SkPoint line[2];
    if (parameter.horizontal)
    {
        const float xl = tx + lo * tw, xh = tx + hi * tw, x = tx + livePosition * tw;
        band = SkRect::MakeLTRB (xl, 0.0f, xh, h);
        ends[0] = { xl, h * 0.5f };
        ends[1] = { xh, h * 0.5f };
        line[0] = { x, 0.0f };
        line[1] = { x, h };
    }
    else
    {
        const float yl = ty + (1.0f - lo) * th, yh = ty + (1.0f - hi) * th, y = ty + (1.0f - livePosition) * th;
        band = SkRect::MakeLTRB (tx, yh, tx + tw, yl);
        ends[0] = { tx + tw * 0.5f, yl };
        ends[1] = { tx + tw * 0.5f, yh };
        line[0] = { 0.0f, y };
        line[1] = { w, y };
    }

    SkPaint paint;
    paint.setAntiAlias (true);
    // A span without length has no middle for the bright stop: nothing to fill.
    if (hi > lo)
    {
        const float f = std::clamp ((livePosition - lo) / (hi - lo), 0.0f, 1.0f);
        const SkColor colours[] = { colour.withAlpha (0.04f * alpha).getARGB(), colour.withAlpha (0.25f * alpha).getARGB(),
                                    colour.withAlpha (0.04f * alpha).getARGB() };
        const SkScalar stops[] = { 0.0f, f, 1.0f };
        paint.setShader (SkGradientShader::MakeLinear (ends, colours, stops, 3, SkTileMode::kClamp));
        canvas->drawRect (band, paint);
        paint.setShader (nullptr);
    }
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (4.0f);
    paint.setColor (colour.withAlpha (0.6f * alpha).getARGB());
    canvas->drawLine (line[0], line[1], paint);
}
