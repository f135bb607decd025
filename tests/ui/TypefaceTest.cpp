// Typefaces by id, the text font's identity, text styles and the paragraph
// font collection.
#include "ui/KRTTextStyle.h"
#include "ui/KRTTypeface.h"

#include "include/core/SkFontMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Family name of t, or an empty string when t is null.
std::string family(const sk_sp<SkTypeface>& t)
{
    SkString name;
    if (t) t->getFamilyName(&name);
    return name.c_str();
}

// Value of the variation axis tagged a, b, c, d, or -1000 when t is null or the axis is not among
// the first four coordinates; at most four slots are read even if the typeface reports more axes.
float axis(const sk_sp<SkTypeface>& t, char a, char b, char c, char d)
{
    SkFontArguments::VariationPosition::Coordinate coords[4];
    const int n = t ? t->getVariationDesignPosition(coords, 4) : 0;
    for (int i = 0; i < n && i < 4; ++i)
        if (coords[i].axis == SkSetFourByteTag(a, b, c, d)) return coords[i].value;
    return -1000;
}
} // namespace

TEST(Typeface, IdsOutsideTheSetAreServedAsTheRegularText)
{
    const sk_sp<SkTypeface> regular = KRTTypefaceFind(KRTTextRegular);
    ASSERT_TRUE(regular);
    // Ids -1 and 11 fall outside the set and return the very object of the regular text, compared
    // by pointer.
    EXPECT_EQ(KRTTypefaceFind(KRTTypeface(-1)).get(), regular.get());
    EXPECT_EQ(KRTTypefaceFind(KRTTypeface(11)).get(), regular.get());
    // The regular text is a variable instance at weight 600, width 90 and no slant.
    EXPECT_EQ(axis(regular, 'w', 'g', 'h', 't'), 600);
    EXPECT_EQ(axis(regular, 'w', 'd', 't', 'h'), 90);
    EXPECT_EQ(axis(regular, 's', 'l', 'n', 't'), 0);
}

TEST(Typeface, SymbolIdsShareOneObjectAndTheProductFontIsSeparate)
{
    const sk_sp<SkTypeface> symbols = KRTTypefaceFind(KRTSymbols);
    ASSERT_TRUE(symbols);
    // Both number ids resolve to the symbol typeface object itself, not to a separate instance.
    EXPECT_EQ(KRTTypefaceFind(KRTNumbers).get(), symbols.get());
    EXPECT_EQ(KRTTypefaceFind(KRTNumbersNarrow).get(), symbols.get());
    const std::string symbolFamily = family(symbols);
    // Either of the two family names is accepted for the shared symbol typeface.
    EXPECT_TRUE(symbolFamily == "Tlm Numbers" || symbolFamily == "Tlm Symbols") << symbolFamily;
    const sk_sp<SkTypeface> product = KRTTypefaceFind(KRTPluginSymbols);
    ASSERT_TRUE(product);
    EXPECT_NE(product.get(), symbols.get());
    EXPECT_EQ(family(product), "Quarvel Symbols");
    // A nonzero glyph id shows the character is covered, 0 being the missing glyph; 0x2714 is the
    // Unicode heavy check mark.
    EXPECT_NE(product->unicharToGlyph('A'), 0);
    EXPECT_NE(symbols->unicharToGlyph(0x2714), 0);
}

TEST(Typeface, TextFontIsInterWithAnEmptyXdgDataFolder)
{
    // Before anything asks fontconfig: no user fonts at all.
    const auto empty = std::filesystem::temp_directory_path() / "tlm-empty-xdg-data";
    // create_directories succeeds quietly when the folder already exists, so the test can run
    // again.
    std::filesystem::create_directories(empty);
    // The last argument 1 overwrites any XDG_DATA_HOME already set in the environment.
    setenv("XDG_DATA_HOME", empty.c_str(), 1);
    for (KRTTypeface id : {KRTTextRegular, KRTTextItalic, KRTTextBold, KRTTextBoldNarrow, KRTTextBoldNumbers,
                           KRTTextNarrowest, KRTTextTableNumbers})
        EXPECT_EQ(family(KRTTypefaceFind(id)), "Inter") << int(id);
    // Each variant keeps its own axis values: weight 550 for table numbers, slant -10 for italic,
    // width 50 for bold numbers.
    EXPECT_EQ(axis(KRTTypefaceFind(KRTTextTableNumbers), 'w', 'g', 'h', 't'), 550);
    EXPECT_EQ(axis(KRTTypefaceFind(KRTTextItalic), 's', 'l', 'n', 't'), -10);
    EXPECT_EQ(axis(KRTTypefaceFind(KRTTextBoldNumbers), 'w', 'd', 't', 'h'), 50);
    // The italic instance reports italic slant in its style as well as on its slnt axis.
    EXPECT_EQ(KRTTypefaceFind(KRTTextItalic)->fontStyle().slant(), SkFontStyle::kItalic_Slant);
}

TEST(Typeface, MissingTextFontFileGivesNoTypefaceAndTextStillDraws)
{
    sk_sp<SkTypeface> missing;
    EXPECT_NO_THROW(missing = KRTMakeTextTypeface("/nonexistent/.assets/.textv.1", 600, 90, 0));
    EXPECT_FALSE(missing);
    // A style whose typeface is empty keeps the default typeface, which measures.
    SkFont font;
    font.setSize(20);
    // A default SkFont has no typeface set; Skia then draws with its default typeface, which still
    // measures "Hello" at over 20 units at size 20 and gives an outline for 'H'.
    EXPECT_FALSE(font.getTypeface());
    EXPECT_GT(font.measureText("Hello", 5, SkTextEncoding::kUTF8), 20.0f);
    SkPath path;
    EXPECT_TRUE(font.getPath(font.unicharToGlyph('H'), &path));
}

TEST(Typeface, AliasesAndTheFontCollection)
{
    // The narrow bold keeps its own alias; table numbers and any out-of-set id are served under
    // the regular alias.
    EXPECT_STREQ(KRTTypefaceAlias(KRTTextBoldNarrow), "KRTTextBoldNarrow");
    EXPECT_STREQ(KRTTypefaceAlias(KRTTextTableNumbers), "KRTTextRegular");
    EXPECT_STREQ(KRTTypefaceAlias(KRTTypeface(-3)), "KRTTextRegular");

    const auto fonts = GlobalFontCollection();
    ASSERT_TRUE(fonts);
    // Every call returns the same collection object.
    EXPECT_EQ(GlobalFontCollection().get(), fonts.get());
    // Each alias finds exactly one typeface, the same object KRTTypefaceFind returns for that id.
    const auto numbers = fonts->findTypefaces({SkString("KRTNumbers")}, SkFontStyle());
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].get(), KRTTypefaceFind(KRTNumbers).get());
    const auto bold = fonts->findTypefaces({SkString("KRTTextBold")}, SkFontStyle());
    ASSERT_EQ(bold.size(), 1u);
    EXPECT_EQ(bold[0].get(), KRTTypefaceFind(KRTTextBold).get());
    // Id 10 has no alias; a name nobody has finds nothing (no silent substitute).
    EXPECT_TRUE(fonts->findTypefaces({SkString("KRTTextTableNumbers")}, SkFontStyle()).empty());
}

TEST(TextStyle, FontOfAStyle)
{
    // Fields in order: typeface, size, colour, alignment.
    const KRTTextStyle style{KRTTextBold, 17, 0xFFFFFFFF, KRTAlignLeft};
    const SkFont font = style.getFont();
    EXPECT_EQ(font.getTypeface(), KRTTypefaceFind(KRTTextBold).get());
    EXPECT_EQ(font.getSize(), 17);
    // Text is drawn with subpixel antialiasing and subpixel positioning, unhinted, with no
    // horizontal scale or skew.
    EXPECT_EQ(font.getEdging(), SkFont::Edging::kSubpixelAntiAlias);
    EXPECT_EQ(font.getHinting(), SkFontHinting::kNone);
    EXPECT_TRUE(font.isSubpixel());
    EXPECT_EQ(font.getScaleX(), 1);
    EXPECT_EQ(font.getSkewX(), 0);
}

TEST(TextStyle, OrderingComparesFieldsInTurnWithColourUnsigned)
{
    struct Case
    {
        KRTTextStyle a, b;
        bool less;
    };
    // Fields compare in turn: Regular sorts before Italic even at size 30 against 10; -1 sorts
    // before Regular; 0x01000000 sorts before 0xFF000000, which as a signed 32-bit value would be
    // negative and come first; Left before Right; size 9.5 before 10 whatever follows; equal
    // styles are not less.
    const Case cases[] = {
        {{KRTTextRegular, 30, 0, KRTAlignLeft}, {KRTTextItalic, 10, 0, KRTAlignLeft}, true},
        {{KRTTextItalic, 10, 0, KRTAlignLeft}, {KRTTextRegular, 30, 0, KRTAlignLeft}, false},
        {{KRTTypeface(-1), 10, 0, KRTAlignLeft}, {KRTTextRegular, 10, 0, KRTAlignLeft}, true},
        {{KRTTextItalic, 10, 0x01000000, KRTAlignLeft}, {KRTTextItalic, 10, 0xFF000000, KRTAlignLeft}, true},
        {{KRTTextItalic, 10, 0xFF000000, KRTAlignLeft}, {KRTTextItalic, 10, 0x01000000, KRTAlignLeft}, false},
        {{KRTTextItalic, 10, 5, KRTAlignLeft}, {KRTTextItalic, 10, 5, KRTAlignRight}, true},
        {{KRTTextItalic, 9.5f, 9, KRTAlignRight}, {KRTTextItalic, 10, 5, KRTAlignLeft}, true},
        {{KRTTextItalic, 10, 5, KRTAlignLeft}, {KRTTextItalic, 10, 5, KRTAlignLeft}, false},
    };
    // The failure message prints only the first style's fields.
    for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.less) << c.a.typeface << " " << c.a.size << " " << c.a.colour;
}
