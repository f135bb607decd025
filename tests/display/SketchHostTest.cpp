// The sketch host: which sketch a mouse event reaches, hover and key sketch,
// the host gestures built from the changes sketches report, events no sketch
// takes going on to the editor, and the state pushed into a new display.
#include "KRTSketchPublic.h"

#include "ui/ControlSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Takes the events it is told to and records them as "type x,y". */
struct Taker : TLMSketch
{
    Taker (std::int32_t id, bool takes) : TLMSketch (id), takes (takes) {}
    bool mouseEvent (MouseEventType type, const juce::MouseEvent& e, ParameterChanges& changes) override
    {
        lines.push_back (std::to_string ((int) type) + " " + std::to_string (e.x) + "," + std::to_string (e.y));
        if (takes)
            for (const auto& change : report)
                changes.push_back (change);
        return takes;
    }
    bool sketchKeyPressed (const juce::KeyPress&) override { return ++keys, true; }
    void reset() override { ++resets; }
    bool takes;
    ParameterChanges report;
    std::vector<std::string> lines;
    int keys = 0, resets = 0;
};

/** The editor: what no sketch took. */
struct Parent : juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { lines.push_back ("down " + std::to_string (e.x)); }
    void mouseMove (const juce::MouseEvent& e) override { lines.push_back ("move " + std::to_string (e.x)); }
    std::vector<std::string> lines;
};

class SketchHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setBounds (0, 0, 870, 372);
        host.setBounds (0, 0, 870, 372);
        parent.addAndMakeVisible (host);
        host.current = std::make_shared<KRTSketchAbstract> (TLMSketch::VisualParams {});
    }
    void TearDown() override { parent.removeAllChildren(); }

    std::shared_ptr<Taker> add (std::int32_t id, bool takes)
    {
        auto s = std::make_shared<Taker> (id, takes);
        host.current->addSketch (s);
        return s;
    }
    juce::MouseEvent at (juce::Point<float> p, juce::Point<float> down) { return mouseAt (host, p, {}, 1000, 1, true, down); }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor processor;
    Parent parent;
    KRTSketchPublic host { &processor.processor };
};

TEST_F (SketchHost, AreasWithAParameterBelongToTheirControl)
{
    auto trim = add (5, true); // the trim meter's row has a parameter
    host.mouseDown (at ({ 460, 100 }, { 460, 100 }));
    EXPECT_TRUE (trim->lines.empty());
    EXPECT_EQ (parent.lines, std::vector<std::string> { "down 460" });
}

TEST_F (SketchHost, ADragKeepsGoingWhereThePressWent)
{
    auto histogram = add (2, true); // 434, 0, 14, 272
    host.mouseDrag (at ({ 300, 50 }, { 440, 50 }));
    EXPECT_EQ (histogram->lines, std::vector<std::string> { "5 -134,50" });
    host.mouseDrag (at ({ 441, 50 }, { 300, 50 }));
    EXPECT_EQ (histogram->lines, (std::vector<std::string> { "5 -134,50", "1 441,50" }))
        << "a press elsewhere does not reach it: it only leaves the sketch";
}

TEST_F (SketchHost, OneGestureAroundAPressThreeDragsAndARelease)
{
    const unsigned timeRange = 7;
    auto history = add (1, true);
    processor.setRaw ((int) timeRange, 0.0f);
    const float values[] = { 0.25f, 0.5f, 0.75f, 1.0f };
    int step = 0;
    for (const auto type : { TLMSketch::MouseDown, TLMSketch::MouseDrag, TLMSketch::MouseDrag, TLMSketch::MouseDrag })
    {
        history->report = { { timeRange, values[step++] } };
        EXPECT_TRUE (host.mouseEvent (type, at ({ 100, 100 }, { 100, 100 })));
    }
    history->report.clear();
    EXPECT_TRUE (host.mouseEvent (TLMSketch::MouseUp, at ({ 100, 100 }, { 100, 100 })));
    EXPECT_EQ (processor.log.take(), (std::vector<std::string> { "begin 7", "value 7 1", "value 7 2", "value 7 3", "value 7 4", "end 7" }));
    EXPECT_TRUE (host.current->gestureParameters.empty());
    EXPECT_EQ (host.current->keyChild.load(), 0);
}

TEST_F (SketchHost, NegativeZeroReachesTheHostAsZero)
{
    const unsigned trimGain = 9;
    auto history = add (1, true);
    processor.setRaw ((int) trimGain, 6.0f);
    history->report = { { trimGain, TLM0029ParameterFloatValueToPercentage (trimGain, -0.0f) } };
    host.mouseDown (at ({ 100, 100 }, { 100, 100 }));
    EXPECT_EQ (std::signbit (processor.raw ((int) trimGain)), false);
    EXPECT_EQ (processor.raw ((int) trimGain), 0.0f);
}

TEST_F (SketchHost, BothTakersGetTheEventTheLaterHovers)
{
    auto line = add (0, true);    // 0, 0, 448, 272
    auto history = add (1, true); // 90, 0, 344, 272
    // Each taker becomes the hovered one in turn: the earlier one, hovered
    // a moment, gets an exit when the later takes it.
    host.mouseMove (at ({ 100, 10 }, { 100, 10 }));
    EXPECT_EQ (line->lines, (std::vector<std::string> { "4 100,10", "1 100,10" }));
    EXPECT_EQ (history->lines, std::vector<std::string> { "4 10,10" });
    EXPECT_EQ (host.current->hoveredChild, 1);

    // Only the first takes the next one: the hovered later one gets an exit
    // before it is offered the event.
    history->takes = false;
    history->lines.clear();
    host.mouseMove (at ({ 101, 10 }, { 101, 10 }));
    EXPECT_EQ (history->lines, (std::vector<std::string> { "1 11,10", "4 11,10" }));
    EXPECT_EQ (host.current->hoveredChild, 0);

    // Off every sketch: one exit (untranslated) to the hovered one, then the editor.
    line->lines.clear();
    host.mouseMove (at ({ 700, 10 }, { 700, 10 }));
    EXPECT_EQ (line->lines, std::vector<std::string> { "1 700,10" });
    EXPECT_EQ (host.current->hoveredChild, -1);
    EXPECT_EQ (parent.lines, std::vector<std::string> { "move 700" });
}

TEST_F (SketchHost, LosingFocusRoutesNoMoreKeys)
{
    auto history = add (1, true);
    EXPECT_FALSE (host.keyPressed (juce::KeyPress ('a')));
    host.mouseDown (at ({ 100, 100 }, { 100, 100 }));
    EXPECT_TRUE (host.keyPressed (juce::KeyPress ('a')));
    host.focusRing.visible = true;
    host.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (host.focusRing.visible);
    EXPECT_FALSE (host.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (history->keys, 1);
}

TEST_F (SketchHost, ANewDisplayGetsTheStoredState)
{
    auto history = add (1, true);
    auto sidebar = add (8, true);
    EXPECT_EQ (history->language, KRTLanguage::None);
    host.setDarkMode (KRTUserPrefs::DarkMode::On);
    host.setMetering (KRTUserPrefs::Metering::Off);
    host.setFocusIndex (3);
    host.initializeSketch();
    EXPECT_EQ (history->language, KRTLanguage::English) << "a display starts in English, never without a language";
    EXPECT_TRUE (history->darkMode);
    EXPECT_FALSE (sidebar->darkMode);
    EXPECT_FALSE (history->meteringEnabled);
    EXPECT_EQ (history->focus, 3);
    EXPECT_EQ (host.current->focus, 3);
    EXPECT_TRUE (host.darkModePending.load()) << "pending flags stay";

    host.setLanguage (KRTLanguage::French);
    host.pushPendingState();
    EXPECT_EQ (history->language, KRTLanguage::French);
    EXPECT_FALSE (host.languagePending.load());
}
} // namespace

namespace
{
struct Ringed : TLMSketch
{
    explicit Ringed (std::int32_t id) : TLMSketch (id) {}
    FocusRingData getFocusRingData() override { return { 0x80FF4020u, { 5, 6, 20, 10 }, 3.0f }; }
};

// The key child's ring in display units: moved by its row's origin, and by
// the pages' slide on the advanced pane only; none without a key child.
TEST (SketchHostRing, TheKeyChildsRingInDisplayUnits)
{
    KRTSketchAbstract display ({});
    display.addSketch (std::make_shared<Ringed> (1));   // (90, 0) in the main area
    display.addSketch (std::make_shared<Ringed> (11));  // (600, 183) on the pane
    display.paneOffset.store (-274.0f);

    const KRTFocusRing::Data none = KRTSketchPublic::focusRingOf (display);
    EXPECT_TRUE (none.visible);
    EXPECT_TRUE (none.rectangle.isEmpty());

    struct Case
    {
        std::int32_t key;
        juce::Rectangle<float> expected;
    };
    for (const Case& c : { Case { 0, { 95, 6, 20, 10 } }, Case { 1, { 331, 189, 20, 10 } } })
    {
        display.keyChild.store (c.key);
        const KRTFocusRing::Data ring = KRTSketchPublic::focusRingOf (display);
        EXPECT_EQ (ring.rectangle, c.expected) << c.key;
        EXPECT_EQ (ring.colour, juce::Colour (0x80FF4020u));
        EXPECT_EQ (ring.cornerRadius, 3.0f);
        EXPECT_TRUE (ring.visible);
    }
}

// The render thread's ring reaches the host's own record on the message
// thread only while the host has the keyboard focus.
TEST (SketchHostRing, APublishedRingIsTakenWhileFocused)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTSketchPublic host;
    host.current = std::make_shared<KRTSketchAbstract> (TLMSketch::VisualParams {});
    host.current->addSketch (std::make_shared<Ringed> (1));
    host.current->keyChild.store (0);

    host.publishFocusRing();
    host.takeFocusRing();
    EXPECT_FALSE (host.focusRing.visible) << "no focus, no ring";

    host.focusGained (juce::Component::focusChangedDirectly);
    host.publishFocusRing();
    host.takeFocusRing();
    EXPECT_TRUE (host.focusRing.visible);
    EXPECT_TRUE (host.focusRing.changed);
    EXPECT_EQ (host.focusRing.rectangle, juce::Rectangle<float> (95, 6, 20, 10));

    host.focusRing.changed = false;
    host.publishFocusRing();
    host.takeFocusRing();
    EXPECT_FALSE (host.focusRing.changed) << "the same ring again changes nothing";

    // Losing the focus hides the ring; the same ring shows again when it comes back.
    host.focusLost (juce::Component::focusChangedDirectly);
    host.publishFocusRing();
    host.focusGained (juce::Component::focusChangedDirectly);
    host.current->keyChild.store (0); // a click on the child again
    host.publishFocusRing();
    host.takeFocusRing();
    EXPECT_TRUE (host.focusRing.visible);
    EXPECT_EQ (host.focusRing.rectangle, juce::Rectangle<float> (95, 6, 20, 10));
}
} // namespace
