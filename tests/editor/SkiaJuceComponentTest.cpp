/*
 * Checks the Skia-backed component base through Quarter, a subclass that fills its top-left
 * quarter and counts its paints, and checks the layout component's backgrounds and captions.
 * paintAt renders a component the way the framework would at a given pixel scale, into a cleared
 * ARGB image. The tests read both that image and the component's own retained image. The retained
 * image must be sized in device pixels, kept while size and scale stay, cleared before each paint
 * and dropped at zero size. A disabled parent must switch the component's mouse handling and emit
 * its enablement signal.
 */
#include "KRTLayoutComponent.h"
#include "KRTTempJuceSkiaComponent.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkColor.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Fills its top-left quarter, in component units.
struct Quarter : KRTTempJuceSkiaComponent
{
    // Draws in component units. For a 100 x 50 component the rectangle is 50 x 25, which at pixel
    // scale 2 covers image pixels 0..99 by 0..49.
    void skiaPaint (SkCanvas* canvas) override
    {
        SkPaint paint;
        // This is the value the tests compare pixels against, with full alpha so a drawn pixel
        // reads back exactly.
        paint.setColor (0xFFFF0000u);
        canvas->drawRect (SkRect::MakeWH ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f), paint);
        // The count lets the tests tell whether the base called skiaPaint at all for a given
        // paint.
        ++paints;
    }
    int paints = 0;
};

// Paints `component` as the framework would at pixel scale `scale`.
juce::Image paintAt (juce::Component& component, float scale)
{
    // Sizes are rounded up so a partial pixel still gets room: 101 units at scale 1.5 are 151.5
    // pixels, giving 152. The image starts cleared, so any pixel not drawn reads alpha 0.
    juce::Image target (juce::Image::ARGB, (int) std::ceil ((float) component.getWidth() * scale),
                        (int) std::ceil ((float) component.getHeight() * scale), true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    // Calls paint directly, so only this component draws and its children take no part.
    component.paint (g);
    return target;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0)
            return false;
    return true;
}

// Each test gets a fresh JUCE GUI initialiser, which the components need to be created and
// painted.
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
    // The expected sizes follow paintAt's rounding: 100 x 50 at 2 gives 200 x 100, 101 x 50 at 1.5
    // gives 152 x 75, and scale 1 leaves the size as it is. One component is reused across the
    // cases, so its retained image must follow each new size.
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
    // At scale 2 the quarter covers pixels up to 99, 49. Pixel 101, 51 lies just past it and keeps
    // the target's cleared alpha.
    EXPECT_EQ (out.getPixelAt (99, 49).getARGB(), 0xFFFF0000u);
    EXPECT_EQ (out.getPixelAt (101, 51).getAlpha(), 0);
    // The retained image holds device pixels, so the same coordinates apply to it.
    EXPECT_EQ (c.getImage().getPixelAt (99, 49).getARGB(), 0xFFFF0000u);

    // The image is kept while size and scale stay; each paint starts clear.
    const juce::Image before = c.getImage();
    paintAt (c, 2.0f);
    // Equality of juce::Image compares the shared pixel data, so this shows the image was reused
    // rather than rebuilt.
    EXPECT_EQ (c.getImage(), before);
    EXPECT_EQ (c.getImage().getPixelAt (150, 80).getAlpha(), 0);
    // Reusing the image does not skip drawing: skiaPaint ran once for each paint.
    EXPECT_EQ (c.paints, 2);
}

TEST_F (SkiaJuceComponent, ZeroSizeDropsTheImage)
{
    Quarter c;
    c.setSize (100, 50);
    paintAt (c, 1.0f);
    const juce::Image before = c.getImage();
    c.setSize (0, 50);
    // Width 0 leaves nothing to draw. This target only exists so there is a Graphics to pass to
    // paint.
    juce::Image none (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (none);
    c.paint (g);
    // At zero size the retained image is released and skiaPaint is not called, so the count stays
    // at the first paint's 1.
    EXPECT_FALSE (c.getImage().isValid());
    EXPECT_EQ (c.paints, 1);
    c.setSize (100, 50);
    paintAt (c, 1.0f);
    EXPECT_TRUE (c.getImage().isValid());
    // After growing again a new image is made, not the one held before the zero size.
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
    // Each emission of enablementSignal calls changed on the receiver, so count is the number of
    // announcements.
    c.enablementSignal.connectWithArgs (&Receiver::changed, &receiver);

    // Only the parent is disabled; the component has to notice the change through its ancestor.
    parent.setEnabled (false);
    // Both flags start opposite to what is expected, so the checks show that
    // getInterceptsMouseClicks wrote them.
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

TEST_F (SkiaJuceComponent, LayoutTakesNoMouseAndNoFocus)
{
    // The layout is checked without a size or a paint, so these settings must hold from
    // construction on.
    KRTLayoutComponent layout (KRTLanguage::English, KRTUserPrefs::DarkMode::On, false);
    bool self = true, children = true;
    layout.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (layout.getWantsKeyboardFocus());
}

// The layouts draw the document's backgrounds in base coordinates: a panel's
// face and the banner below, in the theme asked for, at either pixel scale.
TEST_F (SkiaJuceComponent, LayoutDrawsTheBackgroundInEitherTheme)
{
    struct Case
    {
        bool advanced;
        KRTUserPrefs::DarkMode mode;
        juce::Point<int> panel, banner;
        juce::uint32 panelColour, bannerColour;
    };
    // Main layouts are sampled at x 40 and 400. Advanced ones are sampled at x 700, beyond the
    // main layout's 600 width. The colour values are compared exactly as written.
    const Case cases[] = {
        { false, KRTUserPrefs::DarkMode::Off, { 40, 200 }, { 400, 365 }, 0xFFFFFFFF, 0xFF4F3960 },
        { false, KRTUserPrefs::DarkMode::On, { 40, 200 }, { 400, 365 }, 0xFF242226, 0xFF2C2134 },
        { true, KRTUserPrefs::DarkMode::Off, { 700, 200 }, { 700, 365 }, 0xFFFFFFFF, 0xFF4F3960 },
        { true, KRTUserPrefs::DarkMode::On, { 700, 200 }, { 700, 365 }, 0xFF242226, 0xFF2C2134 },
    };
    for (const auto& c : cases)
    {
        KRTLayoutComponent layout (KRTLanguage::English, c.mode, c.advanced);
        layout.setSize (c.advanced ? 1418 : 600, 372);
        for (const float scale : { 1.0f, 2.0f })
        {
            const juce::Image image = paintAt (layout, scale);
            // Points are given in base units and scaled to image pixels; for example, the banner
            // point 400, 365 becomes pixel 800, 730 at scale 2.
            const auto at = [&] (juce::Point<int> p) { return image.getPixelAt ((int) (p.x * scale), (int) (p.y * scale)).getARGB(); };
            EXPECT_EQ (at (c.panel), c.panelColour) << c.advanced << " " << (int) c.mode << " x" << scale;
            EXPECT_EQ (at (c.banner), c.bannerColour) << c.advanced << " " << (int) c.mode << " x" << scale;
        }
        if (! c.advanced) // nothing of the main layout lies right of it
        {
            EXPECT_EQ (layout.background().getBounds(), juce::Rectangle<float> (0, 0, 600, 372));
        }
        EXPECT_EQ (layout.drawn().darkMode, (int) c.mode);
    }
}

// Every offered language has captions of its own in both layouts, rebuilt
// when the language changes; a language the document has no captions for
// draws none and looks them up again at the next paint.
TEST_F (SkiaJuceComponent, LayoutCaptionsFollowTheLanguage)
{
    for (const bool advanced : { false, true })
    {
        KRTLayoutComponent layout (KRTLanguage::English, KRTUserPrefs::DarkMode::Off, advanced);
        layout.setSize (advanced ? 870 : 600, 372); // the captions lie inside the window
        // The English picture is the reference that every other language must differ from.
        const juce::Image english = paintAt (layout, 1.0f);
        ASSERT_FALSE (layout.labels().empty()) << advanced;
        // Every language is switched to in turn on the same layout, so the captions must be
        // rebuilt on each change, not only built once.
        for (const auto language : QZ_LanguageSupport)
        {
            layout.setDisplay (language, KRTUserPrefs::DarkMode::Off);
            const juce::Image image = paintAt (layout, 1.0f);
            EXPECT_FALSE (layout.labels().empty()) << advanced << " " << KRTLanguage::code (language);
            EXPECT_EQ (layout.drawn().language, language);
            if (language != KRTLanguage::English)
            {
                EXPECT_FALSE (samePixels (image, english)) << advanced << " " << KRTLanguage::code (language);
            }
        }
        // Asemic is used here as a language with no captions: the layout then holds no labels but
        // still draws its background.
        layout.setDisplay (KRTLanguage::Asemic, KRTUserPrefs::DarkMode::Off);
        paintAt (layout, 1.0f);
        EXPECT_TRUE (layout.labels().empty());
        EXPECT_FALSE (layout.background().empty());
    }
}
