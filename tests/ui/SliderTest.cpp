// The slider on the plug-in's target and trim parameters: thumb placement,
// press on the thumb, jump, scale labels, fine and plain drags, and what the
// host hears; its painter in both themes.
#include "ControlSupport.h"
#include "KRTSlider.h"
#include "TextRaster.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;
constexpr int targetLufs = 1; // -48 ... 0 LUFS, track (0, 18, 90, 236)

const juce::ModifierKeys none, fineKeys (juce::ModifierKeys::commandModifier);

class SliderTest : public ::testing::Test
{
protected:
    std::unique_ptr<KRTSlider> makeSlider (int index, float raw)
    {
        host.setRaw (index, raw);
        auto slider = std::make_unique<KRTSlider> (host.parameter (index), (unsigned) index, KRTSlider::Single,
                                                   (unsigned) QZ_Parameters[(size_t) index].controlExtent);
        slider->setBounds (QZ_Parameters[(size_t) index].bounds.toNearestInt());
        return slider;
    }
    void press (KRTSlider& s, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        s.mouseDown (mouseAt (s, at, mods, time += 1000));
        pressedAt = at;
    }
    void drag (KRTSlider& s, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        s.mouseDrag (mouseAt (s, to, mods, time += 20, 1, true, pressedAt));
    }
    void release (KRTSlider& s) { s.mouseUp (mouseAt (s, pressedAt, {}, time += 20)); }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
    juce::int64 time = 10000;
    juce::Point<float> pressedAt;
};
} // namespace

TEST_F (SliderTest, ThumbCentresAtTheTrackEnds)
{
    EXPECT_FLOAT_EQ (makeSlider (targetLufs, 0)->getThumb().getCentreY(), 18.0f);
    EXPECT_FLOAT_EQ (makeSlider (targetLufs, -48)->getThumb().getCentreY(), 254.0f);
    EXPECT_FLOAT_EQ (makeSlider (targetLufs, -48)->getThumb().getWidth(), 50.0f);
}

TEST_F (SliderTest, EveryValueTextFitsInsideTheThumb)
{
    // The widest texts: the long negative values with their units. A text
    // wider than the thumb is clipped at both ends ("23.0LUF").
    struct Case { int index; float raw; };
    const Case cases[] = { { 1, -48 }, { 1, -23 }, { 2, -44.5f }, { 3, -38.5f }, { 4, -18.5f }, { 9, -95.5f }, { 9, 24 } };
    for (const auto& c : cases)
    {
        auto slider = makeSlider (c.index, c.raw);
        slider->update (true);
        const auto text = slider->getTextBounds();
        SCOPED_TRACE (juce::String (c.index) + " at " + juce::String (c.raw));
        EXPECT_GT (text.getWidth(), 10.0f);
        EXPECT_LE (text.getWidth(), slider->getThumb().getWidth() - 2.0f);
    }
}

TEST_F (SliderTest, PressOnTheThumbKeepsTheValueAndOffItJumps)
{
    auto slider = makeSlider (targetLufs, -24); // thumb centre at y 136
    press (*slider, { 45, 140 });
    release (*slider);
    EXPECT_EQ (host.log.take(), (Lines { "begin 1", "end 1" }));

    press (*slider, { 45, 220 }); // (254 - 220) / 236 of the range: -41.08, on the half-step grid -41
    release (*slider);
    EXPECT_EQ (host.log.take(), (Lines { "begin 1", "value 1 -41", "end 1" }));
}

TEST_F (SliderTest, ScaleLabelsSetTheirValueInsideTheirZoneOnly)
{
    auto slider = makeSlider (targetLufs, -3);
    press (*slider, { 45, 190 }); // zone 187 ... 203 of -36
    release (*slider);
    EXPECT_EQ (host.log.take(), (Lines { "begin 1", "value 1 -36", "end 1" }));

    press (*slider, { 45, 187 }); // on the boundary: a jump to (254 - 187) / 236
    release (*slider);
    EXPECT_EQ (host.log.take(), (Lines { "begin 1", "value 1 -34.5", "end 1" }));
}

TEST_F (SliderTest, FineDragMovesOneStepPerThreePixels)
{
    struct Case { float dy; const char* value; };
    const Case cases[] = { { -1, nullptr }, { -2, "value 1 -22.9" }, { -5, "value 1 -22.8" }, { 5, "value 1 -23.2" } };
    for (const auto& c : cases)
    {
        auto slider = makeSlider (targetLufs, -23);
        const float centre = std::floor (slider->getThumb().getCentreY());
        press (*slider, { 45, centre });
        drag (*slider, { 45, centre }, fineKeys); // Ctrl pressed after the button: re-anchors
        drag (*slider, { 45, centre + c.dy }, fineKeys);
        release (*slider);
        Lines expected { "begin 1" };
        if (c.value != nullptr)
            expected.push_back (c.value);
        expected.push_back ("end 1");
        EXPECT_EQ (host.log.take(), expected) << c.dy;
    }
}

TEST_F (SliderTest, DraggingTheTrackLengthCoversTheRange)
{
    auto slider = makeSlider (targetLufs, 0);
    press (*slider, { 45, 18 });
    drag (*slider, { 45, 100 });
    drag (*slider, { 45, 254 });
    release (*slider);
    const auto heard = host.log.take();
    ASSERT_EQ (heard.size(), 4u);
    EXPECT_EQ (heard.front(), "begin 1");
    EXPECT_EQ (heard[2], "value 1 -48");
    EXPECT_EQ (heard.back(), "end 1");
}

TEST_F (SliderTest, PainterDrawsTheThumbInTheRowColourOfEachTheme)
{
    auto slider = makeSlider (targetLufs, -24);
    const auto thumb = slider->getThumb(); // centred on x 0 before the track transform
    struct Theme { int darkMode; juce::uint32 body; };
    for (const auto& theme : { Theme { 0, 0xFF694D80u }, Theme { 1, 0xFF83609Fu } })
    {
        slider->setDisplayPrefs ({ KRTLanguage::English, theme.darkMode, true });
        slider->update (true);
        TextRaster raster (90, 272);
        slider->getPainter()->skPaint (raster.canvas);
        // Above the value text: with the look-and-feel's value font the text
        // fills the thumb's width (clipped to it) and most of its height.
        const int x = 45, y = (int) std::ceil (thumb.getY()) + 2;
        EXPECT_EQ (raster.pixels[(size_t) (y * 90 + x)], theme.body) << theme.darkMode;
        // A soft shadow below the thumb (beside the track drawn behind it),
        // nothing far from it.
        EXPECT_GT (raster.alpha (28, (int) thumb.getBottom() + 2), 0);
        EXPECT_LT (raster.alpha (28, (int) thumb.getBottom() + 2), 0x40);
        EXPECT_EQ (raster.alpha (2, 60), 0);
    }
}
