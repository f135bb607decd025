// The control base against the plug-in's real parameters: stepping with the
// parameter's granularity, host gestures around every user change, option
// clicks, double-click reset, wheel timing, dimming rules and typed entry.
#include "ControlSupport.h"
#include "KRTControl.h"
#include "KRTTypedValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace
{
using Lines = std::vector<std::string>;
using Config = KRTControl::KRTControlConfig;

// Raw values in milliseconds; the step size depends on the decade the value lies in, as the
// arrow-key cases below trace.
constexpr int glideUp = 37;    // "Trim Up Glide Time", 10 ... 10000 ms, decade steps
// Every one of its choices gets refused in the step-search test.
constexpr int window = 10;     // "Measurement Window", three choices

// The first field is the typed-entry kind, the field the typed-entry table varies; the second
// allows wrapping at the ends, since the bounded probe that differs only there stops at its top
// value.
const Config number { 1, false, true, false };
const Config choice { 2, true, false, true };

// Opens the control's key handling to the tests and replaces its clock with `now`, so pauses
// between typed digits are set by the test rather than by real time.
struct Probe : KRTControl
{
    Probe (KRTAudioParameter& p, unsigned i, Config c) : KRTControl (p, i, c) {}
    Probe (KRTAudioParameter& p, unsigned i, Config c, const QZParameter& r) : KRTControl (p, i, c, r) {}

    /** What the editor does on its tick when the parameter changed. */
    void sync() { setCurrentValue (parameter.getValue()); }
    // The key code and the text character are both c, with no modifiers; the result says whether
    // the control took the key.
    bool type (juce::juce_wchar c) { return handleTypedKey (juce::KeyPress ((int) c, {}, c)); }
    bool typeAll (const juce::String& s)
    {
        bool all = true;
        for (auto c : s)
            all = type (c) && all;
        return all;
    }
    std::chrono::steady_clock::time_point steadyNow() const override { return now; }

    std::chrono::steady_clock::time_point now {};
};

class ControlTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
};
} // namespace

// From 1000 a plain step up moves by a tenth of the decade, 100, giving 1100; stepping down uses
// the decade below, so 10 gives 990; with command the step is a tenth as large, 10 up giving 1010
// and 1 down giving 999; 150 lies in the decade from 100, so it steps by 10 to 160. Each press is
// its own begin, value, end gesture.
TEST_F (ControlTest, GlideTimeStepsFollowTheDecadeRuleEachInItsOwnGesture)
{
    Probe control (host.parameter (glideUp), glideUp, number);
    const juce::ModifierKeys plain, fine (juce::ModifierKeys::commandModifier);
    struct Case { float from; bool up; juce::ModifierKeys mods; const char* value; };
    const Case cases[] = {
        { 1000, true, plain, "value 37 1100" }, { 1000, false, plain, "value 37 990" },
        { 1000, true, fine, "value 37 1010" },  { 1000, false, fine, "value 37 999" },
        { 150, true, plain, "value 37 160" },
    };
    for (const auto& c : cases)
    {
        host.setRaw (glideUp, c.from);
        // Copies the parameter's new value into the control; without it the step would start from
        // the value the control last saw.
        control.sync();
        control.handleArrowKey (c.up ? KRTControl::Up : KRTControl::Down, c.mods);
        EXPECT_EQ (host.log.take(), (Lines { "begin 37", c.value, "end 37" })) << c.from << (c.up ? " up" : " down");
    }
}

TEST_F (ControlTest, ShiftSwapsStandardAndCoarseAndThePreferenceSwapsThemBack)
{
    Probe control (host.parameter (glideUp), glideUp, number);
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    struct Case { int coarseByDefault; juce::ModifierKeys mods; const char* value; };
    const Case cases[] = {
        { 0, shift, "value 37 200" }, { 0, {}, "value 37 160" }, // 150 is off the coarse grid
        { 1, shift, "value 37 160" }, { 1, {}, "value 37 200" },
    };
    for (const auto& c : cases)
    {
        control.coarseByDefault = c.coarseByDefault;
        host.setRaw (glideUp, 150);
        control.sync();
        // Called directly rather than through the arrow key, so the log holds the value alone,
        // with no begin or end around it.
        control.increment (c.mods, false);
        EXPECT_EQ (host.log.take(), (Lines { c.value }));
    }
}

// Meter mode has choices 0 to 4 with 2 refused: stepping from 1 skips to 3, from 4 the wrapping
// control goes round to 0, and the bounded one stays at 4 and sends nothing.
TEST_F (ControlTest, StepsSkipRefusedChoicesAndWrapOnlyWhenAsked)
{
    auto& p = host.parameter (meterMode);
    p.excludeValue (2);
    Probe wrapping (p, meterMode, choice);
    host.setRaw (meterMode, 1);
    wrapping.sync();
    wrapping.increment ({}, false);
    EXPECT_EQ (host.log.take(), (Lines { "value 15 3" }));

    host.setRaw (meterMode, 4);
    wrapping.sync();
    wrapping.increment ({}, false);
    EXPECT_EQ (host.log.take(), (Lines { "value 15 0" }));

    Probe bounded (p, meterMode, { 2, false, false, true });
    host.setRaw (meterMode, 4);
    bounded.sync();
    bounded.increment ({}, true);
    EXPECT_TRUE (host.log.take().empty());
}

// With every choice refused, the search for the next allowed value must give up after one pass
// round the range, in both directions, and send nothing.
TEST_F (ControlTest, AStepSearchOverRefusedValuesEndsAfterOneCycle)
{
    auto& p = host.parameter (window);
    for (float v : { 0.0f, 1.0f, 2.0f })
        p.excludeValue (v);
    Probe control (p, window, choice);
    control.increment ({}, true);
    control.decrement ({}, true);
    EXPECT_TRUE (host.log.take().empty());
}

// Option-shift negates the current value, so 6 dB becomes -6; the press is not taken by
// handleMouseDown, the reset sets the value, and the three calls together give one begin, value,
// end gesture.
TEST_F (ControlTest, OptionClickResetsAndOptionShiftClickNegates)
{
    Probe control (host.parameter (trimGain), trimGain, number);
    const juce::ModifierKeys optionShift (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    host.setRaw (trimGain, 6);
    control.sync();
    const auto press = mouseAt (control, { 45, 100 }, optionShift, 5000);
    ASSERT_FALSE (control.handleMouseDown (press));
    EXPECT_TRUE (control.handleOptionClickReset (press));
    control.mouseUp (press);
    EXPECT_EQ (host.log.take(), (Lines { "begin 9", "value 9 -6", "end 9" }));

    // Option without shift resets, taking parameter 18 from 1 to 0, still wrapped in a gesture.
    Probe switchControl (host.parameter (18), 18, choice); // no gestures of its own
    host.setRaw (18, 1);
    const auto option = mouseAt (switchControl, { 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::altModifier), 6000);
    switchControl.handleMouseDown (option);
    EXPECT_TRUE (switchControl.handleOptionClickReset (option));
    switchControl.mouseUp (option);
    EXPECT_EQ (host.log.take(), (Lines { "begin 18", "value 18 0", "end 18" }));
}

TEST_F (ControlTest, DoubleClickResetIsAHostGesture)
{
    Probe control (host.parameter (glideUp), glideUp, number);
    host.setRaw (glideUp, 2000);
    control.sync();
    // The first click opens and closes a gesture without changing the value.
    const auto first = mouseAt (control, { 50, 20 }, {}, 1000, 1);
    control.handleMouseDown (first);
    control.mouseUp (first);
    EXPECT_EQ (host.log.take(), (Lines { "begin 37", "end 37" }));
    // The second press, 200 ms later with a click count of 2, is taken by handleMouseDown and
    // resets 2000 to 150 inside a gesture of its own.
    const auto second = mouseAt (control, { 50, 20 }, {}, 1200, 2);
    EXPECT_TRUE (control.handleMouseDown (second));
    control.mouseUp (second);
    EXPECT_EQ (host.log.take(), (Lines { "begin 37", "value 37 150", "end 37" }));
}

TEST_F (ControlTest, WheelIgnoresARepeatedTimeAndRestartsAfterAPause)
{
    Probe control (host.parameter (glideUp), glideUp, number);
    control.scrollEnabled = true;
    host.setRaw (glideUp, 1000);
    control.sync();
    const auto small = wheelOf (0.0f, 0.003f, true); // 0.384 of the 0.5 needed

    // Wheel amounts add up across events: the ones at 1000 and 1100 ms make 0.768, past 0.5, so
    // one step goes out as a gesture; had the repeat at the same time counted, the step would
    // already have gone out on the second call.
    control.mouseWheelMove (mouseAt (control, {}, {}, 1000), small);
    control.mouseWheelMove (mouseAt (control, {}, {}, 1000), small); // 0 ms later: ignored
    EXPECT_TRUE (host.log.take().empty());
    control.mouseWheelMove (mouseAt (control, {}, {}, 1100), small);
    const auto moved = host.log.take();
    ASSERT_EQ (moved.size(), 3u);
    EXPECT_EQ (moved.front(), "begin 37");
    EXPECT_EQ (moved.back(), "end 37");

    // The 151 ms gap from 2000 to 2151 drops the amount gathered at 2000; the events at 2151 and
    // 2200 then add up to one step.
    control.mouseWheelMove (mouseAt (control, {}, {}, 2000), small);
    control.mouseWheelMove (mouseAt (control, {}, {}, 2151), small); // paused 151 ms: starts over
    EXPECT_TRUE (host.log.take().empty());
    control.mouseWheelMove (mouseAt (control, {}, {}, 2200), small);
    EXPECT_EQ (host.log.take().size(), 3u);
}

TEST_F (ControlTest, DimmingRules)
{
    Probe plain (host.parameter (17), 17, choice);
    EXPECT_FALSE (plain.isDimmed());
    // With the row's own rule, any single disabling parameter dims the control, and clearing it
    // undims it again.
    plain.setDisabledBy (19, true);
    EXPECT_TRUE (plain.isDimmed());
    plain.setDisabledBy (19, false);
    EXPECT_FALSE (plain.isDimmed());

    // Rule 1 dims while every enabler (19 and 22 for row 17) disables the
    // control, so none at all (row 5: only the master switch) dims.
    QZParameter ruleOne = QZ_Parameters[17];
    ruleOne.dimRule = 1;
    Probe enabled (host.parameter (17), 17, choice, ruleOne);
    EXPECT_FALSE (enabled.isDimmed());
    enabled.setDisabledBy (19, true);
    EXPECT_FALSE (enabled.isDimmed());
    enabled.setDisabledBy (22, true);
    EXPECT_TRUE (enabled.isDimmed());
    QZParameter enablerlessRow = QZ_Parameters[5];
    enablerlessRow.dimRule = 1;
    Probe enablerless (host.parameter (5), 5, choice, enablerlessRow);
    EXPECT_TRUE (enablerless.isDimmed());

    // Another rule has no enablers of its own and must not dim for good.
    QZParameter ruleTwo = QZ_Parameters[17];
    ruleTwo.dimRule = 2;
    Probe other (host.parameter (17), 17, choice, ruleTwo);
    EXPECT_FALSE (other.isDimmed());
    // Under this rule the control dims for exactly as long as some parameter disables it.
    other.setDisabledBy (16, true);
    EXPECT_TRUE (other.isDimmed());
    other.setDisabledBy (16, false);
    EXPECT_FALSE (other.isDimmed());
    other.setDisabledBy (40, true); // no such parameter: ignored
    EXPECT_FALSE (other.isDimmed());
}

// What typed text builds from keys and what it commits, read as in the C
// locale whatever the process locale says.
TEST_F (ControlTest, TypedEntryTable)
{
    std::setlocale (LC_ALL, "C");
    const float invalid = std::numeric_limits<float>::quiet_NaN();
    struct Case { std::uint32_t kind; const char* keys; const char* text; float value; };
    // Kind 1 takes a sign, digits, one point and a k suffix that multiplies by 1000, refusing
    // other keys, so 1.2.3 keeps 1.23 and 2k5 stops at 2k. Kind 3 reads note names, a4 being 440
    // and a bare name taken in octave 4, so bb gives 466.16. Kind 4 reads fractions and refuses a
    // second slash; 0/0 has no value.
    const Case cases[] = {
        { 1, "-1.5k", "-1.5k", -1500.0f }, { 1, "1.2.3", "1.23", 1.23f },  { 1, "2K", "2K", 2000.0f },
        { 1, "2k5", "2k", 2000.0f },       { 1, "-", "-", invalid },       { 1, "k", "k", invalid },
        { 1, "a4", "4", 4.0f },          { 3, "a4", "a4", 440.0f },      { 3, "Bb3", "Bb3", 233.08f },
        { 3, "c-1", "c-1", 8.18f },        { 3, "B#10", "B#10", invalid }, { 3, "d#4", "d#4", 311.13f },
        { 3, "a", "a", 440.0f },           { 3, "bb", "bb", 466.16f },     { 4, "3/4", "3/4", 0.75f },
        { 4, "/", "/", invalid },          { 4, "3/4/", "3/4", 0.75f },    { 4, "0/0", "0/0", invalid },
    };
    for (const auto& c : cases)
    {
        Probe control (host.parameter (glideUp), glideUp, { c.kind, false, true, false });
        control.typeAll (c.keys);
        EXPECT_EQ (control.getTypedText(), juce::String (c.text)) << c.keys;
        const auto value = KRTTypedValue::parse (control.getTypedText(), control.getRow());
        if (std::isnan (c.value))
            EXPECT_FALSE (value.isValid()) << c.keys;
        else
            EXPECT_NEAR (value.get(), c.value, 0.005f) << c.keys;
    }

    // A zero divisor with a nonzero numerator still parses, as infinity; committing it below
    // clamps to the top of the range.
    const auto one = KRTTypedValue::parse ("1/0", QZ_Parameters[glideUp]);
    ASSERT_TRUE (one.isValid());
    EXPECT_TRUE (std::isinf (one.get()));
}

TEST_F (ControlTest, TypedCommitsAreGesturesAndNeverSendNotANumber)
{
    Probe fraction (host.parameter (glideUp), glideUp, { 4, false, true, false });
    host.setRaw (glideUp, 500);
    fraction.typeAll ("1/0");
    EXPECT_TRUE (fraction.parseTextInput());
    // Infinity lands on 10000, the top of the glide range, and the typed text is cleared.
    EXPECT_EQ (host.log.take(), (Lines { "begin 37", "value 37 10000", "end 37" }));
    EXPECT_TRUE (fraction.getTypedText().isEmpty());

    fraction.typeAll ("0/0");
    // 0/0 consumes the typed text and reports true, but sends nothing, so the parameter keeps
    // 10000.
    EXPECT_TRUE (fraction.parseTextInput());
    EXPECT_TRUE (host.log.take().empty());
    EXPECT_EQ (host.raw (glideUp), 10000.0f);

    Probe numberControl (host.parameter (trimGain), trimGain, number);
    numberControl.typeAll ("-6.04");
    // Backspace removes the last character, so the commit reads -6.0.
    numberControl.type (juce::KeyPress::backspaceKey); // "-6.0"
    EXPECT_TRUE (numberControl.parseTextInput());
    EXPECT_EQ (host.log.take(), (Lines { "begin 9", "value 9 -6", "end 9" }));
    EXPECT_FALSE (numberControl.parseTextInput()); // nothing left to commit
}

TEST_F (ControlTest, ChoiceDigitsCommitAtOnceOrAfterAPause)
{
    // Five choices: a second digit cannot follow, so a digit commits at once;
    // a refused choice gives the nearer allowed one, the upper on a tie.
    auto& modes = host.parameter (meterMode);
    modes.excludeValue (2);
    Probe five (modes, meterMode, choice);
    // Digit 3 means the third choice, index 2, which is refused; 1 and 3 lie equally near, so the
    // upper one, 3, is sent.
    EXPECT_TRUE (five.type ('3'));
    EXPECT_EQ (host.log.take(), (Lines { "value 15 3" }));
    modes.excludeValue (3);
    // With 2 and 3 refused, the allowed neighbours of index 2 are 1, one away, and 4, two away, so
    // 1 is sent.
    five.type ('3');
    EXPECT_EQ (host.log.take(), (Lines { "value 15 1" }));
    EXPECT_FALSE (five.type ('x'));

    // Ten thousand values: digits wait 250 ms for the next one.
    Probe many (host.parameter (glideUp), glideUp, choice);
    many.now = std::chrono::steady_clock::time_point (std::chrono::seconds (100));
    many.type ('1');
    many.now += std::chrono::milliseconds (100);
    many.type ('2');
    // 250 ms after the second digit the pause is not yet over, so the update commits nothing.
    many.now += std::chrono::milliseconds (250);
    many.update (true);
    EXPECT_TRUE (host.log.take().empty());
    // At 251 ms the pause has passed, and the update commits the digits gathered as 12.
    many.now += std::chrono::milliseconds (1);
    many.update (true);
    EXPECT_EQ (host.log.take(), (Lines { "value 37 11" })); // choice 12 is the twelfth value
}

TEST (TypedValueTest, ChoiceSearchPicksTheNearerAllowedValue)
{
    // Candidates are rounded and clamped to the range 0 to 9.
    const auto coerce = [] (float v) { return juce::jlimit (0.0f, 9.0f, std::round (v)); };
    struct Case { float typed; std::vector<float> refused; float expected; };
    // choose takes a typed number as a 1-based choice: 5 gives index 4, 0 and 1 both give 0, and
    // 40 clamps to 9. With 4 refused, 3 and 5 tie and the upper, 5, wins; with 4 and 5 refused, 3
    // is nearer than 6.
    const Case cases[] = {
        { 5, {}, 4 }, { 0, {}, 0 }, { 1, {}, 0 }, { 40, {}, 9 },
        { 5, { 4 }, 5 }, { 5, { 4, 5 }, 3 }, { 10, { 9 }, 8 }, { 1, { 0 }, 1 },
    };
    for (const auto& c : cases)
    {
        const auto allowed = [&] (float v) { return std::find (c.refused.begin(), c.refused.end(), v) == c.refused.end(); };
        const auto chosen = KRTTypedValue::choose (c.typed, 0, 9, coerce, allowed);
        ASSERT_TRUE (chosen.isValid());
        EXPECT_EQ (chosen.get(), c.expected) << c.typed;
    }
    // When no value in the range is allowed, choose returns no valid result.
    EXPECT_FALSE (KRTTypedValue::choose (3, 0, 2, coerce, [] (float) { return false; }).isValid());
}
