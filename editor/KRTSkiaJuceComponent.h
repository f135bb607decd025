#pragma once

#include "include/core/SkRefCnt.h"
#include "include/core/SkSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SkCanvas;

/**
 * A framework component that draws with Skia inside the framework's own
 * paint: Skia renders into a raster surface over the pixels of a framework
 * image, which is then drawn into the graphics context at exactly its own
 * resolution. The image is made at ceil(size × pixel scale) and kept while
 * the size and the pixel scale stay the same. Message thread.
 */
class KRTSkiaJuceComponent : public juce::Component
{
public:
    ~KRTSkiaJuceComponent() override;

    /** Clears the image, lets `skiaPaint` draw in component units and draws
        the image into `g`. Nothing at zero width or height, or when no
        surface could be made for the image. */
    void paint (juce::Graphics& g) override;

    /** Draws the component; the canvas is cleared and scaled so that one
        unit is one component pixel. Does nothing here. */
    virtual void skiaPaint (SkCanvas* canvas);

    /** The image of the last paint (invalid before it or at zero size). */
    const juce::Image& getImage() const noexcept { return image; }

private:
    void makeImage (float scale);

    sk_sp<SkSurface> surface;
    float scale = 1.0f;
    juce::Image image;
    int cachedWidth = 0;
    int cachedHeight = 0;
};
