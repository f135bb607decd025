// The sketch control on the display-range parameters ("Gain Range", "Time
// Range", "Balance Range"): nothing drawn or hit with the empty rectangles
// the editor leaves, the texts inside a set rectangle in both themes, the
// rounded hit area, every mouse event passed on in the host's coordinates,
// and the tooltip.
#include "ControlSupport.h"
#include "KRTSketchControl.h"
#include "TextRaster.h"
#include "display/KRTSketchPublic.h"

#include <gtest/gtest.h>

namespace
{
// Parameter indexes into the hosted processor; make passes each one both to host.parameter and,
// cast to unsigned, as the control's own index.
constexpr int gainRange = 6, timeRange = 7, balanceRange = 29;

/** Records the events that reach the sketch host's parent: every event no
    sketch takes (the host has no display here). */
struct Recorder : juce::Component
{
    // Each line holds the event kind and its x,y, with a flag when the event is not aimed at the
    // sketch host, so one comparison of strings checks both the coordinate conversion and the
    // retargeting.
    void note (const char* what, const juce::MouseEvent& e)
    {
        lines.push_back (std::string (what) + " " + std::to_string (e.x) + "," + std::to_string (e.y)
                         + (e.eventComponent == host ? "" : " (wrong component)"));
    }
    void mouseEnter (const juce::MouseEvent& e) override { note ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override { note ("exit", e); }
    void mouseDown (const juce::MouseEvent& e) override { note ("down", e); }
    void mouseUp (const juce::MouseEvent& e) override { note ("up", e); }
    void mouseMove (const juce::MouseEvent& e) override { note ("move", e); }
    void mouseDrag (const juce::MouseEvent& e) override { note ("drag", e); }
    // Set by the test once the components are in place; until then any event with a component
    // would be flagged as wrong.
    juce::Component* host = nullptr;
    std::vector<std::string> lines;
};

class SketchControlTest : public ::testing::Test
{
protected:
    // The 120 by 80 bounds match the raster that paintControl draws into, so raster pixels are
    // control coordinates.
    std::unique_ptr<KRTSketchControl> make (int index)
    {
        auto c = std::make_unique<KRTSketchControl> (host.parameter (index), (unsigned) index, &sketchHost);
        c->setBounds (0, 0, 120, 80);
        return c;
    }
    /** What the control's own drawing adds (without the row's artwork). */
    static TextRaster paintControl (KRTSketchControl& c)
    {
        // update(true) runs before each drawing and the painter draws its staged data, so changes
        // made to the painter or to the display prefs since the last call show up in the result.
        c.update (true);
        TextRaster raster (120, 80);
        c.getSketchPainter().skPaintControl (raster.canvas, c.getSketchPainter().data.staged);
        return raster;
    }
    // performUpdate follows the staged write so the new rectangle takes effect at once for the
    // next hit test or drawing.
    static void setRect (TLMDataMover<juce::Rectangle<float>>& mover, juce::Rectangle<float> r)
    {
        mover.staged = r;
        mover.performUpdate();
    }

    // Declared first so JUCE's GUI support is set up before the processor and the sketch host are
    // built and is torn down only after both are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
    KRTSketchPublic sketchHost;
};
} // namespace

TEST_F (SketchControlTest, EmptyRectanglesDrawNothingAndNeverHit)
{
    for (int index : { gainRange, timeRange, balanceRange })
    {
        auto c = make (index);
        // The text data exists, so a blank raster comes from the empty rectangle and not from
        // missing text.
        ASSERT_NE (c->getSketchPainter().data.staged.textData, nullptr) << index;
        EXPECT_EQ (paintControl (*c).maxAlpha(), 0) << index;
        // Two opposite corners and the centre of the 120 by 80 bounds.
        for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (60, 40), juce::Point<int> (119, 79) })
            EXPECT_FALSE (c->hitTest (p.x, p.y)) << index;
    }
}

TEST_F (SketchControlTest, TextsStayInsideTheirRectangleInBothThemesAndFollowItsAngle)
{
    auto c = make (gainRange);
    auto& painter = c->getSketchPainter();
    // The rectangle spans x 20 to 100 and y 20 to 60, centred at (60, 40); the ink bounds below
    // are checked against these edges.
    setRect (painter.drawRect, { 20, 20, 80, 40 });
    for (int darkMode : { 0, 1 })
    {
        c->setDisplayPrefs ({ KRTLanguage::English, darkMode, true });
        // Reset on each pass because the second half of the loop leaves a quarter turn in place.
        painter.angle = 0.0f;
        const auto ink = paintControl (*c).ink (32);
        ASSERT_GE (ink.fLeft, 20) << darkMode;
        EXPECT_GE (ink.fTop, 20) << darkMode;
        EXPECT_LE (ink.fRight, 100) << darkMode;
        EXPECT_LE (ink.fBottom, 60) << darkMode;
        EXPECT_GT (ink.width(), 8) << darkMode; // value and unit are drawn, not just a dot

        // A quarter turn about (60, 40): the rectangle now spans x 40 ... 80.
        painter.angle = juce::MathConstants<float>::halfPi;
        const auto turned = paintControl (*c).ink (32);
        ASSERT_GE (turned.fLeft, 40) << darkMode;
        EXPECT_LE (turned.fRight, 80) << darkMode;
        // Turned text is taller than it is wide, which shows that the rotation reached the glyphs
        // and not only their bounds.
        EXPECT_GT (turned.height(), turned.width()) << darkMode;
    }
    painter.angle = 0.0f;
    // Hiding is checked at angle zero, where the ink above was non-empty, so an empty raster can
    // only come from the hidden flag.
    painter.hidden = true;
    EXPECT_EQ (paintControl (*c).maxAlpha(), 0);
}

TEST_F (SketchControlTest, HitsFollowTheRoundedHitRectangleAndHiding)
{
    auto c = make (timeRange);
    auto& painter = c->getSketchPainter();
    // The hit rectangle spans x 10 to 70 and y 10 to 40, with corner arcs of radius 10 centred at
    // (20, 20), (60, 20), (20, 30) and (60, 30).
    setRect (painter.hitRect, { 10, 10, 60, 30 });
    painter.cornerRadius = 10.0f;
    struct Case { int x, y; bool hit; };
    // (40, 11) lies inside on the top edge; (11, 11) is about 12.7 from the arc centre (20, 20)
    // and (68, 38) is about 11.3 from (60, 30), so both fall outside the radius of 10; (9, 25) and
    // (71, 25) sit one pixel outside the left and right edges.
    const Case cases[] = { { 40, 25, true }, { 40, 11, true }, { 11, 11, false }, { 68, 38, false }, { 9, 25, false }, { 71, 25, false } };
    for (const auto& k : cases)
        EXPECT_EQ (c->hitTest (k.x, k.y), k.hit) << k.x << "," << k.y;

    painter.hidden = true;
    EXPECT_FALSE (c->hitTest (40, 25));
    // With this flag cleared, a hidden control takes hits again.
    c->hideBlocksHits = false;
    EXPECT_TRUE (c->hitTest (40, 25));
}

TEST_F (SketchControlTest, EveryMouseEventReachesTheHostInItsCoordinates)
{
    Recorder window;
    window.setBounds (0, 0, 600, 400);
    // The control's (5, 7) is (305, 207) in the window, and the host starts at (100, 50), so every
    // event should arrive at (205, 157).
    sketchHost.setBounds (100, 50, 400, 300);
    window.addAndMakeVisible (sketchHost);
    auto c = make (balanceRange);
    c->setBounds (300, 200, 120, 80);
    window.addAndMakeVisible (*c);
    window.host = &sketchHost;

    // One event is reused for all six calls, so every recorded line should carry the same
    // position.
    const auto e = mouseAt (*c, { 5, 7 }, {}, 1000);
    c->mouseEnter (e);
    c->mouseMove (e);
    c->mouseDown (e);
    c->mouseDrag (e);
    c->mouseUp (e);
    c->mouseExit (e);
    EXPECT_EQ (window.lines, (std::vector<std::string> { "enter 205,157", "move 205,157", "down 205,157", "drag 205,157",
                                                           "up 205,157", "exit 205,157" }));
    // The local window goes out of scope before the fixture's sketch host, so the window's
    // children are detached first.
    window.removeAllChildren();
}

TEST_F (SketchControlTest, TheTooltipIsTheNameAndTheValueOnlyWhenAsked)
{
    auto c = make (gainRange);
    c->update (true);
    // Without value in the tooltip, the tip text is the parameter name alone.
    EXPECT_EQ (c->tipText, "Gain Range");

    c->tooltipsEnabled = true;
    c->mouseEnter (mouseAt (*c, { 5, 5 }, {}, 1000));
    EXPECT_EQ (c->getTooltip(), "Gain Range");
    c->valueInTooltip = true;
    c->update (true);
    const juce::String expected = "Gain Range: " + host.parameter (gainRange).getStringValueRepresentation (host.raw (gainRange), true, KRTLanguage::English);
    // "Gain Range: " is 12 characters long, so a longer string shows that a value text was
    // appended.
    EXPECT_TRUE (expected.length() > 12) << expected;
    EXPECT_EQ (c->tipText, expected);
    EXPECT_EQ (c->getTooltip(), expected); // handed over at once while showing

    // A press clears the tooltip and marks it as not showing.
    c->mouseDown (mouseAt (*c, { 5, 5 }, {}, 2000));
    EXPECT_EQ (c->getTooltip(), "");
    EXPECT_FALSE (c->tipShowing);
}
