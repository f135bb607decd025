// The number control on "Left Trim" (-48 ... 24 dB, control area 94 x 29)
// and the glide times: relative drags, the minimum drag length, fine drags,
// and its painter in both themes.
#include "ControlSupport.h"
#include "KRTNumberControl.h"
#include "TextRaster.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;
constexpr int leftTrimIndex = 24;

class NumberControlTest : public ::testing::Test
{
protected:
    std::unique_ptr<KRTNumberControl> make (int index, float raw)
    {
        host.setRaw (index, raw);
        auto c = std::make_unique<KRTNumberControl> (host.parameter (index), (unsigned) index);
        c->setBounds (QZ_Parameters[(size_t) index].bounds.toNearestInt());
        return c;
    }
    /** Press, then drag with `mods` (which re-anchors on the centre of the
        control area) to `dx` pixels right of that centre, release. */
    void dragBy (KRTNumberControl& c, float dx, juce::ModifierKeys mods)
    {
        const auto centre = c.getRow().hitArea.getCentre();
        const juce::Point<float> from { 20, 20 }, to { std::floor (centre.x) + dx, 20 };
        c.mouseDown (mouseAt (c, from, {}, time += 1000));
        c.mouseDrag (mouseAt (c, from.translated (1, 0), mods, time += 10, 1, true, from));
        c.mouseDrag (mouseAt (c, to, mods, time += 10, 1, true, from));
        c.mouseUp (mouseAt (c, to, {}, time += 10, 1, true, from));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
    juce::int64 time = 10000;
};
} // namespace

TEST_F (NumberControlTest, APressAloneKeepsTheValueAndADragIsRelativeToItsStart)
{
    auto c = make (leftTrimIndex, -48);
    EXPECT_FLOAT_EQ (c->getDragLength(), 124.0f);
    const juce::Point<float> from { 10, 20 };
    c->mouseDown (mouseAt (*c, from, {}, time));
    EXPECT_EQ (host.log.take(), (Lines { "begin 24" }));
    c->mouseDrag (mouseAt (*c, { 100, 20 }, {}, time + 10, 1, true, from));
    const float moved = host.parameter (leftTrimIndex).getValue();
    EXPECT_NEAR (moved, 90.0f / 124.0f, 0.1f / 72.0f); // within one standard step of 0.1 dB
    c->mouseUp (mouseAt (*c, { 100, 20 }, {}, time + 20, 1, true, from));
    EXPECT_EQ (host.log.take(), (Lines { "value 24 4.3", "end 24" }));
}

TEST_F (NumberControlTest, FineDragsStepOneHundredthPerThreePixels)
{
    struct Case { float dx; const char* value; };
    const Case cases[] = { { 1, nullptr }, { 2, "value 24 0.01" }, { 5, "value 24 0.02" }, { -5, "value 24 -0.02" } };
    for (const auto& c : cases)
    {
        auto control = make (leftTrimIndex, 0);
        dragBy (*control, c.dx, juce::ModifierKeys (juce::ModifierKeys::commandModifier));
        Lines expected { "begin 24" };
        if (c.value != nullptr)
            expected.push_back (c.value);
        expected.push_back ("end 24");
        EXPECT_EQ (host.log.take(), expected) << c.dx;
    }

    auto glide = make (37, 150);
    dragBy (*glide, 3, juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_EQ (host.log.take(), (Lines { "begin 37", "value 37 151", "end 37" }));
    host.setRaw (37, 1500);
    glide = make (37, 1500);
    dragBy (*glide, 3, juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_EQ (host.log.take(), (Lines { "begin 37", "value 37 1510", "end 37" }));
}

TEST_F (NumberControlTest, PainterDrawsLevelAndMarkerInEachTheme)
{
    auto render = [this] (float raw, int dark)
    {
        auto c = make (leftTrimIndex, raw);
        c->setDisplayPrefs ({ KRTLanguage::English, dark, true });
        c->update (true);
        auto raster = std::make_unique<TextRaster> (102, 59);
        c->getPainter()->skPaint (raster->canvas);
        return raster;
    };
    for (int dark : { 0, 1 })
    {
        const auto empty = render (-48, dark), full = render (24, dark);
        auto at = [] (const TextRaster& r, int x, int y) { return r.pixels[(size_t) (y * 102 + x)]; };
        // The level fill covers the area when full and nothing when empty,
        // away from the text; the marker sits at the full end.
        EXPECT_NE (at (*empty, 10, 12), at (*full, 10, 12)) << dark;
        EXPECT_NE (at (*empty, 97, 23), at (*full, 97, 23)) << dark;
        EXPECT_EQ (at (*empty, 51, 4), at (*full, 51, 4)) << dark; // outside the control area
    }
    EXPECT_NE (render (0, 0)->pixels, render (0, 1)->pixels);
}
