// The segment toggle on "Measurement Window" (Momentary, Short Term, Long
// Term in segments (4, 4, 92, 40), (96, 4, 92, 40), (188, 4, 92, 40)): press,
// drag, keys and what the host hears; its painter in both themes.
#include "ControlSupport.h"
#include "KRTToggle.h"
#include "TextRaster.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;
// Parameter index of "Measurement Window"; it is the first number in every line the host logs, as
// in "begin 10" and "value 10 2".
constexpr int window = 10;
// Points at y = 24, mid-height of the 4..44 segment rows: x = 50, 142 and 234 fall inside the
// three segments, while x = 282 lies past the last segment's right edge at 188 + 92 = 280, over no
// segment.
const juce::Point<float> momentary { 50, 24 }, shortTerm { 142, 24 }, longTerm { 234, 24 }, between { 282, 24 };

/** A two-value toggle: the first two segments of "Measurement Window". */
struct TwoValues : KRTToggle
{
    static QZParameter twoValueRow()
    {
        // Works on a copy of the table row, so QZ_Parameters keeps its three values for the other
        // tests; only the maximum, the step count and the value areas change.
        QZParameter row = QZ_Parameters[window];
        row.maximum = 1;
        row.stepCount = 2;
        row.valueAreas.resize (2);
        return row;
    }
    // Passes the trimmed row to the three-argument constructor, whereas makeToggle uses the
    // two-argument one, which takes the row from the index alone.
    explicit TwoValues (KRTAudioParameter& p) : KRTToggle (p, (unsigned) window, twoValueRow()) {}
};

class ToggleTest : public ::testing::Test
{
protected:
    // Sets the host's raw value before constructing, so the toggle starts with that segment
    // selected; the bounds come from the same table row as the segment rectangles.
    std::unique_ptr<KRTToggle> makeToggle (float raw)
    {
        host.setRaw (window, raw);
        auto toggle = std::make_unique<KRTToggle> (host.parameter (window), (unsigned) window);
        toggle->setBounds (QZ_Parameters[window].bounds.toNearestInt());
        return toggle;
    }
    void click (KRTToggle& t, juce::Point<float> at)
    {
        // Advances the clock by 1000 ms before each press, so every click starts well after the
        // previous one, and by 20 ms before the release, making a short still press.
        t.mouseDown (mouseAt (t, at, {}, time += 1000));
        t.mouseUp (mouseAt (t, at, {}, time += 20));
    }
    /** What the editor does on its next tick. */
    void sync (KRTToggle& t) { t.setCurrentValue (host.parameter (window).getValue()); }

    // Declared first, so the JUCE GUI is set up before the host and the toggles built from it, and
    // shut down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
    // Event time in ms shared by click and the tests' own mouse events; it only grows.
    juce::int64 time = 10000;
};
} // namespace

TEST_F (ToggleTest, APressSelectsThePressedSegmentOnly)
{
    auto toggle = makeToggle (1);
    // Raw 1 means Short Term is already selected, so pressing it opens and closes a gesture with
    // no value in between.
    click (*toggle, shortTerm);
    EXPECT_EQ (host.log.take(), (Lines { "begin 10", "end 10" }));
    // Off every segment, the press still brackets a gesture but sends nothing.
    click (*toggle, between);
    EXPECT_EQ (host.log.take(), (Lines { "begin 10", "end 10" }));
    click (*toggle, longTerm);
    EXPECT_EQ (host.log.take(), (Lines { "begin 10", "value 10 2", "end 10" }));
}

TEST_F (ToggleTest, DraggingAcrossSelectsEachSegmentInTurn)
{
    auto toggle = makeToggle (0);
    // One press held across all three segments: each segment the drag enters sends its index
    // inside the same gesture.
    toggle->mouseDown (mouseAt (*toggle, momentary, {}, time));
    toggle->mouseDrag (mouseAt (*toggle, shortTerm, {}, time + 20, 1, true, momentary));
    toggle->mouseDrag (mouseAt (*toggle, longTerm, {}, time + 40, 1, true, momentary));
    toggle->mouseUp (mouseAt (*toggle, longTerm, {}, time + 60, 1, true, momentary));
    EXPECT_EQ (host.log.take(), (Lines { "begin 10", "value 10 1", "value 10 2", "end 10" }));
}

TEST_F (ToggleTest, ArrowsMoveByScreenPositionAndReturnWraps)
{
    struct Case { float from; KRTControl::ArrowKey key; const char* value; };
    // Up acts like Right and Down like Left; at either end the key sends nothing at all, not even
    // an empty begin/end pair, which the nullptr rows check.
    const Case cases[] = {
        { 0, KRTControl::Left, nullptr }, { 2, KRTControl::Right, nullptr }, { 2, KRTControl::Up, nullptr },
        { 0, KRTControl::Right, "value 10 1" }, { 1, KRTControl::Up, "value 10 2" }, { 1, KRTControl::Down, "value 10 0" },
    };
    for (const auto& c : cases)
    {
        auto toggle = makeToggle (c.from);
        toggle->handleArrowKey (c.key, {});
        const auto heard = host.log.take();
        if (c.value == nullptr)
            EXPECT_TRUE (heard.empty()) << c.from << " " << c.key;
        else
            EXPECT_EQ (heard, (Lines { "begin 10", c.value, "end 10" })) << c.from << " " << c.key;
    }

    auto toggle = makeToggle (0);
    // toggle(false) steps one value on and wraps from 2 back to 0, sending a bare value line with
    // no begin or end around it.
    for (const char* expected : { "value 10 1", "value 10 2", "value 10 0" })
    {
        toggle->toggle (false);
        EXPECT_EQ (host.log.take(), (Lines { expected }));
        // Feeds the host's new value back, as the editor would, so each step starts from the value
        // just sent.
        sync (*toggle);
    }
}

TEST_F (ToggleTest, HoveringASegmentShowsItsText)
{
    auto toggle = makeToggle (0);
    // Enables tooltips so getTooltip reports the hovered segment: parameter name, a colon, then
    // the segment's name.
    toggle->tooltipsEnabled = true;
    toggle->mouseEnter (mouseAt (*toggle, longTerm, {}, time));
    toggle->mouseMove (mouseAt (*toggle, longTerm, {}, time + 10));
    EXPECT_EQ (toggle->getTooltip(), "Measurement Window: Long Term");
    toggle->mouseMove (mouseAt (*toggle, momentary, {}, time + 20));
    EXPECT_EQ (toggle->getTooltip(), "Measurement Window: Momentary");
}

TEST_F (ToggleTest, PainterFramesTheSelectedSegmentInEachTheme)
{
    auto toggle = makeToggle (1);
    // With raw 1 the highlight is exactly the Short Term segment rectangle.
    EXPECT_EQ (toggle->getHighlight(), juce::Rectangle<float> (96, 4, 92, 40));
    for (int dark : { 0, 1 })
    {
        toggle->setDisplayPrefs ({ KRTLanguage::English, dark, true });
        // update(true) after the theme change, so the painter draws with the new preferences.
        toggle->update (true);
        TextRaster raster (284, 48);
        toggle->getPainter()->skPaint (raster.canvas);
        // Pixel index is row × width + column: 24 × 284 + 96 = 6912, the middle of the highlighted
        // segment's left side.
        const juce::Colour frame (raster.pixels[(size_t) (24 * 284 + 96)]); // the frame's left edge
        const juce::Colour row = juce::Colour (dark ? 0xFFC1AFCFu : 0xFF694D80u);
        EXPECT_GT (frame.getAlpha(), 0x80) << dark;
        // The raster holds premultiplied colour, so red × 255 / alpha recovers the drawn red;
        // max(1, …) keeps a transparent pixel from dividing by zero.
        EXPECT_NEAR (frame.getRed() * 255 / std::max (1, (int) frame.getAlpha()), row.getRed(), 12) << dark;
        EXPECT_EQ (raster.alpha (50, 2), 0) << dark; // no frame around Momentary
        // The segments' names are drawn.
        EXPECT_GT (raster.ink().width(), 200) << dark;
    }
}

TEST_F (ToggleTest, ATwoValueToggleFlipsOnAStillClickOfItsSelectedSegment)
{
    host.setRaw (window, 0);
    TwoValues toggle (host.parameter (window));
    toggle.setBounds (QZ_Parameters[window].bounds.toNearestInt());
    // Raw 0, so Momentary is the selected segment; a still click on it flips the two-value toggle
    // to 1.
    toggle.mouseDown (mouseAt (toggle, momentary, {}, time));
    toggle.mouseUp (mouseAt (toggle, momentary, {}, time + 30));
    EXPECT_EQ (host.log.take(), (Lines { "begin 10", "value 10 1", "end 10" }));

    // The mouse moved during the press: no flip.
    toggle.setCurrentValue (host.parameter (window).getValue());
    // The setCurrentValue above makes Short Term the selected segment, so only the 3 px move
    // between press and release stops the flip.
    toggle.mouseDown (mouseAt (toggle, shortTerm, {}, time + 1000));
    toggle.mouseUp (mouseAt (toggle, shortTerm.translated (3, 0), {}, time + 1030, 1, true, shortTerm));
    EXPECT_EQ (host.log.take(), (Lines { "begin 10", "end 10" }));

    // Any arrow flips it.
    toggle.handleArrowKey (KRTControl::Left, {});
    EXPECT_EQ (host.log.take(), (Lines { "begin 10", "value 10 0", "end 10" }));
}
