// The summary page: the table's readouts and units before any data, for a
// steady -23 LUFS signal and in relative units; the Markdown copy (line
// count, worked values; the clipboard itself, which needs a display, in
// SummaryClipboardTest.cpp); the copy button's captions, extent
// and "Copied!" confirmation; hover; the clickable scale strips of the
// history and goniometer areas; pixels of the table and the button in both
// themes at scales 1 and 2. With TLM_DRAWING_PNG_DIR set the drawings are
// also written there as PNG files.
#include "DisplaySupport.h"

#include "KRTSketchControl.h"
#include "KRTSketchPublic.h"

#include "ui/ControlSupport.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Values = TLM0029LoudnessSummary::Values;
// Tracked summary values start at minus this, and the tests fill records with it to stand for no
// data.
constexpr float infinite = std::numeric_limits<float>::infinity();
// The readout the table and the Markdown copy show where a value has no reading yet: the LUFS,
// crest-factor and extra cells before any data.
const std::string enDash = "\xe2\x80\x93";

// The summary record of a steady sine at -23 LUFS: every LUFS reading and
// both maxima -23, RMS and Peak -23, crest factor √2, no loudness range.
const Values steadySine { -23.0f, -23.0f, -23.0f, -23.0f, -23.0f, -23.0f, -23.0f, -23.0f, -23.0f,
                          -22.96f, -22.96f, -22.96f, 1.4142f, 1.4142f, 1.4142f, -23.0f, -23.0f, 0.0f };

// One frame with the two summary sketches' own steps after the display's.
void summaryFrame (TLM0029KRTSketch& d, MeterMessaging* channel, const std::array<float, 40>& values, bool changed = true)
{
    // The display's frame runs first, so the two summary sketches prepare from the parameters and
    // meter record it has just taken in.
    frame (d, channel, values, changed);
    d.summaryBackground->prepareForDrawing (1.0f / 60.0f);
    d.loudnessSummary->prepareForDrawing (1.0f / 60.0f);
}

// The summary page's sketch drawn as the backing would draw it.
Raster drawn (TLMSketch& sketch, int scale = 1)
{
    // Sized in sketch units; the device raster is scale times larger, so sketch point (x, y) lies
    // at device pixel (x * scale, y * scale).
    Raster r (270, 318, scale);
    sketch.updateSkiaBackground (r.canvas);
    // Marking the sketch as drawn lets the next frame show whether it asks for a redraw again; the
    // hover test's loop ends on exactly this.
    sketch.needsRedraw = false;
    return r;
}

// The unpremultiplied colour and alpha of device pixel (x, y).
juce::Colour colourAt (const Raster& r, int x, int y)
{
    // Bytes come blue, green, red, alpha (b[0] to b[3]) and premultiplied by alpha.
    const auto b = r.bytes (x, y);
    // A transparent pixel has no colour to recover, and returning early avoids dividing by a zero
    // alpha.
    if (b[3] == 0)
        return juce::Colour (0u);
    // Un-premultiplies each channel, clamped to 255 against rounding: green 88 at alpha 166 is
    // stored as 57, and 57 * 255 / 166 = 87.6 rounds back to 88.
    const auto un = [&] (uint8_t c) { return (juce::uint8) std::min (255, (int) std::lround (c * 255.0 / b[3])); };
    return juce::Colour (un (b[2]), un (b[1]), un (b[0]), b[3]);
}

// Compares red, green and blue only, each within the tolerance; callers check alpha on its own.
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

// Splits on '\n' and keeps a final empty line when the text ends in a newline: "a\nb\n" gives "a",
// "b" and "".
std::vector<std::string> linesOf (const juce::String& text)
{
    std::vector<std::string> lines;
    int start = 0;
    for (int i = 0; i <= text.length(); ++i)
        if (i == text.length() || text[i] == '\n')
        {
            lines.push_back (text.substring (start, i).toStdString());
            start = i + 1;
        }
    return lines;
}

// Each case builds a fresh display, optionally publishes a record, runs one frame and draws, then
// compares the texts the summary sketch drew with the expected readouts and units.
TEST (SummaryTable, ReadoutsAndUnitsForTheWorkedCases)
{
    struct Case
    {
        const char* name;
        const Values* record;  // null: before any record
        bool relative;
        float momentary;       // overrides the LUFS momentary value when finite
        // Fifteen readouts (five rows of three), one unit per row (crest factor has none), and
        // three extra readouts with their units.
        std::vector<std::string> readouts, units, extras, extraUnits;
    };
    const std::vector<std::string> cf (3, "1.41");
    const Case cases[] = {
        { "before any data", nullptr, false, NAN,
          { enDash, enDash, enDash, "-Inf", "-Inf", "-Inf", "-Inf", "-Inf", "-Inf", "-Inf", "-Inf", "-Inf", enDash, enDash, enDash },
          { "LUFS", "dBFS", "dBFS", "dBTP", "" }, { enDash, enDash, enDash }, { "LUFS", "LUFS", "LU" } },
        { "steady -23 LUFS sine", &steadySine, false, NAN,
          { "-23.0", "-23.0", "-23.0", "-23.00", "-23.00", "-23.00", "-23.00", "-23.00", "-23.00", "-22.96", "-22.96",
            "-22.96", "1.41", "1.41", "1.41" },
          { "LUFS", "dBFS", "dBFS", "dBTP", "" }, { "-23.0", "-23.0", "0.0" }, { "LUFS", "LUFS", "LU" } },
        { "relative, target -23", &steadySine, true, -20.04f,
          { "+3.0", "0.0", "0.0", "-23.00", "-23.00", "-23.00", "-23.00", "-23.00", "-23.00", "-22.96", "-22.96", "-22.96",
            "1.41", "1.41", "1.41" },
          { "LU", "dBFS", "dBFS", "dBTP", "" }, { "0.0", "0.0", "0.0" }, { "LU", "LU", "LU" } },
    };
    // A fresh channel and display per case, so no record or setting carries over between cases.
    for (const auto& c : cases)
    {
        MeterMessaging channel;
        TLM0029KRTSketch d ({}, settings(), &channel);
        // With no record nothing is published, and the sketch shows its starting state.
        if (c.record != nullptr)
        {
            Values v = *c.record;
            // A NaN momentary keeps the record's own value.
            if (std::isfinite (c.momentary))
                v[0] = c.momentary;
            // The trailing 18 matches the record's element count.
            channel.SourceMeterDSP<SharedMeterTypes::DataArray<float>> (13, 0, v, 18u);
        }
        // Parameter 1 is the LUFS target (-23); parameter 36 switches the summary to relative
        // units. In the relative case -20.04 against -23 reads "+3.0" in LU, while the RMS, Peak
        // and True Peak rows stay absolute.
        summaryFrame (d, &channel, normalisedWith ({ { 1, -23.0f }, { 36, c.relative ? 1.0f : 0.0f } }));
        // The first frame must ask for a redraw, with or without data.
        EXPECT_TRUE (d.loudnessSummary->needsRedraw) << c.name;
        // Drawing fills the sketch's drawn texts, which the checks read instead of pixels.
        drawn (*d.loudnessSummary);
        const auto& t = d.loudnessSummary->drawn;
        EXPECT_EQ (std::vector<std::string> (t.readouts.begin(), t.readouts.end()), c.readouts) << c.name;
        EXPECT_EQ (std::vector<std::string> (t.units.begin(), t.units.end()), c.units) << c.name;
        EXPECT_EQ (std::vector<std::string> (t.extraReadouts.begin(), t.extraReadouts.end()), c.extras) << c.name;
        EXPECT_EQ (std::vector<std::string> (t.extraUnits.begin(), t.extraUnits.end()), c.extraUnits) << c.name;
        channel.DisconnectAllSinks();
    }
}

// New values are held back until the readout refresh interval has passed, while a change of units
// or target repaints in the same frame.
TEST (SummaryTable, ValuesRepaintOncePerRefreshTickUnitsAtOnce)
{
    MeterMessaging channel;
    TLM0029KRTSketch d ({}, settings(), &channel);
    auto& summary = *d.loudnessSummary;
    summaryFrame (d, &channel, normalisedWith ({}));
    // Cleared so that later checks see only redraws asked for by the new record.
    summary.needsRedraw = false;

    channel.SourceMeterDSP<SharedMeterTypes::DataArray<float>> (13, 0, steadySine, 18u);
    summaryFrame (d, &channel, normalisedWith ({}), false);
    EXPECT_FALSE (summary.needsRedraw) << "values wait for the refresh tick";
    // The record has been taken in and marked changed, but is not yet shown.
    EXPECT_TRUE (summary.summaryValues.changed);

    // Moving the last refresh back 1001 ms makes the next frame find the interval passed without
    // the test sleeping.
    d.lastReadoutRefresh -= std::chrono::milliseconds (1001);
    summaryFrame (d, &channel, normalisedWith ({}), false);
    EXPECT_TRUE (summary.needsRedraw);
    // Passing the values on to the drawing clears their changed flag.
    EXPECT_FALSE (summary.summaryValues.changed);
    summary.needsRedraw = false;

    // The same record again is no change; a NaN always is.
    channel.SourceMeterDSP<SharedMeterTypes::DataArray<float>> (13, 0, steadySine, 18u);
    summaryFrame (d, &channel, normalisedWith ({}), false);
    // An equal record leaves the flag clear.
    EXPECT_FALSE (summary.summaryValues.changed);
    Values withNaN = steadySine;
    withNaN[4] = NAN;
    // Settling between the two rounds shows that the second, identical NaN record counts as a
    // change again.
    for (int i = 0; i < 2; ++i)
    {
        channel.SourceMeterDSP<SharedMeterTypes::DataArray<float>> (13, 0, withNaN, 18u);
        summaryFrame (d, &channel, normalisedWith ({}), false);
        EXPECT_TRUE (summary.summaryValues.changed) << i;
        summary.summaryValues.settle();
    }

    // Parameter 36 flipped to relative units: the repaint does not wait for the refresh tick.
    summaryFrame (d, &channel, normalisedWith ({ { 36, 1.0f } }));
    EXPECT_TRUE (summary.needsRedraw) << "a change of units repaints at once";
    summary.needsRedraw = false;
    // Parameter 4 set to -2 reaches the sketch as its true-peak target.
    summaryFrame (d, &channel, normalisedWith ({ { 36, 1.0f }, { 4, -2.0f } }));
    EXPECT_TRUE (summary.needsRedraw) << "so does a target";
    EXPECT_EQ (summary.targetTruePeak, -2.0f);
    channel.DisconnectAllSinks();
}

// The tracker starts with every element at minus infinity, already changed and decreased, and
// compares records element by element from the first.
TEST (SummaryTable, TrackedValuesStartAtMinusInfinityAndOrderLexicographically)
{
    TLM0029LoudnessSummary summary;
    auto& v = summary.summaryValues;
    EXPECT_EQ (v.value[0], -infinite);
    EXPECT_TRUE (v.changed && v.decreased && ! v.increased);
    // Settling clears the flags, so the next set reports only its own direction.
    v.settle();
    Values next = v.value;
    next[17] = 0.0f; // only the last element rises
    v.set (next);
    EXPECT_TRUE (v.changed && v.increased && ! v.decreased);
    // Element 0 rises from minus infinity to -60 while element 17 falls back to minus infinity;
    // the first differing element decides, so the record counts as increased.
    next[0] = -60.0f;
    next[17] = -infinite;
    v.set (next);
    EXPECT_TRUE (v.increased) << "the first element decides";
}

// The Markdown copy before data, for the steady sine in absolute units, and in relative units
// against a -23 target.
TEST (SummaryCopy, MarkdownLinesForTheWorkedCases)
{
    TLM0029LoudnessControls::SummaryState before;
    // All values at minus infinity stand for no data; the text still has all 31 lines.
    before.values.fill (-infinite);
    before.absoluteUnits = true;
    const auto empty = linesOf (TLM0029LoudnessControls::makeSummaryText (before));
    // Thirty-one lines, the last empty because the text ends in a newline.
    ASSERT_EQ (empty.size(), 31u);
    EXPECT_EQ (empty[0], "# Quarvel Summary");
    EXPECT_EQ (empty[3], "Momentary LUFS: " + enDash + " LUFS");
    EXPECT_EQ (empty[8], "Momentary RMS: -Inf dBFS");
    EXPECT_EQ (empty[20], "Long Term True Peak: -Inf dBTP");
    // Crest factor has no unit, so its line ends in the space that would come before one.
    EXPECT_EQ (empty[23], "Momentary Crest Factor: " + enDash + " ");
    EXPECT_EQ (empty[29], "Loudness Range: " + enDash + " LU");
    EXPECT_EQ (empty[30], "");

    // The state holds the values, the LUFS target and whether units are absolute.
    TLM0029LoudnessControls::SummaryState sine { steadySine, -23.0f, true };
    const std::vector<std::string> absolute {
        "# Quarvel Summary", "",
        "### LUFS", "Momentary LUFS: -23.0 LUFS", "Short Term LUFS: -23.0 LUFS", "Long Term LUFS: -23.0 LUFS", "",
        "### RMS", "Momentary RMS: -23.00 dBFS", "Short Term RMS: -23.00 dBFS", "Long Term RMS: -23.00 dBFS", "",
        "### Peak", "Momentary Peak: -23.00 dBFS", "Short Term Peak: -23.00 dBFS", "Long Term Peak: -23.00 dBFS", "",
        "### True Peak", "Momentary True Peak: -22.96 dBTP", "Short Term True Peak: -22.96 dBTP", "Long Term True Peak: -22.96 dBTP", "",
        "### Crest Factor", "Momentary Crest Factor: 1.41 ", "Short Term Crest Factor: 1.41 ", "Long Term Crest Factor: 1.41 ", "",
        "Max Momentary: -23.0 LUFS", "Max Short Term: -23.0 LUFS", "Loudness Range: 0.0 LU", "",
    };
    EXPECT_EQ (linesOf (TLM0029LoudnessControls::makeSummaryText (sine)), absolute);

    // Relative units with momentary at -20.04: the LUFS heading gains the target, LUFS rows read
    // in LU, and RMS stays in dBFS.
    sine.absoluteUnits = false;
    sine.values[0] = -20.04f;
    const auto relative = linesOf (TLM0029LoudnessControls::makeSummaryText (sine));
    ASSERT_EQ (relative.size(), 31u);
    EXPECT_EQ (relative[2], "### LUFS (-23.0 LUFS Target)");
    EXPECT_EQ (relative[3], "Momentary LUFS: +3.0 LU");
    EXPECT_EQ (relative[5], "Long Term LUFS: 0.0 LU");
    EXPECT_EQ (relative[8], "Momentary RMS: -23.00 dBFS");
    EXPECT_EQ (relative[27], "Max Momentary: 0.0 LU");
    EXPECT_EQ (relative[29], "Loudness Range: 0.0 LU");
}

// Languages without their own captions get the English text and the English button extent; a
// longer caption widens the button.
TEST (SummaryButton, CaptionsFallBackToEnglishAndTheExtentFitsTheLongerCaption)
{
    using B = TLM0029SummaryBackground;
    EXPECT_EQ (B::translate ("Copy to Clipboard", KRTLanguage::Japanese), "クリップボードにコピー");
    EXPECT_EQ (B::translate ("Copied!", KRTLanguage::French), "Copié!");
    for (const auto language : { KRTLanguage::Arabic, KRTLanguage::Asemic, KRTLanguage::Hebrew, KRTLanguage::None })
    {
        EXPECT_EQ (B::translate ("Copy to Clipboard", language), "Copy to Clipboard") << language;
        EXPECT_EQ (B::translate ("Copied!", language), "Copied!") << language;
        EXPECT_EQ (B::getRectForClipboardButton (language), B::getRectForClipboardButton (KRTLanguage::English)) << language;
    }
    const auto english = B::getRectForClipboardButton (KRTLanguage::English);
    // The extent's y is 28 whatever the caption; its x grows with the caption's width.
    EXPECT_EQ (english.y, 28.0f);
    EXPECT_GT (english.x, 18.0f + 40.0f);
    EXPECT_GT (B::getRectForClipboardButton (KRTLanguage::French).x, english.x) << "the longer caption";
    EXPECT_LT (B::getRectForClipboardButton (KRTLanguage::Spanish).x, english.x) << "\"Copiado!\" is the longer of two short ones";
}

// A host of 870 by 372 units holding one display, with a first frame at a -23 LUFS target already
// run. Members are built in declaration order, so the GUI initialiser exists before the processor
// and host and is torn down after them; TearDown disconnects the channel's sinks before any member
// goes.
class SummaryPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setBounds (0, 0, 870, 372);
        display = std::make_shared<TLM0029KRTSketch> (TLMSketch::VisualParams {}, settings(), &channel);
        host.current = display;
        summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }));
    }
    void TearDown() override { channel.DisconnectAllSinks(); }

    // Shows page `page` of the advanced pane: its pages lie 274 units apart.
    void showPage (int page) { display->paneOffset = -274.0f * (float) page; }

    // Events in host coordinates, with a fixed time of 1000 and the given click count.
    juce::MouseEvent at (juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        return mouseAt (host, p, mods, 1000, clicks);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor processor;
    KRTSketchPublic host { &processor.processor };
    MeterMessaging channel;
    std::shared_ptr<TLM0029KRTSketch> display;
};

// The whole copy cycle: the caption before a press, the press latched, "Copied!" on the next
// frame, kept past a quick release, and the English caption back once a second has passed.
TEST_F (SummaryPage, APressOnTheButtonCopiesAndConfirmsForASecond)
{
    showPage (1);
    auto& button = *display->summaryBackground;
    // 12 units right and down from the summary area's corner, at host x 600, falls on the button.
    const juce::Point<float> onButton { 600.0f + 12.0f, 12.0f };
    channel.SourceMeterDSP<SharedMeterTypes::DataArray<float>> (13, 0, steadySine, 18u);
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f }, { 36, 1.0f } }));
    drawn (button);
    EXPECT_EQ (button.lastCaption, "Copy to Clipboard");

    host.mouseMove (at (onButton));
    host.mouseDown (at (onButton));
    // The press is seen at once on the controls side; the background learns of it only in the next
    // frame.
    EXPECT_TRUE (display->summaryControls->pressed.load());
    // The text copied here uses relative units at the -23 target; the clipboard itself is checked
    // in SummaryClipboardTest.cpp.
    const auto expected = TLM0029LoudnessControls::makeSummaryText ({ steadySine, -23.0f, false });
    EXPECT_EQ (linesOf (expected)[2], "### LUFS (-23.0 LUFS Target)");

    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f }, { 36, 1.0f } }), false);
    EXPECT_TRUE (button.copied && button.needsRedraw);
    // Read while "Copied!" shows, then again after drawing it: the confirmation must not change
    // the button's extent.
    const float width = TLM0029SummaryBackground::getRectForClipboardButton (KRTLanguage::None).x;
    drawn (button);
    EXPECT_EQ (button.lastCaption, "Copied!");
    EXPECT_EQ (TLM0029SummaryBackground::getRectForClipboardButton (KRTLanguage::None).x, width);

    // A quick release does not end the confirmation; a second does.
    host.mouseUp (at (onButton));
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f }, { 36, 1.0f } }), false);
    EXPECT_TRUE (button.copied);
    // Backdating the copy time by just over a second lets the next frame end the confirmation
    // without waiting.
    button.copyTime -= std::chrono::milliseconds (1001);
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f }, { 36, 1.0f } }), false);
    EXPECT_FALSE (button.copied || button.confirmationActive);
    drawn (button);
    EXPECT_EQ (button.lastCaption, "Copy to Clipboard");
}

// A click whose press and release both fall between two frames (the render
// thread never sees the press in progress) still confirms at the next frame,
// for the full second.
TEST_F (SummaryPage, AClickBetweenTwoFramesStillConfirms)
{
    showPage (1);
    auto& button = *display->summaryBackground;
    const juce::Point<float> onButton { 600.0f + 12.0f, 12.0f };
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    host.mouseMove (at (onButton));
    host.mouseDown (at (onButton));
    host.mouseUp (at (onButton));
    // The flag is already clear after the release, yet the next frame must still confirm, so the
    // press has to be latched apart from this flag.
    EXPECT_FALSE (display->summaryControls->pressed.load());

    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    EXPECT_TRUE (button.copied && button.confirmationActive);
    drawn (button);
    EXPECT_EQ (button.lastCaption, "Copied!");
    button.copyTime -= std::chrono::milliseconds (1001);
    // Two frames after the second has passed: the same click must not start the confirmation
    // again.
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    EXPECT_FALSE (button.copied) << "one click, one confirmation";
}

TEST_F (SummaryPage, APressBesideTheButtonNeitherCopiesNorConfirms)
{
    showPage (1);
    // 150 units into the area is well away from the button.
    host.mouseDown (at ({ 600.0f + 150.0f, 150.0f }));
    EXPECT_FALSE (display->summaryControls->pressed.load());
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    EXPECT_FALSE (display->summaryBackground->copied);
}

TEST_F (SummaryPage, HoveringTheButtonFadesItsHighlightInAndOut)
{
    showPage (1);
    auto& controls = *display->summaryControls;
    auto& button = *display->summaryBackground;
    drawn (button);
    host.mouseMove (at ({ 600.0f + 12.0f, 12.0f }));
    // The controls set the hover flag on the mouse move itself; the background takes it up at the
    // next frame.
    EXPECT_TRUE (controls.hoverCopyButton.load());
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    EXPECT_TRUE (button.hoverCopyButton && button.highlightAnimation.running.load());
    std::vector<float> highlights;
    // Each drawing clears needsRedraw, so the loop stops once the fade stops asking for frames,
    // with 40 as the upper bound.
    for (int i = 0; i < 40 && button.needsRedraw; ++i)
    {
        drawn (button);
        highlights.push_back (button.highlight);
        summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    }
    // At 1/60 s a frame, 25 to 32 frames is about 0.42 to 0.53 seconds.
    ASSERT_GE (highlights.size(), 25u) << "about half a second of frames";
    EXPECT_LE (highlights.size(), 32u);
    EXPECT_LT (highlights.front(), 0.2f);
    // The highlight only rises frame by frame, from under 0.2 to over 0.99.
    EXPECT_TRUE (std::is_sorted (highlights.begin(), highlights.end()));
    EXPECT_GT (highlights.back(), 0.99f);

    // Elsewhere in the area clears the flag; leaving the area clears all.
    host.mouseMove (at ({ 600.0f + 150.0f, 150.0f }));
    EXPECT_FALSE (controls.hoverCopyButton.load());
    host.mouseMove (at ({ 600.0f + 12.0f, 12.0f }));
    host.mouseMove (at ({ 300.0f, 300.0f }));
    EXPECT_FALSE (controls.hoverCopyButton.load());
}

// A point 3 units past the English button's extent is outside it in English but inside it in
// French, whose longer caption widens the button.
TEST_F (SummaryPage, TheButtonsHitAreaFollowsTheLanguage)
{
    showPage (1);
    auto& controls = *display->summaryControls;
    const float english = TLM0029SummaryBackground::getRectForClipboardButton (KRTLanguage::English).x;
    const juce::Point<float> pastEnglish { 600.0f + english + 3.0f, 12.0f };
    for (const auto& [language, inside] : { std::pair { KRTLanguage::English, false }, { KRTLanguage::French, true } })
    {
        // The language is set on every sketch, as a language change would set it.
        for (const auto& sketch : display->sketches)
            sketch->setLanguage (language);
        host.mouseMove (at (pastEnglish));
        EXPECT_EQ (controls.hoverCopyButton.load(), inside) << language;
    }
}

// Three controls for parameters 6, 7 and 29 are handed out by area; each click on a strip steps
// its parameter in one begin, value, end gesture straight on the processor.
TEST_F (SummaryPage, ScaleStripsStepTheirParametersInTheirOwnGestures)
{
    // Parameters 6 and 29 start at 0, so each step can be checked against the log.
    processor.setRaw (6, 0.0f);
    processor.setRaw (29, 0.0f);
    std::vector<std::shared_ptr<KRTComponent>> components;
    for (const unsigned index : { 6u, 7u, 29u })
        components.push_back (std::make_shared<KRTSketchControl> (processor.parameter ((int) index), index, &host));
    display->addSketchComponents (components);
    // Two controls go to the history area, one to the goniometer area, and none to the summary
    // page.
    ASSERT_EQ (display->historyControls->controls.size(), 2u);
    ASSERT_EQ (display->balanceControls->controls.size(), 1u);
    EXPECT_TRUE (display->summaryControls->controls.empty());

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys shiftRight (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Host point (424, 100), on the history area's gain strip.
    const juce::Point<float> gainStrip { 90.0f + 344.0f - 10.0f, 100.0f };

    // Called straight on the history controls, so the false result is the right click being
    // declined there.
    EXPECT_FALSE (display->historyControls->mouseEvent (TLMSketch::MouseDown,
                                                        display->getMouseEventRelativeToSketch (at (gainStrip, right), *display->historyControls),
                                                        host.parameterChanges));
    EXPECT_TRUE (processor.log.take().empty()) << "a right click is declined";

    // Shift and right button steps parameter 6 from 0 to 1; after the value is handed back, a left
    // click steps it from 1 to 2.
    host.mouseDown (at (gainStrip, shiftRight));
    host.mouseUp (at (gainStrip, shiftRight));
    // The editor tells the control the value the host now has.
    display->historyControls->controls[0]->setCurrentValue (processor.parameter (6).getValue());
    host.mouseDown (at (gainStrip, left));
    host.mouseUp (at (gainStrip, left));
    EXPECT_EQ (processor.log.take(), (std::vector<std::string> { "begin 6", "value 6 1", "end 6", "begin 6", "value 6 2", "end 6" }));

    host.mouseDown (at ({ 200.0f, 265.0f }, left)); // the time axis
    // A press on the time axis logs one gesture: begin, value and end.
    EXPECT_EQ (processor.log.take().size(), 3u);
    // With the pane at its default offset, this point is on the goniometer's balance-range strip,
    // which steps parameter 29 from 0 to 1.
    host.mouseDown (at ({ 700.0f, 190.0f }, left)); // the balance-range strip, page 0
    EXPECT_EQ (processor.log.take(), (std::vector<std::string> { "begin 29", "value 29 1", "end 29" }));
    // The strips write to the processor directly, leaving the host's own change list empty.
    EXPECT_TRUE (host.parameterChanges.empty());
}

TEST_F (SummaryPage, HoverFlagsReachTheBackgroundsSettings)
{
    // Host point (430, 100) lies on the gain scale of the history area.
    host.mouseMove (at ({ 90.0f + 340.0f, 100.0f }));
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    EXPECT_TRUE (display->loudnessBackground->hoverGainScale);
    EXPECT_FALSE (display->loudnessBackground->hoverTimeAxis);
    // Moving on to the goniometer's strip leaves the history area.
    host.mouseMove (at ({ 700.0f, 190.0f }));
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    EXPECT_FALSE (display->loudnessBackground->hoverGainScale);
    EXPECT_TRUE (display->balanceBackground->hover);
    // Lower in the goniometer area, off its strip, the flag clears.
    host.mouseMove (at ({ 700.0f, 250.0f }));
    summaryFrame (*display, &channel, normalisedWith ({ { 1, -23.0f } }), false);
    EXPECT_FALSE (display->balanceBackground->hover);
}

// Pixel checks of the summary table's corner marks and of the button's frame, plain and hovered,
// in both themes at scales 1 and 2.
TEST (SummaryPixels, MarksAndButtonInBothThemesAtBothScales)
{
    // The mark colours for a value on its target (green) and off it (crimson).
    const juce::Colour green (88, 190, 134), crimson (230, 89, 117);
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            const std::string name = std::string (dark ? "dark" : "light") + "-x" + std::to_string (scale);
            TLM0029LoudnessSummary summary;
            summary.setDarkMode (dark);
            // Target 0 is LUFS at -23 and target 1 is RMS at -10, so the sine's -23 RMS is 13 dB
            // off.
            summary.setTarget (0, -23.0f);
            summary.setTarget (1, -10.0f);
            // Set straight on the tracker, without a channel or frame.
            summary.summaryValues.set (steadySine);
            const Raster table = drawn (summary, scale);
            writePng (table, "summary-table-" + name);

            // Corner marks at 0.65 alpha: LUFS on target, RMS 13 dB off, no
            // crest-factor target; the unit cells hold text in the sketch colour.
            const auto mark = [&] (int x, int y) { return colourAt (table, (x + 4) * scale, (y + 4) * scale); };
            expectNear (mark (50, 64), green, 2, name);
            // An alpha of 0.65 stores as 0.65 * 255 = 165.75, so about 166.
            EXPECT_NEAR (mark (50, 64).getAlpha(), 166, 2) << name;
            expectNear (mark (174, 93), crimson, 2, name);
            EXPECT_EQ (mark (112, 182).getAlpha(), 0) << name;
            // The top-left corner of the page, outside every cell, stays transparent.
            EXPECT_EQ (colourAt (table, 2 * scale, 2 * scale).getAlpha(), 0) << name;

            TLM0029SummaryBackground button;
            button.setDarkMode (dark);
            button.setLanguage (KRTLanguage::English);
            const Raster plain = drawn (button, scale);
            writePng (plain, "summary-button-" + name);
            // The frame's grey for each theme.
            const juce::Colour frame = dark ? juce::Colour (107, 107, 107) : juce::Colour (148, 148, 148);
            // The frame's left edge at x = 8, halfway down the button.
            const int edge = scale == 1 ? 8 : 15;
            EXPECT_GT (colourAt (plain, edge, 18 * scale).getAlpha(), 100) << name;
            expectNear (colourAt (plain, edge, 18 * scale), frame, 3, name);
            // Left of the frame nothing is drawn.
            EXPECT_EQ (colourAt (plain, 4 * scale, 18 * scale).getAlpha(), 0) << name;

            button.setHoverCopyButton (true);
            // Thirty-one drawings come before the one checked, matching the upper bound the hover
            // test allows for the fade.
            for (int i = 0; i < 31; ++i)
                drawn (button, scale);
            const Raster lit = drawn (button, scale);
            writePng (lit, "summary-button-hover-" + name);
            // The hovered frame's colour for each theme, within a tolerance of 4.
            const juce::Colour z = dark ? juce::Colour (134, 110, 154) : juce::Colour (87, 64, 106);
            expectNear (colourAt (lit, edge, 18 * scale), z, 4, name);
        }
}
} // namespace
