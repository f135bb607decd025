// The look-and-feel's fonts, control colours, pop-up menu rows and tooltips.
#include "ControlSupport.h"
#include "TextRaster.h"
#include "UiPictures.h"

#include "ui/KRTDrawableCustomComponent.h"
#include "ui/KRTLookAndFeelWrapper.h"

#include <gtest/gtest.h>

namespace
{
using Mode = KRTUserPrefs::DarkMode;

// Members are constructed in declaration order, so JUCE is initialised before the wrapper is
// obtained and lf is bound to it. TearDown returns the mode to Off so that no test leaves the dark
// palette switched on.
class MenuTooltipTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    KRTLookAndFeel& lf = shared->lookAndFeel;

    void TearDown() override { lf.setDarkMode (Mode::Off); }
};

juce::PopupMenu::Item menuItem (const juce::String& text)
{
    // Every helper item gets the non-zero id 1 and is otherwise a default item with the given
    // text.
    juce::PopupMenu::Item item (text);
    item.itemID = 1;
    return item;
}

// A row drawn straight onto a canvas, as the preset browser's headers are.
TextRaster drawRow (KRTLookAndFeel& lf, const juce::PopupMenu::Item& item, int width, int height, bool highlighted,
                    float scale = 1.0f)
{
    // The raster is sized in device pixels, rounded up, while the canvas scale keeps the row's
    // coordinates in logical pixels. For example, width 100 at scale 4 gives a 400 px wide raster.
    TextRaster r ((int) std::ceil ((float) width * scale), (int) std::ceil ((float) height * scale));
    r.canvas->scale (scale, scale);
    // Draws through the Skia path directly, with no JUCE Graphics context involved.
    lf.drawSkiaPopupMenuItem (r.canvas, { 0, 0, width, height }, highlighted, item, false);
    return r;
}

// The bounds, the Skia path and both fill fields all describe the same rectangle and colour, so
// the size and pixel checks read consistent data.
KRTDrawablePath filledRect (juce::Rectangle<float> r, SkColor colour)
{
    KRTDrawablePath item;
    item.bounds = r;
    item.path.addRect (SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight()));
    item.fillColour = colour;
    item.fill = juce::Colour (colour);
    return item;
}

std::uint32_t premultiplied (juce::Colour c)
{
    // getPixelARGB premultiplies the channels by alpha, giving the same form as the raw raster
    // words it is compared with.
    return c.getPixelARGB().getNativeARGB();
}
} // namespace

TEST_F (MenuTooltipTest, ValueFontByTextAndFlags)
{
    // Each case holds the text, the bold and symbols flags, and the expected family, height and
    // italic state.
    struct Case
    {
        const char* what;
        juce::String text;
        bool bold, symbols;
        const char* family;
        float height;
        bool italic;
    };
    // Digits and a plus sign pick the symbol family at height 21 even when bold. Private-use
    // characters, up to the last one, 0xF8FF, raise it to 36. Bold text uses the bold text family
    // at 19. Plain and empty text give the sans-serif placeholder in italic at 19.
    const Case cases[] = {
        { "a number", "-3.0", false, false, "Tlm Symbols", 21, false },
        { "a plus sign", "+1", true, false, "Tlm Symbols", 21, false },
        { "a digit even when bold", "7 dB", true, false, "Tlm Symbols", 21, false },
        { "a private-use glyph", juce::String::charToString (0xE100) + "x", false, false, "Tlm Symbols", 36, false },
        { "last private-use code point", juce::String::charToString (0xF8FF), false, false, "Tlm Symbols", 36, false },
        { "text with the symbols flag", "Auto", false, true, "Tlm Symbols", 21, false },
        { "bold text", "Auto", true, false, "Corvane Text Bold", 19, false },
        { "plain text", "Auto", false, false, "<Sans-Serif>", 19, true },
        { "empty text", "", false, false, "<Sans-Serif>", 19, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::Font f = lf.getFontForValueString (c.text, c.bold, c.symbols);
        EXPECT_EQ (f.getTypefaceName(), juce::String (c.family));
        EXPECT_FLOAT_EQ (f.getHeight(), c.height);
        EXPECT_EQ (f.isItalic(), c.italic);
        // No case returns a font with the bold flag set; the bold case is told apart only by its
        // family name.
        EXPECT_FALSE (f.isBold());
    }
}

TEST_F (MenuTooltipTest, ValueFontByParameterRow)
{
    struct Case
    {
        int valueFont, style, kind;
        const char* family;
        float height;
    };
    // valueFont 0 gives the numbers family, with style 10 switching it to super compressed. Font 1
    // gives the bold text family and font 2 gives symbols at 36. Style 7 with kind 3 or 7 gives
    // height 14, kind 3 or 7 with another style gives 18, kind 8 gives 24, and kind 13 stays at
    // 19.
    const Case cases[] = {
        { 0, 0, 0, "Tlm Numbers Compressed Regular", 21 },
        { 0, 10, 0, "Tlm Numbers Super Compressed Regular", 21 },
        { 1, 0, 1, "Corvane Text Bold", 19 },
        { 2, 0, 0, "Tlm Symbols", 36 },
        { 1, 7, 3, "Corvane Text Bold", 14 },
        { 1, 0, 3, "Corvane Text Bold", 18 },
        { 0, 7, 7, "Tlm Numbers Compressed Regular", 14 },
        { 1, 2, 7, "Corvane Text Bold", 18 },
        { 1, 7, 8, "Corvane Text Bold", 24 },
        { 1, 7, 13, "Corvane Text Bold", 19 },
    };
    // Row 1 is copied so that its fields can change without touching the global parameter table.
    QZParameter row = QZ_Parameters[1];
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "font " << c.valueFont << " style " << c.style << " kind " << c.kind);
        row.valueFont = c.valueFont;
        row.style = c.style;
        row.controlKind = c.kind;
        const juce::Font f = KRTLookAndFeel::getFontForValueString (row);
        EXPECT_EQ (f.getTypefaceName(), juce::String (c.family));
        EXPECT_FLOAT_EQ (f.getHeight(), c.height);
    }
    // Any other font number gives the framework's default font.
    row.valueFont = 5;
    // With font number 5 and kind 0, both the family and the height must equal those of a
    // default-constructed juce::Font.
    row.controlKind = 0;
    EXPECT_EQ (KRTLookAndFeel::getFontForValueString (row).getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_FLOAT_EQ (KRTLookAndFeel::getFontForValueString (row).getHeight(), juce::Font().getHeight());

    // The suffix font is the numbers family at 21 whatever the text, including empty text.
    EXPECT_EQ (lf.getFontForSuffixString ("dB").getTypefaceName(), "Tlm Numbers Compressed Regular");
    EXPECT_FLOAT_EQ (lf.getFontForSuffixString ("").getHeight(), 21.0f);
    // The popup menu font is the bold text family at height 17.
    EXPECT_EQ (lf.getPopupMenuFont().getTypefaceName(), "Corvane Text Bold");
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 17.0f);
    juce::TextButton button;
    // A button height of 20 gives a font height of 14, and 0 gives 0.1 rather than zero.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 20).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 0).getHeight(), 0.1f);
}

TEST_F (MenuTooltipTest, ThemeColourFollowsTheModeAndTheRow)
{
    // Row 1 of the product: (105, 77, 128) light, (131, 96, 159) dark.
    QZParameter row = QZ_Parameters[1];
    // The fixture starts in Auto, which here resolves to the light colour. A row with no hover
    // colour returns its main colour for hover as well.
    EXPECT_EQ (lf.getDarkMode(), Mode::Auto);
    EXPECT_EQ (lf.getThemeColor (row, QZThemeColorMain).getARGB(), 0xFF694D80u);
    EXPECT_EQ (lf.getThemeColor (row, QZThemeColorHover).getARGB(), 0xFF694D80u);
    lf.setDarkMode (Mode::On);
    EXPECT_EQ (lf.getThemeColor (row, QZThemeColorMain).getARGB(), 0xFF83609Fu);
    // With no secondary colour set, the secondary colour equals the main colour in dark mode.
    EXPECT_EQ (lf.getSecondaryColor (row).getARGB(), 0xFF83609Fu);

    // Once secondary colours are set, hover in dark mode takes the dark secondary (1, 2, 3). The
    // cast value 2 still yields the main colour, and getSecondaryColor keeps returning the main
    // colour.
    row.secondaryColor = TLMRGBColor { 1.5f, 0.0f, -0.2f }; // clamped channels
    row.secondaryColorDark = TLMRGB255 (1, 2, 3);
    EXPECT_EQ (lf.getThemeColor (row, QZThemeColorHover).getARGB(), 0xFF010203u);
    EXPECT_EQ (lf.getThemeColor (row, (QZThemeColor) 2).getARGB(), 0xFF83609Fu);
    EXPECT_EQ (lf.getSecondaryColor (row).getARGB(), 0xFF83609Fu);
    lf.setDarkMode (Mode::Off);
    // In light mode hover takes secondaryColor with each channel clamped to 0..1: 1.5 becomes 255,
    // 0 stays 0 and -0.2 becomes 0, giving 0xFFFF0000.
    EXPECT_EQ (lf.getThemeColor (row, QZThemeColorHover).getARGB(), 0xFFFF0000u);
}

TEST_F (MenuTooltipTest, RowMarginGrowsWithWidthUpToFive)
{
    // The text starts at 1 + margin + 14: a 40 px row has a 2 px margin, one
    // of 100 px or more 5 px, so the same text lands 3 px further right.
    const auto item = menuItem ("Hello");
    int left[3] {};
    const int widths[3] = { 40, 100, 200 };
    for (int i = 0; i < 3; ++i)
    {
        // Each row must show some ink; the assertion stops the run before positions are compared
        // otherwise.
        const TextRaster r = drawRow (lf, item, widths[i], 22, false);
        left[i] = r.ink().fLeft;
        ASSERT_GE (left[i], 0);
    }
    // The range 17..19 allows a pixel or two of glyph placement around the computed start 1 + 2 +
    // 14 = 17.
    EXPECT_GE (left[0], 17);
    EXPECT_LE (left[0], 19);
    EXPECT_EQ (left[1] - left[0], 3);
    // A 200 px row matches a 100 px row, because the margin stops growing at 5.
    EXPECT_EQ (left[2], left[1]);
}

TEST_F (MenuTooltipTest, DisabledRowHalvesTheTextAlphaRoundingHalvesToEven)
{
    // Drawn four times larger so that the letters have fully covered pixels.
    auto item = menuItem ("HHH");
    // Enabled text peaks at alpha 217. Disabled text gives 108: half of 217 is 108.5, and rounding
    // half to even gives 108.
    EXPECT_EQ (drawRow (lf, item, 100, 22, false, 4.0f).maxAlpha(), 217);
    item.isEnabled = false;
    EXPECT_EQ (drawRow (lf, item, 100, 22, false, 4.0f).maxAlpha(), 108);
    // A disabled row is never highlighted.
    const TextRaster r = drawRow (lf, item, 100, 22, true, 4.0f);
    // Highlighting a disabled row adds no fill: the text alpha stays 108 and the empty pixel at
    // (30, 10) stays 0.
    EXPECT_EQ (r.maxAlpha(), 108);
    EXPECT_EQ (r.pixels[(size_t) (10 * r.w + 30)], 0u);
}

TEST_F (MenuTooltipTest, HighlightFillsTheInnerRow)
{
    const auto item = menuItem ("Copy");
    // The highlight fills the row inset by one pixel. The corner (0, 0), the last line y = 21 and
    // the last column x = 99 stay clear, while (1, 1) and (98, 20) hold exactly the premultiplied
    // highlight colour.
    const TextRaster r = drawRow (lf, item, 100, 22, true);
    const std::uint32_t fill = premultiplied (lf.palette.getColor (juce::PopupMenu::highlightedBackgroundColourId));
    EXPECT_EQ (r.pixels[0], 0u);
    EXPECT_EQ (r.pixels[(size_t) (1 * r.w + 1)], fill);
    EXPECT_EQ (r.pixels[(size_t) (20 * r.w + 98)], fill);
    EXPECT_EQ (r.pixels[(size_t) (21 * r.w + 98)], 0u);
    EXPECT_EQ (r.pixels[(size_t) (10 * r.w + 99)], 0u);
}

TEST_F (MenuTooltipTest, TickAndSubMenuArrowSitInTheirColumns)
{
    // An empty label leaves the tick or the arrow as the only ink, so ink() measures it alone.
    auto item = menuItem ("");
    item.isTicked = true;
    const SkIRect tick = drawRow (lf, item, 200, 22, false).ink();
    ASSERT_GE (tick.fLeft, 0);
    EXPECT_GE (tick.fLeft, 4);   // (x1 - 2, ...) with x1 = 6
    EXPECT_LE (tick.fRight, 19); // ... to x1 + 14 - 2, give or take a pixel of ink

    item.isTicked = false;
    // A submenu holding only separators draws no arrow at all, giving max alpha 0; adding one real
    // item brings the arrow back.
    juce::PopupMenu onlySeparators;
    onlySeparators.addSeparator();
    item.subMenu = std::make_unique<juce::PopupMenu> (onlySeparators);
    EXPECT_EQ (drawRow (lf, item, 200, 22, false).maxAlpha(), 0);
    item.subMenu->addItem (2, "More");
    const SkIRect arrow = drawRow (lf, item, 200, 22, false).ink();
    ASSERT_GE (arrow.fLeft, 0);
    EXPECT_GE (arrow.fLeft, 180); // the rightmost 14 px of the 188 px inner row
    EXPECT_LE (arrow.fRight, 195);
}

TEST_F (MenuTooltipTest, IdealRowSizes)
{
    int w = 0, h = 0;
    // A separator measures 50 by 8 regardless of its text and of the standard height passed in.
    lf.getIdealPopupMenuItemSize ("A rather long separator text", true, 22, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 8);

    int shortW = 0, shortH = 0, longW = 0, longH = 0, headW = 0, headH = 0, emptyW = 0, emptyH = 0;
    lf.getIdealPopupMenuItemSize ("Cut", false, 22, shortW, shortH);
    lf.getIdealPopupMenuItemSize ("Select All Presets", false, 99, longW, longH);
    // The extra true argument requests the header form. It is drawn in bold, so it comes out wider
    // than the same text in a plain row and at least 3 px taller.
    lf.getIdealPopupMenuItemSize ("Select All Presets", false, 22, headW, headH, true);
    lf.getIdealPopupMenuItemSize ("", false, 22, emptyW, emptyH);
    EXPECT_GT (shortW, 30);
    EXPECT_GT (longW, shortW + 50);
    EXPECT_EQ (longH, shortH); // one line each; the standard height is not used
    EXPECT_GT (shortH, 4 + 14);
    EXPECT_GT (headW, longW); // bold is wider
    EXPECT_GE (headH, longH + 3);
    // Empty text gives 30 by 4, while one line of text adds more than 14 to the height.
    EXPECT_EQ (emptyW, 30);
    EXPECT_EQ (emptyH, 4);
}

TEST_F (MenuTooltipTest, TooltipStaysInsideItsParentNearEveryEdge)
{
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    const juce::String tip = "Resets the loudness meters";
    // In open space the box sits 8 px right of and 18 px below the mouse: (500, 400) gives (508,
    // 418).
    const auto middle = lf.getTooltipBounds (tip, { 500, 400 }, screen);
    EXPECT_EQ (middle.getPosition(), juce::Point<int> (508, 418));
    EXPECT_GT (middle.getWidth(), 100);
    EXPECT_GT (middle.getHeight(), 14);

    const auto corner = lf.getTooltipBounds (tip, { 1915, 1075 }, screen);
    // Near the bottom-right corner the box moves to end 8 px left of and above the mouse, keeping
    // its size.
    EXPECT_EQ (corner.getRight(), 1915 - 8);
    EXPECT_EQ (corner.getBottom(), 1075 - 8);
    EXPECT_EQ (corner.withZeroOrigin(), middle.withZeroOrigin());

    const juce::Rectangle<int> small (100, 50, 200, 60);
    const juce::String wide = "A tooltip wider than most of the area it is shown in";
    struct Case
    {
        const char* what;
        juce::Rectangle<int> parent;
        juce::String text;
        juce::Point<int> mouse;
    };
    // Every case must give a non-empty box fully inside the parent. This includes corners, a mouse
    // far outside the parent, flips past an edge, and text taller and wider than the parent.
    const Case cases[] = {
        { "top-left corner", screen, tip, { 0, 0 } },
        { "top-right corner", screen, tip, { 1919, 0 } },
        { "bottom-left corner", screen, tip, { 0, 1079 } },
        { "bottom-right corner", screen, tip, { 1919, 1079 } },
        { "mouse outside, above left", screen, tip, { -300, -300 } },
        { "mouse outside, below right", screen, tip, { 5000, 5000 } },
        { "flipped left past the left edge", { 0, 0, 320, 200 }, wide, { 200, 20 } },
        { "flipped up past the top edge", small, tip, { 150, 80 } },
        { "larger than the parent", small, wide + "\n" + wide + "\n" + wide, { 150, 60 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = lf.getTooltipBounds (c.text, c.mouse, c.parent);
        EXPECT_FALSE (r.isEmpty());
        EXPECT_TRUE (c.parent.contains (r)) << r.toString() << " in " << c.parent.toString();
    }
    // An empty text still gives a small box.
    EXPECT_EQ (lf.getTooltipBounds ("", { 10, 10 }, screen), juce::Rectangle<int> (18, 28, 10, 2));
}

TEST_F (MenuTooltipTest, RowsAndTooltipsThroughJuceGraphicsInBothThemesAndScales)
{
    UiPictures pictures ("menus");
    std::map<std::pair<bool, int>, juce::Image> rows;
    // Both themes are rendered at scales 1 and 2. rows keeps each menu image so that light and
    // dark at x1 can be compared after the loops.
    for (const bool dark : { false, true })
    {
        lf.setDarkMode (dark ? Mode::On : Mode::Off);
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << (dark ? "dark" : "light") << " x" << scale);
            const juce::Colour background = lf.palette.getColor (juce::PopupMenu::backgroundColourId);

            // A menu as JUCE paints it: each row in its own clip at its origin.
            juce::PopupMenu sub;
            sub.addItem (9, "Inside");
            std::vector<std::pair<juce::PopupMenu::Item, bool>> items;
            items.emplace_back (menuItem ("Cut"), false);
            items.emplace_back (menuItem ("Copy"), true);
            auto disabled = menuItem ("Paste");
            disabled.isEnabled = false;
            items.emplace_back (disabled, false);
            juce::PopupMenu::Item separator;
            separator.isSeparator = true;
            items.emplace_back (separator, false);
            auto ticked = menuItem ("Select All");
            ticked.isTicked = true;
            items.emplace_back (ticked, false);
            auto more = menuItem ("More");
            more.subMenu = std::make_unique<juce::PopupMenu> (sub);
            items.emplace_back (more, false);

            const int width = 160;
            // Six rows of 22 px are allocated, 132 px in all. The separator takes only 8, so the
            // rows fill 118 px and the last 14 px keep the background.
            juce::Image menu (juce::Image::ARGB, width * scale, 22 * 6 * scale, true);
            {
                juce::Graphics g (menu);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                g.fillAll (background);
                int y = 0;
                for (const auto& [item, highlighted] : items)
                {
                    // The separator's 8 px matches its ideal height. Each row gets its own saved
                    // state, origin and clip, so it draws at (0, 0) and cannot spill into its
                    // neighbours.
                    const int h = item.isSeparator ? 8 : 22;
                    juce::Graphics::ScopedSaveState state (g);
                    g.setOrigin (0, y);
                    g.reduceClipRegion (0, 0, width, h);
                    lf.drawPopupMenuItemWithOptions (g, { 0, 0, width, h }, highlighted, item, juce::PopupMenu::Options());
                    y += h;
                }
            }
            // The highlighted row's inner fill sits over the menu background.
            const juce::Colour expected = background.overlaidWith (lf.palette.getColor (juce::PopupMenu::highlightedBackgroundColourId));
            // The point (40, 42) lies in the second row, the highlighted Copy, near its lower
            // edge; red and blue are allowed 2 steps for blending.
            const juce::Colour seen = menu.getPixelAt (40 * scale, (22 + 20) * scale);
            EXPECT_NEAR (seen.getRed(), expected.getRed(), 2);
            EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 2);
            // x = 0 is outside the one-pixel highlight inset, so that pixel shows the plain
            // background.
            EXPECT_EQ (menu.getPixelAt (0, 22 * scale), background);
            rows[{ dark, scale }] = menu;
            pictures.write (juce::String ("menu-") + (dark ? "dark" : "light") + "-x" + juce::String (scale), menu);

            const juce::String tip = "Resets the loudness meters";
            // Only the size of these bounds is used; the image is drawn at its own origin.
            const auto bounds = lf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1000, 1000 });
            juce::Image tooltip (juce::Image::ARGB, bounds.getWidth() * scale, bounds.getHeight() * scale, true);
            {
                juce::Graphics g (tooltip);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                lf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
            }
            // The pixel at (1, 1) must be the tooltip background, and differsFrom checks that text
            // was drawn over it.
            EXPECT_EQ (tooltip.getPixelAt (1, 1), lf.palette.getColor (juce::TooltipWindow::backgroundColourId));
            EXPECT_TRUE (UiPictures::differsFrom (tooltip, tooltip.getPixelAt (1, 1)));
            pictures.write (juce::String ("tooltip-") + (dark ? "dark" : "light") + "-x" + juce::String (scale), tooltip);
        }
    }
    // Light and dark menus at scale 1 must not be pixel-identical.
    EXPECT_FALSE (UiPictures::same (rows[{ false, 1 }], rows[{ true, 1 }]));
}

TEST_F (MenuTooltipTest, DrawnRowSizeFollowsTheDrawingsUsableBounds)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Rectangle<float>> bounds;
        int width, height;
    };
    // Width is 16 plus the right edge rounded up: 2 + 10.5 = 12.5 gives 13, and 16 + 13 = 29.
    // Height is the bottom edge 3 + 7.2 = 10.2 rounded up to 11. Empty bounds, even at (40, 40),
    // are ignored, and no usable bounds gives 16 by 0.
    const Case cases[] = {
        { "no items", {}, 16, 0 },
        { "only empty bounds", { { 0, 0, 0, 0 }, { 5, 5, 0, 4 }, { 5, 5, 4, 0 } }, 16, 0 },
        { "one item", { { 2, 3, 10.5f, 7.2f } }, 29, 11 },
        { "empty ones skipped", { { 40, 40, 0, 9 }, { 2, 3, 10.5f, 7.2f }, { 1, 1, 4, 4 } }, 29, 11 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KRTDrawableComposite drawing;
        for (const auto& r : c.bounds)
            drawing.add (filledRect (r, 0xFFFF0000));
        KRTDrawableCustomComponent row (menuItem ("x"), drawing, drawing);
        // The outputs start at -1, so a size that is never written would show up.
        int w = -1, h = -1;
        row.getIdealSize (w, h);
        EXPECT_EQ (w, c.width);
        EXPECT_EQ (h, c.height);
    }
}

TEST_F (MenuTooltipTest, DrawnRowShowsTheHighlightedDrawingOverTheStandardRow)
{
    UiPictures pictures ("menus");
    KRTDrawableComposite normal, lit;
    normal.add (filledRect ({ 2, 4, 40, 14 }, 0xFFCC2200));
    lit.add (filledRect ({ 2, 4, 40, 14 }, 0xFF0044CC));
    KRTDrawableCustomComponent row (menuItem (""), normal, lit);
    // The row is 120 by 22 in logical pixels and is drawn at 2x into a 240 by 44 image.
    row.setSize (120, 22);
    const juce::Colour highlight = lf.palette.getColor (juce::PopupMenu::highlightedBackgroundColourId);
    for (const bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted ? "highlighted" : "normal");
        row.setHighlighted (highlighted);
        juce::Image image (juce::Image::ARGB, 240, 44, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            row.paint (g);
        }
        // Logical (30, 10) lies inside the drawing once it is shifted 16 px to span 18..58. It
        // therefore shows the opaque colour of the normal or the highlighted drawing.
        EXPECT_EQ (image.getPixelAt (2 * 30, 2 * 10), juce::Colour (highlighted ? 0xFF0044CCu : 0xFFCC2200u));
        // Translucent pixels come back from premultiplied storage within one
        // or two steps per channel.
        const auto looksLike = [] (juce::Colour seen, juce::Colour expected) {
            return seen.getAlpha() == expected.getAlpha() && std::abs (seen.getRed() - expected.getRed()) <= 2
                   && std::abs (seen.getGreen() - expected.getGreen()) <= 2 && std::abs (seen.getBlue() - expected.getBlue()) <= 2;
        };
        // Outside the drawing, the row shows the highlight fill when highlighted and transparent
        // pixels otherwise.
        const juce::Colour background = highlighted ? highlight : juce::Colour();
        EXPECT_TRUE (looksLike (image.getPixelAt (2 * 100, 2 * 10), background));
        // The drawing's left edge (2) lands 16 px further right.
        EXPECT_EQ (image.getPixelAt (2 * 18 + 1, 2 * 10).getAlpha(), 0xFF);
        EXPECT_TRUE (looksLike (image.getPixelAt (2 * 18 - 2, 2 * 10), background));
        pictures.write (juce::String ("drawn-row-") + (highlighted ? "highlighted" : "normal") + "-x2", image);
    }
}

TEST_F (MenuTooltipTest, ControlsAskTheLookAndFeelThroughTheirInterface)
{
    HostedProcessor host;
    // Target LUFS (numbers font), Meter Type, Measurement Window (kind 7),
    // Left Trim, Master On/Off (white in both themes).
    for (const unsigned index : { 1u, 5u, 10u, 24u, 0u })
    {
        SCOPED_TRACE (testing::Message() << "parameter " << index);
        const QZParameter& row = QZ_Parameters[index];
        // The control's look-and-feel, seen through the LookAndFeelMethods interface, must be lf
        // itself, so every call through methods reaches the same object.
        KRTControl control (host.parameter ((int) index), index, {});
        const auto* methods = dynamic_cast<const KRTControl::LookAndFeelMethods*> (&control.getLookAndFeel());
        ASSERT_EQ (methods, static_cast<const KRTControl::LookAndFeelMethods*> (&lf));

        // The font chosen for the control through the interface equals the row-based static
        // selection.
        const juce::Font font = methods->getFontForValueString ("-12.0", control, false, true);
        EXPECT_EQ (font, KRTLookAndFeel::getFontForValueString (row));
        EXPECT_EQ (methods->getFontForSuffixString ("LU").getTypefaceName(), "Tlm Numbers Compressed Regular");
        for (const bool dark : { false, true })
        {
            lf.setDarkMode (dark ? Mode::On : Mode::Off);
            // In both modes each interface call must agree with the row-based call, and every main
            // colour must be opaque.
            const juce::Colour expected = lf.getThemeColor (row, QZThemeColorMain);
            EXPECT_EQ (expected.getAlpha(), 0xFF);
            EXPECT_EQ (methods->getThemeColor (control, QZThemeColorMain), expected);
            EXPECT_EQ (methods->getThemeColor (control, QZThemeColorHover), expected); // no row has hover colours
            EXPECT_EQ (methods->getSecondaryColor (control), expected);
        }
    }
    // The loop ends with the mode On, so this checks row 0's white in the dark theme.
    EXPECT_EQ (lf.getThemeColor (QZ_Parameters[0], QZThemeColorMain).getARGB(), 0xFFFFFFFFu);
}
