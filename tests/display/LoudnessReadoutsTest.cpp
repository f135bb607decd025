// The numeric readouts of the loudness view: the three meter cells, the
// sidebar meter and the delta to target. What they write (texts, units,
// swatch colours), when they repaint (meter type or mode at once, values on
// the refresh tick), values a DSP must never send, and the pixels they put
// at their places.
#include "TLM0029LoudnessDelta.h"
#include "TLM0029LoudnessMeters.h"
#include "TLM0029SidebarMeter.h"
#include "TLMTrackedValue.h"

#include "dsp/MeterData.h"

#include "SketchRaster.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// Shorthand for the float infinity that the cases pass as readings.
constexpr float infinity = std::numeric_limits<float>::infinity();
const juce::String enDash = juce::String::charToString (0x2013);

// The three bands of the meter colours: in target, near, off.
constexpr std::uint32_t inTarget = 0xFF58BE86u, nearTarget = 0xFFFFB632u, offTarget = 0xFFE65975u;

// The values are copied straight into the record without publishing, in the order the sink reads
// them.
SharedMeterTypes::DataArray<float> arrayRecord (std::initializer_list<float> values)
{
    SharedMeterTypes::DataArray<float> r ((int) values.size());
    std::copy (values.begin(), values.end(), r.mValues.data());
    return r;
}

// A single-value record, which the delta readout takes.
SharedMeterTypes::DataPoint<float> pointRecord (float v)
{
    SharedMeterTypes::DataPoint<float> r;
    r.mValue = v;
    return r;
}

TEST (TrackedValue, ChangesDirectionsAndNaN)
{
    struct Step
    {
        float in;
        bool changed, increased, decreased;
    };
    // From −∞ with changed set: each step is set, then the flags are read,
    // and settle runs only where the table says.
    const std::vector<std::pair<Step, bool>> steps {
        { { -23.0f, true, true, false }, false },
        { { -20.0f, true, true, false }, false },
        { { -25.0f, true, true, true }, true },
        { { -25.0f, false, false, false }, false },  // equal: nothing
        { { NAN, true, false, false }, true },        // NaN counts as a change
        { { NAN, true, false, false }, true },        // and again: it never settles into "equal"
        { { -23.0f, true, false, false }, false },    // and the next real value replaces it
    };
    // A fresh tracked value starts with `changed` set and `first` clear.
    TLMTrackedValue<float> t (-infinity);
    EXPECT_TRUE (t.changed);
    EXPECT_FALSE (t.first);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& [s, settleAfter] = steps[i];
        // The flags build up until settle. The steps to −23 and −20 run without settling, so −25
        // then adds `decreased` to `increased`, and both hold.
        t.set (s.in);
        EXPECT_EQ (t.changed, s.changed) << i;
        EXPECT_EQ (t.increased, s.increased) << i;
        EXPECT_EQ (t.decreased, s.decreased) << i;
        // Settle clears the flags, so the next equal value leaves all three false.
        if (settleAfter)
            t.settle();
    }
    EXPECT_EQ (t.value, -23.0f);

    TLMTrackedValue<std::array<float, 3>> a ({ 0, 0, 0 });
    // With `first` set, the first value set also becomes the previous one, so it reports no
    // direction.
    a.first = true;
    a.set ({ 1, 2, 3 });
    EXPECT_EQ (a.previous, (std::array<float, 3> { 1, 2, 3 })) << "the first value is also the previous";
    a.settle();
    a.set ({ 1, 2, 4 });
    // Arrays compare element by element; only the last element rose.
    EXPECT_TRUE (a.increased && ! a.decreased);
    a.settle();
    a.set ({ 1, NAN, 4 });
    a.settle();
    // NaN never equals itself, so setting the same array twice still reports a change.
    a.set ({ 1, NAN, 4 });
    EXPECT_TRUE (a.changed) << "a NaN element never compares equal";
}

TEST (LoudnessMeters, ReadoutsUnitsAndSwatches)
{
    struct Case
    {
        float type;
        bool absolute;
        float target;
        std::array<float, 3> values;
        std::array<const char*, 3> readouts;
        const char* unit;
        std::array<std::uint32_t, 3> swatches;
    };
    // Type 0 reads in LUFS to one decimal, or in LU relative to the target when absolute is off:
    // −23.04 + 23 shows 0.0 and −35 + 23 shows −12.0. The other types keep dB readings to two
    // decimals even when relative. An infinite reading gets a transparent swatch.
    const Case cases[] = {
        { 0, true, -23, { -23.0f, -20.5f, -11.0f }, { "-23.0", "-20.5", "-11.0" }, "LUFS", { inTarget, nearTarget, offTarget } },
        { 0, false, -23, { -23.04f, -20.5f, -35.0f }, { "0.0", "+2.5", "-12.0" }, "LU", { inTarget, nearTarget, offTarget } },
        { 1, false, -20, { -20.004f, -24.5f, -infinity }, { "-20.00", "-24.50", "-Inf" }, "dBFS", { inTarget, offTarget, 0x00FFFFFFu } },
        { 2, true, 0, { -7.0f, -3.0f, 0.0f }, { "-7.00", "-3.00", "0.00" }, "dBFS", { inTarget, nearTarget, offTarget } },
        { 3, false, -2, { -2.5f, -1.5f, NAN }, { "-2.50", "-1.50", "Inf" }, "dBTP", { nearTarget, offTarget, offTarget } },
    };
    for (const auto& c : cases)
    {
        TLM0029LoudnessMeters m;
        m.absoluteUnits = c.absolute;
        m.target = c.target;
        // The fourth value of the record is the meter type.
        m.processMeterData (arrayRecord ({ c.values[0], c.values[1], c.values[2], c.type }));
        paintSketch (m, 1);
        // The drawn texts alternate between a cell's readout and its unit.
        const std::vector<juce::String> expected { c.readouts[0], c.unit, c.readouts[1], c.unit, c.readouts[2], c.unit };
        EXPECT_EQ (textsOf (m.drawn), expected) << c.type;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (m.swatches[(size_t) i], c.swatches[(size_t) i]) << c.type << " cell " << i;
    }
}

TEST (LoudnessMeters, BeforeTheFirstRecordDashesInLUFS)
{
    TLM0029LoudnessMeters m;
    paintSketch (m, 1);
    EXPECT_EQ (textsOf (m.drawn), (std::vector<juce::String> { enDash, "LUFS", enDash, "LUFS", enDash, "LUFS" }));
    // Before the first record, the swatch is transparent.
    EXPECT_EQ (m.swatches[0], 0x00FFFFFFu);
}

TEST (LoudnessMeters, ImpossibleRecordsReadAsNothingAndDoNotStick)
{
    for (const float bad : { NAN, infinity, -infinity, 1e30f, -7.0f })
    {
        TLM0029LoudnessMeters m;
        m.target = -23;
        // The bad value fills every slot, the type included. A type of −7 or 1e30 falls back to
        // LUFS.
        m.processMeterData (arrayRecord ({ bad, bad, bad, bad }));
        paintSketch (m, 1);
        EXPECT_EQ (m.drawn.texts[1].text, "LUFS") << bad;
        // One good record afterwards must replace all of the bad one.
        m.processMeterData (arrayRecord ({ -23.0f, -23.0f, -23.0f, 0 }));
        paintSketch (m, 1);
        EXPECT_EQ (textsOf (m.drawn), (std::vector<juce::String> { "-23.0", "LUFS", "-23.0", "LUFS", "-23.0", "LUFS" })) << bad;
        EXPECT_EQ (m.swatches[2], inTarget) << bad;
    }
}

TEST (SidebarMeter, ImpossibleModeFallsToTheLastRow)
{
    for (const float bad : { NAN, infinity, 1e30f, -3.0f })
    {
        TLM0029SidebarMeter s;
        // The second value is the mode. Any mode out of range reads as dBTP, the last row.
        s.processMeterData (arrayRecord ({ bad, bad }));
        paintSketch (s, 1);
        EXPECT_EQ (s.drawn.texts[1].text, "dBTP") << bad;
        s.processMeterData (arrayRecord ({ -1.0f, 1.0f }));
        paintSketch (s, 1);
        EXPECT_EQ (s.drawn.texts[0].text, "-1.00") << bad;
    }
}

TEST (LoudnessMeters, ValuesWaitForTheRefreshTickTypeDoesNot)
{
    TLM0029LoudnessMeters m;
    // Clearing `refreshDue` shows which changes repaint without the periodic tick.
    m.refreshDue = false;
    m.prepareForDrawing (1.0f / 60);
    EXPECT_TRUE (m.needsRedraw) << "the initial type counts as a change";
    m.needsRedraw = false;

    // A record that changes only values must not repaint before the tick.
    m.processMeterData (arrayRecord ({ -23, -23, -23, -1 }));
    m.prepareForDrawing (1.0f / 60);
    EXPECT_FALSE (m.needsRedraw) << "values alone wait";
    m.refreshDue = true;
    m.prepareForDrawing (1.0f / 60);
    EXPECT_TRUE (m.needsRedraw);
    // A frame on the tick consumes it and settles the tracked values.
    EXPECT_FALSE (m.refreshDue);
    EXPECT_FALSE (m.values[0].changed);
    m.needsRedraw = false;

    // Type 3 differs from the type shown, so it repaints without waiting.
    m.processMeterData (arrayRecord ({ -23, -23, -23, 3 }));
    m.prepareForDrawing (1.0f / 60);
    EXPECT_TRUE (m.needsRedraw) << "a new meter type repaints at once";
}

TEST (LoudnessMeters, PixelsOfSwatchesAndSeparators)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            TLM0029LoudnessMeters m;
            m.setDarkMode (dark);
            m.target = -23;
            m.processMeterData (arrayRecord ({ -23.0f, -20.5f, -11.0f, 0 }));
            const auto r = paintSketch (m, scale);
            writePng (*r, std::string ("loudness-meters-") + (dark ? "dark" : "light") + "-x" + std::to_string (scale));
            // Readout text takes the theme's sketch colour.
            EXPECT_EQ (m.drawn.texts[0].colour, dark ? 0xFFC1AFCFu : 0xFF694D80u) << "the sketch colour of the theme";
            // Swatch centres: (x + w − 11, y + 11) of each cell.
            EXPECT_EQ (pixelAt (*r, 85, 15, scale), inTarget) << scale;
            EXPECT_EQ (pixelAt (*r, 177, 15, scale), nearTarget) << scale;
            EXPECT_EQ (pixelAt (*r, 269, 15, scale), offTarget) << scale;
            // Separators at x = 96 and 188 from y 8 to 40, nothing left of them.
            EXPECT_GT (maxAlphaIn (*r, 95, 12, 97, 14, scale), 40u) << scale;
            EXPECT_GT (maxAlphaIn (*r, 187, 12, 189, 14, scale), 40u) << scale;
            EXPECT_EQ (maxAlphaIn (*r, 95, 0, 97, 7, scale), 0u) << scale;
            EXPECT_EQ (maxAlphaIn (*r, 20, 8, 70, 20, scale), 0u) << scale;
            // The readouts lie in the lower part of each cell.
            EXPECT_GT (maxAlphaIn (*r, 10, 25, 90, 41, scale), 128u) << scale;
        }
}

TEST (SidebarMeter, ReadoutAndUnitByMode)
{
    struct Case
    {
        float mode;
        bool absolute;
        float value;
        const char* readout;
        const char* unit;
    };
    // Mode −1 sends no record and shows the defaults. Mode 3 relative reads −20.04 + 23 = +2.96 as
    // +3.0 LU. Mode 4 shows the same text in either unit setting. Mode 7 is out of range and reads
    // in dBTP.
    const Case cases[] = {
        { -1, true, -infinity, "-Inf", "dBTP" },
        { 0, true, -1.234f, "-1.23", "dBFS" },
        { 0, false, -1.234f, "-1.23", "dBFS" },
        { 1, false, -0.5f, "-0.50", "dBTP" },
        { 2, true, -infinity, "\xe2\x80\x93", "LUFS" },
        { 3, false, -20.04f, "+3.0", "LU" },
        { 2, false, -23.0f, "0.0", "LU" },
        { 4, true, 7.26f, "7.3", "LU" },
        { 4, false, 7.26f, "7.3", "LU" },
        { 7, true, 1.0f, "1.00", "dBTP" },
    };
    for (const auto& c : cases)
    {
        TLM0029SidebarMeter s;
        s.absoluteUnits = c.absolute;
        s.targetLUFS = -23;
        if (c.mode != -1)
            s.processMeterData (arrayRecord ({ c.value, c.mode }));
        paintSketch (s, 1);
        EXPECT_EQ (textsOf (s.drawn), (std::vector<juce::String> { juce::String::fromUTF8 (c.readout), c.unit })) << c.mode;
    }
}

TEST (SidebarMeter, ModeRepaintsAtOnceValueOnTheTick)
{
    TLM0029SidebarMeter s;
    s.refreshDue = false;
    s.prepareForDrawing (1.0f / 60);
    s.needsRedraw = false;
    // Mode −1 matches what the fresh meter shows, so this value alone waits for the tick. Mode 0
    // afterwards repaints at once.
    s.processMeterData (arrayRecord ({ -3.0f, -1.0f }));
    s.prepareForDrawing (1.0f / 60);
    EXPECT_FALSE (s.needsRedraw);
    s.processMeterData (arrayRecord ({ -3.0f, 0.0f }));
    s.prepareForDrawing (1.0f / 60);
    EXPECT_TRUE (s.needsRedraw);
}

TEST (SidebarMeter, WhiteTextInItsRectangle)
{
    for (const int scale : { 1, 2 })
    {
        TLM0029SidebarMeter s;
        s.processMeterData (arrayRecord ({ -23.0f, 1.0f }));
        const auto r = paintSketch (s, scale);
        writePng (*r, "sidebar-meter-x" + std::to_string (scale));
        EXPECT_EQ (s.drawn.texts[0].colour, 0xBFFFFFFFu);
        EXPECT_GT (maxAlphaIn (*r, 20, 4, 48, 24, scale), 150u);
        EXPECT_EQ (maxAlphaIn (*r, 0, 30, 48, 36, scale), 0u) << "nothing below the unit";
        // The first and third bytes of a pixel match only if the text carries no tint.
        const auto p = r->bytes (0, 0);
        EXPECT_EQ (p[0], p[2]) << "white: no tint";
    }
}

TEST (LoudnessDelta, ReadoutTexts)
{
    struct Case
    {
        float delta, trim;
        const char* text;
    };
    // At trim 0 readings above 60 are capped as ">60.0 dB". At trim −70 the cap moves to 70. The
    // cases expect tenths towards the lower value: −3.04 reads −3.1, −0.04 reads −0.1, and 6.25
    // reads +6.2. Zero shows no sign, while −0.0 and non-finite values show the dash glyph.
    const Case cases[] = {
        { 75.0f, 0, ">60.0 dB" },
        { 60.05f, 0, "+60.0 dB" },
        { -3.04f, 0, "-3.1 dB" },
        { 6.25f, 0, "+6.2 dB" },
        { 0.7f, 0, "+0.7 dB" },
        { 65.0f, -70, "+65.0 dB" },
        { 70.05f, -70, "+70.0 dB" },
        { 75.0f, -70, ">70.0 dB" },
        { 80.0f, -70, ">70.0 dB" },
        { 0.04f, 0, "0.0 dB" },
        { -0.04f, 0, "-0.1 dB" },
        { -0.0f, 0, "0.0 dB" },
        { infinity, 0, "\xe2\x80\x93" },
        { -infinity, 0, "\xe2\x80\x93" },
        { NAN, 0, "\xe2\x80\x93" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TLM0029LoudnessDelta::readoutText (c.delta, c.trim), juce::String::fromUTF8 (c.text)) << c.delta << " " << c.trim;
}

TEST (LoudnessDelta, OnceASecondAndNaNDoesNotStick)
{
    TLM0029LoudnessDelta d;
    paintSketch (d, 1);
    // Before any value, the sign text and an en dash are drawn, with the readout in a fixed box.
    EXPECT_EQ (textsOf (d.drawn), (std::vector<juce::String> { juce::String::charToString (0x2206), enDash }));
    EXPECT_EQ (d.drawn.texts[1].box, SkRect::MakeLTRB (36, 40, 109, 60));

    d.refreshDue = false;
    // A NaN waits for the tick like any value, then reads as the en dash.
    d.processMeterData (pointRecord (NAN));
    d.prepareForDrawing (1.0f / 60);
    EXPECT_FALSE (d.needsRedraw) << "waits for the tick";
    d.refreshDue = true;
    d.prepareForDrawing (1.0f / 60);
    EXPECT_TRUE (d.needsRedraw);
    paintSketch (d, 1);
    EXPECT_EQ (d.drawn.texts[1].text, enDash);

    // The value after a NaN still counts as a change, so the readout does not stay on the dash.
    d.processMeterData (pointRecord (-3.04f));
    d.refreshDue = true;
    d.prepareForDrawing (1.0f / 60);
    EXPECT_TRUE (d.needsRedraw) << "the next value replaces the NaN";
    paintSketch (d, 1);
    EXPECT_EQ (d.drawn.texts[1].text, "-3.1 dB");
}

TEST (LoudnessDelta, DrawsInTheSketchColour)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            TLM0029LoudnessDelta d;
            d.setDarkMode (dark);
            d.processMeterData (pointRecord (6.25f));
            const auto r = paintSketch (d, scale);
            writePng (*r, std::string ("loudness-delta-") + (dark ? "dark" : "light") + "-x" + std::to_string (scale));
            EXPECT_EQ (d.drawn.texts[1].colour, dark ? 0xFFC1AFCFu : 0xFF694D80u);
            // The sign on the left and the readout in its box are lit, and nothing is drawn above
            // y 38.
            EXPECT_GT (maxAlphaIn (*r, 5, 40, 20, 60, scale), 128u) << "the sign";
            EXPECT_GT (maxAlphaIn (*r, 40, 42, 105, 58, scale), 128u) << "the readout";
            EXPECT_EQ (maxAlphaIn (*r, 0, 0, 124, 38, scale), 0u);
        }
}
} // namespace
