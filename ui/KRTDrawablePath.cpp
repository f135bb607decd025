/*
 * Draws one vector item with Skia: an optional text-size report, then either the shadow pass or
 * the plain fill, then the outline. recolour keeps the JUCE and Skia forms of the fill and outline
 * in step, and leaves absent fills absent.
 */
#include "KRTDrawablePath.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkM44.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRect.h"
#include "include/core/SkTextSizeProbe.h"
#include "src/core/SkBlurMask.h"

#include <cmath>

void KRTDrawablePath::skiaDraw (SkCanvas* canvas) const
{
    if (textSize > 0)
        if (const SkTextSizeProbe::Handler probe = SkTextSizeProbe::handler())
        {
            // Text is measured along the transformed vertical axis.
            const SkM44 m = canvas->getLocalToDevice();
            // The hypot of the matrix's column-1 entries is the length of the transformed vertical
            // unit vector. A uniform scale of 2 makes a size-12 item report 24, while a pure
            // rotation leaves it at 12.
            probe (textSize * std::hypot (m.rc (0, 1), m.rc (1, 1)));
        }
    if (shadow.has_value())
    {
        canvas->save();
        // Inside this clip the fill is drawn first, then the blurred path in the shadow colour
        // over it. The clip limits the fill too, but the outline is drawn after restore and is
        // unclipped.
        canvas->clipRect (SkRect::MakeXYWH (float (shadowArea.getX()), float (shadowArea.getY()),
                                            float (shadowArea.getWidth()), float (shadowArea.getHeight())),
                          true);
        drawFill (canvas);
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (shadow->colour.getARGB());
        // The sigma comes from half the shadow radius, and the final true makes the blur follow
        // the canvas transform.
        paint.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle,
                                                     SkBlurMask::ConvertRadiusToSigma (float (shadow->radius) * 0.5f),
                                                     true));
        if (! shadow->offset.isOrigin())
            canvas->translate (float (shadow->offset.x), float (shadow->offset.y));
        canvas->drawPath (path, paint);
        canvas->restore();
    }
    else
    {
        drawFill (canvas);
    }

    if (skStroke.has_value())
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (skStroke->colour);
        paint.setStroke (true);
        paint.setStrokeWidth (skStroke->width);
        canvas->drawPath (path, paint);
    }
}

void KRTDrawablePath::drawFill (SkCanvas* canvas) const
{
    // A fill colour of 0 doubles as "no fill", so without a shader nothing is drawn for it.
    if (fillColour == 0 && shader == nullptr)
        return;
    SkPaint paint;
    paint.setAntiAlias (true);
    // With a colour, its alpha scales the shader; a shader alone draws at
    // full opacity.
    paint.setColor (fillColour != 0 ? fillColour : SK_ColorBLACK);
    paint.setShader (shader);
    canvas->drawPath (path, paint);
}

void KRTDrawablePath::recolour (SkColor colour)
{
    if (stroke.has_value())
        stroke->colour = colour;
    if (skStroke.has_value())
        skStroke->colour = colour;
    // A fully transparent colour fill is kept, so an item with no fill, or with only a shadow, is
    // not given one. fillColour follows the same rule through its zero check.
    if (! fill.isColour() || fill.colour.getAlpha() != 0)
    {
        fill = juce::FillType (juce::Colour (colour));
        shader = nullptr;
    }
    if (fillColour != 0)
        fillColour = colour;
}
