// What the toolbar and task buttons do to the model and ask of the window:
// undo and redo through the processor's undo manager, preset stepping with
// wrapping, A/B toggling and copying, the interface-size ladder and the
// advanced pane, and the hooks for menus, links and the clipboard. Clicks
// arrive through the buttons' own signals, as in the window.
#include "KRTToolbarActions.h"
#include "PresetControllerSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PresetTest;

namespace
{
// Parameter indices. kTargetLUFS matches the "1" key in each preset's values, so reading it tells
// which preset is loaded.
constexpr int kTargetLUFS = 1;
constexpr int kTrimGain = 9;

// Three presets in one section, each giving parameter 1 a different value: -23, -18 and -14.
const char* const kPresets = R"({"QV3W": {"favorite": "p-1", "sections": [
  {"section": "S", "presets": [
    {"name": "First", "uuid": "p-1", "values": {"1": -23.0}},
    {"name": "Middle", "uuid": "p-2", "values": {"1": -18.0}},
    {"name": "Last", "uuid": "p-3", "values": {"1": -14.0}}]}]}})";

/** The window as the buttons see it: records every request. */
struct Window : KRTToolbarActions::Host
{
    int getInterfaceSizePercent() const override { return percent; }
    // Records the request and reports the new size back through interfaceSizeChanged, as the
    // window does, so the zoom buttons' enablement follows each step. The percentage is truncated
    // to an int.
    void setUIScale (float p) override
    {
        percent = (int) p;
        log.push_back ("scale " + std::to_string (percent));
        // actions stays null until the fixture's SetUp links it.
        if (actions != nullptr)
            actions->interfaceSizeChanged (percent);
    }
    void setAdvancedPaneOpen (bool open, bool force) override
    {
        log.push_back (std::string ("pane ") + (open ? "open" : "closed") + (force ? " forced" : ""));
    }
    void presetViewRequested (bool open) override { log.push_back (open ? "preset view open" : "preset view close"); }
    void presetReloadRequested() override { log.push_back ("reload"); }
    void subMenuRequested (QZTaskButtonId id, juce::Point<int> at) override
    {
        log.push_back ("menu " + std::to_string ((int) id) + " at " + at.toString().toStdString());
    }
    void contextMenuRequested (juce::Point<int> at) override { log.push_back ("context menu at " + at.toString().toStdString()); }
    void manualRequested() override { log.push_back ("manual"); }
    void settingsURLRequested (bool toClipboard) override { log.push_back (toClipboard ? "url copy" : "url open"); }

    // Hands back the requests since the last take. The log is cleared after the move because a
    // moved-from vector is left in an unspecified state.
    std::vector<std::string> take()
    {
        auto all = std::move (log);
        log.clear();
        return all;
    }

    // The starting size that getInterfaceSizePercent reports until setUIScale or a test changes
    // it.
    int percent = 100;
    KRTToolbarActions* actions = nullptr;
    std::vector<std::string> log;
};

class ToolbarActions : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    // Members are initialised in declaration order, so the rig exists before processor is bound to
    // it, and processor and window exist before actions is built from them.
    PresetRig rig { std::string (kPresets) };
    KRTAudioProcessor& processor = *rig.processor;
    Window window;
    KRTToolbarActions actions { processor, window };
    // The bars are held by shared_ptr so that BarsMayGoBeforeTheActions can release them while
    // actions lives on.
    std::shared_ptr<KRTMainToolbar> presetBar = std::make_shared<KRTMainToolbar>();
    std::shared_ptr<KRTBannerToolbar> mainBanner = std::make_shared<KRTBannerToolbar> (QZSectionMainBanner);
    std::shared_ptr<KRTBannerToolbar> advancedBanner = std::make_shared<KRTBannerToolbar> (QZSectionAdvBanner);
    KRTTaskButtons strip;
    // The fake clock's time in milliseconds, advanced by the undo manager's clockMs.
    std::int64_t now = 0;

    void SetUp() override
    {
        window.actions = &actions;
        // Each change lies a second after the last, so each is its own step.
        processor.undoManager.clockMs = [this] { return now += 1000; };
        actions.attachMainToolbar (presetBar);
        actions.attachBanner (mainBanner);
        actions.attachBanner (advancedBanner);
        actions.attachTaskButtons (strip);
    }

    KRTTextButton& button (QZTaskButtonId id)
    {
        // The bars are searched in order, and the task-button strip is searched last.
        for (KRTToolbar* bar : { (KRTToolbar*) presetBar.get(), (KRTToolbar*) mainBanner.get(), (KRTToolbar*) advancedBanner.get() })
            if (auto* b = bar->getButton (id))
                return *b;
        return *strip.getButton (id);
    }

    /** A click as the mouse makes it, with `keys` held. */
    void click (QZTaskButtonId id, juce::ModifierKeys keys = {})
    {
        // A button that reports it takes no clicks gets no event, matching what the window's mouse
        // dispatch would do.
        auto& b = button (id);
        bool clickable = false, children = false;
        b.getInterceptsMouseClicks (clickable, children);
        if (! clickable)
            return; // the mouse never reaches a button that ignores clicks
        // The event is at 0, 0 with the left button flag added to the given keys, with b as both
        // event and origin component and a click count of 1.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {},
                                  keys.withFlags (juce::ModifierKeys::leftButtonModifier),
                                  juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &b, &b, juce::Time(), {},
                                  juce::Time(), 1, false);
        // Only mouseDown is sent, so the button has to act on press for the tests to see any
        // effect.
        b.mouseDown (e);
    }

    /** A change the user makes with a control: one gesture. */
    void userSets (int index, float raw)
    {
        auto* p = processor.parameters.at ((std::size_t) index);
        // The begin and end gesture calls bracket the change so the undo manager can treat each
        // call as one user change.
        p->beginChangeGesture();
        rig.setRaw (index, raw);
        p->endChangeGesture();
    }

    unsigned selection() { return processor.presetController->currentSelection.get(); }
};
} // namespace

TEST_F (ToolbarActions, UndoAndRedoRestoreParameterValues)
{
    // A value of 0 means the button is faint; a value of 1 means it is available.
    EXPECT_EQ (button (QZTaskUndo).getValue(), 0u);
    EXPECT_EQ (button (QZTaskRedo).getValue(), 0u);
    const float start = rig.raw (kTrimGain);
    userSets (kTrimGain, 3.0f);
    // The clock puts the two changes a second apart, so they are two steps. After them undo is
    // available and redo is not.
    userSets (kTrimGain, 6.0f);
    EXPECT_EQ (button (QZTaskUndo).getValue(), 1u);
    EXPECT_EQ (button (QZTaskRedo).getValue(), 0u);

    // The first undo goes back to the first change's 3, which makes redo available.
    click (QZTaskUndo);
    EXPECT_EQ (rig.raw (kTrimGain), 3.0f);
    EXPECT_EQ (button (QZTaskRedo).getValue(), 1u);
    click (QZTaskUndo);
    EXPECT_EQ (rig.raw (kTrimGain), start);
    EXPECT_EQ (button (QZTaskUndo).getValue(), 0u) << "nothing left to undo: faint";

    // With nothing to undo the undo button ignores the click; undo at the
    // start of the history changes nothing and announces nothing.
    int announcements = 0;
    // Counts the undo manager's undoRedoChanged emissions from here on.
    struct Counter : KRTSignals::Trackable
    {
        int* count;
        void changed (bool, bool) { ++*count; }
    } counter;
    counter.count = &announcements;
    processor.undoManager.undoRedoChanged.connectWithArgs (&Counter::changed, &counter, std::placeholders::_1, std::placeholders::_2);
    // The click is dropped because the undo button is faint. The direct call below reaches the
    // action even so, and still neither changes the value nor announces.
    click (QZTaskUndo);
    actions.toolbarButtonClicked (QZTaskUndo, 0);
    EXPECT_EQ (announcements, 0);
    EXPECT_EQ (rig.raw (kTrimGain), start);

    // Two redos return to 6 and each announces once, so the count is 2. The direct redo after them
    // finds nothing to redo and adds none.
    click (QZTaskRedo);
    click (QZTaskRedo);
    EXPECT_EQ (rig.raw (kTrimGain), 6.0f);
    EXPECT_EQ (button (QZTaskRedo).getValue(), 0u);
    EXPECT_EQ (button (QZTaskUndo).getValue(), 1u);
    actions.toolbarButtonClicked (QZTaskRedo, 0);
    EXPECT_EQ (announcements, 2) << "redo at the end announces nothing";
}

TEST_F (ToolbarActions, PresetSteppingWrapsAtBothEnds)
{
    ASSERT_EQ (processor.presetController->presets.size(), 3u);
    ASSERT_EQ (selection(), 0u);
    EXPECT_EQ (presetBar->getPresetName(), juce::String ("First"));

    // Stepping back from selection 0 wraps to 2, loading that preset's -14 and its name.
    click (QZTaskPreviousPreset);
    EXPECT_EQ (selection(), 2u) << "the first preset steps back to the last";
    EXPECT_EQ (rig.raw (kTargetLUFS), -14.0f);
    EXPECT_EQ (presetBar->getPresetName(), juce::String ("Last"));
    // Stepping on from 2 wraps to 0.
    click (QZTaskNextPreset);
    EXPECT_EQ (selection(), 0u) << "the last preset steps on to the first";
    EXPECT_EQ (rig.raw (kTargetLUFS), -23.0f);
    click (QZTaskNextPreset);
    EXPECT_EQ (selection(), 1u);
    click (QZTaskPreviousPreset);
    EXPECT_EQ (selection(), 0u);
    EXPECT_EQ (presetBar->getPresetName(), juce::String ("First"));

    // A modified preset is marked (the window reports each change it shows),
    // and stepping clears the mark.
    userSets (kTargetLUFS, -20.0f);
    // The dirty check is called by hand with the parameter's new value, as the window does when it
    // shows a change.
    processor.presetController->PossibleDirtyChange (TLMChecked<unsigned> ((unsigned) kTargetLUFS),
                                                     TLMChecked<float> (processor.parameters[kTargetLUFS]->getValue()));
    EXPECT_TRUE (presetBar->isPresetDirty());
    click (QZTaskNextPreset);
    EXPECT_FALSE (presetBar->isPresetDirty());

    // A preset step is one undo step.
    click (QZTaskUndo);
    EXPECT_EQ (rig.raw (kTargetLUFS), -20.0f);
}

TEST_F (ToolbarActions, PresetSteppingWithoutASelectionDoesNothing)
{
    auto& presets = *processor.presetController;
    // A default TLMChecked holds no selection.
    presets.currentSelection = TLMChecked<std::uint32_t>();
    EXPECT_NO_THROW (click (QZTaskPreviousPreset));
    EXPECT_NO_THROW (click (QZTaskNextPreset));
    // Presets are cleared but selection 0 is kept, so the index points at nothing.
    presets.presets.clear();
    presets.currentSelection = TLMChecked<std::uint32_t> (0u);
    EXPECT_NO_THROW (click (QZTaskPreviousPreset));
    EXPECT_NO_THROW (click (QZTaskNextPreset));
    // No click loaded anything, so parameter 1 keeps the first preset's -23.
    EXPECT_EQ (rig.raw (kTargetLUFS), -23.0f);
}

TEST_F (ToolbarActions, ABSwapsAndCopies)
{
    // A is current at the start.
    EXPECT_EQ (button (QZTaskA).getValue(), 1u);
    rig.setRaw (kTrimGain, 2.0f);
    click (QZTaskB); // B has no snapshot yet: the values stay
    EXPECT_EQ (button (QZTaskB).getValue(), 1u);
    EXPECT_EQ (button (QZTaskA).getValue(), 0u);
    rig.setRaw (kTrimGain, 5.0f);

    // Switching back to A restores the 2 held when B was chosen.
    click (QZTaskA);
    EXPECT_EQ (rig.raw (kTrimGain), 2.0f);
    EXPECT_EQ (button (QZTaskA).getValue(), 1u);
    click (QZTaskA); // the current letter switches too
    EXPECT_EQ (rig.raw (kTrimGain), 5.0f);
    EXPECT_EQ (button (QZTaskB).getValue(), 1u);
    // The copy button's tip names the current letter as the source.
    EXPECT_EQ (button (QZTaskABCopy).tipText, juce::String ("Copy B to A"));

    // Copy while B is current: A becomes current, holding B's values.
    click (QZTaskABCopy);
    EXPECT_EQ (button (QZTaskA).getValue(), 1u);
    EXPECT_EQ (rig.raw (kTrimGain), 5.0f);
    // B now also holds 5, so switching to it changes nothing.
    click (QZTaskB);
    EXPECT_EQ (rig.raw (kTrimGain), 5.0f);
    // No A/B action above added an undo action set.
    EXPECT_TRUE (processor.undoManager.actionSets.empty()) << "A/B stays outside the undo history";

    // A control's request does what the buttons do; other values nothing.
    rig.setRaw (kTrimGain, 1.0f);
    // The toggle from B makes A current with its copied 5, and the 1 set just before is lost.
    actions.handleABAction (KRTControl::ABAction::Toggle);
    EXPECT_EQ (button (QZTaskA).getValue(), 1u);
    EXPECT_EQ (rig.raw (kTrimGain), 5.0f);
    // Copying from A makes B current.
    actions.handleABAction (KRTControl::ABAction::CopyAToB);
    EXPECT_EQ (button (QZTaskB).getValue(), 1u);
    // With B current, the request to copy B to A leaves B current, as the state check below
    // confirms.
    actions.handleABAction (KRTControl::ABAction::CopyBToA);
    EXPECT_EQ (button (QZTaskB).getValue(), 1u);
    EXPECT_EQ (processor.parameterManager.abState, KRTParameterManager::B);
}

TEST_F (ToolbarActions, InterfaceSizeLadder)
{
    struct Case
    {
        int from, enlarged, shrunk; // 0: no step
    };
    // Derived from the cases: enlarging adds 20 below 140 and 60 from 140 on, with no step from
    // 200; so 139 gives 159 and 140 gives 200. Shrinking takes 20 up to 140 and 60 above it, with
    // no step at or below 80; so 140 gives 120 and 141 gives 81.
    const Case cases[] = {
        { 80, 100, 0 }, { 81, 101, 61 }, { 100, 120, 80 }, { 120, 140, 100 }, { 139, 159, 119 }, { 140, 200, 120 },
        { 141, 201, 81 }, { 150, 210, 90 }, { 199, 259, 139 }, { 200, 0, 140 }, { 250, 0, 190 }, { 50, 70, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (KRTToolbarActions::enlargedSize (c.from).value_or (0), c.enlarged) << c.from;
        EXPECT_EQ (KRTToolbarActions::shrunkSize (c.from).value_or (0), c.shrunk) << c.from;
    }

    // Through the buttons, from the menu sizes up and down the ladder; the
    // buttons fade and stop taking clicks at the ends.
    window.percent = 80;
    // The actions learn the size only through this call, which also sets the buttons' enablement.
    actions.interfaceSizeChanged (80);
    EXPECT_EQ (button (QZTaskShrink).getValue(), 0u);
    // Five clicks but four steps: at 200 the enlarge button turns faint, so the fifth click is
    // dropped.
    for (int i = 0; i < 5; ++i)
        click (QZTaskEnlarge);
    EXPECT_EQ (window.take(), (std::vector<std::string> { "scale 100", "scale 120", "scale 140", "scale 200" }));
    EXPECT_EQ (button (QZTaskEnlarge).getValue(), 0u);
    EXPECT_EQ (button (QZTaskShrink).getValue(), 1u);
    // Likewise, at 80 the shrink button turns faint and the fifth click is dropped.
    for (int i = 0; i < 5; ++i)
        click (QZTaskShrink);
    EXPECT_EQ (window.take(), (std::vector<std::string> { "scale 140", "scale 120", "scale 100", "scale 80" }));
    EXPECT_EQ (button (QZTaskShrink).getValue(), 0u);
    EXPECT_EQ (button (QZTaskEnlarge).getValue(), 1u);

    // A custom size moves by the rule, not onto the ladder.
    window.percent = 150;
    // At 150 enlarging gives 150 plus 60, which is 210.
    actions.interfaceSizeChanged (150);
    click (QZTaskEnlarge);
    // setUIScale moved the window to 210. Resetting it to 150 shows that the shrink step reads the
    // window's size at click time: 150 minus 60 gives 90.
    window.percent = 150;
    click (QZTaskShrink);
    EXPECT_EQ (window.take(), (std::vector<std::string> { "scale 210", "scale 90" }));

    // The zoom enablement: enlarge below 200 %, shrink from 81 %.
    for (const auto& [p, enlarge, shrink] : { std::tuple { 199, 1u, 1u }, { 200, 0u, 1u }, { 81, 1u, 1u }, { 80, 1u, 0u } })
    {
        actions.interfaceSizeChanged (p);
        EXPECT_EQ (button (QZTaskEnlarge).getValue(), enlarge) << p;
        EXPECT_EQ (button (QZTaskShrink).getValue(), shrink) << p;
    }
}

TEST_F (ToolbarActions, AttachingABannerEnablesItsZoomButtonsForTheCurrentSize)
{
    // Each new banner takes its zoom enablement from the window's size at the moment it is
    // attached.
    for (const auto& [p, enlarge, shrink] : { std::tuple { 200, 0u, 1u }, { 80, 1u, 0u }, { 100, 1u, 1u } })
    {
        window.percent = p;
        auto banner = std::make_shared<KRTBannerToolbar> (QZSectionAdvBanner);
        actions.attachBanner (banner);
        EXPECT_EQ (banner->getButton (QZTaskEnlarge)->getValue(), enlarge) << p;
        EXPECT_EQ (banner->getButton (QZTaskShrink)->getValue(), shrink) << p;
    }
}

TEST_F (ToolbarActions, TheWindowsOwnRequests)
{
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier), command (juce::ModifierKeys::commandModifier);
    // Two plain clicks open and then close the preset view. The alt-click asks for a reload
    // instead.
    click (QZTaskPresetName);
    click (QZTaskPresetName);
    click (QZTaskPresetName, alt);
    EXPECT_EQ (button (QZTaskPresetName).getValue(), 0u) << "an option-click does not toggle the view";
    // Menu requests carry the button's id as a number and a point to open at.
    click (QZTaskPreferences);
    click (QZTaskDiagnostics);
    click (QZTaskLanguage);
    click (QZTaskManual);
    click (QZTaskSettingsURL);
    // A command-click on the settings link copies it rather than opening it.
    click (QZTaskSettingsURL, command);
    // The command-click on the manual and the alt-click on the faint undo button add nothing to
    // the log.
    click (QZTaskManual, command);
    click (QZTaskUndo, alt);
    click (QZTaskAdvancedPane);
    click (QZTaskAdvancedPane);
    // The plugin menu asks for a context menu, and the product page opens a link.
    click (QZTaskPluginMenu);
    click (QZTaskProductPage);
    EXPECT_EQ (window.take(), (std::vector<std::string> {
                                  "preset view open", "preset view close", "reload", "menu 12 at 170, 350",
                                  "menu 13 at 189, 350", "menu 15 at 254, 350", "manual", "url open", "url copy",
                                  "pane open", "pane closed", "context menu at 542, 348", "url open" }));
    EXPECT_EQ (button (QZTaskPreferences).getValue(), 1u) << "a menu button stays at 1 while its menu is open";
}

TEST_F (ToolbarActions, BarsMayGoBeforeTheActions)
{
    // Releasing the bars leaves actions with no live bar, so the calls below may only touch the
    // model.
    presetBar.reset();
    mainBanner.reset();
    advancedBanner.reset();
    userSets (kTrimGain, 4.0f);
    actions.toolbarButtonClicked (QZTaskA, 0);
    actions.interfaceSizeChanged (120);
    processor.presetController->SelectNextPreset (true);
    // The A click toggled the snapshot from A to B with no bar there to show it.
    EXPECT_EQ (processor.parameterManager.abState, KRTParameterManager::B);
}
