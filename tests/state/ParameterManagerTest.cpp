// The parameter manager: gestures become undo steps, "Left Solo" and "Right
// Solo" exclude each other under the user's hand, preset changes are one
// step, and A/B keeps two snapshots outside the history.
#include "StateTestSupport.h"

#include "KRTAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace StateTest;

namespace
{
// Positions in processor.parameters. The test of ParametersEffectedByChangeInParameter at the end
// expects 18 and 22 to be the only pair that depend on each other.
constexpr int kTrimGain = 9;
constexpr int kLeftSolo = 18;
constexpr int kRightSolo = 22;
constexpr int kLeftTrim = 24;

// Member order matters here: nowMs is declared before processor, and manager and undo are
// references bound only once processor has been built.
struct ParameterManagerTest : ::testing::Test
{
    ParameterManagerTest()
    {
        // The undo manager reads time through clockMs. Pointing it at nowMs lets each test move
        // the clock by hand, either inside the joining window or past it.
        processor.undoManager.clockMs = [this] { return nowMs; };
    }

    // at throws for an index outside the list instead of reading past it.
    KRTAudioParameter& parameter (int index) { return *processor.parameters.at ((std::size_t) index); }

    // A control's change: begin, set through the host, end.
    void userSets (int index, float value)
    {
        parameter (index).beginChangeGesture();
        parameter (index).setValueNotifyingHost (value);
        parameter (index).endChangeGesture();
    }

    // The number of steps in the history, counting both applied steps and those waiting to be
    // redone.
    std::size_t steps() const { return processor.undoManager.actionSets.size(); }

    std::int64_t nowMs = 1'000'000;
    KRTAudioProcessor processor;
    KRTParameterManager& manager = processor.parameterManager;
    KRTUndoManager& undo = processor.undoManager;
};
} // namespace

TEST_F (ParameterManagerTest, GestureIsOneUndoableStep)
{
    const float before = valueOf (processor, kTrimGain);
    userSets (kTrimGain, 0.25f);
    const float after = valueOf (processor, kTrimGain);
    ASSERT_NE (before, after);
    // The begin, set and end of one gesture form a single step.
    ASSERT_EQ (steps(), 1u);

    undo.undo();
    EXPECT_EQ (valueOf (processor, kTrimGain), before);
    undo.redo();
    EXPECT_EQ (valueOf (processor, kTrimGain), after);
}

TEST_F (ParameterManagerTest, GesturesCloseInTimeJoinOneStep)
{
    // Milliseconds after the first step was created -> steps in the history.
    const std::pair<std::int64_t, std::size_t> cases[] = { { 300, 1 }, { 499, 1 }, { 500, 2 }, { 800, 2 } };
    // Each case uses a fresh processor so that its history starts empty; its clock reads the
    // fixture's nowMs too.
    for (const auto& [delay, expected] : cases)
    {
        KRTAudioProcessor fresh;
        fresh.undoManager.clockMs = [this] { return nowMs; };
        const float start = valueOf (fresh, kTrimGain);

        nowMs = 1'000'000;
        fresh.parameters[kTrimGain]->beginChangeGesture();
        fresh.parameters[kTrimGain]->setValueNotifyingHost (0.3f);
        fresh.parameters[kTrimGain]->endChangeGesture();
        nowMs += delay;
        fresh.parameters[kLeftTrim]->beginChangeGesture();
        fresh.parameters[kLeftTrim]->setValueNotifyingHost (0.3f);
        fresh.parameters[kLeftTrim]->endChangeGesture();

        // The window is measured from the first step's creation: at 499 ms, Left Trim's change
        // joins that step, and at 500 ms it starts a second one.
        EXPECT_EQ (fresh.undoManager.actionSets.size(), expected) << delay << " ms";
        if (expected == 1)
        {
            fresh.undoManager.undo();
            EXPECT_EQ (valueOf (fresh, kTrimGain), start);
            // Undoing the joined step also reverts Trim Gain and returns to position 0, before
            // every step.
            EXPECT_EQ (fresh.undoManager.position, 0u);
        }
    }
}

TEST_F (ParameterManagerTest, GestureThatChangesNothingLeavesNoStep)
{
    userSets (kTrimGain, 0.25f);
    nowMs += 1000;
    userSets (kTrimGain, 0.75f);
    undo.undo();
    // After two separate steps and one undo, position 1 means one step is applied and one is
    // waiting to be redone.
    ASSERT_EQ (undo.position, 1u);

    // The redo tail survives a gesture that ends where it began.
    nowMs += 1000;
    // After the undo, Trim Gain is already 0.25, so this gesture ends where it began and records
    // nothing.
    userSets (kTrimGain, 0.25f);
    EXPECT_EQ (steps(), 2u);
    EXPECT_EQ (undo.position, 1u);
}

TEST_F (ParameterManagerTest, OverlappingGesturesRecordOneActionOnceBothEnd)
{
    parameter (kTrimGain).beginChangeGesture();
    parameter (kLeftTrim).beginChangeGesture();
    parameter (kTrimGain).setValueNotifyingHost (0.2f);
    parameter (kLeftTrim).setValueNotifyingHost (0.2f);
    parameter (kTrimGain).endChangeGesture();
    // Left Trim's gesture is still open, so ending Trim Gain's gesture records nothing yet.
    EXPECT_EQ (steps(), 0u);
    parameter (kLeftTrim).endChangeGesture();
    ASSERT_EQ (steps(), 1u);
    // The two parameters' changes end up in one step that holds a single action.
    EXPECT_EQ (undo.actionSets[0]->actions.size(), 1u);

    // An end without a begin is ignored.
    parameter (kTrimGain).endChangeGesture();
    EXPECT_EQ (steps(), 1u);
}

TEST_F (ParameterManagerTest, SolosExcludeEachOtherUnderTheUsersHand)
{
    // setParameter changes a value without a gesture, so it records no step of its own.
    setParameter (processor, kRightSolo, 1.0f);
    userSets (kLeftSolo, 1.0f);
    EXPECT_EQ (valueOf (processor, kLeftSolo), 1.0f);
    // Turning Left Solo on under a gesture turns Right Solo off.
    EXPECT_EQ (valueOf (processor, kRightSolo), 0.0f);

    // One step restores both.
    ASSERT_EQ (steps(), 1u);
    undo.undo();
    EXPECT_EQ (valueOf (processor, kLeftSolo), 0.0f);
    EXPECT_EQ (valueOf (processor, kRightSolo), 1.0f);
    undo.redo();
    // Redo applies both changes again, so Right Solo goes back off.
    EXPECT_EQ (valueOf (processor, kRightSolo), 0.0f);

    // Switching one off leaves the other alone.
    nowMs += 1000;
    setParameter (processor, kRightSolo, 1.0f);
    userSets (kLeftSolo, 0.0f);
    // Only switching a solo on turns the other one off; switching Left Solo off leaves Right Solo
    // on.
    EXPECT_EQ (valueOf (processor, kRightSolo), 1.0f);
}

// The other direction in a case of its own: each direction nests the two
// parameters' listener locks in its own order, and the thread sanitizer takes
// the two orders in one process for a possible deadlock. The editor never has
// both solos under a gesture at once, which a deadlock would need.
TEST_F (ParameterManagerTest, RightSoloTurnsLeftSoloOff)
{
    setParameter (processor, kLeftSolo, 1.0f);
    userSets (kRightSolo, 1.0f);
    EXPECT_EQ (valueOf (processor, kLeftSolo), 0.0f);
    EXPECT_EQ (valueOf (processor, kRightSolo), 1.0f);
}

TEST_F (ParameterManagerTest, HostAutomationDoesNotMoveTheOtherSolo)
{
    setParameter (processor, kRightSolo, 1.0f);
    setParameter (processor, kLeftSolo, 1.0f);
    EXPECT_EQ (valueOf (processor, kLeftSolo), 1.0f);
    EXPECT_EQ (valueOf (processor, kRightSolo), 1.0f);
    // Without a gesture, both solos may be on at once, and no step is recorded.
    EXPECT_EQ (steps(), 0u);

    // Nor after the user's gesture on it has ended.
    userSets (kLeftSolo, 0.0f);
    setParameter (processor, kLeftSolo, 1.0f);
    EXPECT_EQ (valueOf (processor, kRightSolo), 1.0f);
}

TEST_F (ParameterManagerTest, PresetChangeIsOneStepOfItsOwn)
{
    userSets (kTrimGain, 0.25f);
    const auto afterGesture = valuesOf (processor);

    nowMs += 100;  // well within the joining time of a gesture
    // The preset change comes 100 ms after the gesture, inside the joining window, yet it still
    // gets a step of its own instead of joining.
    manager.PresetChangeStart ("old");
    // Index 37 is set as well as the two trims, and it is restored along with them.
    for (int i : { kTrimGain, kLeftTrim, 37 })
        setParameter (processor, i, 0.6f);
    manager.PresetChangeEnd ("new");
    const auto afterPreset = valuesOf (processor);

    ASSERT_EQ (steps(), 2u);
    undo.undo();
    // Undo removes only the preset's step, so the gesture's value stays in place.
    EXPECT_EQ (valuesOf (processor), afterGesture);
    undo.redo();
    EXPECT_EQ (valuesOf (processor), afterPreset);
}

TEST_F (ParameterManagerTest, GestureSoonAfterAPresetChangeJoinsItsStep)
{
    // Milliseconds from the preset change to the end of the next gesture ->
    // steps in the history: within 0.5 s of the step's creation it joins.
    const std::pair<std::int64_t, std::size_t> cases[] = { { 100, 1 }, { 499, 1 }, { 500, 2 }, { 900, 2 } };
    // The joining runs one way only: the preset change above did not join the earlier gesture, but
    // a gesture soon after a preset change joins the preset's step.
    for (const auto& [delay, expected] : cases)
    {
        KRTAudioProcessor fresh;
        fresh.undoManager.clockMs = [this] { return nowMs; };
        const auto before = valuesOf (fresh);

        nowMs = 1'000'000;
        fresh.parameterManager.PresetChangeStart ("old");
        fresh.parameters[kTrimGain]->setValueNotifyingHost (0.6f);
        fresh.parameterManager.PresetChangeEnd ("new");
        const auto afterPreset = valuesOf (fresh);
        nowMs += delay;
        fresh.parameters[kLeftTrim]->beginChangeGesture();
        fresh.parameters[kLeftTrim]->setValueNotifyingHost (0.1f);
        fresh.parameters[kLeftTrim]->endChangeGesture();

        ASSERT_EQ (fresh.undoManager.actionSets.size(), expected) << delay << " ms";
        fresh.undoManager.undo();
        // Undoing a joined step takes back both the preset change and the gesture, returning to
        // the values before either. A separate step undoes only the gesture.
        EXPECT_EQ (valuesOf (fresh), expected == 1 ? before : afterPreset) << delay << " ms";
    }
}

TEST_F (ParameterManagerTest, ABOnAFreshManager)
{
    const auto initial = valuesOf (processor);
    // A fresh manager starts on A.
    EXPECT_EQ (manager.abState, KRTParameterManager::A);

    EXPECT_EQ (manager.ToggleABState ("", KRTParameterManager::Switch), KRTParameterManager::B);
    // Switching to B on a fresh manager leaves the values unchanged, so B starts from A's values.
    EXPECT_EQ (valuesOf (processor), initial);

    userSets (kTrimGain, 0.25f);
    const auto edited = valuesOf (processor);
    ASSERT_NE (edited, initial);

    EXPECT_EQ (manager.ToggleABState ("", KRTParameterManager::Switch), KRTParameterManager::A);
    // Switching back restores A's initial values, and returning to B restores the edit made there.
    EXPECT_EQ (valuesOf (processor), initial);
    EXPECT_EQ (manager.ToggleABState ("", KRTParameterManager::Switch), KRTParameterManager::B);
    EXPECT_EQ (valuesOf (processor), edited);

    // A/B stays outside the history.
    EXPECT_EQ (steps(), 1u);
}

TEST_F (ParameterManagerTest, CopyToBothStoresTheSameValuesTwice)
{
    userSets (kTrimGain, 0.25f);
    const auto values = valuesOf (processor);
    // CopyToBoth lands on B and leaves the current values as they were.
    EXPECT_EQ (manager.ToggleABState ("", KRTParameterManager::CopyToBoth), KRTParameterManager::B);
    EXPECT_EQ (valuesOf (processor), values);

    ChangeCounter counter (processor);
    EXPECT_EQ (manager.ToggleABState ("", KRTParameterManager::Switch), KRTParameterManager::A);
    // The switch to A still produces 40 change notifications, although A holds the same values.
    EXPECT_EQ (counter.changes, 40);
    EXPECT_EQ (valuesOf (processor), values);
}

namespace
{
// Records each signal the preset controller emits, in order, for later comparison.
struct PresetSignals : KRTSignals::Trackable
{
    void dirty (bool mark) { dirtyMarks.push_back (mark); }
    void name (const juce::String& n, bool flag) { names.push_back ({ n, flag }); }
    std::vector<bool> dirtyMarks;
    std::vector<std::pair<juce::String, bool>> names;
};


// Three presets "u0" to "u2" in one section, "u0" selected; preset n sets
// Trim Gain and Left Trim to 0.2 + 0.3 n.
void listThreePresets (KRTPresetController& controller)
{
    // Clearing presets and sections first leaves the controller holding exactly these three.
    controller.presets.clear();
    controller.sections.clear();
    for (int n = 0; n < 3; ++n)
    {
        KRTPreset preset;
        preset.uuid = "u" + juce::String (n);
        preset.name = "Preset " + preset.uuid;
        preset.values.resize (40);
        // n = 0, 1 and 2 give 0.2, 0.5 and 0.8; all other values of the 40 stay at zero.
        preset.values[kTrimGain] = preset.values[kLeftTrim] = 0.2f + 0.3f * (float) n;
        controller.presets.push_back (preset);
    }
    controller.sections.push_back ({ "Factory", true, 0, 3, 3, Factory });
    controller.currentSelection = 0u;
    controller.isDirty = false;
}
} // namespace

TEST_F (ParameterManagerTest, SelectingAPresetIsOneStep)
{
    auto& controller = *processor.presetController;
    listThreePresets (controller);
    controller.SetCurrentSelection (0, KRTPresetController::Broadcast, true);
    ASSERT_EQ (steps(), 0u);  // the same preset, not modified: nothing to do
    const auto before = valuesOf (processor);

    nowMs += 100;
    // Selecting u2 applies its values, 0.8 for both trims, as one step.
    ASSERT_TRUE (controller.SetCurrentSelection (2, KRTPresetController::Broadcast, true));
    const auto after = valuesOf (processor);
    ASSERT_NE (after, before);
    ASSERT_EQ (steps(), 1u);

    undo.undo();
    EXPECT_EQ (valuesOf (processor), before);
    // Undo restores the selection and the recorded preset along with the values.
    EXPECT_EQ (controller.currentSelection.get(), 0u);
    EXPECT_EQ (processor.pluginState.getElement()->getStringAttribute ("LastPresetRecorded"), "u0");
    undo.redo();
    EXPECT_EQ (valuesOf (processor), after);
    EXPECT_EQ (controller.currentSelection.get(), 2u);
}

TEST_F (ParameterManagerTest, RestoringAPresetSnapshotSelectsItQuietly)
{
    auto& controller = *processor.presetController;
    listThreePresets (controller);

    PresetSignals signals;
    using namespace std::placeholders;
    // The placeholders pass the signal's arguments through to the recording methods.
    controller.dirtyChanged.connectWithArgs (&PresetSignals::dirty, &signals, _1);
    controller.presetNameChanged.connectWithArgs (&PresetSignals::name, &signals, _1, _2);

    controller.isDirty = true;
    StateSnapshot snapshot (processor, processor.presetController);
    // The snapshot records the values, the preset u2 and the dirty mark as they are at this
    // moment.
    snapshot.CaptureState ("u2");
    EXPECT_TRUE (snapshot.presetDirty);

    controller.isDirty = false;
    // Clearing the mark and moving Trim Gain makes the state differ from the snapshot in
    // selection, mark and value.
    userSets (kTrimGain, 0.9f);
    snapshot.RestoreState();

    EXPECT_EQ (controller.currentSelection.get(), 2u);
    EXPECT_TRUE (controller.isDirty);
    // The mark went from false back to true, so it was announced exactly once.
    EXPECT_EQ (signals.dirtyMarks, std::vector<bool> { true });
    ASSERT_FALSE (signals.names.empty());
    // The last name signal carries "Preset u2" with false as its flag.
    EXPECT_EQ (signals.names.back(), std::make_pair (juce::String ("Preset u2"), false));
    EXPECT_EQ (processor.pluginState.getElement()->getStringAttribute ("LastPresetRecorded"), "u2");
    // The restored value is the one the snapshot recorded, not the 0.9 set after it.
    EXPECT_EQ (valuesOf (processor)[kTrimGain], snapshot.recordedValues[kTrimGain].second);

    // A snapshot without a preset announces the mark only when it changes.
    StateSnapshot plain (processor, processor.presetController);
    plain.CaptureState ("");
    // The mark was true when captured and is still true, so restoring announces nothing.
    plain.RestoreState();
    EXPECT_EQ (signals.dirtyMarks.size(), 1u);
    controller.isDirty = false;
    // Now the mark differs from the snapshot, so restoring announces true again.
    plain.RestoreState();
    EXPECT_EQ (signals.dirtyMarks, (std::vector<bool> { true, true }));

    // A preset no longer listed: values only.
    StateSnapshot gone (processor, processor.presetController);
    gone.CaptureState ("removed");
    // "removed" is not among u0 to u2, so the selection stays on u2.
    gone.RestoreState();
    EXPECT_EQ (controller.currentSelection.get(), 2u);
}

TEST (ParametersEffected, OnlyTheSolosHaveDependents)
{
    for (unsigned i = 0; i < 40; ++i)
    {
        const auto list = ParametersEffectedByChangeInParameter (i);
        std::vector<unsigned> indices;
        for (const auto& entry : list)
            indices.push_back (entry.get());
        // Only 18 and 22 list each other; every other index of the 40 lists none.
        const std::vector<unsigned> expected = i == 18 ? std::vector<unsigned> { 22 }
                                             : i == 22 ? std::vector<unsigned> { 18 }
                                                       : std::vector<unsigned> {};
        EXPECT_EQ (indices, expected) << i;
    }
}
