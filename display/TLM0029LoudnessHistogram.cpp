#include "TLM0029LoudnessHistogram.h"

#include "TLM0029KRTSketch.h"

#include "QZParameter.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned meterTypeParameter = 5, targetLUFSParameter = 1;

// The target slider's track: 0 dB at its top, −range at its bottom.
float scaleTop() { return QZ_Parameters[targetLUFSParameter].hitArea.getY(); }
float scaleHeight() { return QZ_Parameters[targetLUFSParameter].hitArea.getHeight(); }

// A band holds the values whose height on the gain scale rounds to it in
// tenths: band i counts the heights within half a band of i × 10 units, and
// is drawn there.
constexpr float bandHeight = 10.0f;

std::uint32_t bandsFor (std::int32_t id) { return (std::uint32_t) std::ceil (QZ_Sketches.at (id).bounds.getHeight() / bandHeight + 1.0f); }

float snapped (const SkCanvas* canvas, float v)
{
    const float s = canvas->getLocalToDevice().rc (0, 0);
    return s > 0.0f ? std::round (v * s) / s : v;
}
} // namespace

TLM0029LoudnessHistogram::TLM0029LoudnessHistogram (std::int32_t id, const KRTSketchAbstract::ParameterView& view)
    : TLM0029Histogram (id, bandsFor (id), false), parameters (view)
{
}

float TLM0029LoudnessHistogram::heightOf (float value) const noexcept
{
    return scaleTop() + scaleHeight() - scaleHeight() * (value + gainRange) / gainRange;
}

float TLM0029LoudnessHistogram::bandPosition (float value) const noexcept { return heightOf (value) / bandHeight; }

void TLM0029LoudnessHistogram::updateLongTerm (const MeterData& record)
{
    if (const float* values = accept (record, gainRange != 0.0f))
        count (std::round (bandPosition (values[0])), values[2]);
}

void TLM0029LoudnessHistogram::setTargetValue (float value, bool force)
{
    if (! force && targetValid && target == value)
        return;
    target = value;
    targetValid = true;
    const int meterType = (int) *parameters.at (meterTypeParameter).first;
    for (std::uint32_t i = 0; i < bandCount; ++i)
    {
        // The value at the band's height on the gain scale.
        const float v = -((float) i * bandHeight - scaleTop()) * gainRange / scaleHeight();
        bandColours[i] = TLM0029KRTSketch::getMeterColor (v, target, meterType, true, 1.0f);
    }
}

void TLM0029LoudnessHistogram::updateSkiaBackground (SkCanvas* canvas)
{
    const float w = description->bounds.getWidth();
    const float y0 = snapped (canvas, scaleTop());
    canvas->save();
    clipToArea (canvas);
    const juce::Colour tint = darkMode ? juce::Colours::white : juce::Colours::black;
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (tint.withAlpha (darkMode ? 0.08f : 0.04f).getARGB());
    canvas->drawRect (SkRect::MakeLTRB (0.0f, 0.0f, w, y0), paint);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (0.0f);
    paint.setColor (tint.withAlpha (0.25f).getARGB());
    canvas->drawLine (0.0f, y0, w, y0, paint);

    // The last band lies below the strip: only values below the scale count
    // into it, and it shows as little of them as the strip's end clips.
    drawBands (canvas, { 0.0f, 0.0f }, { 0.0f, (float) (bandCount - 1) * bandHeight });
    if (markerValid)
    {
        const SkRect shown = visibleArea();
        const float y = std::clamp (heightOf (markerValue), shown.top() + 2.0f, shown.bottom() - 2.0f);
        drawMarker (canvas, SkRect::MakeLTRB (0.0f, y - 2.0f, w, y + 2.0f), false, 128);
    }
    canvas->restore();
}
