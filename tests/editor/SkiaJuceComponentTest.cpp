#include "KRTLayoutComponent.h"
#include "KRTTempJuceSkiaComponent.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkColor.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRect.h"

#include <gtest/gtest.h>

namespace
{
// Fills its top-left quarter, in component units.
struct Quarter : KRTTempJuceSkiaComponent
{
    void skiaPaint (SkCanvas* canvas) override
    {
        SkPaint paint;
        paint.setColor (0xFFFF0000u);
        canvas->drawRect (SkRect::MakeWH ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f), paint);
        ++paints;
    }
    int paints = 0;
};

// Paints `component` as the framework would at pixel scale `scale`.
juce::Image paintAt (juce::Component& component, float scale)
{
    juce::Image target (juce::Image::ARGB, (int) std::ceil ((float) component.getWidth() * scale),
                        (int) std::ceil ((float) component.getHeight() * scale), true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paint (g);
    return target;
}

class SkiaJuceComponent : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

TEST_F (SkiaJuceComponent, ImageSizeFollowsThePixelScale)
{
    Quarter c;
    struct Case { int w, h; float scale; int imageW, imageH; };
    for (const Case k : { Case { 100, 50, 2.0f, 200, 100 }, Case { 101, 50, 1.5f, 152, 75 }, Case { 100, 50, 1.0f, 100, 50 } })
    {
        c.setSize (k.w, k.h);
        paintAt (c, k.scale);
        EXPECT_EQ (c.getImage().getWidth(), k.imageW) << k.w << " at " << k.scale;
        EXPECT_EQ (c.getImage().getHeight(), k.imageH) << k.w << " at " << k.scale;
    }
}

TEST_F (SkiaJuceComponent, DrawsInComponentUnitsAndClearsEachPaint)
{
    Quarter c;
    c.setSize (100, 50);
    const juce::Image out = paintAt (c, 2.0f);
    EXPECT_EQ (out.getPixelAt (99, 49).getARGB(), 0xFFFF0000u);
    EXPECT_EQ (out.getPixelAt (101, 51).getAlpha(), 0);
    EXPECT_EQ (c.getImage().getPixelAt (99, 49).getARGB(), 0xFFFF0000u);

    // The image is kept while size and scale stay; each paint starts clear.
    const juce::Image before = c.getImage();
    paintAt (c, 2.0f);
    EXPECT_EQ (c.getImage(), before);
    EXPECT_EQ (c.getImage().getPixelAt (150, 80).getAlpha(), 0);
    EXPECT_EQ (c.paints, 2);
}

TEST_F (SkiaJuceComponent, ZeroSizeDropsTheImage)
{
    Quarter c;
    c.setSize (100, 50);
    paintAt (c, 1.0f);
    const juce::Image before = c.getImage();
    c.setSize (0, 50);
    juce::Image none (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (none);
    c.paint (g);
    EXPECT_FALSE (c.getImage().isValid());
    EXPECT_EQ (c.paints, 1);
    c.setSize (100, 50);
    paintAt (c, 1.0f);
    EXPECT_TRUE (c.getImage().isValid());
    EXPECT_NE (c.getImage(), before);
}

TEST_F (SkiaJuceComponent, DisablingAnAncestorStopsClicksAndSignals)
{
    juce::Component parent;
    Quarter c;
    parent.addAndMakeVisible (c);
    struct Receiver : KRTSignals::Trackable
    {
        void changed() { ++count; }
        int count = 0;
    } receiver;
    c.enablementSignal.connectWithArgs (&Receiver::changed, &receiver);

    parent.setEnabled (false);
    bool self = true, children = true;
    c.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (receiver.count, 1);
    parent.setEnabled (true);
    c.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_TRUE (children);
    EXPECT_EQ (receiver.count, 2);
}

TEST_F (SkiaJuceComponent, LayoutFollowsItsAppearance)
{
    KRTLayoutComponent layout (KRTLanguage::English, KRTUserPrefs::DarkMode::On, false);
    layout.setSize (60, 40);
    bool self = true, children = true;
    layout.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (layout.getWantsKeyboardFocus());

    const auto wash = [] (const TLMRGBColor& c) {
        return juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f).getARGB();
    };
    EXPECT_EQ (paintAt (layout, 1.0f).getPixelAt (30, 20).getARGB(), wash (QZ_WashColor_Dark));
    EXPECT_EQ (layout.drawn().darkMode, 1);
    layout.setDisplay (KRTLanguage::French, KRTUserPrefs::DarkMode::Off);
    EXPECT_EQ (paintAt (layout, 2.0f).getPixelAt (60, 40).getARGB(), wash (QZ_WashColor));
    EXPECT_EQ (layout.drawn().darkMode, 0);
    EXPECT_EQ (layout.drawn().language, KRTLanguage::French);
}
