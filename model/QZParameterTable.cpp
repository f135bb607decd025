/*
 * Assembles the 40 parameter rows held by QZ_Parameters by joining each DSP record with three
 * local constant tables (identity, behaviour, geometry), then layering value texts and
 * cross-parameter relations on top. QZBuildParameterTable builds every row on its own with
 * buildRow and attaches its key, inverts QZ_TabIndexToPid into tabIndex, then runs setValueTexts
 * and setRelations in that order. setValueTexts sizes value areas from stepCount and places them
 * from bounds and hitArea, which buildRow sets first. setRelations derives link fields only after
 * writing the link pairs. Every local table is read by parameter index, so each must keep
 * QZParameterCount entries in index order.
 */
#include "QZParameter.h"

#include <cstddef>

// The product's parameter rows. Each fact is written once: range, default,
// steps and short id come from the DSP-side records; keys, step counts,
// default tooltips, value areas, excluded-index flags and the link fields of
// leaders and followers are derived from the facts below.

namespace
{
// Naming facts for one parameter, read positionally through kIdentity[i] rather than looked up by
// name.
struct Identity
{
    const char* name;
    const char* unit;   // null: no unit
    // A printf format for the raw number; its precision is what the display shows, e.g. "%0.1f"
    // renders -23 as -23.0.
    const char* format;
};

// Entry i describes parameter i: buildRow reads kIdentity[i] directly and keyOf derives each key
// from these names, so the trailing index comments must match the positions.
constexpr Identity kIdentity[QZParameterCount] = {
    { "Master On/Off", nullptr, "%1.0f" }, // 0
    { "Target LUFS", "LUFS", "%0.1f" }, // 1
    { "Target RMS", "dBFS", "%0.1f" }, // 2
    { "Target Peak", "dBFS", "%0.1f" }, // 3
    { "Target True Peak", "dBTP", "%0.1f" }, // 4
    { "Meter Type", nullptr, "%1.0f" }, // 5
    { "Gain Range", nullptr, "%1.0f" }, // 6
    { "Time Range", nullptr, "%1.0f" }, // 7
    { "Time Direction", nullptr, "%1.0f" }, // 8
    { "Trim Gain", "dB", "%0.1f" }, // 9
    { "Measurement Window", nullptr, "%1.0f" }, // 10
    { "Reset Meters", nullptr, "%1.0f" }, // 11
    { "Apply Momentary", nullptr, "%1.0f" }, // 12
    { "Apply Short Term", nullptr, "%1.0f" }, // 13
    { "Apply Long Term", nullptr, "%1.0f" }, // 14
    { "Meter Mode", nullptr, "%1.0f" }, // 15
    { "Left/Right Link", nullptr, "%1.0f" }, // 16
    { "Left Polarity", nullptr, "%1.0f" }, // 17
    { "Left Solo", nullptr, "%1.0f" }, // 18
    { "Left Mute", nullptr, "%1.0f" }, // 19
    { "Mono Sum", nullptr, "%1.0f" }, // 20
    { "Right Polarity", nullptr, "%1.0f" }, // 21
    { "Right Solo", nullptr, "%1.0f" }, // 22
    { "Right Mute", nullptr, "%1.0f" }, // 23
    { "Left Trim", "dB", "%0.2f" }, // 24
    { "Right Trim", "dB", "%0.2f" }, // 25
    { "Balance Measurement Window", nullptr, "%1.0f" }, // 26
    { "Apply Balance Short Term", nullptr, "%1.0f" }, // 27
    { "Apply Balance Long Term", nullptr, "%1.0f" }, // 28
    { "Balance Range", nullptr, "%1.0f" }, // 29
    { "Reset On Apply", nullptr, "%1.0f" }, // 30
    { "Reset On Playback", nullptr, "%1.0f" }, // 31
    { "Loudness Metering Playback Only", nullptr, "%1.0f" }, // 32
    { "Loudness Metering UI Only", nullptr, "%1.0f" }, // 33
    { "Loudness Metering Ignore Silence", nullptr, "%1.0f" }, // 34
    { "Loudness Metering Offset", "dB", "%0.2f" }, // 35
    { "Loudness Metering Units", nullptr, "%1.0f" }, // 36
    { "Trim Up Glide Time", "ms", "%1.0f" }, // 37
    { "Trim Down Glide Time", "ms", "%1.0f" }, // 38
    { "Adv Page", nullptr, "%1.0f" }, // 39
};

// Control colour sets: light and dark theme.
enum Palette
{
    // Each enumerator's value is its row in kColors inside buildRow, so this order must match that
    // table's rows.
    White, // the power button and the meter-mode selector
    Deep,  // targets, trim, reset and the option switches
    Soft,  // everything else
};

// Control and host-facing settings that buildRow copies field by field into a row; kBehaviour's
// brace order must follow this member order.
struct Behaviour
{
    // Compared against QZParameter::UnitChoice in buildRow: a 0 here gives the row one
    // excluded-index flag per value.
    std::int32_t unitKind;
    std::int32_t controlKind;
    std::int32_t style;
    std::int32_t automationKind;
    std::int32_t trigger;
    std::int32_t taper;
    std::int32_t valueFont;
    bool horizontal;
    float cornerRadius;
    std::uint32_t controlExtent;
    std::int32_t pane;
    // Copied to QZParameter::page; rows 0 to 15 hold -1 here.
    std::int32_t page;
    // -1 means none; rows 6 and 7 share 1 and row 29 uses 11.
    std::int32_t sketchId;
    bool menuHighlight;
    Palette palette;
};

// Entry i is parameter i; with positional aggregate initialisation, a missing or swapped field
// silently shifts every later column of that entry.
constexpr Behaviour kBehaviour[QZParameterCount] = {
    { 2, 1, 5, 1, 0, 0, 1, true, 23.0f, 46, 1, -1, -1, false, White }, // 0
    { 4, 0, 0, 0, 0, 0, 0, false, 4.0f, 50, 0, -1, -1, false, Deep }, // 1
    { 4, 0, 0, 0, 0, 0, 0, false, 4.0f, 50, 0, -1, -1, false, Deep }, // 2
    { 4, 0, 0, 0, 0, 0, 0, false, 4.0f, 50, 0, -1, -1, false, Deep }, // 3
    { 4, 0, 0, 0, 0, 0, 0, false, 4.0f, 50, 0, -1, -1, false, Deep }, // 4
    { 0, 13, 0, 1, 0, 0, 1, true, 3.0f, 86, 0, -1, -1, false, Soft }, // 5
    { 0, 12, 0, 2, 0, 0, 0, true, 6.0f, 332, 0, -1, 1, false, Soft }, // 6
    { 0, 12, 0, 2, 0, 0, 0, true, 6.0f, 332, 0, -1, 1, false, Soft }, // 7
    { 0, 1, 4, 2, 0, 0, 1, true, 2.0f, 24, 0, -1, -1, false, Soft }, // 8
    { 4, 0, 0, 0, 0, 5, 0, false, 4.0f, 50, 0, -1, -1, false, Deep }, // 9
    { 0, 7, 1, 1, 0, 0, 1, true, 1.0f, 284, 0, -1, -1, false, Soft }, // 10
    { 2, 1, 1, 1, 1, 0, 1, true, 2.0f, 32, 0, -1, -1, true, Deep }, // 11
    { 2, 1, 1, 1, 1, 0, 1, true, 2.0f, 102, 0, -1, -1, true, Soft }, // 12
    { 2, 1, 1, 1, 1, 0, 1, true, 2.0f, 102, 0, -1, -1, true, Soft }, // 13
    { 2, 1, 1, 1, 1, 0, 1, true, 2.0f, 102, 0, -1, -1, true, Soft }, // 14
    { 0, 3, 0, 1, 0, 0, 1, true, 1.0f, 56, 1, -1, -1, false, White }, // 15
    { 2, 1, 4, 1, 0, 0, 1, true, 2.0f, 40, 4, 0, -1, false, Soft }, // 16
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 32, 4, 0, -1, true, Soft }, // 17
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 32, 4, 0, -1, true, Soft }, // 18
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 33, 4, 0, -1, true, Soft }, // 19
    { 2, 1, 4, 1, 0, 0, 1, true, 2.0f, 34, 4, 0, -1, false, Soft }, // 20
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 33, 4, 0, -1, true, Soft }, // 21
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 32, 4, 0, -1, true, Soft }, // 22
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 32, 4, 0, -1, true, Soft }, // 23
    { 4, 6, 1, 0, 0, 0, 0, true, 4.0f, 58, 4, 0, -1, true, Soft }, // 24
    { 4, 6, 1, 0, 0, 0, 0, true, 4.0f, 58, 4, 0, -1, true, Soft }, // 25
    { 0, 2, 1, 1, 0, 0, 1, true, 3.0f, 28, 4, 0, -1, true, Soft }, // 26
    { 2, 1, 1, 1, 1, 0, 1, true, 2.0f, 114, 4, 0, -1, true, Soft }, // 27
    { 2, 1, 1, 1, 1, 0, 1, true, 2.0f, 114, 4, 0, -1, true, Soft }, // 28
    { 0, 12, 0, 2, 0, 0, 0, true, 6.0f, 258, 4, 0, 11, false, Soft }, // 29
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 72, 4, 2, -1, true, Deep }, // 30
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 72, 4, 2, -1, true, Deep }, // 31
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 72, 4, 2, -1, true, Deep }, // 32
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 72, 4, 2, -1, true, Deep }, // 33
    { 2, 1, 4, 1, 0, 0, 1, true, 3.0f, 72, 4, 2, -1, true, Deep }, // 34
    { 4, 6, 1, 0, 0, 0, 0, true, 4.0f, 58, 4, 2, -1, true, Soft }, // 35
    { 0, 13, 1, 1, 0, 0, 1, true, 3.0f, 100, 4, 2, -1, true, Soft }, // 36
    { 8, 6, 1, 0, 0, 3, 0, true, 4.0f, 55, 4, 2, -1, true, Soft }, // 37
    { 8, 6, 1, 0, 0, 3, 0, true, 4.0f, 55, 4, 2, -1, true, Soft }, // 38
    { 0, 7, 1, 2, 0, 0, 1, true, 1.0f, 270, 3, 0, -1, false, Soft }, // 39
};

// A constexpr x, y, width, height quadruple; toRectangle turns it into the juce::Rectangle that a
// row stores.
struct Rect
{
    float x, y, width, height;
};

// Where a control sits: bounds is in the editor's unscaled window units, the two inner areas are
// offsets from the bounds' top-left corner.
struct Geometry
{
    Rect bounds;      // window coordinates
    Rect hitArea;     // relative to bounds
    Rect outlineArea; // relative to bounds
};

// Example, entry 0: bounds at (543, 165), 52 by 52; the hit area starts 3 units in and is 46 wide,
// leaving 3 on the far side (3 + 46 + 3 = 52).
constexpr Geometry kGeometry[QZParameterCount] = {
    { { 543.0f, 165.0f, 52.0f, 52.0f }, { 3.0f, 3.0f, 46.0f, 46.0f }, { 1.5f, 1.5f, 49.0f, 49.0f } }, // 0
    { { 0.0f, 0.0f, 90.0f, 272.0f }, { 0.0f, 18.0f, 90.0f, 236.0f }, { 1.5f, 2.0f, 86.5f, 268.0f } }, // 1
    { { 0.0f, 0.0f, 90.0f, 272.0f }, { 0.0f, 18.0f, 90.0f, 236.0f }, { 1.5f, 2.0f, 86.5f, 268.0f } }, // 2
    { { 0.0f, 0.0f, 90.0f, 272.0f }, { 0.0f, 18.0f, 90.0f, 236.0f }, { 1.5f, 2.0f, 86.5f, 268.0f } }, // 3
    { { 0.0f, 0.0f, 90.0f, 272.0f }, { 0.0f, 18.0f, 90.0f, 236.0f }, { 1.5f, 2.0f, 86.5f, 268.0f } }, // 4
    { { 0.0f, 272.0f, 90.0f, 48.0f }, { 2.0f, 2.0f, 86.0f, 44.0f }, { 1.5f, 2.0f, 86.5f, 44.0f } }, // 5
    { { 90.0f, 0.0f, 344.0f, 272.0f }, { 6.0f, 6.0f, 332.0f, 260.0f }, { 2.0f, 2.0f, 340.0f, 268.0f } }, // 6
    { { 90.0f, 0.0f, 344.0f, 272.0f }, { 6.0f, 6.0f, 332.0f, 260.0f }, { 2.0f, 2.0f, 340.0f, 268.0f } }, // 7
    { { 90.0f, 0.0f, 30.0f, 18.0f }, { 3.0f, 3.0f, 24.0f, 12.0f }, { 2.0f, 2.0f, 26.5f, 14.5f } }, // 8
    { { 448.0f, 0.0f, 90.0f, 272.0f }, { 0.0f, 18.0f, 90.0f, 228.0f }, { 2.0f, 2.0f, 86.5f, 268.0f } }, // 9
    { { 90.0f, 272.0f, 284.0f, 48.0f }, { 0.0f, 0.0f, 284.0f, 48.0f }, { 2.0f, 2.0f, 280.0f, 44.0f } }, // 10
    { { 374.0f, 272.0f, 40.0f, 48.0f }, { 4.0f, 4.0f, 32.0f, 40.0f }, { 2.0f, 2.0f, 36.0f, 44.0f } }, // 11
    { { 414.0f, 272.0f, 110.0f, 48.0f }, { 4.0f, 4.0f, 102.0f, 22.0f }, { 2.0f, 2.0f, 106.5f, 44.0f } }, // 12
    { { 414.0f, 272.0f, 110.0f, 48.0f }, { 4.0f, 4.0f, 102.0f, 22.0f }, { 2.0f, 2.0f, 106.5f, 44.0f } }, // 13
    { { 414.0f, 272.0f, 110.0f, 48.0f }, { 4.0f, 4.0f, 102.0f, 22.0f }, { 2.0f, 2.0f, 106.5f, 44.0f } }, // 14
    { { 539.0f, 97.0f, 60.0f, 60.0f }, { 2.0f, 2.0f, 56.0f, 56.0f }, { 1.5f, 1.5f, 57.0f, 57.0f } }, // 15
    { { 712.0f, 0.0f, 46.0f, 36.0f }, { 3.0f, 3.0f, 40.0f, 30.0f }, { 1.5f, 2.0f, 43.0f, 32.0f } }, // 16
    { { 600.0f, 36.0f, 38.0f, 34.0f }, { 3.0f, 3.0f, 32.0f, 28.0f }, { 1.5f, 2.0f, 34.5f, 30.0f } }, // 17
    { { 638.0f, 36.0f, 38.0f, 34.0f }, { 3.0f, 3.0f, 32.0f, 28.0f }, { 2.0f, 2.0f, 34.0f, 30.0f } }, // 18
    { { 676.0f, 36.0f, 39.0f, 34.0f }, { 3.0f, 3.0f, 33.0f, 28.0f }, { 2.0f, 2.0f, 35.0f, 30.0f } }, // 19
    { { 715.0f, 36.0f, 40.0f, 34.0f }, { 3.0f, 3.0f, 34.0f, 28.0f }, { 2.0f, 2.0f, 36.0f, 30.0f } }, // 20
    { { 831.0f, 36.0f, 39.0f, 34.0f }, { 3.0f, 3.0f, 33.0f, 28.0f }, { 2.0f, 2.0f, 35.5f, 30.0f } }, // 21
    { { 793.0f, 36.0f, 38.0f, 34.0f }, { 3.0f, 3.0f, 32.0f, 28.0f }, { 2.0f, 2.0f, 34.0f, 30.0f } }, // 22
    { { 755.0f, 36.0f, 38.0f, 34.0f }, { 3.0f, 3.0f, 32.0f, 28.0f }, { 2.0f, 2.0f, 34.0f, 30.0f } }, // 23
    { { 627.0f, 70.0f, 102.0f, 59.0f }, { 4.0f, 9.0f, 94.0f, 29.0f }, { 1.5f, 2.0f, 99.0f, 55.5f } }, // 24
    { { 741.0f, 70.0f, 102.0f, 59.0f }, { 4.0f, 9.0f, 94.0f, 29.0f }, { 1.5f, 2.0f, 99.0f, 55.5f } }, // 25
    { { 715.0f, 107.0f, 40.0f, 30.0f }, { 6.0f, 6.0f, 28.0f, 18.0f }, { 2.0f, 1.5f, 36.0f, 27.0f } }, // 26
    { { 654.0f, 129.0f, 162.0f, 40.0f }, { 24.0f, 7.0f, 114.0f, 26.0f }, { 1.5f, 1.5f, 159.0f, 36.5f } }, // 27
    { { 654.0f, 129.0f, 162.0f, 40.0f }, { 24.0f, 7.0f, 114.0f, 26.0f }, { 1.5f, 1.5f, 159.0f, 36.5f } }, // 28
    { { 600.0f, 183.0f, 270.0f, 135.0f }, { 6.0f, 6.0f, 258.0f, 123.0f }, { 1.5f, 2.0f, 267.0f, 131.5f } }, // 29
    { { 1238.0f, 0.0f, 180.0f, 39.0f }, { 102.0f, 6.0f, 72.0f, 27.0f }, { 1.5f, 2.0f, 177.0f, 35.0f } }, // 30
    { { 1238.0f, 39.0f, 180.0f, 39.0f }, { 102.0f, 6.0f, 72.0f, 27.0f }, { 1.5f, 2.0f, 177.0f, 35.0f } }, // 31
    { { 1238.0f, 78.0f, 180.0f, 39.0f }, { 102.0f, 6.0f, 72.0f, 27.0f }, { 1.5f, 2.0f, 177.0f, 35.0f } }, // 32
    { { 1238.0f, 117.0f, 180.0f, 39.0f }, { 102.0f, 6.0f, 72.0f, 27.0f }, { 1.5f, 2.0f, 177.0f, 35.0f } }, // 33
    { { 1238.0f, 156.0f, 180.0f, 40.0f }, { 102.0f, 6.0f, 72.0f, 28.0f }, { 1.5f, 2.0f, 177.0f, 36.0f } }, // 34
    { { 1238.0f, 196.0f, 180.0f, 40.0f }, { 102.0f, 6.0f, 72.0f, 28.0f }, { 1.5f, 2.0f, 177.0f, 36.0f } }, // 35
    { { 1238.0f, 236.0f, 180.0f, 40.0f }, { 74.0f, 6.0f, 100.0f, 28.0f }, { 1.5f, 2.0f, 177.0f, 36.0f } }, // 36
    { { 1238.0f, 276.0f, 90.0f, 42.0f }, { 28.0f, 6.0f, 56.0f, 30.0f }, { 1.5f, 2.0f, 87.0f, 38.5f } }, // 37
    { { 1328.0f, 276.0f, 90.0f, 42.0f }, { 28.0f, 6.0f, 56.0f, 30.0f }, { 1.5f, 2.0f, 87.0f, 38.5f } }, // 38
    { { 600.0f, 318.0f, 270.0f, 32.0f }, { 0.0f, 0.0f, 270.0f, 32.0f }, { 1.5f, 1.5f, 267.0f, 29.0f } }, // 39
};

// Converts field by field; no scaling or offset is applied.
juce::Rectangle<float> toRectangle (const Rect& r) { return { r.x, r.y, r.width, r.height }; }

using Texts = std::vector<const char*>;

// Value texts per row; tooltips default to "<name>: <value text>".
struct ValueTexts
{
    // Parameter index these texts belong to; setValueTexts reaches the row with rows.at, so an
    // index of QZParameterCount or more throws std::out_of_range.
    std::uint32_t index;
    // Indexed by integer raw value, e.g. row 5's values 0 to 3 read LUFS, RMS, Peak, True Peak.
    Texts texts;
    // Empty means setValueTexts builds one tooltip per text from the row's name.
    std::vector<std::string> tooltips;
};

// The table is built during static initialisation, possibly before this
// file's own globals: everything it reads is constant or built here.
std::vector<ValueTexts> valueTexts()
{
    // One Off/On list, copied into each switch entry below.
    const Texts kOffOn { "Off", "On" };
    return {
        { 0, kOffOn, {} },
        { 5, { "LUFS", "RMS", "Peak", "True Peak" }, {} },
        { 6, { "-24 dB", "-36 dB", "-48 dB", "-96 dB", "-120 dB" }, {} },
        { 7, { "2.5s", "5s", "10s", "15s", "30s" }, {} },
        { 8, { "LTR", "RTL" }, { "Time Direction: Left to Right", "Time Direction: Right to Left" } },
        { 10, { "Momentary", "Short Term", "Long Term" }, {} },
        { 11, kOffOn, {} },
        { 12, kOffOn, {} },
        { 13, kOffOn, {} },
        { 14, kOffOn, {} },
        { 15,
          { "Max Peak", "Max True Peak", "Max Momentary", "Max Short Term", "Loudness Range" },
          { "Meter Mode: Max Peak", "Meter Mode: Max True Peak", "Meter Mode: Max Momentary LUFS",
            "Meter Mode: Max Short Term LUFS", "Meter Mode: Loudness Range" } },
        { 16, kOffOn, {} },
        { 17, kOffOn, {} },
        { 18, kOffOn, {} },
        { 19, kOffOn, {} },
        { 20, kOffOn, {} },
        { 21, kOffOn, {} },
        { 22, kOffOn, {} },
        { 23, kOffOn, {} },
        { 26, { "ST", "LT" }, { "Balance Measurement Window: Short Term", "Balance Measurement Window: Long Term" } },
        { 27, kOffOn, {} },
        { 28, kOffOn, {} },
        { 29, { "+-Inf dB", "+-24 dB", "+-12 dB", "+-6 dB" }, {} },
        { 30, kOffOn, {} },
        { 31, kOffOn, {} },
        { 32, kOffOn, {} },
        { 33, kOffOn, {} },
        { 34, kOffOn, {} },
        { 36, { "Absolute", "Relative" }, {} },
        { 39, { "Channel", "Summary", "Options" }, {} },
    };
}

// Language code to the four Meter Type texts, in the same order as row 5's value texts;
// setValueTexts stores the whole map in that row's localizedValueStrings.
std::map<std::string, Texts> meterTypeTranslations()
{
    return {
        { "en", { "LUFS", "RMS", "Peak", "True Peak" } },
        { "es", { "LUFS", "RMS", "Pico", "Pico Verdadero" } },
        { "fr", { "LUFS", "RMS", "Crête", "Crête Réelle" } },
        { "it", { "LUFS", "RMS", "Picco", "Vero Picco" } },
        { "ja", { "LUFS", "RMS", "ピーク", "トゥルー ピーク" } },
        { "ko", { "LUFS", "RMS", "피크", "트루 피크" } },
        { "pt", { "LUFS", "RMS", "Pico", "Pico Verdadeiro" } },
        { "zh-Hans", { "LUFS", "RMS", "峰值", "真实 峰值" } },
        { "zh-Hant", { "LUFS", "RMS", "峰值", "真實 峰值" } },
    };
}

// Language code to the five Meter Mode texts, in row 15's value order; stored into that row's
// localizedValueStrings.
std::map<std::string, Texts> meterModeTranslations()
{
    return {
        { "en", { "Max Peak", "Max True Peak", "Max Momentary", "Max Short Term", "Loudness Range" } },
        { "es", { "Pico Máximo", "Pico Verdadero Máximo", "Momentáneo Máximo", "Corto Plazo Máximo", "Rango de Sonoridad" } },
        { "fr", { "Crête Maximale", "Crête Réelle Maximale", "Maximum Momentané", "Maximum Court Terme", "Plage de Loudness" } },
        { "it", { "Picco Massimo", "Vero Picco Massimo", "Massimo Momentaneo", "Massimo Breve Termine", "Intervallo di Loudness" } },
        { "ja", { "ピーク 最大値", "トゥルーピーク 最大値", "瞬間的 最大値", "短期的 最大値", "ラウドネス レンジ" } },
        { "ko", { "최대 피크", "최대 트루피크", "순간 최대치", "단기 최대치", "음량 범위" } },
        { "pt", { "Pico Máximo", "Pico Verdadeiro Máximo", "Momentâneo Máximo", "Curto Prazo Máximo", "Variação de Loudness" } },
        { "zh-Hans", { "最大 峰值", "最大 真实峰值", "最大 瞬间", "最大 短期", "响度 范围" } },
        { "zh-Hant", { "最大 峰值", "最大 真實峰值", "最大 瞬間", "最大 短期", "響度 範圍" } },
    };
}

// Records that `value` of this row dims `targets`, and adds them to the row's flat dimTargets
// list.
void setDims (QZParameter& row, float value, std::vector<std::uint32_t> targets)
{
    // Must read `targets` before the next line moves it into the map; swapping the two lines would
    // append a moved-from vector.
    row.dimTargets.insert (row.dimTargets.end(), targets.begin(), targets.end());
    // A second call with the same value replaces this entry, while dimTargets above keeps both
    // calls' targets.
    row.dimmedByValue[value] = std::move (targets);
}

// Builds row i from the four per-index sources. Fields with no source get fixed values: -1 for no
// floored or capped parameter and no dependency ratio, 0 or false elsewhere. Lists stay empty for
// the later passes to fill.
QZParameter buildRow (std::uint32_t i)
{
    const QZDSPParameter& dsp = TLM0029KRTDSP_Parameters[i];
    const Identity& id = kIdentity[i];
    const Behaviour& b = kBehaviour[i];
    const Geometry& g = kGeometry[i];

    // Value-initialised, so every member not assigned below starts zero, false or empty.
    QZParameter row {};
    row.index = i;
    row.defaultValue = dsp.defaultValue;
    row.minimum = dsp.minimum;
    row.maximum = dsp.maximum;
    row.horizontal = b.horizontal;
    row.standardStep = dsp.standardStep;
    row.fineStep = dsp.fineStep;
    row.coarseStep = dsp.coarseStep;
    row.name = id.name;

    // Indexed by Palette, then theme: column 0 light, column 1 dark. Deep and Soft share the light
    // colour and differ only in the dark theme.
    static constexpr TLMRGBColor kColors[3][2] = {
        { TLMRGB255 (255, 255, 255), TLMRGB255 (255, 255, 255) },
        { TLMRGB255 (105, 77, 128), TLMRGB255 (131, 96, 159) },
        { TLMRGB255 (105, 77, 128), TLMRGB255 (193, 175, 207) },
    };
    row.color = kColors[b.palette][0];
    row.colorDark = kColors[b.palette][1];

    row.bounds = toRectangle (g.bounds);
    row.hitArea = toRectangle (g.hitArea);
    row.outlineArea = toRectangle (g.outlineArea);
    row.cornerRadius = b.cornerRadius;
    row.shortIds = { dsp.shortId };
    row.flooredParameter = -1;
    row.cappedParameter = -1;
    row.dependencyRatio = -1.0f;
    row.unitKind = b.unitKind;
    row.controlKind = b.controlKind;
    row.style = b.style;
    row.trigger = b.trigger;
    row.automationKind = b.automationKind;
    row.taper = b.taper;
    row.pane = b.pane;
    row.sketchId = b.sketchId;
    row.tapScale = 0.0f;
    row.unitDrivenFormat = false;
    row.controlExtent = b.controlExtent;
    row.unit = id.unit;
    row.format = id.format;
    row.dimRule = 0;
    row.leaderSwitch = 0;
    row.valueFont = b.valueFont;
    // Exact in double for every row: (range * denominator / numerator) + 1.
    row.stepCount = (float) ((double) (dsp.maximum - dsp.minimum) * dsp.fineStep.denominator
                                 / dsp.fineStep.numerator
                             + 1.0);
    // With the stepCount above, e.g. Target LUFS: range 48, fine step 1/10, 48 * 10 / 1 + 1 = 481
    // values; Trim Up Glide Time: 9990 * 1 / 1 + 1 = 9991.
    row.inverted = false;
    row.page = b.page;
    row.menuHighlight = b.menuHighlight;

    // Choices get one flag per value, e.g. Meter Type (0 to 3, step 1) gets 4; the cast truncates,
    // so stepCount must be whole, which the exact computation gives for these rows.
    if (row.unitKind == QZParameter::UnitChoice)
        row.excludedIndices.assign ((std::size_t) row.stepCount, false);
    return row;
}

// Leaders and followers of a link switch, derived from the switch's pairs.
void deriveLinkFields (std::array<QZParameter, QZParameterCount>& rows)
{
    // Scans every row, but only rows with linkPairs change anything; a leader listed by two
    // switches would keep the fields from the later one in index order.
    for (auto& linkSwitch : rows)
    {
        for (const auto& [leader, followers] : linkSwitch.linkPairs)
        {
            // The leader learns its switch and its followers; rows.at throws for an index past the
            // table.
            rows.at (leader).linkSwitch.set (linkSwitch.index);
            rows.at (leader).linkFollowers = followers;
            for (const auto follower : followers)
            {
                // Each follower points back at its leader and at the switch that links them.
                rows.at (follower).linkLeader.set (leader);
                rows.at (follower).leaderSwitch = linkSwitch.index;
            }
        }
    }
}

// Fills value texts, tooltips, value areas, localized texts, value labels and scale labels; it
// relies on buildRow having already set name, stepCount, bounds and hitArea.
void setValueTexts (std::array<QZParameter, QZParameterCount>& rows)
{
    for (auto& entry : valueTexts())
    {
        QZParameter& row = rows.at (entry.index);
        row.valueStrings = entry.texts;
        row.valueTooltips = entry.tooltips;
        // Default tooltip, e.g. Reset Meters value 1 gives "Reset Meters: On".
        if (row.valueTooltips.empty())
            for (const char* text : entry.texts)
                row.valueTooltips.push_back (std::string (row.name) + ": " + text);

        // One value area per value: the hit area in window coordinates, unless
        // the row places its values itself.
        const auto area = row.hitArea.translated (row.bounds.getX(), row.bounds.getY());
        // Every value shares one area, e.g. Master On/Off: hit area (3, 3, 46, 46) moved by bounds
        // (543, 165) gives (546, 168, 46, 46) for both Off and On.
        row.valueAreas.assign ((std::size_t) row.stepCount, area);
    }
    // Assigned after the loop because these two rows give each value its own segment; set before
    // the loop, the shared area would overwrite them.
    rows[10].valueAreas = { { 94, 276, 92, 40 }, { 186, 276, 92, 40 }, { 278, 276, 92, 40 } };
    rows[39].valueAreas = { { 610, 324, 79, 20 }, { 695, 324, 79, 20 }, { 780, 324, 80, 20 } };

    rows[5].localizedValueStrings = meterTypeTranslations();
    rows[15].localizedValueStrings = meterModeTranslations();

    // The range minimum is shown as this text instead of its number.
    rows[9].valueLabels = { { -96.0f, "-Inf" } };
    rows[37].valueLabels = { { 10.0f, "Off" } };
    rows[38].valueLabels = { { 10.0f, "Off" } };

    // Each label is value, then the press range along the value axis; Target LUFS, RMS, Peak and
    // True Peak share one scale, e.g. a press between 246 and 262 sets -48.
    for (std::uint32_t i = 1; i <= 4; ++i)
        rows[i].scaleLabels = { { -48, 246, 262 }, { 0, 10, 26 }, { -36, 187, 203 }, { -24, 128, 144 }, { -12, 69, 85 } };
    rows[9].scaleLabels = { { -96, 238, 254 }, { 24, 10, 26 }, { 0, 86.038f, 102.038f },
                            { -24, 162.076f, 178.076f }, { -12, 124.057f, 140.057f }, { 12, 48.019f, 64.019f } };
}

// Writes exclusion, trigger targets, lock groups, dimming, link pairs and forced layout values;
// the link fields of leaders and followers are derived here too.
void setRelations (std::array<QZParameter, QZParameterCount>& rows)
{
    // Left Solo and Right Solo exclude each other.
    rows[18].exclusiveParameters = { 22 };
    // Exclusion is listed in both rows so that setting either solo clears the other.
    rows[22].exclusiveParameters = { 18 };

    // The apply triggers: the DSP sets Trim Gain, or the two channel trims.
    for (std::uint32_t i : { 12u, 13u, 14u })
        rows[i].dspMetaTargets = { 9 };
    // Both balance apply triggers target the two channel trims.
    for (std::uint32_t i : { 27u, 28u })
        rows[i].dspMetaTargets = { 24, 25 };

    // Choices whose value shows one member of a group and hides the others.
    rows[5].lockSourceGroups = { { 1 }, { 2 }, { 3 }, { 4 } };
    // Source and target groups pair by position: the k-th source group goes with the k-th target
    // group, which holds every other member, e.g. group { 1 } pairs with { 2, 3, 4 }.
    rows[5].lockTargetGroups = { { 2, 3, 4 }, { 1, 3, 4 }, { 1, 2, 4 }, { 1, 2, 3 } };
    rows[10].lockSourceGroups = { { 12 }, { 13 }, { 14 } };
    rows[10].lockTargetGroups = { { 13, 14 }, { 12, 14 }, { 12, 13 } };
    rows[26].lockSourceGroups = { { 27 }, { 28 } };
    rows[26].lockTargetGroups = { { 28 }, { 27 } };

    // Every index but 0, so Master On/Off at value 0 dims all other controls.
    std::vector<std::uint32_t> allButPower;
    for (std::uint32_t i = 1; i < QZParameterCount; ++i)
        allButPower.push_back (i);
    setDims (rows[0], 0.0f, allButPower);
    setDims (rows[16], 1.0f, { 21, 22, 23, 25 });
    setDims (rows[18], 1.0f, { 21, 25, 27, 28 });
    setDims (rows[19], 1.0f, { 17, 24, 27, 28 });
    setDims (rows[20], 1.0f, { 27, 28 });
    setDims (rows[22], 1.0f, { 17, 24, 27, 28 });
    setDims (rows[23], 1.0f, { 21, 25, 27, 28 });

    // Left/Right Link: each left-channel leader and its right-channel follower.
    rows[16].linkPairs = { { 17, { 21 } }, { 18, { 22 } }, { 19, { 23 } }, { 24, { 25 } } };
    // Must follow the linkPairs assignment above, because it reads those pairs to fill the leader
    // and follower fields.
    deriveLinkFields (rows);

    // Stereo-only parameters are held at 0 with one input channel.
    for (std::uint32_t i : { 16u, 20u, 21u, 22u, 23u, 25u, 27u, 28u })
        rows[i].forcedValuesByLayout = { { 1, { { 1, 0.0f }, { 2, 0.0f } } } };
}

// The key is the name without blanks and slashes ("Left/Right Link" -> "LeftRightLink").
const char* keyOf (std::uint32_t i)
{
    // Built once on first call from the constant names alone, so it works during static
    // initialisation; the returned pointers stay valid because this static array never changes
    // afterwards.
    static const auto keys = []
    {
        std::array<std::string, QZParameterCount> k;
        for (std::uint32_t n = 0; n < QZParameterCount; ++n)
            for (const char* c = kIdentity[n].name; *c != 0; ++c)
                if (*c != ' ' && *c != '/')
                    k[n] += *c;
        return k;
    }();
    return keys[i].c_str();
}
} // namespace

// Called once to build QZ_Parameters; every step reads only constants, so the result does not
// depend on the order globals are initialised in.
std::array<QZParameter, QZParameterCount> QZBuildParameterTable()
{
    std::array<QZParameter, QZParameterCount> rows;
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        rows[i] = buildRow (i);
        // Set here rather than in buildRow, after the row is assigned, so the key pointer is not
        // overwritten.
        rows[i].key = keyOf (i);
    }
    // Inverts QZ_TabIndexToPid: position 0 holds parameter 1, so Target LUFS gets tabIndex 0, and
    // Master On/Off at position 15 gets 15.
    for (std::uint32_t position = 0; position < QZParameterCount; ++position)
        rows.at (QZ_TabIndexToPid[position]).tabIndex = position;

    // Runs before setRelations; neither pass reads what the other writes, but both need the rows
    // from the loop above.
    setValueTexts (rows);
    setRelations (rows);
    return rows;
}
