/*
 * Turns stereo output blocks into a goniometer picture. The sink appends each block's newest
 * frames to a two-channel ring, with non-finite samples made 0 by `sane`. `prepareForDrawing`
 * reads the frames a frame's time covers from `readPosition`, applies an automatic gain and a
 * mid/side rotation, maps the results to sketch units and, when the pointer shows, updates the
 * smoothed balance. `updateSkiaBackground` draws the grid and pointer on the canvas, then the
 * trace into an offscreen layer over a faded copy of the previous snapshot. `readPosition`,
 * `trailSeconds` and `balanceSeconds` carry state from one call to the next.
 */
#include "TLMGoniometer.h"
#include "TLMFrameTimer.h"

#include "SkiaCanvasWithBackingTexture.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"
#include "platform/accelerate/VDSP.h"
#include "platform/accelerate/VForce.h"
#include "vector/vTLM_Arithmetic.h"
#include "vector/vTLM_DataMovement.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"
#include "include/effects/SkCornerPathEffect.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265358979f;

// Per frame at the nominal frame rate: the balance pointer's smoothing, and
// what a redraw leaves of the trail.
constexpr float balanceSmoothing = 0.8576959f;
constexpr float trailFade = 0.6f;
// Louder than any real signal but small enough that sums of squares stay
// finite, so the gain and the points never become infinite or NaN.
constexpr float sampleLimit = 1e18f;

float sane (float x) noexcept { return std::isfinite (x) ? std::clamp (x, -sampleLimit, sampleLimit) : 0.0f; }
} // namespace

std::uint32_t TLMGoniometer::windowLength (double sampleRate, std::uint32_t blockSize) noexcept
{
    // Rounds 1/30 s up to whole blocks: 48000 Hz with 512-frame blocks gives 1600 frames, or 3.125
    // blocks, so 4 blocks and 2048 frames. A block size of 0 counts as 1, and a sample rate of 0
    // or below gives 0, raised to 1.
    const double block = std::max<std::uint32_t> (blockSize, 1u);
    const double blocks = std::ceil ((sampleRate > 0.0 ? sampleRate : 0.0) / 30.0 / block);
    return std::max<std::uint32_t> ((std::uint32_t) (blocks * block), 1u);
}

TLMGoniometer::TLMGoniometer (std::int32_t id, const TLMSketch::AudioParams& settings)
    : TLMSketch (id), audio (settings), windowFrames (windowLength (settings.sampleRate, settings.blockSize)),
      horizontal (windowFrames), vertical (windowFrames), points (2 * windowFrames), sampleGain (windowFrames),
      negated (windowFrames), screenX (windowFrames), screenY (windowFrames), angles (windowFrames),
      ring (2, windowFrames, true), block (2, std::max<std::uint32_t> (settings.blockSize, 1u))
{
    ring.init();
}

TLMGoniometer::~TLMGoniometer() = default;

void TLMGoniometer::setColor (juce::Colour c)
{
    traceColour = c;
    dimTraceColour = juce::Colour::fromHSL (c.getHue(), c.getSaturationHSL(), c.getLightness() * 0.65f, 1.0f);
}

void TLMGoniometer::processMeterData (const MeterData& record)
{
    const auto& meter = dynamic_cast<const SharedMeterTypes::TLMAudioBufferMeter<float>&> (record);
    if (meter.mBuffer == nullptr || meter.mBuffer->mNumChannels == 0)
        return;
    const TLMAudioBuffer<float>& source = *meter.mBuffer;
    // The buffer's capacity when it reports one, else its frame count; the record's frame count is
    // capped by it.
    const unsigned stored = source.mMaxFrames > 0 ? source.mMaxFrames : source.mNumFrames;
    const unsigned frames = std::min (meter.mFrames, stored);
    // A block longer than the host's promised size keeps its newest frames.
    const unsigned n = std::min (frames, block.mMaxFrames);
    // Example: a 1024-frame record with 512-frame blocks copies frames 512 to 1023.
    const unsigned skip = frames - n;
    for (unsigned c = 0; c < 2; ++c)
    {
        // A mono buffer feeds channel 0 to both sides, so after the rotation its points lie on the
        // vertical axis.
        const float* from = source.mChannels[source.mNumChannels == 1 ? 0 : c] + skip;
        std::transform (from, from + n, block.mChannels[c], sane);
    }
    ring.fillOffset (block.mChannels.data(), 0, n);
    // Moves readPosition back by the frames just added, never below 0: 1500 becomes 988 after 512
    // new frames, and 300 becomes 0.
    readPosition = std::max (readPosition - (std::int32_t) n, 0);
}

void TLMGoniometer::prepareForDrawing (float dt)
{
    // Both fades count the time since they last moved, which frames
    // without new samples (or without a redraw) leave out.
    trailSeconds += std::max (dt, 0.0f);
    balanceSeconds += std::max (dt, 0.0f);
    // At 48000 Hz and 1/60 s this asks for 800 frames. A negative or tiny dt asks for none, and
    // more than the window is cut to windowFrames.
    const float wanted = std::floor ((float) audio.sampleRate * dt);
    const std::uint32_t n = wanted > 0.0f ? (std::uint32_t) std::min (wanted, (float) windowFrames) : 0u;
    // Until that many unread frames are in the ring, nothing changes, pointCount included, so the
    // last points stay drawn.
    if ((std::uint32_t) readPosition + n > ring.mFill)
        return;

    // Copies from ring offset mReadPos + readPosition, then moves readPosition past the frames
    // taken.
    const unsigned start = ring.mReadPos + (unsigned) readPosition;
    std::copy_n (ring.mChannelData[0].data() + start, n, horizontal.data());
    std::copy_n (ring.mChannelData[1].data() + start, n, vertical.data());
    readPosition += (std::int32_t) n;

    if (n > 0)
    {
        // Automatic gain: falls in 20 ms when the signal gets louder, rises in
        // 2 s when it gets quieter.
        float m = 0.0f;
        // vdist gives each frame's length sqrt(L² + R²), using negated as scratch; m is the
        // largest. Example: m 0.5 gives a target of 1.26, and near silence is capped at 0.63 /
        // 0.0056234132, about 112.
        vDSP_vdist (horizontal.data(), 1, vertical.data(), 1, negated.data(), 1, n);
        vDSP_maxmgv (negated.data(), 1, &m, n);
        const float target = 0.63f / std::max (m, 0.0056234132f);
        // A per-sample factor whose n-th power is exp(−50·dt) or exp(−0.5·dt). At dt 1/60 and n
        // 800, a frame of falling gain keeps about 0.43 of the gap. Each sample's gain is kept for
        // the balance weighting.
        const float f = std::exp (dt * (currentGain > target ? -50.0f : -0.5f) / (float) n);
        for (std::uint32_t i = 0; i < n; ++i)
            sampleGain.data()[i] = currentGain = (currentGain - target) * f + target;

        // Mid/side with the gain: horizontal = (right − left)·g, vertical = (left + right)·g.
        vDSP_vneg (horizontal.data(), 1, negated.data(), 1, n);
        // With negated = −left, the two calls give (L + R)·g and (R − L)·g. The swap puts side in
        // horizontal and mid in vertical.
        vTLM_vAddMul (horizontal.data(), vertical.data(), sampleGain.data(), horizontal.data(), n);
        vTLM_vAddMul (negated.data(), vertical.data(), sampleGain.data(), vertical.data(), n);
        vTLM_vSwap (horizontal.data(), vertical.data(), n);
        const float lo = -1.0f, hi = 1.0f;
        vDSP_vclip (horizontal.data(), 1, &lo, &hi, horizontal.data(), 1, n);
        vDSP_vclip (vertical.data(), 1, &lo, &hi, vertical.data(), 1, n);
    }
    // Set even when n is 0, so a frame shorter than one sample shows no points.
    pointCount = n;
    mapPoints (n);
    if (showBalancePointer)
        updateBalance (n);
    markForRedraw();
}

void TLMGoniometer::mapPoints (std::uint32_t n)
{
    const float w = description->bounds.getWidth(), h = description->bounds.getHeight();
    // Side ±a maps to the edges. With w 200 and offset 20, a is 0.8 and sx is 125: side 0 lands at
    // x 100, and side ±0.8 at 0 and 200. The 1e-3 floor keeps sx finite.
    const float a = std::max (1.0f - balanceMarkOffset / (w * 0.5f), 1e-3f);
    const float sx = w / (2.0f * a);
    float* side = horizontal.data();
    float* mid = vertical.data();
    const auto reflectLowerHalf = [&] {
        for (std::uint32_t i = 0; i < n; ++i)
            if (mid[i] < 0.0f)
            {
                side[i] = -side[i];
                mid[i] = -mid[i];
            }
    };
    // Half disc: points below the axis are mirrored through the centre before mapping, so mid 0
    // sits on the bottom edge and mid 1 on the top edge.
    if (displayStyle == HalfDisc)
        reflectLowerHalf();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        screenX.data()[i] = (side[i] + a) * sx;
        // Full disc: mid −1 at the bottom edge, 0 at h/2, and 1 at the top edge.
        screenY.data()[i] = displayStyle == HalfDisc ? h - mid[i] * h : h - (mid[i] + 1.0f) * h * 0.5f;
        points.data()[2 * i] = screenX.data()[i];
        points.data()[2 * i + 1] = screenY.data()[i];
    }
    // Mirrored after mapping here, so in both styles the arrays end with mid ≥ 0, which keeps the
    // balance angles within [0, π].
    if (displayStyle != HalfDisc)
        reflectLowerHalf();
}

void TLMGoniometer::updateBalance (std::uint32_t n)
{
    float e;
    if (computeBalanceAngle)
    {
        float s1 = 0.0f, s2 = 0.0f, top = -INFINITY;
        if (n > 0)
        {
            const int count = (int) n;
            // Angles of (side, mid) lie in [0, π]; dividing by π, taking the fraction and
            // multiplying back turns π into 0.
            vvatan2f (angles.data(), vertical.data(), horizontal.data(), &count);
            // An angle of π (full left) counts as 0.
            vTLM_vsMul (angles.data(), 1.0f / pi, angles.data(), n);
            vDSP_vfrac (angles.data(), 1, angles.data(), 1, n);
            vTLM_vsMul (angles.data(), pi, angles.data(), n);
            // Weights each angle by its sample's gain, so s1 / s2 is the gain-weighted mean angle;
            // top is the highest mid.
            vTLM_vMul (sampleGain.data(), angles.data(), n);
            vDSP_sve (angles.data(), 1, &s1, n);
            vDSP_sve (sampleGain.data(), 1, &s2, n);
            vDSP_maxv (vertical.data(), 1, &top, n);
        }
        // With no points, or with every mid at or below the threshold, v is π, which is the
        // centre. A mean angle of π/4 (right louder) gives v π/2 and raw 1, the right edge; π/2
        // gives 0.5, and 3π/4 gives 0.
        const float v = (s2 > 0.0f && top > 1.5848942e-5f) ? 2.0f * s1 / s2 : pi;
        const float raw = 1.5f - v / pi;
        e = std::isnan (raw) ? 0.0f : std::clamp (raw, 0.0f, 1.0f);
    }
    else
        e = (fixedBalanceAngle + pi / 4.0f) / (pi / 2.0f);
    // Keeps 0.8577 of the gap per nominal frame of elapsed time, or about 0.736 after two. Time
    // from frames that skipped this update is included.
    balanceValue = (balanceValue - e) * std::pow (balanceSmoothing, balanceSeconds * TLMFrameTimer::nominalFramesPerSecond) + e;
    balanceSeconds = 0.0f;
}

SkMatrix TLMGoniometer::fitInsideClipArea (const SkM44& toDevice) const
{
    const SkRRect area = clipArea();
    const float h = description->bounds.getHeight();
    // Only the vertical scale and offset matter, since the fit changes y alone. A zero or flipped
    // scale, an empty area or a zero height leave the drawing unfitted.
    const float scale = toDevice.rc (1, 1), offset = toDevice.rc (1, 3);
    if (area.isEmpty() || h <= 0.0f || scale <= 0.0f)
        return SkMatrix::I();
    // Across, every point stays where the balance scale along the top edge
    // reads it. Up and down, the rectangle shrinks into the clip area with
    // half a stroke to spare at both edges: a point or line on the top or
    // bottom edge (a polarity flip draws there) shows whole. The edges are
    // first drawn in to whole device rows, so that no point's anti-aliased
    // fringe tints a row the area shares with the border line around it.
    const auto toRow = [scale, offset] (float y, bool fromTop)
    {
        const float device = y * scale + offset;
        // Example: scale 2, offset 0.5 and an area top of 3.1 give device 6.7, rounded in to row
        // 7, which is 3.25 sketch units.
        return ((fromTop ? std::ceil (device) : std::floor (device)) - offset) / scale;
    };
    const float top = toRow (std::max (area.rect().top(), 0.0f), true) + 0.5f * pointSize;
    const float bottom = toRow (std::min (area.rect().bottom(), h), false) - 0.5f * pointSize;
    if (bottom <= top)
        return SkMatrix::I();
    // Maps y 0 to top and h to bottom: with h 100, top 3.75 and bottom 96.25, heights scale by
    // 0.925.
    return SkMatrix::Translate (0.0f, top) * SkMatrix::Scale (1.0f, (bottom - top) / h);
}

void TLMGoniometer::drawGrid (SkCanvas* canvas, const SkMatrix& fit) const
{
    const float w = description->bounds.getWidth(), hr = description->bounds.getHeight();
    const float h = w * 0.5f;
    // r is h / a with the same a as in mapPoints, so the rim passes where side ±1 lands.
    const float r = h / std::max (1.0f - balanceMarkOffset / h, 1e-3f);
    juce::Colour grid = fillColour;
    if (darkMode)
        grid = juce::Colour::fromHSL (grid.getHue(), grid.getSaturationHSL(), 1.0f - grid.getLightness(), grid.getFloatAlpha());
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (grid.getARGB());
    paint.setStyle (SkPaint::kFill_Style);
    // The fill style serves the shading rectangle; drawLine strokes at this width regardless.
    paint.setStrokeWidth (pointSize);

    SkPath disc;
    if (outlineArc)
    {
        if (displayStyle == HalfDisc)
            disc.addArc (SkRect::MakeLTRB (h - r, 0.0f, h + r, 2.0f * hr), 0.0f, -180.0f);
        else
            disc.addOval (SkRect::MakeLTRB (h - r, hr * 0.5f - r, h + r, hr * 0.5f + r));
        canvas->save();
        canvas->clipPath (disc, SkClipOp::kDifference, true);
        // Up to the clip area's edge, beyond the fitted rectangle.
        SkMatrix unfit;
        // The inverse fit stretches the shade back over the whole clip area. If the fit cannot be
        // inverted, the plain rectangle is used.
        canvas->drawRect (fit.invert (&unfit) ? unfit.mapRect (SkRect::MakeWH (w, hr)) : SkRect::MakeWH (w, hr), paint);
        canvas->restore();
    }
    canvas->save();
    // Without an outline the path is empty, and the lines are not clipped.
    if (! disc.isEmpty())
        canvas->clipPath (disc, SkClipOp::kIntersect, true);
    if (displayStyle == HalfDisc)
    {
        if (balanceRangeMarks)
        {
            canvas->drawLine (h, hr, h + r, 0.0f, paint);
            canvas->drawLine (h, hr, h - r, 0.0f, paint);
        }
    }
    else
    {
        canvas->drawLine (0.0f, hr * 0.5f, w, hr * 0.5f, paint);
        if (balanceRangeMarks)
        {
            // Diagonals through the centre that reach the rim at the top and bottom edges.
            canvas->drawLine (h - r, hr, h + r, 0.0f, paint);
            canvas->drawLine (h - r, 0.0f, h + r, hr, paint);
        }
    }
    canvas->drawLine (w * 0.5f, 0.0f, w * 0.5f, hr, paint);
    canvas->restore();
}

void TLMGoniometer::updateSkiaBackground (SkCanvas* canvas)
{
    canvas->save();
    clipToArea (canvas);
    // Every line a signal draws shows inside the clip area.
    const SkMatrix fit = fitInsideClipArea (canvas->getLocalToDevice());
    canvas->concat (fit);
    if (fillColour.getAlpha() != 0)
        drawGrid (canvas, fit);

    const float w = description->bounds.getWidth();
    if (showBalancePointer)
    {
        // A downward triangle hanging from the top edge at the balance position.
        const float x = balanceValue * w, d = 8.485281f;
        SkPath pointer;
        pointer.moveTo (x - d, 0.0f).lineTo (x, d).lineTo (x + d, 0.0f).close();
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (dimTraceColour.getARGB());
        canvas->drawPath (pointer, paint);
    }

    SkPath trace;
    // The points are joined in arrival order and filled, with corners rounded to 2 units.
    trace.addPoly (reinterpret_cast<const SkPoint*> (points.data()), (int) pointCount, false);
    SkPaint tracePaint;
    tracePaint.setAntiAlias (true);
    tracePaint.setStyle (SkPaint::kFill_Style);
    tracePaint.setColor (traceColour.getARGB());
    tracePaint.setPathEffect (SkCornerPathEffect::Make (2.0f));

    SkSurface* traceSurface = traceLayer.surfaceFor (canvas, backing.get());
    // Without a layer, trailSeconds keeps growing, so the next fade covers the skipped time.
    if (traceSurface == nullptr)
    {
        canvas->restore();
        return;
    }
    SkCanvas* traceCanvas = traceSurface->getCanvas();
    traceCanvas->clear (SK_ColorTRANSPARENT);
    traceCanvas->save();
    if (previousImage != nullptr)
    {
        SkPaint fade;
        // Drawn before the matrix is set, so the device-pixel snapshot lands pixel for pixel. Its
        // alpha is 0.6 per nominal frame of time, or 0.36 after two.
        fade.setAlphaf (std::pow (trailFade, trailSeconds * TLMFrameTimer::nominalFramesPerSecond));
        traceCanvas->drawImage (previousImage, 0.0f, 0.0f, SkSamplingOptions(), &fade);
    }
    trailSeconds = 0.0f;
    // The trace uses the canvas's full transform, fit included, so it lines up with the grid.
    traceCanvas->setMatrix (canvas->getLocalToDevice());
    traceCanvas->drawPath (trace, tracePaint);
    SkPaint dots;
    dots.setAntiAlias (true);
    dots.setStrokeCap (SkPaint::kRound_Cap);
    dots.setColor (pointColour.getARGB());
    dots.setStrokeWidth (pointSize);
    traceCanvas->drawPoints (SkCanvas::kPoints_PointMode, pointCount, reinterpret_cast<const SkPoint*> (points.data()), dots);
    // This snapshot is both this redraw's output and the next redraw's trail. It is composited in
    // device pixels, inside the clip set above.
    previousImage = traceSurface->makeImageSnapshot();
    canvas->resetMatrix();
    canvas->drawImage (previousImage, 0.0f, 0.0f);
    traceCanvas->restore();
    canvas->restore();
}

void TLMGoniometer::releaseResources()
{
    traceLayer.release();
    // Without the snapshot, the next redraw starts with no trail.
    previousImage = nullptr;
    TLMSketch::releaseResources();
}

void TLMGoniometer::reset()
{
    ring.clear();
    readPosition = 0;
    // Zeros the whole block buffer, not only the frames last used.
    for (unsigned c = 0; c < block.mNumChannels; ++c)
        std::fill_n (block.mChannels[c], block.mMaxFrames, 0.0f);
}
