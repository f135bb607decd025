// The range control on a fixture pair (the product's table pairs no
// parameters; see RangeFixture.h). Arrow keys on both ends, the band and the focus
// ring between the thumbs, layout, presses, fading, and the painter in both
// themes.
#include "ControlSupport.h"
#include "KRTControlPainter.h"
#include "KRTParameterRow.h"
#include "RangeFixture.h"
#include "TextRaster.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;
constexpr int low = 1, high = 2;

/** The fixture pair with thumbs 20 wide. */
struct FixtureRange : RangeFixture
{
    explicit FixtureRange (HostedProcessor& host) : RangeFixture (host.parameter (low), host.parameter (high), 20) {}
};

/** Records presses that reach the parent. */
struct Parent : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

// Members are built in declaration order, so the JUCE GUI initialiser exists before the hosted
// processor and is destroyed after it.
class RangeControlTest : public ::testing::Test
{
protected:
    /** Both ends at normalised `lowValue` and `highValue`, as the editor
        shows them, updated. */
    std::unique_ptr<FixtureRange> make (float lowValue, float highValue)
    {
        // Both parameters are set before the control exists. The log is then emptied so that later
        // take() calls hear only what the test itself causes.
        host.parameter (low).setValueNotifyingHost (lowValue);
        host.parameter (high).setValueNotifyingHost (highValue);
        host.log.take();
        auto range = std::make_unique<FixtureRange> (host);
        // The new ends start from the parameters' current values, and their thumb animations are
        // run to the end.
        sync (*range);
        return range;
    }
    void sync (FixtureRange& r)
    {
        r.getLowEnd()->setCurrentValue (host.parameter (low).getValue());
        r.getHighEnd()->setCurrentValue (host.parameter (high).getValue());
        // Forty rounds of a 5 ms sleep followed by update(true) give the animations about 200 ms
        // to settle before anything is measured.
        for (int i = 0; i < 40; ++i) // let the thumb animations finish
        {
            juce::Thread::sleep (5);
            r.update (true);
        }
    }
    // This is a reference into the painter's staged data, so every later sync or update changes
    // what it shows; tests read it only after syncing.
    const KRTRangeControl::Painter::Data& record (FixtureRange& r) { return r.getRangePainter()->mover.staged; }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
};
} // namespace

TEST_F (RangeControlTest, EndsSplitAtTheTrackCentre)
{
    auto range = make (0.25f, 0.75f);
    // The control is 220 x 60 and the track's centre is at y 30 (25 + 10 / 2), so the low end
    // takes the top half and the high end the bottom half.
    EXPECT_EQ (range->getLowEnd()->getBounds(), juce::Rectangle<int> (0, 0, 220, 30));
    EXPECT_EQ (range->getHighEnd()->getBounds(), juce::Rectangle<int> (0, 30, 220, 30));
    range->setSize (220, 20); // shorter than the low end: the high end keeps no height
    EXPECT_EQ (range->getHighEnd()->getBounds(), juce::Rectangle<int> (0, 30, 220, 0));
}

TEST_F (RangeControlTest, TheBandSpansTheThumbsAndTheGap)
{
    auto range = make (0.25f, 0.75f);
    const auto& d = record (*range);
    // Worked for 0.25: 10 + 50 + 20 x 0.5 x 0.5 x 0.33 = 61.65. The high thumb at 0.75 gives 160 -
    // 1.65 = 158.35.
    EXPECT_NEAR (d.lowCentre.x, 10 + 200 * 0.25f + 20 * (0.5f) * 0.5f * 0.33f, 0.01f); // thumbs lean outwards
    EXPECT_NEAR (d.highCentre.x, 10 + 200 * 0.75f - 20 * (0.5f) * 0.5f * 0.33f, 0.01f);
    // The low thumb sits 15.5 above the track centre at 14.5, and the high thumb 15.5 below it at
    // 45.5.
    EXPECT_FLOAT_EQ (d.lowCentre.y, 30 - 5.5f - 5 - 5);
    EXPECT_FLOAT_EQ (d.highCentre.y, 30 + 5.5f + 5 + 5);
    EXPECT_FLOAT_EQ (d.band.fLeft, d.lowCentre.x);
    EXPECT_FLOAT_EQ (d.band.fRight, d.highCentre.x);
    // The band is 11 high and centred on y 30; the focus ring below uses the same 24.5 top and 11
    // height.
    EXPECT_FLOAT_EQ (d.band.fTop, 24.5f);
    EXPECT_FLOAT_EQ (d.band.fBottom, 35.5f);
    EXPECT_EQ (d.bandColour, KRTParameterRow::colour (rangeFixtureRow(), false).getARGB());
    EXPECT_TRUE (range->focusRing.visible);
    EXPECT_EQ (range->focusRing.rectangle, juce::Rectangle<float> (d.lowCentre.x, 24.5f, d.highCentre.x - d.lowCentre.x, 11));
}

TEST_F (RangeControlTest, ThumbsAtOneSpotHideTheRingAndLeaveNoBand)
{
    // With equal values the thumbs share one spot, so the band has no width.
    auto range = make (0.5f, 0.5f);
    const auto& d = record (*range);
    EXPECT_FLOAT_EQ (d.band.width(), 0.0f);
    EXPECT_FALSE (range->focusRing.visible);
}

TEST_F (RangeControlTest, ArrowsStepBothEndsWithTheKeysModifiers)
{
    struct Case { juce::KeyPress key; Lines heard; };
    // From -24 and -12, up adds a half step to each end (-23.5, -11.5), left takes one away
    // (-24.5, -12.5), and shift+right adds a coarse 3 (-21, -9). The low end's begin/value/end
    // gesture always comes before the high end's.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::upKey), { "begin 1", "value 1 -23.5", "end 1", "begin 2", "value 2 -11.5", "end 2" } },
        { juce::KeyPress (juce::KeyPress::leftKey), { "begin 1", "value 1 -24.5", "end 1", "begin 2", "value 2 -12.5", "end 2" } },
        { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0),
          { "begin 1", "value 1 -21", "end 1", "begin 2", "value 2 -9", "end 2" } },
    };
    for (const auto& c : cases)
    {
        auto range = make (0.5f, 0.75f); // -24 and -12 on the half-step grid, coarse steps of 3
        EXPECT_TRUE (range->keyPressed (c.key));
        EXPECT_EQ (host.log.take(), c.heard) << c.key.getTextDescription();
    }
    // A letter key is not an arrow, so keyPressed returns false and nothing is logged.
    auto range = make (0.5f, 0.5f);
    EXPECT_FALSE (range->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (host.log.take().empty());
}

TEST_F (RangeControlTest, PressesOnTheEndsAndTheirReleaseAskForOneUpdateEach)
{
    Parent parent;
    auto range = make (0.25f, 0.75f);
    parent.addAndMakeVisible (*range);
    auto& end = *range->getHighEnd();
    // The end hears the press directly, then the range hears it as the end's mouse listener. The
    // first update after the press reports a change.
    const juce::Point<float> p { 5, 20 }; // beside the thumb: no value change
    end.mouseDown (mouseAt (end, p, {}, 1000));
    range->mouseDown (mouseAt (end, p, {}, 1000)); // what the mouse listener hears
    EXPECT_TRUE (range->update (false));
    range->mouseDown (mouseAt (end, p, {}, 1010)); // still down: nothing new
    // The release asks for one more update, so update returns true again even though the value
    // never moved.
    range->mouseUp (mouseAt (end, p, {}, 1020));
    EXPECT_TRUE (range->update (false));

    // The earlier left-button presses stay with the range; only this right-button press reaches
    // the parent, which is why the count is 1.
    range->mouseDown (mouseAt (*range, p, juce::ModifierKeys::rightButtonModifier, 2000));
    EXPECT_EQ (parent.presses, 1);
    parent.removeAllChildren();
}

TEST_F (RangeControlTest, ADimmedLowEndFadesTheWholeRangeAndDisablingBlocksClicks)
{
    auto range = make (0.25f, 0.75f);
    EXPECT_FLOAT_EQ (range->getAlpha(), 1.0f);
    // Dimming only the low end is enough to fade the whole control; after the sync the alpha is
    // 0.4.
    range->getLowEnd()->setDisabledBy (0, true);
    sync (*range);
    EXPECT_NEAR (range->getAlpha() * 255.0f, 102.0f, 0.01f); // (1 - 0.6) x 255

    // While the high end is disabled, the range takes clicks neither for itself nor for its
    // children. Re-enabling the end brings both back.
    range->getHighEnd()->setEnabled (false);
    bool self = true, children = true;
    range->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    range->getHighEnd()->setEnabled (true);
    range->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);
}

TEST_F (RangeControlTest, PainterFillsTheBandAndDrawsTheConnectorsInEachTheme)
{
    // The band colour and its fill are checked once in light mode (0) and once in dark mode (1).
    // The theme is set on the low end and read back through the painter.
    for (int darkMode : { 0, 1 })
    {
        auto range = make (0.25f, 0.75f);
        range->getLowEnd()->setDisplayPrefs ({ KRTLanguage::English, darkMode, true });
        sync (*range);
        const auto& d = record (*range);
        const juce::Colour band (d.bandColour);
        EXPECT_EQ (band, KRTParameterRow::colour (rangeFixtureRow(), darkMode == 1)) << darkMode;

        // The labels are drawn into their own raster, so a pixel can be tested against the artwork
        // before the band's paint there is judged.
        TextRaster labels (220, 60), raster (220, 60);
        range->getLowEnd()->getPainter()->skiaDrawLabel (labels.canvas, {});
        range->getRangePainter()->skPaint (raster.canvas);

        // The band spans about 61.65 to 158.35, so cx is 110. cy is the track centre.
        const int cx = (int) ((d.band.fLeft + d.band.fRight) / 2), cy = 30;
        ASSERT_EQ (labels.alpha (cx, cy), 0) << "the fixture's artwork covers the band centre";
        // The expected fill is the band colour with half-alpha white laid over it. The painted
        // pixel has alpha 0x40, its top byte, and each colour byte is premultiplied by 0x40 / 255,
        // within 1 for rounding.
        const auto fill = band.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 128));
        const juce::uint32 px = raster.pixels[(size_t) (cy * 220 + cx)];
        EXPECT_EQ (px >> 24, 0x40u) << darkMode;
        const auto premul = [] (juce::uint8 c) { return (int) std::lround (c * 0x40 / 255.0); };
        EXPECT_NEAR ((int) ((px >> 16) & 0xFF), premul (fill.getRed()), 1) << darkMode;
        EXPECT_NEAR ((int) ((px >> 8) & 0xFF), premul (fill.getGreen()), 1) << darkMode;
        EXPECT_NEAR ((int) (px & 0xFF), premul (fill.getBlue()), 1) << darkMode;

        // The connector halfway from the band's bottom-left to the low thumb.
        const int mx = (int) std::lround ((d.band.fLeft + d.lowCentre.x) / 2);
        // Worked: band.fLeft equals lowCentre.x (61.65), so mx rounds to 62. my is (36 + 14.5) / 2
        // = 25.25, which rounds to 25.
        const int my = (int) std::lround ((d.band.fBottom + 0.5f + d.lowCentre.y) / 2);
        // The connector is only checked where the label artwork leaves that pixel empty.
        if (labels.alpha (mx, my) == 0)
        {
            EXPECT_GT (raster.alpha (mx, my), 40) << darkMode;
        }
        // Nothing of the band outside it.
        EXPECT_EQ (raster.alpha (cx, 5), labels.alpha (cx, 5)) << darkMode;
    }
}

TEST_F (RangeControlTest, FocusTraversalOffersOnlyEndsThatTakeIt)
{
    auto range = make (0.25f, 0.75f);
    auto* lowEnd = range->getLowEnd().get();
    auto* highEnd = range->getHighEnd().get();
    // The traverser walks only the two ends: low first, high next.
    KRTRangeControl::KRTKeyboardFocusTraverser traverser (lowEnd, highEnd);
    EXPECT_EQ (traverser.getDefaultComponent (nullptr), lowEnd);
    EXPECT_EQ (traverser.getPreviousComponent (highEnd), lowEnd);
    EXPECT_EQ (traverser.getNextComponent (lowEnd), highEnd);
    // Once the high end is disabled and the low end refuses focus, neither end is offered, so next
    // and default both give nullptr.
    highEnd->setEnabled (false);
    lowEnd->setWantsKeyboardFocus (false);
    EXPECT_EQ (traverser.getNextComponent (lowEnd), nullptr);
    EXPECT_EQ (traverser.getDefaultComponent (nullptr), nullptr);
}
