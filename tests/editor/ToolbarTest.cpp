// The preset bar, the two banners and the task-button strip: which buttons
// each holds and where, their glyphs, colours, tooltips and states, and
// pictures of the bars over the window background in both themes. With
// TLM_UI_PICTURES set the pictures are written to <folder>/toolbars.
#include "KRTBannerToolbar.h"
#include "KRTLayoutComponent.h"
#include "KRTLookAndFeelWrapper.h"
#include "KRTMainToolbar.h"
#include "KRTTaskButtons.h"
#include "ui/UiPictures.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The look and feel is a shared resource, so the theme is set to light before and after each test
// to keep one test's dark mode from reaching another.
class Toolbars : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> lookAndFeel;

    void SetUp() override { lookAndFeel->lookAndFeel.setDarkMode (KRTUserPrefs::DarkMode::Off); }
    void TearDown() override { lookAndFeel->lookAndFeel.setDarkMode (KRTUserPrefs::DarkMode::Off); }

    // Reads the accent for whichever theme is active, so it changes when the dark mode is
    // switched.
    juce::Colour accent() const { return lookAndFeel->lookAndFeel.palette.getColor (KRTToolbar::accentColourKey); }
};

// std::map iterates in key order, so the ids come out ascending.
std::vector<int> idsOf (const std::map<QZTaskButtonId, std::unique_ptr<KRTTextButton>>& buttons)
{
    std::vector<int> ids;
    for (const auto& entry : buttons)
        ids.push_back ((int) entry.first);
    return ids;
}

/** The first text run the button shows now. */
const KRTShapedText& shownRun (const KRTTextButton& b)
{
    // The content is loaded as a snapshot. The checks report a missing run but do not stop the
    // test.
    const auto content = b.painter->content.load();
    EXPECT_NE (content, nullptr);
    EXPECT_NE (content->text, nullptr);
    EXPECT_FALSE (content->text->runs.empty());
    return content->text->runs.front();
}

juce::uint32 shownColour (const KRTTextButton& b) { return shownRun (b).style.colour; }

bool clickable (const KRTTextButton& b)
{
    bool self = false, children = false;
    // Only the flag for the button itself is returned; the flag for its children is ignored.
    b.getInterceptsMouseClicks (self, children);
    return self;
}

/** Draws the buttons of `bar` at their places, as the frame path would. */
void drawButtons (juce::Component& bar, SkCanvas* canvas)
{
    // Buttons are drawn relative to the bar's position. Children that are not visible
    // KRTTextButtons are skipped.
    canvas->save();
    canvas->translate ((float) bar.getX(), (float) bar.getY());
    for (auto* child : bar.getChildren())
        if (auto* b = dynamic_cast<KRTTextButton*> (child); b != nullptr && b->isVisible())
        {
            // The painter is given the button's current size through scaffold->lastSize before it
            // draws.
            b->scaffold->lastSize = { b->getWidth(), b->getHeight() };
            canvas->save();
            canvas->translate ((float) b->getX(), (float) b->getY());
            b->painter->skPaint (canvas);
            canvas->restore();
        }
    canvas->restore();
}

/** The 870 x 372 window area: both backgrounds, then every bar, at `scale`.
    The buttons' fades are run to their ends first. */
juce::Image drawWindow (std::initializer_list<juce::Component*> bars, bool dark, float scale)
{
    const auto mode = dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off;
    // Both layouts use the theme asked for; the advanced one is placed to the right of the main
    // one below.
    KRTLayoutComponent main (KRTLanguage::English, mode, false), advanced (KRTLanguage::English, mode, true);
    // The window area is rounded up like paintAt: 870 x 372 at scale 2 is 1740 x 744 pixels.
    const int w = (int) std::ceil (870 * scale), h = (int) std::ceil (372 * scale);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // Skia draws straight into the JUCE image's pixels, using its line stride. The BitmapData must
    // therefore outlive every draw, which it does until return.
    auto surface = SkSurface::MakeRasterDirect (SkImageInfo::MakeN32Premul (w, h), pixels.data, (size_t) pixels.lineStride);
    auto* canvas = surface->getCanvas();
    // Scaling the canvas lets everything below draw in base units.
    canvas->scale (scale, scale);
    // Forty frames of drawing let the buttons' fades run out. clear then wipes these frames, so
    // only the final drawing remains.
    for (int frame = 0; frame < 40; ++frame)
        for (auto* bar : bars)
            drawButtons (*bar, canvas);
    canvas->clear (0);
    main.skiaPaint (canvas);
    canvas->save();
    // The advanced background is shifted by QZ_Adv's x; anything past 870 falls outside the image.
    canvas->translate (QZ_Adv.getX(), 0);
    advanced.skiaPaint (canvas);
    canvas->restore();
    // The bars are drawn last, over both backgrounds.
    for (auto* bar : bars)
        drawButtons (*bar, canvas);
    return image;
}
} // namespace

TEST_F (Toolbars, EachBarHoldsTheButtonsOfItsSection)
{
    KRTMainToolbar presetBar;
    KRTBannerToolbar mainBanner (QZSectionMainBanner), advancedBanner (QZSectionAdvBanner);
    KRTTaskButtons strip;
    // Ids per bar: the preset bar has 4 to 11, the main banner 12 to 16, the advanced banner 17
    // and 18, and the strip 0, 2 and 3.
    EXPECT_EQ (idsOf (presetBar.buttons), (std::vector<int> { 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_EQ (idsOf (mainBanner.buttons), (std::vector<int> { 12, 13, 14, 15, 16 }));
    EXPECT_EQ (idsOf (advancedBanner.buttons), (std::vector<int> { 17, 18 }));
    EXPECT_EQ (idsOf (strip.buttons), (std::vector<int> { 0, 2, 3 }));
    // The bar's eight children are exactly its eight buttons.
    EXPECT_EQ (presetBar.getNumChildComponents(), 8);
    for (auto& [id, b] : presetBar.buttons)
    {
        EXPECT_EQ (b->getParentComponent(), &presetBar);
        EXPECT_TRUE (b->isVisible());
        EXPECT_FALSE (b->getWantsKeyboardFocus());
        EXPECT_EQ (b->stateCount, 2u);
    }

    // The zoom switch of a bar without zoom buttons does nothing.
    mainBanner.updateZoomEnable (true, true);
    // The main banner has no zoom buttons, so all of its values stay 0.
    for (auto& [id, b] : mainBanner.buttons)
        EXPECT_EQ (b->getValue(), 0u) << id;
}

TEST_F (Toolbars, ButtonsSitAtTheirTableRectanglesAndMoveWithTheirBar)
{
    KRTMainToolbar presetBar;
    KRTBannerToolbar mainBanner (QZSectionMainBanner), advancedBanner (QZSectionAdvBanner);
    presetBar.setBounds (QZ_PresetBar.toNearestInt());
    mainBanner.setBounds (QZ_MainBanner.toNearestInt());
    advancedBanner.setBounds (QZ_AdvBanner.toNearestInt());

    // These bounds are in bar coordinates.
    EXPECT_EQ (presetBar.getButton (QZTaskUndo)->getBounds(), juce::Rectangle<int> (5, 0, 25, 30));
    EXPECT_EQ (presetBar.getButton (QZTaskA)->getBounds(), juce::Rectangle<int> (478, 3, 21, 24));
    // Adding the bar's position to a button's bounds must give the table rectangle, so buttons are
    // placed relative to their bar.
    for (auto* bar : { (KRTToolbar*) &presetBar, (KRTToolbar*) &mainBanner, (KRTToolbar*) &advancedBanner })
        for (auto& [id, b] : bar->buttons)
            EXPECT_EQ (b->getBounds() + bar->getPosition(), QZ_TaskButtons.at (id).bounds.toNearestInt()) << id;

    // The advanced banner moves to the narrow window's right end as a whole.
    advancedBanner.setTopLeftPosition (330, 350);
    // After the move the buttons keep the same bounds within the bar.
    EXPECT_EQ (advancedBanner.getButton (QZTaskShrink)->getBounds(), juce::Rectangle<int> (226, 0, 20, 22));
    EXPECT_EQ (advancedBanner.getButton (QZTaskEnlarge)->getBounds(), juce::Rectangle<int> (246, 0, 20, 22));
}

TEST_F (Toolbars, Tooltips)
{
    KRTMainToolbar presetBar;
    KRTBannerToolbar mainBanner (QZSectionMainBanner), advancedBanner (QZSectionAdvBanner);
    KRTTaskButtons strip;
    const std::map<int, const char*> expected {
        { 0, "Advanced Controls" }, { 2, "Show Plugin Options" }, { 3, "Get Current Settings" },
        { 4, "Undo" }, { 5, "Redo" }, { 6, "Prev Preset" }, { 7, "Presets" }, { 8, "Next Preset" },
        { 9, "Toggle A/B" }, { 10, "Copy A to B" }, { 11, "Toggle A/B" }, { 12, "Preferences" },
        { 13, "Diagnostics" }, { 14, "Manual" }, { 15, "Language" }, { 16, "Settings URL" },
        { 17, "Enlarge Interface" }, { 18, "Shrink Interface" },
    };
    // With A current, the copy button's tip reads from A to B.
    presetBar.setABState (KRTParameterManager::A);
    std::map<int, juce::String> found;
    for (auto* bar : { (KRTToolbar*) &presetBar, (KRTToolbar*) &mainBanner, (KRTToolbar*) &advancedBanner })
        for (auto& [id, b] : bar->buttons)
            found[id] = b->tipText;
    for (auto& [id, b] : strip.buttons)
        found[id] = b->tipText;
    // The size check catches any button missing from or added to the expected list.
    ASSERT_EQ (found.size(), expected.size());
    for (const auto& [id, text] : expected)
        EXPECT_EQ (found[id], juce::String (text)) << id;
    // Neither lookup gives text. The copy button's tip checked above therefore does not come from
    // getStringForButton.
    EXPECT_EQ (presetBar.getStringForButton (QZTaskAdvancedPane), juce::String());
    EXPECT_EQ (presetBar.getStringForButton (QZTaskABCopy), juce::String());
}

TEST_F (Toolbars, GlyphsColoursAndClickBehaviour)
{
    KRTMainToolbar presetBar;
    KRTBannerToolbar mainBanner (QZSectionMainBanner), advancedBanner (QZSectionAdvBanner);
    // a is the accent with its alpha removed, so the cases can give it their own alpha, as in a |
    // 0x59000000u.
    const juce::uint32 a = accent().getARGB() & 0x00FFFFFFu;
    const juce::uint32 white = 0x00FFFFFFu;
    struct Case
    {
        int id;
        juce::juce_wchar glyph;
        juce::uint32 colour0, colour1; // text colour at value 0 and at value 1
        int style;
        bool cycles, offAtZero;
    };
    const Case cases[] = {
        { 4, 0xE110, a | 0x59000000u, accent().getARGB(), KRTTextButton::rectangle, false, true },
        { 5, 0xE111, a | 0x59000000u, accent().getARGB(), KRTTextButton::rectangle, false, true },
        { 6, 0xE80A, accent().getARGB(), accent().getARGB(), KRTTextButton::rectangle, false, false },
        { 8, 0xE80B, accent().getARGB(), accent().getARGB(), KRTTextButton::rectangle, false, false },
        { 9, 'A', a | 0x59000000u, accent().getARGB(), KRTTextButton::roundedRectangle, false, false },
        { 11, 'B', a | 0x59000000u, accent().getARGB(), KRTTextButton::roundedRectangle, false, false },
        { 12, 0xE104, white | 0x80000000u, white | 0x80000000u, KRTTextButton::roundedRectangle, true, false },
        { 13, 0xE11E, white | 0x80000000u, white | 0x80000000u, KRTTextButton::roundedRectangle, true, false },
        { 14, 0xE11B, white | 0x80000000u, white | 0x80000000u, KRTTextButton::roundedRectangle, false, false },
        { 15, 0xE11C, white | 0x80000000u, white | 0x80000000u, KRTTextButton::roundedRectangle, true, false },
        { 16, 0xE11D, white | 0x80000000u, white | 0x80000000u, KRTTextButton::roundedRectangle, false, false },
        { 17, 0xE23B, white | 0x40000000u, white | 0x80000000u, KRTTextButton::roundedRectangle, false, true },
        { 18, 0xE23A, white | 0x40000000u, white | 0x80000000u, KRTTextButton::roundedRectangle, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The id picks the bar: up to 11 the preset bar, up to 16 the main banner, and the
        // advanced banner after that.
        auto* bar = c.id <= 11 ? (KRTToolbar*) &presetBar : c.id <= 16 ? (KRTToolbar*) &mainBanner : (KRTToolbar*) &advancedBanner;
        auto& b = *bar->getButton ((QZTaskButtonId) c.id);
        b.setValue (0, false);
        EXPECT_EQ (shownRun (b).style.typeface, KRTSymbols);
        EXPECT_EQ (juce::String::fromUTF8 (shownRun (b).text.c_str()), juce::String::charToString (c.glyph));
        EXPECT_EQ (shownColour (b), c.colour0);
        EXPECT_EQ (b.painter->data.staged.style, c.style);
        EXPECT_EQ (b.cyclesOnClick, c.cycles);
        // Undo, redo, enlarge and shrink are the cases that ignore clicks at value 0. At value 1
        // every case takes clicks.
        EXPECT_EQ (clickable (b), ! c.offAtZero) << "a faint button ignores clicks";
        b.setValue (1, false);
        EXPECT_EQ (shownColour (b), c.colour1);
        EXPECT_TRUE (clickable (b));
    }

    // The undo and redo glyphs are larger than the letters, the preset arrows larger still.
    EXPECT_LT (shownRun (*presetBar.getButton (QZTaskUndo)).style.size, shownRun (*presetBar.getButton (QZTaskA)).style.size);
    EXPECT_LT (shownRun (*presetBar.getButton (QZTaskA)).style.size, shownRun (*presetBar.getButton (QZTaskNextPreset)).style.size);
    // The A button draws an outline. B's palette colour for the outline when on is the accent with
    // alpha 0x80.
    EXPECT_TRUE (presetBar.getButton (QZTaskA)->painter->data.staged.outline);
    EXPECT_EQ (presetBar.getButton (QZTaskB)->scaffold->findColorInPalette (KRTTextButton::outlineOn).getARGB(), a | 0x80000000u);
}

TEST_F (Toolbars, ABStateShowsTheCurrentSnapshotAndTheCopyDirection)
{
    KRTMainToolbar bar;
    struct Case
    {
        KRTParameterManager::ABState state;
        unsigned a, b;
        juce::juce_wchar copyGlyph;
        const char* copyTip;
    };
    for (const Case c : { Case { KRTParameterManager::A, 1, 0, 0xE207, "Copy A to B" },
                          Case { KRTParameterManager::B, 0, 1, 0xE208, "Copy B to A" },
                          Case { (KRTParameterManager::ABState) 7, 0, 1, 0xE208, "Copy B to A" },
                          Case { KRTParameterManager::A, 1, 0, 0xE207, "Copy A to B" } })
    {
        bar.setABState (c.state);
        EXPECT_EQ (bar.getButton (QZTaskA)->getValue(), c.a);
        EXPECT_EQ (bar.getButton (QZTaskB)->getValue(), c.b);
        const auto& copy = *bar.getButton (QZTaskABCopy);
        EXPECT_EQ (copy.tipText, juce::String (c.copyTip));
        EXPECT_EQ (juce::String::fromUTF8 (shownRun (copy).text.c_str()), juce::String::charToString (c.copyGlyph));
        // The copy glyph keeps the full accent whichever letter is current.
        EXPECT_EQ (shownColour (copy), accent().getARGB());
    }
}

TEST_F (Toolbars, UndoRedoAndZoomEnablement)
{
    KRTMainToolbar bar;
    KRTBannerToolbar banner (QZSectionAdvBanner);
    auto& undo = *bar.getButton (QZTaskUndo);
    auto& redo = *bar.getButton (QZTaskRedo);
    auto& enlarge = *banner.getButton (QZTaskEnlarge);
    auto& shrink = *banner.getButton (QZTaskShrink);
    // All four combinations are run, so each button's clickability is shown to follow its own flag
    // alone.
    for (const bool first : { false, true })
        for (const bool second : { false, true })
        {
            bar.updateUndoRedoEnable (first, second);
            EXPECT_EQ (undo.getValue(), first ? 1u : 0u);
            EXPECT_EQ (redo.getValue(), second ? 1u : 0u);
            EXPECT_EQ (clickable (undo), first);
            EXPECT_EQ (clickable (redo), second);
            banner.updateZoomEnable (first, second);
            EXPECT_EQ (clickable (enlarge), first);
            EXPECT_EQ (clickable (shrink), second);
        }
}

TEST_F (Toolbars, PresetNameAndModifiedMark)
{
    KRTMainToolbar bar;
    bar.setBounds (QZ_PresetBar.toNearestInt());
    auto& presets = *bar.getButton (QZTaskPresetName);
    const auto paragraphShown = [&presets] { return presets.painter->content.load()->paragraph; };
    // Let the construction's transition end.
    presets.painter->animations[0].running.store (false);

    // Passing false names the preset without starting the pulse.
    bar.setPresetName ("Broadcast -23", false);
    EXPECT_FALSE (presets.painter->animations[0].running.load());
    const auto upright = paragraphShown();
    ASSERT_NE (upright, nullptr);
    // The paragraph is laid out as soon as the name is set, at a width of 364 less 20.
    EXPECT_TRUE (upright->laidOut);
    EXPECT_EQ (upright->lastWidth, 364.0f - 20.0f);

    bar.setPresetDirty (true);
    EXPECT_TRUE (bar.isPresetDirty());
    EXPECT_EQ (bar.getPresetName(), juce::String ("Broadcast -23"));
    const auto slanted = paragraphShown();
    // Marking the preset modified builds a new paragraph instead of changing the shown one.
    EXPECT_NE (slanted, upright);
    EXPECT_FALSE (presets.painter->animations[0].running.load()) << "the mark does not pulse";
    EXPECT_NE (slanted->paragraph->getMaxIntrinsicWidth(), upright->paragraph->getMaxIntrinsicWidth())
        << "the slanted face is narrower";

    bar.setPresetDirty (false);
    // Clearing the mark brings back a paragraph as wide as the upright one.
    EXPECT_EQ (paragraphShown()->paragraph->getMaxIntrinsicWidth(), upright->paragraph->getMaxIntrinsicWidth());

    bar.setPresetName ("Streaming -14", true);
    EXPECT_TRUE (presets.painter->animations[0].running.load()) << "a new selection pulses";

    // While the preset view is open the button is at 1; a preset chosen there
    // is still named when it closes.
    presets.setValue (1, false);
    bar.setPresetName ("Cinema", false);
    presets.setValue (0, false);
    EXPECT_EQ (paragraphShown(), presets.painter->content.load()->paragraph);
    const auto closed = paragraphShown();
    presets.setValue (1, false);
    EXPECT_EQ (paragraphShown(), closed);
}

TEST_F (Toolbars, DarkModeRecoloursEveryGlyphAndKeepsValues)
{
    KRTMainToolbar bar;
    bar.setBounds (QZ_PresetBar.toNearestInt());
    bar.setABState (KRTParameterManager::B);
    bar.updateUndoRedoEnable (true, false);
    bar.setPresetDirty (true);
    bar.setPresetName ("Night", false);
    const auto lightAccent = accent().getARGB();
    EXPECT_EQ (shownColour (*bar.getButton (QZTaskNextPreset)), lightAccent);

    lookAndFeel->lookAndFeel.setDarkMode (KRTUserPrefs::DarkMode::On);
    // The bar recolours only on a look-and-feel change, so the theme switch alone is not enough.
    bar.sendLookAndFeelChange();
    const auto darkAccent = accent().getARGB();
    ASSERT_NE (darkAccent, lightAccent);
    for (const auto id : { QZTaskUndo, QZTaskPreviousPreset, QZTaskNextPreset, QZTaskB, QZTaskABCopy })
        EXPECT_EQ (shownColour (*bar.getButton (id)) | 0xFF000000u, darkAccent | 0xFF000000u) << id;
    // Values, tip, name and mark all survive the recolouring.
    EXPECT_EQ (bar.getButton (QZTaskA)->getValue(), 0u);
    EXPECT_EQ (bar.getButton (QZTaskB)->getValue(), 1u);
    EXPECT_EQ (bar.getButton (QZTaskUndo)->getValue(), 1u);
    EXPECT_EQ (bar.getButton (QZTaskRedo)->getValue(), 0u);
    EXPECT_EQ (bar.getButton (QZTaskABCopy)->tipText, juce::String ("Copy B to A"));
    EXPECT_EQ (bar.getPresetName(), juce::String ("Night"));
    EXPECT_TRUE (bar.isPresetDirty());
    EXPECT_NE (bar.getButton (QZTaskPresetName)->painter->content.load()->paragraph, nullptr);
}

TEST_F (Toolbars, TaskButtonStrip)
{
    KRTTaskButtons strip;
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (538, 0, 62, 372));
    bool self = true, children = false;
    // The strip takes no clicks itself but lets its buttons take them.
    strip.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    // getComponentAt finds nothing in a component that is not visible, so the strip is shown
    // first.
    strip.setVisible (true);
    EXPECT_EQ (strip.getComponentAt (30, 150), nullptr) << "a click beside the buttons goes through";
    // The point 30, 240 lies inside the advanced-pane button at 11, 228, size 40 x 40.
    EXPECT_EQ (strip.getComponentAt (30, 240), strip.getButton (QZTaskAdvancedPane));

    struct Case
    {
        QZTaskButtonId id;
        juce::Rectangle<int> bounds;
        KRTTypeface typeface;
        const char* text;
        unsigned states;
        bool cycles, hand;
    };
    for (const Case c : { Case { QZTaskAdvancedPane, { 11, 228, 40, 40 }, KRTSymbols, "\xee\x84\x98", 2, true, false },
                          Case { QZTaskPluginMenu, { 4, 310, 54, 38 }, KRTPluginSymbols, "D", 1, false, true },
                          Case { QZTaskProductPage, { 0, 0, 62, 62 }, KRTPluginSymbols, "A", 1, false, true } })
    {
        SCOPED_TRACE (c.id);
        const auto& b = *strip.getButton (c.id);
        EXPECT_EQ (b.getBounds(), c.bounds);
        EXPECT_EQ (shownRun (b).style.typeface, c.typeface);
        EXPECT_EQ (shownRun (b).text, c.text);
        EXPECT_EQ (shownColour (b), 0xFFFFFFFFu);
        EXPECT_EQ (b.stateCount, c.states);
        EXPECT_EQ (b.cyclesOnClick, c.cycles);
        EXPECT_EQ (b.handCursor, c.hand);
        EXPECT_FALSE (b.getWantsKeyboardFocus());
        EXPECT_FALSE (b.painter->data.staged.dropShadow);
    }
    // The glyph sizes come from the table: 26, 46 and 62 points.
    const float advanced = shownRun (*strip.getButton (QZTaskAdvancedPane)).style.size;
    const float options = shownRun (*strip.getButton (QZTaskPluginMenu)).style.size;
    const float settings = shownRun (*strip.getButton (QZTaskProductPage)).style.size;
    // The sizes are checked by their differences: 46 less 26 is 20, and 62 less 46 is 16.
    EXPECT_FLOAT_EQ (options - advanced, 20.0f);
    EXPECT_FLOAT_EQ (settings - options, 16.0f);

    strip.setButtonValue (QZTaskAdvancedPane, 1);
    EXPECT_EQ (strip.getButton (QZTaskAdvancedPane)->getValue(), 1u);
    // No button has id 1, so the call changes nothing.
    strip.setButtonValue ((QZTaskButtonId) 1, 1); // no such button: nothing
    EXPECT_FALSE (strip.update (true));
}

TEST_F (Toolbars, Pictures)
{
    const UiPictures pictures ("toolbars");
    for (const bool dark : { false, true })
    {
        // The theme is set before the bars are built, so they take its colours from the start.
        lookAndFeel->lookAndFeel.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
        KRTMainToolbar presetBar;
        KRTBannerToolbar mainBanner (QZSectionMainBanner), advancedBanner (QZSectionAdvBanner);
        KRTTaskButtons strip;
        presetBar.setBounds (QZ_PresetBar.toNearestInt());
        mainBanner.setBounds (QZ_MainBanner.toNearestInt());
        advancedBanner.setBounds (QZ_AdvBanner.toNearestInt());
        presetBar.setABState (KRTParameterManager::A);
        // Undo is full and redo faint, which the brightness checks below rely on.
        presetBar.updateUndoRedoEnable (true, false);
        presetBar.setPresetDirty (true);
        presetBar.setPresetName ("Streaming -14 LUFS", false);
        advancedBanner.updateZoomEnable (true, false);
        strip.setButtonValue (QZTaskAdvancedPane, 1);

        for (const float scale : { 1.0f, 2.0f })
        {
            const auto image = drawWindow ({ &presetBar, &mainBanner, &advancedBanner, &strip }, dark, scale);
            // Files are named by theme and scale, such as light-1x and dark-2x.
            pictures.write (juce::String (dark ? "dark-" : "light-") + juce::String ((int) scale) + "x", image);

            // The redo glyph is faint, the undo glyph full: compare the
            // darkest (light theme) or brightest (dark theme) pixel of each.
            const auto extreme = [&image, scale, dark] (QZTaskButtonId id) {
                const auto r = (QZ_TaskButtons.at (id).bounds * scale).toNearestInt();
                float best = dark ? 0.0f : 1.0f;
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    for (int x = r.getX(); x < r.getRight(); ++x)
                    {
                        const float v = image.getPixelAt (x, y).getBrightness();
                        best = dark ? std::max (best, v) : std::min (best, v);
                    }
                return best;
            };
            // Pixel 1, 1 is taken as a sample of the background.
            const float background = image.getPixelAt (1, 1).getBrightness();
            const float undo = std::abs (extreme (QZTaskUndo) - background);
            const float redo = std::abs (extreme (QZTaskRedo) - background);
            // The faint glyph must differ from the background by more than 0.05, and the full one
            // by at least 0.2 more than the faint one.
            EXPECT_GT (redo, 0.05f) << "the faint glyph is drawn";
            EXPECT_GT (undo, redo + 0.2f) << "the full glyph stands out more";
            EXPECT_GT (std::abs (extreme (QZTaskPresetName) - background), 0.3f) << "the name is drawn";
        }
    }
}
