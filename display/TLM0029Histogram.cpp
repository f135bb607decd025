#include "TLM0029Histogram.h"
#include "TLMFrameTimer.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "platform/accelerate/VDSP.h"
#include "platform/accelerate/VForce.h"
#include "vector/vTLM_Arithmetic.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"
#include "include/effects/SkGradientShader.h"
#include "src/core/SkBlurMask.h"

#include <algorithm>
#include <cmath>

TLM0029Histogram::TLM0029Histogram (std::int32_t id, std::uint32_t bands, bool cube)
    : TLMSketch (id), bandCount (bands), bins (bands), opacities (bands), bandColours (bands, 0u), bandARGB (bands, 0u),
      bandPositions (bands, 0.0f), arrivals (TLMArrivalQueue<Arrival>::frameCapacity), cubeRoot (cube)
{
    for (std::uint32_t i = 0; i < bands; ++i)
        bandPositions[i] = bands > 1 ? (float) i / (float) (bands - 1) : 0.0f;
}

void TLM0029Histogram::reset()
{
    std::fill_n (bins.data(), bandCount, 0.0f);
    pending = false;
    arrivals.clear();
    records = 0;
    older = {};
    markerValid = false;
}

const float* TLM0029Histogram::accept (const MeterData& record, bool scaleKnown)
{
    const auto& values = dynamic_cast<const SharedMeterTypes::DataArray<float>&> (record).mValues;
    if (! scaleKnown || values.size() < 3)
        return nullptr;
    if (! std::isnan (values.data()[1]))
    {
        markerValue = values.data()[1];
        markerValid = true;
    }
    return values.data();
}

void TLM0029Histogram::count (float band, float blockSeconds) noexcept
{
    const float amount = blockSeconds * 60.0f;
    if (! std::isfinite (amount))
        return;
    if (records++ == 0)
        older = { pendingBin, pendingAmount, pending };
    if (std::isnan (band))
        return;
    const float last = (float) (bandCount - 1);
    pendingBin = (std::uint32_t) std::clamp (band, 0.0f, last);
    pendingAmount = amount;
    pending = true;
    arrivals.push ({ { pendingBin, pendingAmount, true }, records - 1 });
}

void TLM0029Histogram::advance (const Pending& p, float frames) noexcept
{
    float* b = bins.data();
    float band = 0.0f;
    if (p.set)
    {
        // Each frame moves the band towards the amount by k, then decays it:
        // x -> (a + (x - a) k) d. Over n frames that is exactly a glide
        // towards its fixed point e by (k d)^n.
        const float x = b[p.bin], a = p.amount, d = decay[1];
        const float k = a > x ? decay[0] : decay[1];
        const float kd = k * d;
        if (kd < 1.0f)
        {
            const float e = a * d * (1.0f - k) / (1.0f - kd);
            band = e + (x - e) * std::pow (kd, frames);
        }
        else
            band = (a + (x - a) * std::pow (k, frames)) * std::pow (d, frames);
    }
    vTLM_vsMul (b, std::pow (decay[1], frames), b, bandCount);
    if (p.set)
        b[p.bin] = band;
}

void TLM0029Histogram::prepareForDrawing (float frameSeconds)
{
    float* b = bins.data();
    const std::uint32_t n = bandCount;
    // The factors are per frame at the nominal rate, and a frame of another
    // length counts as the nominal frames it holds. The records that came
    // since the last frame share it in the order they came, each counting
    // from one nominal frame before the end of its share: at the nominal
    // rate, the one record from one nominal frame before this one. Until
    // the first of them, the one before them still counts, and a record
    // not kept (a value not yet defined, or one the full queue thinned
    // out) leaves its share to the one before it.
    const float frames = std::max (frameSeconds, 0.0f) * TLMFrameTimer::nominalFramesPerSecond;
    Pending counting = records > 0 ? older : Pending { pendingBin, pendingAmount, pending };
    float counted = 0.0f;
    for (const Arrival& a : arrivals)
    {
        const float from = std::max (frames * (float) (a.ordinal + 1) / (float) records - 1.0f, 0.0f);
        if (from > counted)
        {
            advance (counting, from - counted);
            counted = from;
        }
        counting = a.counted;
    }
    advance (counting, frames - counted);
    arrivals.clear();
    records = 0;
    const float lo = -1.0f, hi = 1.0f, zero = 0.0f;
    vDSP_vclip (b, 1, &lo, &hi, b, 1, n);

    float m = 0.0f;
    vDSP_maxv (b, 1, &m, n);
    float* o = opacities.data();
    vTLM_vsMul (b, 1.0f / std::max (m, 0.1f), o, n);
    // Bands below zero (a negative block length) show nothing rather than NaN.
    vDSP_vclip (o, 1, &zero, &hi, o, 1, n);
    const int count = (int) n;
    if (cubeRoot)
    {
        vvlogf (o, o, &count);
        vTLM_vsMul (o, 1.0f / 3.0f, o, n);
        vvexpf (o, o, &count);
    }
    else
        vvsqrtf (o, o, &count);
    vTLM_vsMul (o, 255.0f, o, n);
    for (std::uint32_t i = 0; i < n; ++i)
        bandARGB[i] = (std::uint32_t) o[i] << 24 | (bandColours[i] & 0x00FFFFFFu);
    markForRedraw();
}

SkRect TLM0029Histogram::visibleArea() const
{
    const SkRect all = SkRect::MakeWH (description->bounds.getWidth(), description->bounds.getHeight());
    const SkRRect area = clipArea();
    return area.isEmpty() ? all : area.rect();
}

void TLM0029Histogram::drawBands (SkCanvas* canvas, SkPoint first, SkPoint last) const
{
    const SkPoint ends[2] = { first, last };
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setShader (SkGradientShader::MakeLinear (ends, bandARGB.data(), bandPositions.data(), (int) bandCount, SkTileMode::kClamp));
    canvas->drawRect (SkRect::MakeWH (description->bounds.getWidth(), description->bounds.getHeight()), paint);
}

void TLM0029Histogram::drawMarker (SkCanvas* canvas, const SkRect& bar, bool upright, std::uint8_t edgeAlpha)
{
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (SkColorSetARGB (64, 0, 0, 0));
    paint.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (2.0f)));
    canvas->drawRect (bar, paint);
    paint.setMaskFilter (nullptr);
    paint.setColor (SK_ColorWHITE);
    canvas->drawRect (bar, paint);
    paint.setColor (SkColorSetARGB (edgeAlpha, 0, 0, 0));
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (0.5f);
    if (upright)
    {
        canvas->drawLine (bar.fLeft, bar.fTop, bar.fLeft, bar.fBottom, paint);
        canvas->drawLine (bar.fRight, bar.fTop, bar.fRight, bar.fBottom, paint);
    }
    else
    {
        canvas->drawLine (bar.fLeft, bar.fTop, bar.fRight, bar.fTop, paint);
        canvas->drawLine (bar.fLeft, bar.fBottom, bar.fRight, bar.fBottom, paint);
    }
}
