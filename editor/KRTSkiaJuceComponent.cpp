#include "KRTSkiaJuceComponent.h"

#include "include/core/SkBlendMode.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkColor.h"
#include "include/core/SkImageInfo.h"

#include <cmath>

KRTSkiaJuceComponent::~KRTSkiaJuceComponent()
{
    surface.reset(); // the surface draws into the image's pixels: it goes first
    image = {};
}

void KRTSkiaJuceComponent::skiaPaint (SkCanvas*) {}

void KRTSkiaJuceComponent::makeImage (float pixelScale)
{
    surface.reset();
    const int w = (int) std::ceil ((float) getWidth() * pixelScale);
    const int h = (int) std::ceil ((float) getHeight() * pixelScale);
    image = juce::Image (juce::Image::ARGB, w, h, false);
    scale = pixelScale;
    // A software image keeps its pixels at one place for its whole life, so
    // the surface may keep pointing at them after the bitmap data is gone.
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    surface = SkSurface::MakeRasterDirect (SkImageInfo::Make (w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                           bitmap.data, (size_t) bitmap.lineStride);
    if (surface != nullptr)
        surface->getCanvas()->scale (pixelScale, pixelScale);
}

void KRTSkiaJuceComponent::paint (juce::Graphics& g)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool same = getWidth() == cachedWidth && getHeight() == cachedHeight && image.isValid() && pixelScale == scale;
    if (! same)
    {
        cachedWidth = getWidth();
        cachedHeight = getHeight();
        if (cachedWidth == 0 || cachedHeight == 0)
        {
            surface.reset();
            image = {};
            scale = 1.0f;
            return;
        }
        makeImage (pixelScale);
    }
    if (surface == nullptr)
        return;

    SkCanvas* canvas = surface->getCanvas();
    const int saved = canvas->save();
    canvas->drawColor (SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    skiaPaint (canvas);
    // Tells the framework that the pixels changed under it.
    { juce::Image::BitmapData touch (image, juce::Image::BitmapData::readWrite); }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        if (! g.getClipBounds().isEmpty())
        {
            const float w = (float) image.getWidth();
            const float inverse = w > 0.0f ? (w / scale) / w : 1.0f;
            g.drawImageTransformed (image, juce::AffineTransform::scale (inverse));
        }
    }
    canvas->restoreToCount (saved);
}
