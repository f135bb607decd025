// The embedded drawing document: every lookup the window makes finds its
// entry, the backgrounds draw readably in both themes, every text is set
// large enough to read, and text stays clear of what moves over it. With
// TLM_DRAWING_PNG_DIR set, the window's drawings are also written there as
// PNG files to look at.
#include "KRTIndexedControl.h"
#include "QZDrawingData.h"
#include "QZParameter.h"
#include "QZProductTables.h"
#include "PngDump.h"
#include "skia/RasterFixture.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;

const json& at (const json& node, const std::string& key) { return QZDrawingJSON::child (node, key); }

std::shared_ptr<const json> embedded()
{
    static juce::SharedResourcePointer<QZDrawingJSON> drawing;
    return drawing->document();
}

bool hasChoiceDrawings (const QZParameter& row)
{
    // Choice and switch controls draw their value names; sketch controls
    // draw scales of their own.
    return ! row.valueStrings.empty() && row.controlKind != 12;
}

constexpr float kTextFloor = 8.0f; // layout pixels: 8 px at 100 %

/** Every item list of the document that holds text, in every language and
    for every value: the captions, the parameters' labels and the value
    names. */
std::vector<std::pair<std::string, const json*>> textLists (const json& doc)
{
    std::vector<std::pair<std::string, const json*>> lists;
    for (const char* key : { "clump-labels", "clump-labels-adv" })
        for (const auto& [language, items] : at (doc, key).items())
            lists.push_back ({ std::string (key) + "/" + language, &items });
    for (const auto& [index, languages] : at (doc, "param-labels").items())
        for (const auto& [language, items] : languages.items())
            lists.push_back ({ "param-labels/" + index + "/" + language, &items });
    for (const auto& [index, values] : at (doc, "param-string-translations").items())
        for (const auto& [value, languages] : values.items())
            for (const auto& [language, items] : languages.items())
                lists.push_back ({ "param-string-translations/" + index + "/" + value + "/" + language, &items });
    return lists;
}

/** The ink of a drawing's paths, moved as a control places a value name:
    the box of the items' stored bounds centred in `area`. */
juce::Rectangle<float> placedInk (const KRTDrawableComposite& drawing, juce::Rectangle<float> area)
{
    juce::Rectangle<float> ink;
    for (const auto& item : drawing.items)
    {
        const SkRect b = item.path.computeTightBounds();
        const juce::Rectangle<float> r (b.left(), b.top(), b.width(), b.height());
        ink = ink.isEmpty() ? r : ink.getUnion (r);
    }
    return ink + (area.getCentre() - drawing.getBounds().getCentre());
}

juce::Rectangle<float> inkOf (const SkPath& path)
{
    const SkRect b = path.computeTightBounds();
    return { b.left(), b.top(), b.width(), b.height() };
}

} // namespace

TEST(DrawingDocument, HasEveryTopLevelKey)
{
    const auto doc = embedded();
    ASSERT_TRUE (doc->is_object());
    const auto& md5 = at (*doc, "md5");
    ASSERT_TRUE (md5.is_string());
    EXPECT_EQ (md5.get<std::string>().size(), 32u);
    EXPECT_TRUE (at (*doc, "hud-controls").is_object());
    EXPECT_TRUE (at (at (*doc, "flags"), "arm").is_array());
    EXPECT_FALSE (QZDrawingData::getDrawableComposite (at (*doc, "bg"), "default").empty());
    EXPECT_FALSE (QZDrawingData::getDrawableComposite (at (*doc, "bg-adv"), "dark").empty());
}

TEST(DrawingDocument, GroupLabelsExistForEveryOfferedLanguage)
{
    const auto doc = embedded();
    for (const char* key : { "clump-labels", "clump-labels-adv" })
        for (const auto language : QZ_LanguageSupport)
        {
            const auto& items = at (at (*doc, key), KRTLanguage::code (language));
            EXPECT_TRUE (items.is_array()) << key << " " << KRTLanguage::code (language);
            EXPECT_FALSE (QZDrawingData::getDrawableComposite (items, "default").empty()) << key;
            // Every caption is translated: none is left to the English set.
            EXPECT_EQ (items.size(), at (at (*doc, key), "en").size()) << key << " " << KRTLanguage::code (language);
        }

    // The summary page's columns, rows and extra values are named by the
    // advanced pane's captions (its sketches draw only numbers and units).
    std::vector<std::string> tags;
    for (const auto& item : at (at (*doc, "clump-labels-adv"), "en"))
        tags.push_back (item.value ("tag", std::string()));
    for (const char* name : { "Momentary", "Short Term", "Long Term", "LUFS", "RMS", "Peak", "True Peak", "Crest Factor",
                              "Max Momentary", "Max Short Term", "Loudness Range" })
        EXPECT_NE (std::find (tags.begin(), tags.end(), name), tags.end()) << name;
}

TEST(DrawingDocument, EveryParameterHasLabelsAndABackgroundEntry)
{
    const auto doc = embedded();
    int labelled = 0;
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const auto index = std::to_string (i);
        const auto& labels = at (at (*doc, "param-labels"), index);
        ASSERT_TRUE (labels.is_object()) << i;
        ASSERT_TRUE (at (labels, "en").is_array()) << i;
        const auto english = QZDrawingData::getDrawableComposite (at (labels, "en"), "default");
        labelled += english.empty() ? 0 : 1;
        for (const auto language : QZ_LanguageSupport)
        {
            const auto& items = at (labels, KRTLanguage::code (language));
            EXPECT_TRUE (items.is_array()) << i << " " << KRTLanguage::code (language);
            EXPECT_EQ (QZDrawingData::getDrawableComposite (items, "dark").items.size(), english.items.size()) << i;
        }
        EXPECT_TRUE (at (at (*doc, "param-bgs"), index).is_array()) << i;
    }
    EXPECT_GE (labelled, 10);
}

TEST(DrawingDocument, EveryChoiceValueHasADrawnNameInEveryOfferedLanguage)
{
    QZDrawingData data;
    const auto doc = data.drawingJSON().document();
    int rows = 0;
    for (const auto& row : QZ_Parameters)
    {
        const auto& values = at (at (*doc, "param-string-translations"), std::to_string (row.index));
        if (! hasChoiceDrawings (row))
        {
            EXPECT_TRUE (values.is_null()) << row.index;
            continue;
        }
        ++rows;
        ASSERT_TRUE (values.is_object()) << row.index;
        EXPECT_EQ (values.size(), row.valueStrings.size()) << row.index;
        for (std::size_t v = 0; v < row.valueStrings.size(); ++v)
        {
            ASSERT_EQ (at (at (values, std::to_string (v)), "en").size(), 1u) << row.index << "/" << v;
            for (const auto language : QZ_LanguageSupport)
                for (const auto mode : { KRTUserPrefs::DarkMode::Off, KRTUserPrefs::DarkMode::On })
                {
                    const auto c = data.StringTranslationComposite (int (row.index), int (v), language, mode);
                    ASSERT_EQ (c.items.size(), 1u) << row.index << "/" << v;
                    EXPECT_FALSE (c.items[0].path.isEmpty());
                    EXPECT_FALSE (c.getBounds().isEmpty());
                }
        }
    }
    EXPECT_EQ (rows, 27);
}

TEST(DrawingDocument, SwitchesAndButtonsAreToldApartByWhatTheyShow)
{
    // Switches and buttons whose values are only "Off" and "On" show what
    // they do rather than the state: the channel switches and the buttons
    // each draw a name of their own, and the master switch shows its state.
    const auto doc = embedded();
    const auto shape = [&] (int index, int value)
    {
        const auto& items = at (at (at (at (*doc, "param-string-translations"), std::to_string (index)), std::to_string (value)), "en");
        return items.is_array() && ! items.empty() ? at (items[0], "sk_pts") : json();
    };
    const int distinct[] = { 11, 12, 16, 17, 18, 19, 20 }; // reset, apply, link, polarity, solo, mute, mono
    for (int a : distinct)
    {
        EXPECT_TRUE (shape (a, 0) == shape (a, 1)) << a << ": the same name in both states";
        for (int b : distinct)
            if (a < b)
            {
                EXPECT_FALSE (shape (a, 0) == shape (b, 0)) << a << " and " << b;
            }
    }
    EXPECT_FALSE (shape (0, 0) == shape (0, 1)) << "the master switch's off and on";
}

TEST(DrawingDocument, BackgroundsDrawInBothThemes)
{
    const auto doc = embedded();
    for (const auto mode : { KRTUserPrefs::DarkMode::Off, KRTUserPrefs::DarkMode::On })
    {
        const char* name = QZDrawingData::modeName (mode);
        Raster r (870, 372);
        QZDrawingData::getDrawableComposite (at (*doc, "bg"), name).skiaDraw (r.canvas);
        QZDrawingData::getDrawableComposite (at (*doc, "bg-adv"), name).skiaDraw (r.canvas);
        QZDrawingData::getDrawableComposite (at (at (*doc, "clump-labels"), "en"), name).skiaDraw (r.canvas);
        QZDrawingData::getDrawableComposite (at (at (*doc, "clump-labels-adv"), "en"), name).skiaDraw (r.canvas);
        // The window is covered, and the wash is light or dark by theme.
        EXPECT_EQ (r.alpha (300, 200), 255);
        EXPECT_EQ (r.alpha (869, 371), 255);
        const int wash = r.bytes (1, 1)[1];
        if (mode == KRTUserPrefs::DarkMode::On)
            EXPECT_LT (wash, 64);
        else
            EXPECT_GT (wash, 192);
        writePng (r, std::string ("window-") + name);
    }
}

// The parameters' labels and value names in five languages and both themes:
// each leaves visible ink over what was drawn before it, and the pictures are
// written for looking at (TLM_DRAWING_PNG_DIR).
TEST(DrawingDocument, LabelsRenderForLooking)
{
    const auto doc = embedded();
    for (const char* language : { "en", "fr", "ko", "ja", "zh-Hant" })
        for (const char* mode : { "default", "dark" })
        {
            Raster r (440, 420, 2);
            r.canvas->clear (std::string (mode) == "dark" ? 0xFF1A1A1A : 0xFFF7F7F7);
            const auto drawsInk = [&] (const json& items, const std::string& what) {
                const auto before = r.pixels;
                QZDrawingData::getDrawableComposite (items, mode).skiaDraw (r.canvas);
                EXPECT_TRUE (r.pixels != before) << what << " in " << language << ", " << mode;
            };
            int y = 0;
            for (const int i : { 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38 }) // the parameters with labels
            {
                r.canvas->save();
                r.canvas->translate (0, float (y));
                QZDrawingData::getDrawableComposite (at (at (*doc, "param-bgs"), std::to_string (i)), mode).skiaDraw (r.canvas);
                drawsInk (at (at (at (*doc, "param-labels"), std::to_string (i)), language), "the label of " + std::to_string (i));
                r.canvas->restore();
                y += 38;
            }
            int x = 200;
            y = 0;
            for (const int i : { 5, 10, 15, 36, 39, 16 })
            {
                const auto& values = at (at (*doc, "param-string-translations"), std::to_string (i));
                for (std::size_t v = 0; v < values.size(); ++v)
                {
                    r.canvas->save();
                    r.canvas->translate (float (x), float (y));
                    auto items = at (at (values, std::to_string (v)), language);
                    if (items.is_null()) items = at (at (values, std::to_string (v)), "en");
                    drawsInk (items, "value " + std::to_string (v) + " of " + std::to_string (i));
                    r.canvas->restore();
                    y += 18;
                }
            }
            writePng (r, std::string ("labels-") + language + "-" + mode);
        }
}

TEST(DrawingDocument, EveryTextIsSetAtLeastEightPixelsHigh)
{
    // Every item of a text list is set text and says at what size; so are
    // the sliders' scale numbers among the backgrounds.
    const auto doc = embedded();
    int texts = 0;
    for (const auto& [where, items] : textLists (*doc))
        for (const auto mode : { "default", "dark" })
            for (const auto& item : QZDrawingData::getDrawableComposite (*items, mode).items)
            {
                ++texts;
                EXPECT_GE (item.textSize, kTextFloor) << where << " (0: the item gives no size)";
            }
    for (const int slider : { 1, 2, 3, 4, 9 })
    {
        int numbers = 0;
        for (const auto& item : QZDrawingData::getDrawableComposite (at (at (*doc, "param-bgs"), std::to_string (slider)), "default").items)
            if (item.textSize > 0)
            {
                ++numbers;
                EXPECT_GE (item.textSize, kTextFloor) << "param-bgs/" << slider;
            }
        EXPECT_GE (numbers, 5) << "slider " << slider << " has its scale";
    }
    EXPECT_GT (texts, 1000);
}

TEST(DrawingDocument, MeterModeNamesStayClearOfTheirArrowsAndTheReadout)
{
    // The sidebar's meter mode shows its name above the sidebar readout,
    // between its two arrows; the arrows grow by half while hovered.
    QZDrawingData data;
    const QZParameter& row = QZ_Parameters[15];
    const auto area = row.hitArea;
    const auto readout = QZ_Sketches.at (8).bounds.translated (-row.bounds.getX(), -row.bounds.getY());
    const juce::Rectangle<float> readoutText (readout.getX(), readout.getY() + 2, readout.getWidth(), readout.getWidth() / 2);
    for (int which = 0; which < 2; ++which)
    {
        const auto arrow = inkOf (KRTIndexedControl::ControlPainter::arrowGlyph (row, area, which));
        const auto hovered = arrow.withSizeKeepingCentre (arrow.getWidth() * 1.5f, arrow.getHeight() * 1.5f);
        for (const auto language : QZ_LanguageSupport)
            for (int v = 0; v < (int) row.valueStrings.size(); ++v)
            {
                const auto name = placedInk (data.StringTranslationComposite (15, v, language, KRTUserPrefs::DarkMode::Off), area);
                const auto where = std::string (KRTLanguage::code (language)) + " value " + std::to_string (v);
                EXPECT_FALSE (name.intersects (hovered)) << where << ": over arrow " << which;
                EXPECT_FALSE (name.intersects (readoutText)) << where << ": over the readout";
                EXPECT_TRUE (area.contains (name)) << where << ": outside its area";
            }
    }
}

TEST(DrawingDocument, CaptionsStayClearOfTheSliderThumbs)
{
    // Wherever a slider's thumb can go (its track's length and a half thumb
    // beyond each end, the thumb's width about the track), no caption lies:
    // a caption under the thumb is covered by it.
    const auto doc = embedded();
    std::vector<juce::Rectangle<float>> travel;
    for (const int slider : { 1, 2, 3, 4, 9 })
    {
        const QZParameter& row = QZ_Parameters[(std::size_t) slider];
        const auto track = row.hitArea + row.bounds.getPosition();
        travel.push_back ({ track.getCentreX() - 25.0f, track.getY() - 10.0f, 50.0f, track.getHeight() + 20.0f });
    }
    for (const auto language : QZ_LanguageSupport)
        for (const auto& item : QZDrawingData::getDrawableComposite (at (at (*doc, "clump-labels"), KRTLanguage::code (language)), "default").items)
            for (const auto& thumb : travel)
                EXPECT_FALSE (inkOf (item.path).intersects (thumb)) << KRTLanguage::code (language) << ": a caption at "
                                                                    << inkOf (item.path).toString() << " under a thumb";
}

TEST(DrawingDocument, SummaryNamesAgreeWithTheParametersOwnTexts)
{
    // The summary page names its rows and extras with the meter types' and
    // meter modes' texts of the parameter table (its menus and tooltips), in
    // every language; a name set in two lines reads the same. "Loudness
    // Range" is named with the language's loudness term, never with a word
    // that means the signal's dynamics or its volume to an engineer.
    const auto doc = embedded();
    for (const auto language : QZ_LanguageSupport)
    {
        const std::string code = KRTLanguage::code (language);
        std::vector<std::string> names;
        for (const auto& item : at (at (*doc, "clump-labels-adv"), code))
            names.push_back (juce::String (item.value ("tag", std::string())).replaceCharacter ('\n', ' ').toStdString());
        const auto has = [&] (const char* text) { return std::find (names.begin(), names.end(), text) != names.end(); };
        const auto& types = QZ_Parameters[5].localizedValueStrings.at (code);
        const auto& modes = QZ_Parameters[15].localizedValueStrings.at (code);
        for (const char* text : { types[2], types[3], modes[2], modes[3], modes[4] })
            EXPECT_TRUE (has (text)) << code << ": " << text;
        for (const char* wrong : { "Dynami", "Volum" })
            EXPECT_EQ (std::string (modes[4]).find (wrong), std::string::npos) << code << ": " << modes[4];
    }
}
