// The window's parameter controls without a window: which control each
// parameter gets, where it sits at scales 1 and 2, which container holds
// it in which order, the alternatives shown for a value, the dim sources,
// and the advanced pane's opening and closing.
#include "KRTAudioProcessorEditor.h"
#include "KRTBlankControl.h"
#include "KRTHeaderElement.h"
#include "KRTIndexedControl.h"
#include "KRTNumberControl.h"
#include "KRTPresetView.h"
#include "KRTSketchControl.h"
#include "KRTSlider.h"
#include "KRTToggle.h"
#include "TLM0029ParameterConversions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

namespace
{
// One entry for each control class that isKind can test for.
enum class Kind { slider, indexed, number, toggle, sketch };
// main and sidebar are direct children of the content; page0 and page2 are pages told apart by
// their x offset.
enum class Area { main, sidebar, container, page0, page2 };

struct Placement
{
    Kind kind;
    Area area;
    // Expected bounds in content coordinates, which do not depend on the UI scale.
    juce::Rectangle<int> window; // base units of the full 870 x 372 layout
    // The tabIndex the control's parameter row must carry.
    unsigned tab;
};

// The product's 40 controls as the window must show them.
const Placement placements[40] = {
    { Kind::indexed, Area::sidebar, { 543, 165, 52, 52 }, 15 },   // 0 Master On/Off
    { Kind::slider, Area::main, { 0, 0, 90, 272 }, 0 },           // 1 Target LUFS
    { Kind::slider, Area::main, { 0, 0, 90, 272 }, 1 },           // 2 Target RMS
    { Kind::slider, Area::main, { 0, 0, 90, 272 }, 2 },           // 3 Target Peak
    { Kind::slider, Area::main, { 0, 0, 90, 272 }, 3 },           // 4 Target True Peak
    { Kind::indexed, Area::main, { 0, 272, 90, 48 }, 7 },         // 5 Meter Type
    { Kind::sketch, Area::main, { 90, 0, 344, 272 }, 5 },         // 6 Gain Range
    { Kind::sketch, Area::main, { 90, 0, 344, 272 }, 6 },         // 7 Time Range
    { Kind::indexed, Area::main, { 90, 0, 30, 18 }, 4 },          // 8 Time Direction
    { Kind::slider, Area::main, { 448, 0, 90, 272 }, 10 },        // 9 Trim Gain
    { Kind::toggle, Area::main, { 90, 272, 284, 48 }, 8 },        // 10 Measurement Window
    { Kind::indexed, Area::main, { 374, 272, 40, 48 }, 9 },       // 11 Reset Meters
    { Kind::indexed, Area::main, { 414, 272, 110, 48 }, 11 },     // 12 Apply Momentary
    { Kind::indexed, Area::main, { 414, 272, 110, 48 }, 12 },     // 13 Apply Short Term
    { Kind::indexed, Area::main, { 414, 272, 110, 48 }, 13 },     // 14 Apply Long Term
    { Kind::indexed, Area::sidebar, { 539, 97, 60, 60 }, 14 },    // 15 Meter Mode
    { Kind::indexed, Area::page0, { 712, 0, 46, 36 }, 16 },       // 16 Left/Right Link
    { Kind::indexed, Area::page0, { 600, 36, 38, 34 }, 17 },      // 17 Left Polarity
    { Kind::indexed, Area::page0, { 638, 36, 38, 34 }, 18 },      // 18 Left Solo
    { Kind::indexed, Area::page0, { 676, 36, 39, 34 }, 19 },      // 19 Left Mute
    { Kind::indexed, Area::page0, { 715, 36, 40, 34 }, 20 },      // 20 Mono Sum
    { Kind::indexed, Area::page0, { 831, 36, 39, 34 }, 23 },      // 21 Right Polarity
    { Kind::indexed, Area::page0, { 793, 36, 38, 34 }, 22 },      // 22 Right Solo
    { Kind::indexed, Area::page0, { 755, 36, 38, 34 }, 21 },      // 23 Right Mute
    { Kind::number, Area::page0, { 627, 70, 102, 59 }, 24 },      // 24 Left Trim
    { Kind::number, Area::page0, { 741, 70, 102, 59 }, 25 },      // 25 Right Trim
    { Kind::indexed, Area::page0, { 715, 107, 40, 30 }, 27 },     // 26 Balance Measurement Window
    { Kind::indexed, Area::page0, { 654, 129, 162, 40 }, 28 },    // 27 Apply Balance Short Term
    { Kind::indexed, Area::page0, { 654, 129, 162, 40 }, 29 },    // 28 Apply Balance Long Term
    { Kind::sketch, Area::page0, { 600, 183, 270, 135 }, 26 },    // 29 Balance Range
    { Kind::indexed, Area::page2, { 1238, 0, 180, 39 }, 30 },     // 30 Reset On Apply
    { Kind::indexed, Area::page2, { 1238, 39, 180, 39 }, 31 },    // 31 Reset On Playback
    { Kind::indexed, Area::page2, { 1238, 78, 180, 39 }, 32 },    // 32 Loudness Metering Playback Only
    { Kind::indexed, Area::page2, { 1238, 117, 180, 39 }, 33 },   // 33 Loudness Metering UI Only
    { Kind::indexed, Area::page2, { 1238, 156, 180, 40 }, 34 },   // 34 Loudness Metering Ignore Silence
    { Kind::number, Area::page2, { 1238, 196, 180, 40 }, 35 },    // 35 Loudness Metering Offset
    { Kind::indexed, Area::page2, { 1238, 236, 180, 40 }, 36 },   // 36 Loudness Metering Units
    { Kind::number, Area::page2, { 1238, 276, 90, 42 }, 37 },     // 37 Trim Up Glide Time
    { Kind::number, Area::page2, { 1328, 276, 90, 42 }, 38 },     // 38 Trim Down Glide Time
    { Kind::toggle, Area::container, { 600, 318, 270, 32 }, 39 }, // 39 Adv Page
};

// Reaches the final return only for a value outside the five named kinds.
bool isKind (const KRTControl* c, Kind kind)
{
    switch (kind)
    {
        case Kind::slider: return dynamic_cast<const KRTSlider*> (c) != nullptr;
        case Kind::indexed: return dynamic_cast<const KRTIndexedControl*> (c) != nullptr;
        case Kind::number: return dynamic_cast<const KRTNumberControl*> (c) != nullptr;
        case Kind::toggle: return dynamic_cast<const KRTToggle*> (c) != nullptr;
        case Kind::sketch: return dynamic_cast<const KRTSketchControl*> (c) != nullptr;
    }
    return false;
}

// Instantiated per class so it can serve as a plain function pointer in
// EachControlKindBuildsItsClass.
template <typename Control>
bool isA (const KRTControl* c)
{
    return dynamic_cast<const Control*> (c) != nullptr;
}

class ParameterControls : public ::testing::Test
{
protected:
    // Declared before the processor so the GUI environment exists for everything built after it.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;

    // Puts the user preferences into a known state before each test: UI scale 100, dark mode off,
    // and the advanced pane not forced open.
    void SetUp() override
    {
        KRTUserPrefs prefs;
        prefs.setUIScale (100);
        prefs.darkMode.set (KRTUserPrefs::DarkMode::Off);
        prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::Off);
    }

    // Sets parameter `index` to raw `raw` through the host path; the next
    // tick hands it to the controls.
    void setRaw (unsigned index, float raw)
    {
        // Converts the raw value to the host's percentage form for that parameter; at() throws on
        // an index past the parameter list.
        processor.parameters.at (index)->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (index, raw));
    }

    // The editor's first child is taken as the content component that holds the areas, the pane
    // and the toolbars.
    static juce::Component& content (KRTAudioProcessorEditor& editor) { return *editor.getChildComponent (0); }

    // Classifies a control by its parent's bounds. Direct children of the content are matched on
    // exact rectangles; anything deeper is taken to be a page and matched on its x.
    static Area areaOf (KRTAudioProcessorEditor& editor, const juce::Component& control)
    {
        const auto* parent = control.getParentComponent();
        // A control with no parent is labelled container; the bounds check in the test then
        // catches any error.
        if (parent == nullptr)
            return Area::container; // checked against the bounds below
        const auto b = parent->getBounds();
        if (parent->getParentComponent() == &content (editor))
            return b == juce::Rectangle<int> (0, 0, 538, 320)   ? Area::main
                   : b == juce::Rectangle<int> (538, 0, 62, 350) ? Area::sidebar
                                                                 : Area::container;
        // Page 0 sits at x 0 and page 2 at x 548, two pitches of 274. Any other x counts as
        // container.
        return b.getX() == 0 ? Area::page0 : b.getX() == 548 ? Area::page2 : Area::container;
    }
};
} // namespace

TEST_F (ParameterControls, EveryControlWhereTheTablePutsItAtScalesOneAndTwo)
{
    KRTAudioProcessorEditor editor (processor);
    // The pane is opened first so the page and container controls have bounds within the window.
    editor.setAdvancedPaneOpen (true, false);
    const auto& controls = editor.getControls();
    ASSERT_EQ (controls.size(), 40u);
    for (const float scale : { 1.0f, 2.0f })
    {
        // setUIScale takes a percentage, so the two passes ask for 100 and 200.
        editor.setUIScale (scale * 100.0f);
        for (unsigned i = 0; i < 40; ++i)
        {
            SCOPED_TRACE ("parameter " + std::to_string (i) + " at scale " + std::to_string (scale));
            const KRTControl* control = controls[i].get();
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->getIndex(), i);
            EXPECT_TRUE (isKind (control, placements[i].kind));
            EXPECT_EQ (control->getRow().tabIndex, placements[i].tab);
            EXPECT_EQ (areaOf (editor, *control), placements[i].area);
            // The pages sit side by side at a pitch of 274 (page 0 is showing).
            const auto inContent = content (editor).getLocalArea (control, control->getLocalBounds());
            // In content coordinates the expected rectangle is the same at both scales.
            EXPECT_EQ (inContent, placements[i].window);
            const auto inWindow = editor.getLocalArea (control, control->getLocalBounds().toFloat());
            // In window coordinates the rectangle is multiplied by the scale: Target LUFS at 90 by
            // 272 becomes 180 by 544 at scale 2.
            EXPECT_EQ (inWindow, placements[i].window.toFloat() * scale);
        }
    }
    // Leaves the scale at 100, the value SetUp sets.
    editor.setUIScale (100.0f);
}

TEST_F (ParameterControls, ContainersHoldTheirControlsInTabOrder)
{
    KRTAudioProcessorEditor editor (processor);
    // Collects each distinct parent; five are expected, one per area.
    std::set<const juce::Component*> parents;
    for (const auto& control : editor.getControls())
        parents.insert (control->getParentComponent());
    ASSERT_EQ (parents.size(), 5u) << "main area, sidebar, advanced container, pages 0 and 2";
    for (const auto* parent : parents)
    {
        // Starting at -1 lets tab 0 pass, and the strict comparison below also rejects duplicate
        // tab indices.
        int lastTab = -1;
        for (const auto* child : parent->getChildren())
            if (const auto* control = dynamic_cast<const KRTControl*> (child))
            {
                EXPECT_GT ((int) control->getRow().tabIndex, lastTab);
                lastTab = (int) control->getRow().tabIndex;
            }
    }
    // The sketch controls are the display's as well, and take no clicks.
    const auto& drawn = editor.getSketchHost().components;
    ASSERT_EQ (drawn.size(), 3u);
    for (const unsigned i : { 6u, 7u, 29u })
    {
        EXPECT_NE (std::find (drawn.begin(), drawn.end(), editor.getControls()[i]), drawn.end()) << i;
        // Both flags start true, so a false can only come from the call.
        bool self = true, children = true;
        editor.getControls()[i]->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << i;
    }
}

TEST_F (ParameterControls, OneAlternativeOfEachGroupShows)
{
    struct Group
    {
        unsigned selector;
        std::vector<unsigned> alternatives;
    };
    const Group groups[] = {
        { 5, { 1, 2, 3, 4 } },   // Meter Type: the four targets
        { 10, { 12, 13, 14 } },  // Measurement Window: the three Apply buttons
        { 26, { 27, 28 } },      // Balance Measurement Window: the two balance Apply buttons
    };
    for (const Group& g : groups)
        for (unsigned value = 0; value < g.alternatives.size(); ++value)
        {
            SCOPED_TRACE ("parameter " + std::to_string (g.selector) + " at " + std::to_string (value));
            // The selector is set before a fresh editor is built, so its first visibility must
            // already follow the value.
            setRaw (g.selector, (float) value);
            // After construction as well as after a change.
            for (const bool fresh : { true, false })
            {
                std::unique_ptr<KRTAudioProcessorEditor> editor;
                if (fresh)
                    editor = std::make_unique<KRTAudioProcessorEditor> (processor);
                else
                {
                    // The second editor is built at the next value instead, for example value 0
                    // for Meter Type value 3. After switching, only timerCallback can make the
                    // right alternative visible.
                    setRaw (g.selector, (float) ((value + 1) % g.alternatives.size()));
                    editor = std::make_unique<KRTAudioProcessorEditor> (processor);
                    setRaw (g.selector, (float) value);
                    editor->timerCallback();
                }
                // Exactly one alternative, the one whose position equals the selector value, may
                // be visible.
                for (unsigned k = 0; k < g.alternatives.size(); ++k)
                    EXPECT_EQ (editor->getControls()[g.alternatives[k]]->isVisible(), k == value) << g.alternatives[k];
            }
        }
}

TEST_F (ParameterControls, DimSourcesFollowTheirValues)
{
    struct Source
    {
        unsigned parameter;
        float dimsAt, clearAt;
        std::set<unsigned> dims;
    };
    // Master On/Off dims every other control, 1 to 39.
    std::set<unsigned> allButMaster;
    for (unsigned i = 1; i < 40; ++i)
        allButMaster.insert (i);
    // Master dims at 0, while each channel source dims at 1; each set lists every control that
    // source, and no other, must dim.
    const Source sources[] = {
        { 0, 0.0f, 1.0f, allButMaster },
        { 16, 1.0f, 0.0f, { 23, 21, 22, 25 } },
        { 18, 1.0f, 0.0f, { 25, 21, 27, 28 } },
        { 19, 1.0f, 0.0f, { 24, 17, 27, 28 } },
        { 20, 1.0f, 0.0f, { 27, 28 } },
        { 22, 1.0f, 0.0f, { 24, 17, 27, 28 } },
        { 23, 1.0f, 0.0f, { 25, 21, 27, 28 } },
    };
    // Every source at its clearing value: nothing is dimmed.
    for (const Source& s : sources)
        setRaw (s.parameter, s.clearAt);
    KRTAudioProcessorEditor editor (processor);
    const auto& controls = editor.getControls();
    // With every source at its clearing value, no control may start dimmed.
    for (unsigned k = 0; k < 40; ++k)
        ASSERT_FALSE (controls[k]->isDimmed()) << k;

    for (const Source& s : sources)
    {
        SCOPED_TRACE ("source " + std::to_string (s.parameter));
        // Each source is switched on alone and then cleared, so every expected set is checked
        // without overlap.
        setRaw (s.parameter, s.dimsAt);
        editor.timerCallback();
        for (unsigned k = 0; k < 40; ++k)
            EXPECT_EQ (controls[k]->isDimmed(), s.dims.count (k) == 1) << k;
        setRaw (s.parameter, s.clearAt);
        editor.timerCallback();
        for (unsigned k = 0; k < 40; ++k)
            EXPECT_FALSE (controls[k]->isDimmed()) << k;
    }

    // Two sources on one control: clearing one leaves it dimmed by the other.
    setRaw (18, 1.0f);
    setRaw (23, 1.0f);
    editor.timerCallback();
    setRaw (18, 0.0f);
    editor.timerCallback();
    EXPECT_TRUE (controls[25]->isDimmed());
    // 17 is dimmed only by sources 19 and 22, and both stay clear here.
    EXPECT_FALSE (controls[17]->isDimmed()) << "dimmed by neither";
    setRaw (23, 0.0f);
    editor.timerCallback();
    EXPECT_FALSE (controls[25]->isDimmed());
}

TEST_F (ParameterControls, ValuesReachControlsAndDisplay)
{
    KRTAudioProcessorEditor editor (processor);
    auto& host = editor.getSketchHost();
    // Clears the change flag left by construction, so only this update can set it.
    host.valuesChanged.exchange (false);
    setRaw (9, -6.0f);
    editor.timerCallback();
    // The normalised value read back from the parameter must reach both the control and the
    // display's slot for index 9.
    const float normalised = processor.parameters[9]->getValue();
    EXPECT_EQ (editor.getControls()[9]->getCurrentValue(), normalised);
    EXPECT_EQ (host.values[9].load(), normalised);
    EXPECT_TRUE (host.valuesChanged.exchange (false));

    // The same value again: stored, but nothing changed for the display.
    editor.updateParameter (9, normalised, false);
    EXPECT_FALSE (host.valuesChanged.load());
    // There are 40 controls, so index 40 is out of range and throws.
    EXPECT_THROW (editor.updateParameter (40, 0.0f, false), std::out_of_range);
}

TEST_F (ParameterControls, AdvancedPaneOpensAndClosesWithItsStoredState)
{
    KRTAudioProcessorEditor editor (processor);
    // A default of -1 tells a missing attribute apart from a stored 0.
    const auto attribute = [this] { return processor.pluginState.getElement()->getIntAttribute ("AdvancedPaneIsOpen", -1); };
    EXPECT_FALSE (editor.isAdvancedPaneOpen());
    EXPECT_EQ (attribute(), 0);
    // Width 600 with the pane closed and 870 with it open; the height is 372 either way.
    EXPECT_EQ (editor.getTargetSize(), juce::Point<int> (600, 372));
    // Neither the Adv Page toggle nor a page 0 control shows while the pane is closed.
    EXPECT_FALSE (editor.getControls()[39]->isShowing() || editor.getControls()[16]->isShowing());

    editor.setAdvancedPaneOpen (true, false);
    EXPECT_TRUE (editor.isAdvancedPaneOpen());
    EXPECT_EQ (attribute(), 1);
    EXPECT_EQ (editor.getTargetSize(), juce::Point<int> (870, 372));
    // Opening tells the display through a pending flag; it is consumed here so the no-op check
    // below can read it fresh.
    EXPECT_TRUE (editor.getSketchHost().advancedPanePending.exchange (false));
    EXPECT_TRUE (editor.getSketchHost().advancedPaneOpen.load());

    // Asking again without force changes nothing, not even the attribute.
    processor.pluginState.setAttribute ("AdvancedPaneIsOpen", "7");
    editor.setAdvancedPaneOpen (true, false);
    EXPECT_EQ (attribute(), 7);
    EXPECT_FALSE (editor.getSketchHost().advancedPanePending.load());
    // Forcing the same state rewrites the attribute to 1.
    editor.setAdvancedPaneOpen (true, true);
    EXPECT_EQ (attribute(), 1);

    editor.setAdvancedPaneOpen (false, false);
    EXPECT_EQ (attribute(), 0);
    EXPECT_EQ (editor.getTargetSize(), juce::Point<int> (600, 372));

    // The next window opens as the state says.
    editor.setAdvancedPaneOpen (true, false);
    KRTAudioProcessorEditor second (processor);
    EXPECT_TRUE (second.isAdvancedPaneOpen());
    EXPECT_EQ (second.getTargetSize(), juce::Point<int> (870, 372));
}

TEST_F (ParameterControls, ANewBusLayoutDisablesTheControlsItForces)
{
    KRTAudioProcessorEditor editor (processor);
    const auto& controls = editor.getControls();
    ASSERT_TRUE (controls[20]->isEnabled());

    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (monoIn));
    // Preparing with the mono input layout produces a notice that the next timer tick applies to
    // the controls.
    processor.prepareToPlay (48000.0, 512);
    editor.timerCallback(); // runs the DSP-created notice
    // Controls that need two input channels are disabled; the left-channel controls 17 and 24 stay
    // enabled.
    for (const unsigned stereoOnly : { 16u, 20u, 21u, 22u, 23u, 25u, 27u, 28u })
        EXPECT_FALSE (controls[stereoOnly]->isEnabled()) << stereoOnly;
    EXPECT_TRUE (controls[17]->isEnabled());
    EXPECT_TRUE (controls[24]->isEnabled());
    // Pairs with the prepareToPlay above.
    processor.releaseResources();
}

TEST_F (ParameterControls, ToolbarsStackBetweenTheHUDAndTheFocusRing)
{
    KRTAudioProcessorEditor editor (processor);
    auto& parent = content (editor);
    // Returns the index of the first child that matches, or -1 if none does.
    const auto indexOf = [&parent] (auto wanted) {
        for (int i = 0; i < parent.getNumChildComponents(); ++i)
            if (wanted (parent.getChildComponent (i)))
                return i;
        return -1;
    };
    // Builds a predicate that matches the banner toolbar of one given section.
    const auto bannerOf = [] (QZTaskButtonSection section) {
        return [section] (juce::Component* c) {
            auto* banner = dynamic_cast<KRTBannerToolbar*> (c);
            return banner != nullptr && banner->section == section;
        };
    };
    const int order[] = {
        indexOf ([] (juce::Component* c) { return dynamic_cast<KRTHUDControl*> (c) != nullptr; }),
        indexOf (bannerOf (QZSectionMainBanner)),
        indexOf (bannerOf (QZSectionAdvBanner)),
        indexOf ([] (juce::Component* c) { return dynamic_cast<KRTPresetView*> (c) != nullptr; }),
        indexOf ([] (juce::Component* c) { return dynamic_cast<KRTMainToolbar*> (c) != nullptr; }),
        indexOf ([] (juce::Component* c) { return dynamic_cast<KRTTaskButtons*> (c) != nullptr; }),
        indexOf ([&editor] (juce::Component* c) { return c == &editor.getFocusRingLayer(); }),
    };
    // Requiring each entry to be exactly one above the one before fixes this order with nothing
    // between. A missing component, at -1, fails as well.
    EXPECT_GE (order[0], 0);
    for (std::size_t i = 1; i < std::size (order); ++i)
        EXPECT_EQ (order[i], order[i - 1] + 1) << "place " << i;
    // The preset view exists among the children but starts hidden.
    for (auto* child : parent.getChildren())
        if (dynamic_cast<KRTPresetView*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isVisible());
        }
}

TEST_F (ParameterControls, AChangeBehindTheClosedPaneBlinksItsTaskButton)
{
    KRTAudioProcessorEditor editor (processor);
    KRTTaskButtons* strip = nullptr;
    for (auto* child : content (editor).getChildren())
        if (auto* found = dynamic_cast<KRTTaskButtons*> (child))
            strip = found;
    ASSERT_NE (strip, nullptr);
    // Animation 1 of the advanced pane's task button is the one watched for the blink.
    auto& blink = strip->getButton (QZTaskAdvancedPane)->painter->animations.at (1);
    blink.jump = false;
    // Consumes the running flag and requires progress at 0, so each check sees only a newly
    // started run.
    const auto blinked = [&blink] { return blink.running.exchange (false) && blink.progress.load() == 0.0f; };
    // Drops any run started during construction.
    blink.running.exchange (false);

    const unsigned page = QZ_AdvPaginator.index;
    const float now = editor.getControls()[page]->getCurrentValue();
    // Picks a value on the other side of 0.5 from the current one, so the update is a real change.
    const float other = now < 0.5f ? 1.0f : 0.0f;
    // Passing the current value is not a change, so nothing blinks.
    editor.updateParameter (page, now, false);
    EXPECT_FALSE (blinked()) << "the same value";
    editor.updateParameter (page, other, false);
    EXPECT_TRUE (blinked());
    // Trim Gain sits in the main area, so changing it must not blink the pane's button.
    editor.updateParameter (9, editor.getControls()[9]->getCurrentValue() < 0.5f ? 1.0f : 0.0f, false);
    EXPECT_FALSE (blinked()) << "a control outside the pane";

    editor.setAdvancedPaneOpen (true, false);
    blink.jump = false;
    // This is a change back from other, but with the pane open there is no blink.
    editor.updateParameter (page, now, false);
    EXPECT_FALSE (blinked()) << "the pane is open";
}

TEST_F (ParameterControls, ControlsReportPopupsAndABRequestsToTheWindow)
{
    KRTAudioProcessorEditor editor (processor);
    auto& control = *editor.getControls()[9];
    control.popupSignal (true);
    EXPECT_TRUE (editor.isPopupShowing());
    control.popupSignal (false);
    EXPECT_FALSE (editor.isPopupShowing());

    // Copies the state so a second Toggle can be checked to restore it.
    const auto before = processor.parameterManager.abState;
    control.abSignal (KRTControl::ABAction::Toggle);
    EXPECT_NE (processor.parameterManager.abState, before);
    // The window takes no action on CopyBToA, so one further Toggle must return to the saved
    // state.
    control.abSignal (KRTControl::ABAction::CopyBToA); // no action of the window's
    control.abSignal (KRTControl::ABAction::Toggle);
    EXPECT_EQ (processor.parameterManager.abState, before);
}

// The class built for each control kind of a row, for the kinds this
// product's table has and for the others: kind 11 is the blank control
// (no typed entry, presses in gestures), kinds 4, 5, 9, 10 and those above
// 13 build none.
TEST_F (ParameterControls, EachControlKindBuildsItsClass)
{
    // A sketch host of its own, not attached to any editor, since only the factory is under test.
    KRTSketchPublic sketchHost;
    KRTAudioParameter& parameter = *processor.parameters.at (1);
    using Check = bool (*) (const KRTControl*);
    // Kinds that build nothing must yield a null control.
    const Check none = [] (const KRTControl* c) { return c == nullptr; };
    const std::vector<std::pair<std::int32_t, Check>> kinds {
        { 0, isA<KRTSlider> },         { 1, isA<KRTIndexedControl> }, { 13, isA<KRTIndexedControl> },
        { 6, isA<KRTNumberControl> },  { 8, isA<KRTToggle> },         { 11, isA<KRTBlankControl> },
        { 12, isA<KRTSketchControl> }, { 4, none },                   { 5, none },
        { 9, none },                   { 10, none },                  { 14, none },
    };
    for (const auto& [kind, isExpected] : kinds)
    {
        // Copies row 1 and changes only its kind, so the kind alone decides the class built.
        QZParameter row = QZ_Parameters[1];
        row.controlKind = kind;
        const auto control = KRTAudioProcessorEditor::makeParameterControl (row, parameter, 1, sketchHost);
        EXPECT_TRUE (isExpected (control.get())) << "kind " << kind;
    }

    // A blank control's configuration: no typed entry, no wrapping, gestures on and the wheel not
    // inverted.
    const KRTBlankControl blank (parameter, 1);
    EXPECT_EQ (blank.getConfig().textEntry, 0u);
    EXPECT_FALSE (blank.getConfig().wrap);
    EXPECT_TRUE (blank.getConfig().gestures);
    EXPECT_FALSE (blank.getConfig().invertWheel);
}

// The containers that draw a background of their own beneath their children.
TEST (ToolkitContainers, TheOnesWithABackgroundShareTheirBase)
{
    // The double parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_TRUE ((std::is_base_of_v<KRTMetaComponentWithBackground, KRTModalViewer>));
    EXPECT_TRUE ((std::is_base_of_v<KRTMetaComponentWithBackground, KRTPresetView>));
    EXPECT_TRUE ((std::is_base_of_v<KRTMetaComponentWithBackground, KRTHeaderElement>));
    EXPECT_TRUE ((std::is_base_of_v<KRTMetaComponent, KRTMetaComponentWithBackground>));
}
