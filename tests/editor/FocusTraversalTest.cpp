// Tab and Shift-Tab through the window's controls: the product's tab order,
// with the advanced pane closed and open, hidden alternatives, covered
// controls and the display's own controls (clicked, never keyed) skipped, and
// no endless search when nothing takes the focus; the focused parameter
// reaches the display. The window is on the desktop (X: an Xvfb of the test
// process's own), since only controls on screen take the focus.
#include "KRTAudioProcessorEditor.h"
#include "KRTKeyboardFocusTraverser.h"
#include "TLM0029ParameterConversions.h"

#include "display/KRTSketchAbstract.h"

#include "common/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

void ignoreXErrors(); // IgnoreXErrors.cpp

namespace
{
class FocusTraversal : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    std::unique_ptr<KRTAudioProcessorEditor> editor;

    void SetUp() override
    {
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
        KRTUserPrefs prefs;
        prefs.setUIScale (100);
        prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::Off);
        prefs.doubleClickKeyEntry.set (KRTUserPrefs::DoubleClickKeyEntry::SingleClick);
        setRaw (5, 0.0f);  // Meter Type LUFS: Target LUFS shows
        setRaw (10, 2.0f); // Measurement Window Long Term: Apply Long Term shows
        setRaw (26, 0.0f); // Balance window Short Term: its Apply shows
        setRaw (39, 0.0f); // the first advanced page
    }

    /** Puts the real window on the desktop. Its display is made on the
        render thread at a time of that thread's choosing; the focus order
        must not depend on it. */
    void open()
    {
        editor = std::make_unique<KRTAudioProcessorEditor> (processor);
        ignoreXErrors();
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void setRaw (unsigned index, float raw)
    {
        processor.parameters.at (index)->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (index, raw));
    }

    KRTControl* control (unsigned index) { return editor->getControls().at (index).get(); }

    // The parameters reached by `steps` moves from `start` (null: from no control).
    std::vector<int> walk (juce::Component* start, bool forward, int steps)
    {
        std::vector<int> seen;
        juce::Component* at = start;
        for (int i = 0; i < steps; ++i)
        {
            auto traverser = editor->createKeyboardFocusTraverser();
            at = forward ? traverser->getNextComponent (at) : traverser->getPreviousComponent (at);
            const auto* c = dynamic_cast<const KRTControl*> (at);
            seen.push_back (c == nullptr ? -1 : (int) c->getIndex());
            if (at == nullptr)
                break;
        }
        return seen;
    }
};
} // namespace

// One window for the whole walk: each window costs a GL context.
TEST_F (FocusTraversal, TabOrderCoveredControlsAndNoTaker)
{
    open();
    // Hidden alternatives are skipped; with the pane closed nothing of it is
    // reached, and the page selector is excluded by its area. The history's
    // gain and time ranges (6, 7) and the goniometer's balance range (29)
    // are the display's, set by clicks on it: out of the order whether or
    // not the display has been made yet.
    const std::vector<int> paneClosed { 1, 8, 5, 10, 11, 9, 14, 15, 0, 1, 8, 5 };
    const std::vector<int> paneOpen { 16, 17, 18, 19, 20, 23, 22, 21, 24, 25, 26, 27, 39, 1, 8, 5 };
    for (const bool displayMade : { false, true })
    {
        if (displayMade)
        {
            ASSERT_TRUE (pumpUntil ([this] { return editor->getFramesCompleted() > 0; })) << "no frame drawn";
        }
        EXPECT_EQ (walk (nullptr, true, 12), paneClosed) << (displayMade ? "after the first frame" : "from the opening");
        EXPECT_EQ (walk (control (1), false, 2), (std::vector<int> { 0, 15 }));

        editor->setAdvancedPaneOpen (true, false);
        editor->timerCallback();
        // Page 2 is off screen while page 0 shows.
        EXPECT_EQ (walk (control (0), true, 16), paneOpen) << (displayMade ? "after the first frame" : "from the opening");
        if (! displayMade)
        {
            editor->setAdvancedPaneOpen (false, false);
            editor->timerCallback();
        }
    }
    EXPECT_EQ (walk (control (1), false, 1), (std::vector<int> { 39 })) << "Shift-Tab from the first position";
    EXPECT_EQ (walk (control (39), true, 1), (std::vector<int> { 1 })) << "Tab from the last position";

    // Anything but a control starts at the first position in both directions.
    EXPECT_EQ (walk (editor.get(), true, 1), (std::vector<int> { 1 }));
    EXPECT_EQ (walk (editor.get(), false, 1), (std::vector<int> { 1 }));
    EXPECT_EQ (editor->createKeyboardFocusTraverser()->getDefaultComponent (editor.get()), editor.get());

    // A modal view over the main area: its controls are skipped.
    for (const auto& c : editor->getControls())
        c->setCoveredByModal (c->getRow().pane == 0);
    EXPECT_EQ (walk (nullptr, true, 3), (std::vector<int> { 15, 0, 16 }));
    editor->setAdvancedPaneOpen (false, false);
    EXPECT_EQ (walk (nullptr, true, 3), (std::vector<int> { 15, 0, 15 }));

    // Nothing takes the focus: one round, then no component.
    editor->getChildComponent (0)->setEnabled (false);
    EXPECT_EQ (walk (nullptr, true, 1), (std::vector<int> { -1 }));
    EXPECT_EQ (walk (control (1), false, 1), (std::vector<int> { -1 }));
    control (1)->moveKeyboardFocusToSibling (true); // the framework's own move ends too
    editor->setWantsKeyboardFocus (false);
    EXPECT_EQ (editor->createKeyboardFocusTraverser()->getDefaultComponent (editor.get()), nullptr);

    int asked = 0;
    const int found = KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::findPosition (7, true, [&asked] (unsigned) {
        ++asked;
        return false;
    });
    EXPECT_EQ (found, -1);
    EXPECT_EQ (asked, 40) << "one full round";
}

TEST_F (FocusTraversal, RingFollowsTheFocusAndClosingThePaneTakesItOut)
{
    open();
    editor->setAdvancedPaneOpen (true, false);
    editor->timerCallback();
    // A control takes the keys once the X server has given the window the
    // input focus.
    ASSERT_TRUE (pumpUntil ([this] {
        control (24)->grabKeyboardFocus();
        return control (24)->hasKeyboardFocus (false);
    })) << "the window did not get the keyboard focus";
    editor->timerCallback();
    const auto ring = editor->getFocusRingLayer().getRing();
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->id, 24);
    EXPECT_TRUE (ring->visible);

    // Tab through the framework, as the key does.
    control (24)->moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (control (25)->hasKeyboardFocus (false));

    editor->setAdvancedPaneOpen (false, false);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (focused == nullptr || focused == editor.get());
    editor->timerCallback();
    EXPECT_EQ (editor->getFocusRingLayer().getRing(), nullptr);
}

namespace
{
/** An element of the display that keeps the focus index it was last told. */
class FocusSketch : public TLMSketch
{
public:
    explicit FocusSketch (std::atomic<int>& told) : TLMSketch (1), told (told) {}

    void setFocus (int index) override
    {
        TLMSketch::setFocus (index);
        told.store (index);
    }

private:
    std::atomic<int>& told;
};

/** The real window with a display of one focus-recording element. */
class FocusWindow : public KRTAudioProcessorEditor
{
public:
    explicit FocusWindow (KRTAudioProcessor& processor) : KRTAudioProcessorEditor (processor) {}

    ~FocusWindow() override
    {
        // The render thread stops before this part of the window goes.
        setVisible (false);
        removeFromDesktop();
    }

    /** The focus index the display's element was last told; −2 before any. */
    std::atomic<int> displayFocus { -2 };

protected:
    std::shared_ptr<KRTSketchAbstract> makeDisplay (const TLMSketch::AudioParams&, std::shared_ptr<MeterMessaging>) override
    {
        TLMSketch::VisualParams visual;
        visual.gpuDrawing = getSketchHost().gpuDrawing;
        auto display = std::make_shared<KRTSketchAbstract> (visual);
        display->addSketch (std::make_shared<FocusSketch> (displayFocus));
        return display;
    }
};

} // namespace

// The parameter whose control holds the keyboard focus reaches the display
// (which draws a focused target's line its own way), through real focus
// moves: a control taking the focus as a click gives it, Tab and Shift-Tab
// as the window's peer delivers them, and the window itself taking it back.
TEST (FocusIndex, FollowsTheFocusIntoTheDisplay)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
    KRTAudioProcessor processor;
    KRTUserPrefs prefs;
    prefs.setUIScale (100);
    prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::Off);
    prefs.doubleClickKeyEntry.set (KRTUserPrefs::DoubleClickKeyEntry::SingleClick);
    processor.parameters.at (5)->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (5, 0.0f)); // Target LUFS shows
    FocusWindow window (processor);
    ignoreXErrors();
    window.addToDesktop (0);
    window.setVisible (true);
    // X gives the window the focus through the message loop, and the
    // framework hands it to the window itself when X's answer comes: ask
    // until the window has it and has drawn, so that the answer is in before
    // a control takes the focus.
    ASSERT_TRUE (pumpUntil ([&window] {
        window.grabKeyboardFocus();
        return window.hasKeyboardFocus (false) && window.getGPUState() == 2;
    }));
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // The test's server has no other window, yet X can take the focus away
    // for a moment, and when it comes back the framework may give it to the
    // window itself. So each move first waits until X and the framework agree
    // that the control it starts from holds the focus, checks at once where
    // the move took the focus (the framework moves it synchronously), then
    // waits until the display is told; if the focus left meanwhile, the move
    // is made again.
    const auto focusedIndex = [] {
        const auto* c = dynamic_cast<const KRTControl*> (juce::Component::getCurrentlyFocusedComponent());
        return c == nullptr ? -1 : (int) c->getIndex();
    };
    const auto move = [&] (juce::Component* from, const std::function<void()>& action, int told) {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            pumpUntil ([&] {
                if (! peer->isFocused())
                    peer->grabFocus();
                else if (from != nullptr && ! from->hasKeyboardFocus (false))
                    from->grabKeyboardFocus();
                return peer->isFocused() && (from == nullptr || from->hasKeyboardFocus (false));
            });
            action();
            if (focusedIndex() != told)
                return ::testing::AssertionFailure() << "the focus went to " << focusedIndex();
            bool left = false;
            pumpUntil ([&] {
                left = focusedIndex() != told;
                return left || window.displayFocus.load() == told;
            });
            if (! left && window.displayFocus.load() == told)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the display was told " << window.displayFocus.load();
    };
    auto& targetLUFS = *window.getControls().at (1);
    auto& timeDirection = *window.getControls().at (8);
    const auto press = [peer] (juce::ModifierKeys modifiers) { peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, modifiers, 0)); };

    EXPECT_TRUE (move (nullptr, [&] { targetLUFS.grabKeyboardFocus(); }, 1)) << "a click on Target LUFS";
    EXPECT_TRUE (move (&targetLUFS, [&] { press ({}); }, 8)) << "Tab: Time Direction follows in the tab order";
    EXPECT_TRUE (move (&timeDirection, [&] { press (juce::ModifierKeys::shiftModifier); }, 1)) << "Shift-Tab";
    EXPECT_TRUE (move (nullptr, [&] { window.grabKeyboardFocus(); }, -1)) << "the window itself is no parameter";
}
