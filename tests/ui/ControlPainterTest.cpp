// The common painter of the parameter controls: the lock-tick band, the
// dimmed layer and the hover markers, drawn from the painter's records only.
#include "ControlSupport.h"
#include "KRTControlPainter.h"
#include "KRTSlider.h"
#include "TextRaster.h"

#include <gtest/gtest.h>

namespace
{
class ControlPainterTest : public ::testing::Test
{
protected:
    std::unique_ptr<KRTSlider> makeSlider()
    {
        auto slider = std::make_unique<KRTSlider> (host.parameter (1), 1u, KRTSlider::Single, 50u);
        slider->setBounds (0, 0, 90, 272);
        return slider;
    }
    /** Paints 40 frames (fades end) and returns the last one. */
    static std::unique_ptr<TextRaster> paint (KRTControl& c)
    {
        c.update (true);
        auto raster = std::make_unique<TextRaster> (90, 272);
        for (int frame = 0; frame < 40; ++frame)
        {
            raster->canvas->clear (0);
            c.getPainter()->skPaint (raster->canvas);
        }
        return raster;
    }
    static int maxAlphaIn (const TextRaster& r, int x0, int y0, int x1, int y1)
    {
        int m = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                m = std::max (m, (int) r.alpha (x, y));
        return m;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
};
} // namespace

TEST_F (ControlPainterTest, LockTickBandFollowsTheFreeSpaceAroundTheControlArea)
{
    struct Case { juce::Rectangle<float> area; float band; };
    const Case cases[] = { { { 4, 4, 92, 42 }, 4 }, { { 10, 10, 80, 30 }, 6 }, { { 0, 0, 100, 50 }, 3 } };
    for (const auto& c : cases)
    {
        QZParameter row = QZ_Parameters[1];
        row.bounds = { 0, 0, 100, 50 };
        row.hitArea = c.area;
        const SkPath ticks = KRTControl::Painter::buildLockTicks (row);
        ASSERT_GE (ticks.points().size(), 2u);
        // The first tick runs across the left band: from x 0 to x = band.
        EXPECT_FLOAT_EQ (ticks.points()[0].fX, 0.0f);
        EXPECT_FLOAT_EQ (ticks.points()[1].fX, c.band) << c.area.toString();
    }
}

TEST_F (ControlPainterTest, DimmingDrawsEverythingAtFortyPercent)
{
    host.setRaw (1, -24); // thumb centre at y 136
    auto slider = makeSlider();
    const auto bright = paint (*slider);
    slider->setDisabledBy (0, true);
    const auto dimmed = paint (*slider);
    const int x = 45 - 22, y = 136; // inside the thumb body, clear of its text
    EXPECT_EQ (bright->alpha (x, y), 255);
    EXPECT_NEAR (dimmed->alpha (x, y), 102, 2);
}

TEST_F (ControlPainterTest, HoverMarkersOnlyWithThePreference)
{
    auto slider = makeSlider();
    const auto away = paint (*slider);
    const auto event = mouseAt (*slider, { 45, 100 }, {}, 1000);
    slider->mouseEnter (event);
    const auto hovered = paint (*slider);
    // Corner brackets at the outline area's top-left (1.5, 2), at most 65 % opaque.
    EXPECT_EQ (maxAlphaIn (*away, 0, 0, 8, 10), 0);
    EXPECT_GT (maxAlphaIn (*hovered, 0, 0, 8, 10), 60);
    EXPECT_LE (maxAlphaIn (*hovered, 0, 0, 8, 10), 166);

    slider->setDisplayPrefs ({ KRTLanguage::English, 0, false }); // clears the hover at once
    EXPECT_EQ (maxAlphaIn (*paint (*slider), 0, 0, 8, 10), 0);
}
