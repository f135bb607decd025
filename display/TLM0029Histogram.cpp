#include "TLM0029Histogram.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "platform/accelerate/VDSP.h"
#include "platform/accelerate/VForce.h"
#include "vector/vTLM_Arithmetic.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/effects/SkGradientShader.h"
#include "src/core/SkBlurMask.h"

#include <algorithm>
#include <cmath>

TLM0029Histogram::TLM0029Histogram (std::int32_t id, std::uint32_t bands, bool cube)
    : TLMSketch (id), bandCount (bands), bins (bands), opacities (bands), bandColours (bands, 0u), bandARGB (bands, 0u),
      bandPositions (bands, 0.0f), cubeRoot (cube)
{
    for (std::uint32_t i = 0; i < bands; ++i)
        bandPositions[i] = bands > 1 ? (float) i / (float) (bands - 1) : 0.0f;
}

void TLM0029Histogram::reset()
{
    std::fill_n (bins.data(), bandCount, 0.0f);
    pending = false;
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
    if (std::isnan (band) || ! std::isfinite (amount))
        return;
    const float last = (float) (bandCount - 1);
    pendingBin = (std::uint32_t) std::clamp (band, 0.0f, last);
    pendingAmount = amount;
    pending = true;
}

void TLM0029Histogram::prepareForDrawing (float)
{
    float* b = bins.data();
    const std::uint32_t n = bandCount;
    if (pending)
    {
        const float current = b[pendingBin], a = pendingAmount;
        b[pendingBin] = a + (current - a) * (a > current ? decay[0] : decay[1]);
    }
    vTLM_vsMul (b, decay[1], b, n);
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

void TLM0029Histogram::drawBands (SkCanvas* canvas, float endX, float endY) const
{
    const SkPoint ends[2] = { { 0.0f, 0.0f }, { endX, endY } };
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
