// Times one typical meter frame drawn through the drawing layer, at the
// window's base size (870 x 372) and at twice that, on one core, and prints
// frames per second and the share of a 60 Hz frame (16.7 ms) one frame takes.
// The frame: background, a panel with a blurred shadow, two gradient meter
// bars, scale ticks, a loudness history trace, histogram bars, a dashed
// target line, status lights, rounded buttons and one button with a drop
// shadow: a few hundred paths in all. Each figure is the best of several
// repetitions, to keep a shared machine's noise out.
#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"
#include "include/effects/SkDashPathEffect.h"
#include "include/effects/SkGradientShader.h"
#include "include/effects/SkImageFilters.h"
#include "src/core/SkBlurMask.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 870, kHeight = 372;
constexpr int kFramesPerRun = 20;
constexpr int kRepetitions = 7;
constexpr double kFrameBudget = 1.0 / 60.0;

void drawMeterFrame(SkCanvas* canvas, int frame)
{
    canvas->clear(0xFFF2F2F0);

    // Panel with a soft shadow (the blur).
    SkPaint shadow(0x40000000);
    shadow.setAntiAlias(true);
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(4)));
    const SkRRect panel = SkRRect::MakeRectXY(SkRect::MakeXYWH(20, 20, 600, 320), 6, 6);
    canvas->drawRRect(panel, shadow);
    SkPaint panelFill(0xFFFFFFFF);
    panelFill.setAntiAlias(true);
    canvas->drawRRect(panel, panelFill);

    // Two meter bars filled with gradients.
    const SkColor colors[3] = {0xFF2EA043, 0xFFE3B341, 0xFFD73A49};
    const SkScalar pos[3] = {0, 0.75f, 1};
    for (int bar = 0; bar < 2; ++bar)
    {
        const SkScalar x = 650 + bar * 40;
        const SkPoint pts[2] = {{x, 340}, {x, 30}};
        SkPaint fill;
        fill.setShader(SkGradientShader::MakeLinear(pts, colors, pos, 3, SkTileMode::kClamp));
        const SkScalar level = 120 + 80 * std::sin(frame * 0.1f + bar);
        canvas->drawRect(SkRect::MakeLTRB(x, level, x + 30, 340), fill);
    }

    // Scale ticks: hairlines.
    SkPaint tick(0xFF606060);
    tick.setStyle(SkPaint::kStroke_Style);
    for (int i = 0; i < 120; ++i)
    {
        const SkScalar y = 30 + i * 2.5f;
        canvas->drawLine(630, y, i % 5 ? 636 : 642, y, tick);
    }

    // Loudness history: one long anti-aliased trace, clipped to the panel.
    canvas->save();
    canvas->clipRRect(panel, true);
    SkPath trace;
    for (int x = 0; x <= 580; ++x)
    {
        const SkScalar y = 180 + 60 * std::sin((x + frame * 3) * 0.03f) + 20 * std::sin(x * 0.17f);
        x == 0 ? trace.moveTo(30, y) : trace.lineTo(30 + SkScalar(x), y);
    }
    SkPaint traceStroke(0xFF1F6FEB);
    traceStroke.setAntiAlias(true);
    traceStroke.setStyle(SkPaint::kStroke_Style);
    traceStroke.setStrokeWidth(1.5f);
    traceStroke.setStrokeJoin(SkPaint::kRound_Join);
    canvas->drawPath(trace, traceStroke);

    // Histogram: 120 bars, each its own path.
    SkPaint barFill(0x601F6FEB);
    barFill.setAntiAlias(true);
    for (int i = 0; i < 120; ++i)
    {
        SkPath bar;
        const SkScalar h = 40 + 30 * std::sin(i * 0.2f + frame * 0.05f);
        bar.addRect(SkRect::MakeLTRB(30 + i * 4.8f, 330 - h, 33.5f + i * 4.8f, 330));
        canvas->drawPath(bar, barFill);
    }

    // Target line, dashed.
    const SkScalar intervals[2] = {6, 4};
    SkPaint target(0xFFD73A49);
    target.setStyle(SkPaint::kStroke_Style);
    target.setStrokeWidth(1);
    target.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
    canvas->drawLine(30, 140.5f, 610, 140.5f, target);
    canvas->restore();

    // Status lights and rounded buttons.
    SkPaint light(0xFF2EA043);
    light.setAntiAlias(true);
    for (int i = 0; i < 10; ++i) canvas->drawCircle(650 + i * 20, 355, 5, light);
    SkPaint button(0xFFE1E4E8);
    button.setAntiAlias(true);
    SkPaint outline(0xFF959DA5);
    outline.setAntiAlias(true);
    outline.setStyle(SkPaint::kStroke_Style);
    for (int i = 0; i < 20; ++i)
    {
        const SkRRect r = SkRRect::MakeRectXY(SkRect::MakeXYWH(740 + (i % 2) * 60, 20 + (i / 2) * 30, 52, 24), 4, 4);
        canvas->drawRRect(r, button);
        canvas->drawRRect(r, outline);
    }

    // One button drawn in a layer with a drop shadow.
    SkPaint layer;
    layer.setImageFilter(SkImageFilters::DropShadow(0, 0, SkBlurMask::ConvertRadiusToSigma(1),
                                                    SkBlurMask::ConvertRadiusToSigma(1), 0x2B000000, nullptr));
    const SkRect buttonBounds = SkRect::MakeXYWH(640, 320, 120, 28);
    canvas->saveLayer(&buttonBounds, &layer);
    canvas->drawRRect(SkRRect::MakeRectXY(buttonBounds.makeInset(2, 2), 5, 5), button);
    canvas->restore();
}

/// Best seconds per frame at `scale` device pixels per unit.
double secondsPerFrame(int scale)
{
    const int w = kWidth * scale, h = kHeight * scale;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    sk_sp<SkSurface> surface =
        SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(w, h), pixels.data(), size_t(w) * 4);
    SkCanvas* canvas = surface->getCanvas();
    canvas->scale(SkScalar(scale), SkScalar(scale));
    double best = 1e9;
    for (int rep = 0; rep < kRepetitions; ++rep)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFramesPerRun; ++frame) drawMeterFrame(canvas, frame);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / kFramesPerRun);
    }
    return best;
}

} // namespace

int main()
{
    std::printf("Typical meter frame through the drawing layer, one core (best of %d runs of %d frames)\n",
                kRepetitions, kFramesPerRun);
    for (int scale : {1, 2})
    {
        const double t = secondsPerFrame(scale);
        std::printf("  %4d x %3d: %7.3f ms per frame, %7.1f frames/s, %.3f of a 60 Hz frame\n", kWidth * scale,
                    kHeight * scale, t * 1e3, 1 / t, t / kFrameBudget);
    }
    return 0;
}
