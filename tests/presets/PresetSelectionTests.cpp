// Selecting a preset: what it sets and leaves alone, what it announces, the
// modified mark, and stepping through the list.
#include "PresetControllerSupport.h"

using namespace PresetTest;

namespace
{
// Indices into the parameter array, used with the rig's raw, setRaw and lock helpers and with the
// controller's dirty checks.
constexpr int kMasterOnOff = 0;
constexpr int kTargetLUFS = 1;
constexpr int kMeterType = 5;
constexpr int kTrimGain = 9;
constexpr int kMeasurementWindow = 10;
constexpr int kResetMeters = 11;
constexpr int kApplyMomentary = 12;
constexpr int kLeftTrim = 24;
constexpr int kTrimUpGlideTime = 37;
constexpr int kTrimDownGlideTime = 38;

// The list order follows the sections: Start 0, Other 1, Out of range 2, Last 3, giving the count
// of four that the stepping test asserts. s-3 stores values outside the parameters' ranges, and
// s-4 stores only Master On/Off and Reset Meters.
const char* const kPresets = R"({"QV3W": {"favorite": "s-1", "sections": [
  {"section": "S", "presets": [
    {"name": "Start", "uuid": "s-1", "values": {"1": -23.0, "5": 0, "9": 0.0, "10": 1, "24": 0.0}},
    {"name": "Other", "uuid": "s-2", "values": {"1": -14.0, "5": 1, "9": 6.0, "10": 2, "24": 3.0}},
    {"name": "Out of range", "uuid": "s-3", "values": {"1": -60.0, "9": 100.0}}]},
  {"section": "T", "presets": [
    {"name": "Last", "uuid": "s-4", "values": {"0": 0, "11": 1}}]}]}})";

// The mode passed to the index-based SetCurrentSelection. Unlike Quiet, it also emits the opened,
// started and ended events.
KRTPresetController::SelectionBroadcast const kBroadcast = KRTPresetController::Broadcast;

// Converts a raw value into the normalised form that PossibleDirtyChange and IsValueDirty take.
float normalised (int index, float raw)
{
    return TLM0029ParameterFloatValueToPercentage ((unsigned) index, raw);
}
} // namespace

// Each case locks some parameters and then selects s-2. Unlocked parameters take s-2's values
// (-14, 1, 6, 2, 3), while locked ones keep the values held before, which match Start's. For
// example, locking Target LUFS keeps both -23 and Meter Type 0.
TEST (PresetSelection, AppliesUnlockedValuesWithLockGroups)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> locked;
        float targetLUFS, meterType, trimGain, measurementWindow, leftTrim;
        // True when a lock left a value different from s-2's. It is false for the Meter Type case
        // because that lock is ignored, so the value changes anyway.
        bool modifiedAfterwards;
    };
    const Case cases[] = {
        { "nothing locked", {}, -14, 1, 6, 2, 3, false },
        { "Left Trim locked", { kLeftTrim }, -14, 1, 6, 2, 0, true },
        { "Target LUFS locks Meter Type too", { kTargetLUFS }, -23, 0, 6, 2, 3, true },
        { "Meter Type's own flag is not used", { kMeterType }, -14, 1, 6, 2, 3, false },
        { "Apply Momentary locks Measurement Window", { kApplyMomentary }, -14, 1, 6, 1, 3, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetRig rig (kPresets);
        rig.lock (c.locked);
        ASSERT_TRUE (rig.controller().SetCurrentSelection ("s-2"));
        EXPECT_EQ (rig.raw (kTargetLUFS), c.targetLUFS);
        EXPECT_EQ (rig.raw (kMeterType), c.meterType);
        EXPECT_EQ (rig.raw (kTrimGain), c.trimGain);
        EXPECT_EQ (rig.raw (kMeasurementWindow), c.measurementWindow);
        EXPECT_EQ (rig.raw (kLeftTrim), c.leftTrim);
        // The mark stays clear straight after selecting, even where locks kept differing values.
        // It is only set by the next PossibleDirtyChange.
        EXPECT_FALSE (rig.controller().isDirty);

        // A locked parameter that differs from the preset marks it modified
        // at the next evaluation.
        rig.controller().PossibleDirtyChange ({}, {});
        EXPECT_EQ (rig.controller().isDirty, c.modifiedAfterwards);
    }
}

TEST (PresetSelection, StoredValuesBeyondTheRangeAreLimited)
{
    PresetRig rig (kPresets);
    rig.controller().SetCurrentSelection ("s-3");
    // The stored -60 and 100 are held to the range ends, -48 and 24.
    EXPECT_EQ (rig.raw (kTargetLUFS), -48.0f);
    EXPECT_EQ (rig.raw (kTrimGain), 24.0f);
    EXPECT_FALSE (rig.controller().IsValueDirty (kTargetLUFS, normalised (kTargetLUFS, -48.0f)))
        << "the stored -60 coerces to -48";
}

TEST (PresetSelection, NumbersWhereACurveHasNoValueAreLimitedToo)
{
    // Glide times below their "Off" end and numbers beyond the float range
    // have no normalised value of their own; they still set the parameter,
    // to the nearer end of its range, and leave the preset unmodified.
    PresetRig rig (R"({"QV3W": {"sections": [{"section": "S", "presets": [
        {"name": "Start", "uuid": "s-1", "values": {}},
        {"name": "Off the curves", "uuid": "s-5", "values": {"37": 0, "38": 5, "1": 1e39, "9": -1e39}}]}]}})");
    // These move each parameter away from where s-5 will put it, so the checks below show that the
    // selection really set them.
    rig.setRaw (kTrimUpGlideTime, 500.0f);
    rig.setRaw (kTrimDownGlideTime, 800.0f);
    rig.setRaw (kTargetLUFS, -30.0f);
    rig.setRaw (kTrimGain, 3.0f);
    ASSERT_TRUE (rig.controller().SetCurrentSelection ("s-5"));
    // Glide times of 0 and 5 both land on the range end of 10.
    EXPECT_EQ (rig.raw (kTrimUpGlideTime), 10.0f);
    EXPECT_EQ (rig.raw (kTrimDownGlideTime), 10.0f);
    // 1e39 lies beyond float, so Target LUFS goes to its top end, 0. -1e39 takes Trim Gain to its
    // bottom end, -96.
    EXPECT_EQ (rig.raw (kTargetLUFS), 0.0f);
    EXPECT_EQ (rig.raw (kTrimGain), -96.0f);
    rig.controller().PossibleDirtyChange ({}, {});
    EXPECT_FALSE (rig.controller().isDirty);
}

TEST (PresetSelection, ModifiedMarkFollowsEdits)
{
    PresetRig rig (kPresets);
    auto& c = rig.controller();
    c.SetCurrentSelection ("s-2");
    SignalLog log (c);

    // Sets the raw value and then reports the same change as an index and normalised value pair.
    auto edit = [&] (int index, float raw) {
        rig.setRaw (index, raw);
        c.PossibleDirtyChange (TLMChecked<unsigned> ((unsigned) index), TLMChecked<float> (normalised (index, raw)));
    };
    // 6.04 differs from the stored 6.0 by less than one step, so it does not count as a change.
    edit (kTrimGain, 6.04f);
    EXPECT_FALSE (c.isDirty) << "below the parameter's step";
    edit (kTrimGain, 7.0f);
    EXPECT_TRUE (c.isDirty);
    // Going from 7 to 7.5 raises no second event, and returning to 6.0 clears the mark. The log
    // therefore holds exactly two events.
    edit (kTrimGain, 7.5f);
    edit (kTrimGain, 6.0f);
    EXPECT_FALSE (c.isDirty);
    EXPECT_EQ (log.take(), (std::vector<std::string> { "dirty true", "dirty false" }));

    // s-2 stores nothing for indices 0, 11 and 37, so none of these edits sets the mark.
    edit (kResetMeters, 1.0f);
    edit (kMasterOnOff, 0.0f);
    edit (kTrimUpGlideTime, 500.0f); // the preset stores no value for it
    EXPECT_FALSE (c.isDirty);
    EXPECT_TRUE (log.take().empty());
    EXPECT_FALSE (c.IsValueDirty (kApplyMomentary, 1.0f));
    // An index past the stored values is never dirty.
    EXPECT_FALSE (c.IsValueDirty (40, 1.0f));
}

TEST (PresetSelection, SelectingTheSamePresetAgain)
{
    PresetRig rig (kPresets);
    auto& c = rig.controller();
    ASSERT_TRUE (c.SetCurrentSelection ("s-2"));
    SignalLog log (c);
    // Reselecting an unmodified preset returns false and announces nothing.
    EXPECT_FALSE (c.SetCurrentSelection ("s-2"));
    EXPECT_TRUE (log.take().empty());

    rig.setRaw (kTrimGain, 9.0f);
    c.PossibleDirtyChange ({}, {});
    log.take();
    // Once modified, the same uuid is applied again: Trim Gain returns to 6 and the mark clears.
    EXPECT_TRUE (c.SetCurrentSelection ("s-2"));
    EXPECT_EQ (rig.raw (kTrimGain), 6.0f);
    EXPECT_EQ (log.take(), (std::vector<std::string> { "started s-2", "dirty false", "name Other", "last s-2",
                                                       "selection 1", "ended s-2" }));
}

TEST (PresetSelection, WhatASelectionAnnounces)
{
    PresetRig rig (kPresets);
    auto& c = rig.controller();
    SignalLog log (c);

    EXPECT_TRUE (c.SetCurrentSelection (3, kBroadcast, true));
    // "opened 1" is the section of s-4, and "started" names the preset being left, s-1.
    EXPECT_EQ (log.take(), (std::vector<std::string> { "opened 1", "started s-1", "dirty false", "name Last",
                                                       "last s-4", "selection 3", "ended s-4" }));
    EXPECT_EQ (rig.lastPresetRecorded(), "s-4");
    EXPECT_EQ (rig.raw (kMasterOnOff), 0.0f);

    EXPECT_TRUE (c.SetCurrentSelection (1, KRTPresetController::Quiet, true));
    // Quiet drops the opened, started and ended events but still applies the values and clears the
    // mark.
    EXPECT_EQ (log.take(), (std::vector<std::string> { "dirty false", "name Other", "last s-2", "selection 1" }));

    EXPECT_TRUE (c.SetCurrentSelection (0, kBroadcast, false));
    EXPECT_EQ (rig.raw (kTrimGain), 6.0f) << "selected without applying";
    // With applying off, the parameters keep s-2's values and no dirty event appears.
    EXPECT_EQ (log.take(), (std::vector<std::string> { "started s-2", "name Start", "last s-1", "selection 0", "ended s-1" }));
}

TEST (PresetSelection, NextAndPreviousWrap)
{
    PresetRig rig (kPresets);
    auto& c = rig.controller();
    const auto count = (unsigned) c.presets.size();
    ASSERT_EQ (count, 4u);
    ASSERT_EQ (c.currentSelection.get(), 0u);

    for (unsigned expected : { 1u, 2u, 3u })
    {
        EXPECT_TRUE (c.SelectNextPreset (false));
        EXPECT_EQ (c.currentSelection.get(), expected);
    }
    // Without wrapping, stepping past the last preset returns false and stays at 3.
    EXPECT_FALSE (c.SelectNextPreset (false));
    EXPECT_EQ (c.currentSelection.get(), 3u);
    EXPECT_TRUE (c.SelectNextPreset (true));
    EXPECT_EQ (c.currentSelection.get(), 0u);

    // Callers step back themselves, wrapping to the last preset.
    const unsigned previous = (c.currentSelection.get() + count - 1) % count;
    EXPECT_TRUE (c.SetCurrentSelection (previous, kBroadcast, true));
    EXPECT_EQ (c.currentSelection.get(), 3u);
}

TEST (PresetSelection, InvalidRequestsThrowOrChangeNothing)
{
    PresetRig rig (kPresets);
    auto& c = rig.controller();
    const auto expectNotValid = [] (const std::function<void()>& call) {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "TLMChecked: value not valid");
        }
    };
    // An unknown uuid throws the checked-value error and leaves the selection at 0.
    expectNotValid ([&] { c.SetCurrentSelection (std::string ("unknown")); });
    EXPECT_EQ (c.currentSelection.get(), 0u);
    // Index 4 equals the count and returns false instead of throwing.
    EXPECT_FALSE (c.SetCurrentSelection (4, kBroadcast, true));

    // With the selection cleared, SelectNextPreset and IsValueDirty both throw.
    c.currentSelection = {};
    expectNotValid ([&] { c.SelectNextPreset (true); });
    expectNotValid ([&] { c.IsValueDirty (kTrimGain, 0.5f); });
}
