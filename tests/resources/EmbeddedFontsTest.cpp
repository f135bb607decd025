// The embedded fonts as the text engine will see them: their names and
// tables, every character the window draws mapped to a real outline, icons
// centred where the drawing code centres them, and the figure features.
#include "resources/EmbeddedFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{
/** One FreeType face over an embedded font's bytes, used in place. */
class Face
{
public:
    // Initialises a private FreeType library and opens the font's bytes in place, without copying
    // them; if either step fails mFace stays null, which every test checks through get() before
    // using the face.
    explicit Face(const EmbeddedFont& font)
    {
        if (FT_Init_FreeType(&mLibrary) == 0)
            FT_New_Memory_Face(mLibrary, font.data, static_cast<FT_Long>(font.size), 0, &mFace);
    }
    // Frees the face before the library that owns it, and each one only if it was created, so a
    // failed constructor leaves nothing to release.
    ~Face()
    {
        if (mFace != nullptr)
            FT_Done_Face(mFace);
        if (mLibrary != nullptr)
            FT_Done_FreeType(mLibrary);
    }
    // Copying is deleted because the destructor frees both handles, so two copies would release
    // them twice.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face get() const { return mFace; }

    /** The Windows Unicode name record `id`, or "" when there is none. */
    std::string name(unsigned id) const
    {
        // Walks every name record and keeps only Windows Unicode records with the wanted id; the
        // first match wins.
        for (FT_UInt i = 0, n = FT_Get_Sfnt_Name_Count(mFace); i < n; ++i)
        {
            FT_SfntName record;
            if (FT_Get_Sfnt_Name(mFace, i, &record) != 0 || record.name_id != id
                || record.platform_id != TT_PLATFORM_MICROSOFT || record.encoding_id != TT_MS_ID_UNICODE_CS)
                continue;
            // Takes the low byte of each two-byte UTF-16BE unit, so a record with string_len 6
            // gives three characters; a trailing odd byte is dropped by the k + 1 bound.
            std::string text; // UTF-16BE; our names are ASCII
            for (FT_UInt k = 0; k + 1 < record.string_len; k += 2)
                text += static_cast<char>(record.string[k + 1]);
            return text;
        }
        return {};
    }

    /** Every code point of the character map. */
    std::set<std::uint32_t> codePoints() const
    {
        std::set<std::uint32_t> codes;
        FT_UInt glyph = 0;
        // FreeType returns glyph index 0 once the map is exhausted, so the loop stops there, and a
        // font with an empty map gives an empty set.
        for (FT_ULong c = FT_Get_First_Char(mFace, &glyph); glyph != 0; c = FT_Get_Next_Char(mFace, c, &glyph))
            codes.insert(static_cast<std::uint32_t>(c));
        return codes;
    }

    /** Outline points of the glyph of `code` in font units; -1 when unmapped. */
    int outlinePoints(std::uint32_t code) const
    {
        // Glyph 0 means the code is unmapped; FT_LOAD_NO_SCALE keeps the points in font units
        // without hinting, so the count does not depend on a size.
        const FT_UInt glyph = FT_Get_Char_Index(mFace, code);
        if (glyph == 0 || FT_Load_Glyph(mFace, glyph, FT_LOAD_NO_SCALE) != 0)
            return -1;
        return mFace->glyph->outline.n_points;
    }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

/** Table tags of an sfnt file, read from its table directory. */
std::set<std::string> tableTags(const EmbeddedFont& font)
{
    std::set<std::string> tags;
    // The table count is the big-endian 16-bit value at bytes 4 and 5 of the 12-byte header; each
    // 16-byte record after it starts with its 4-byte tag.
    const unsigned count = (font.data[4] << 8) | font.data[5];
    // The second bound stops before a record would run past the data: with 11 tables the directory
    // must reach 12 + 16 * 11 = 188 bytes.
    for (unsigned i = 0; i < count && 12 + 16 * (i + 1) <= font.size; ++i)
        tags.emplace(reinterpret_cast<const char*>(font.data) + 12 + 16 * i, 4);
    return tags;
}

std::string sfntVersion(const EmbeddedFont& font)
{
    // The first four header bytes, compared raw; callers assert the font is longer than 12 bytes
    // before reading them.
    return std::string(reinterpret_cast<const char*>(font.data), 4);
}

/** The code points the window draws in the symbol and numbers font. */
std::set<std::uint32_t> symbolFontCodePoints()
{
    // Thirty single code points plus nine inclusive ranges holding 61 more give the 91 the
    // symbol-font test asserts; none of them overlap, so the set size is their sum.
    std::set<std::uint32_t> codes{0x20, 0x25, 0x2B, 0x49, 0x4F, 0x50, 0x58, 0x62, 0x64, 0x66, 0x69, 0x6B,
                                  0x6E, 0x6F, 0x74, 0x78, 0xB0, 0x2009, 0x2206, 0x266D, 0x266F, 0x2714,
                                  0xE100, 0xE104, 0xE207, 0xE208, 0xE23A, 0xE23B, 0xE906, 0xE907};
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x2D, 0x3A}, {0x41, 0x47}, {0x4B, 0x4D}, {0x52, 0x55}, {0xE110, 0xE115},
        {0xE118, 0xE11E}, {0xE202, 0xE204}, {0xE236, 0xE238}, {0xE800, 0xE80D}};
    for (const auto& [first, last] : ranges)
        for (std::uint32_t c = first; c <= last; ++c)
            codes.insert(c);
    return codes;
}

// Private-use code points that the centring test leaves out of its icons.
bool isUnitSign(std::uint32_t code) { return code >= 0xE800 && code <= 0xE809; }

/** Glyph ids and advances of `text` shaped with one feature on (or none). */
struct Shaped
{
    std::vector<unsigned> glyphs;
    std::vector<int> advances;
};

Shaped shape(const Face& face, const std::string& text, const char* feature)
{
    // Shaping reads metrics at the face's current size, so the size is set on every call: 1000 *
    // 64 in 26.6 fixed point at 72 dpi.
    FT_Set_Char_Size(face.get(), 0, 1000 * 64, 72, 72); // one unit a pixel
    // The HarfBuzz font takes its own reference to the FreeType face and drops it in
    // hb_font_destroy, so Face still owns the face.
    hb_font_t* font = hb_ft_font_create_referenced(face.get());
    hb_buffer_t* buffer = hb_buffer_create();
    // Length -1 reads up to the terminator; guessing then sets direction, script and language from
    // the text, which hb_shape needs.
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[1];
    unsigned featureCount = 0;
    // A feature string that fails to parse leaves featureCount at 0, so the text is shaped as if
    // no feature had been asked for.
    if (feature != nullptr && hb_feature_from_string(feature, -1, &features[0]))
        featureCount = 1;
    hb_shape(font, buffer, features, featureCount);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    // After hb_shape each info's codepoint field holds a glyph id, not a character; both arrays
    // have the same length n.
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    Shaped shaped;
    for (unsigned i = 0; i < n; ++i)
    {
        shaped.glyphs.push_back(info[i].codepoint);
        shaped.advances.push_back(pos[i].x_advance);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return shaped;
}

const std::string kFigures = "0123456789";
const std::string kSigns = "+-./:%";

TEST(EmbeddedFonts, NamesTablesAndOutlineFormat)
{
    struct Case
    {
        const EmbeddedFont& font;
        const char* version;
        const char* postscript;
        std::set<std::string> tables;
        std::vector<std::pair<unsigned, std::string>> names;
    };
    const Case cases[] = {
        {EmbeddedFonts::tlmNumbersCompressed,
         "\x00\x01\x00\x00",
         "TlmSymbols-Regular",
         {"GSUB", "OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"},
         {{1, "Tlm Symbols"}, {2, "Regular"}, {6, "TlmSymbols-Regular"}, {16, "Tlm Numbers"},
          {17, "Compressed Regular"}}},
        {EmbeddedFonts::tlmPluginSymbols,
         "OTTO",
         "QuarvelSymbols-Regular",
         {"CFF ", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"},
         {{1, "Quarvel Symbols"}, {2, "Regular"}, {6, "QuarvelSymbols-Regular"}, {16, ""}}},
    };
    for (const Case& c : cases)
    {
        // The header must be there before sfntVersion and tableTags read its bytes without a size
        // check.
        ASSERT_GT(c.font.size, 12u);
        EXPECT_EQ(sfntVersion(c.font), std::string(c.version, 4));
        EXPECT_EQ(tableTags(c.font), c.tables);
        Face face(c.font);
        ASSERT_NE(face.get(), nullptr);
        // An expected empty string asserts that no Windows Unicode record with that id exists,
        // since name() returns an empty string then.
        for (const auto& [id, expected] : c.names)
            EXPECT_EQ(face.name(id), expected) << "name " << id;
        EXPECT_STREQ(FT_Get_Postscript_Name(face.get()), c.postscript);
    }
}

TEST(EmbeddedFonts, SymbolFontMapsExactlyTheDrawnCharactersToOutlines)
{
    Face face(EmbeddedFonts::tlmNumbersCompressed);
    ASSERT_NE(face.get(), nullptr);
    const auto expected = symbolFontCodePoints();
    ASSERT_EQ(expected.size(), 91u);
    // Equality rather than inclusion, so an extra mapped character fails just as a missing one
    // does.
    EXPECT_EQ(face.codePoints(), expected);
    for (std::uint32_t code : expected)
    {
        if (code == 0x20 || code == 0x2009)
            continue; // the spaces are empty by nature
        // More than two outline points rules out an empty or placeholder glyph for every drawn
        // character.
        EXPECT_GT(face.outlinePoints(code), 2) << std::hex << "U+" << code;
    }
    // The spaces still take room.
    for (std::uint32_t code : {0x20u, 0x2009u})
    {
        ASSERT_EQ(FT_Load_Char(face.get(), code, FT_LOAD_NO_SCALE), 0);
        EXPECT_GT(face.get()->glyph->advance.x, 0);
    }
}

TEST(EmbeddedFonts, ProductFontMapsTheLettersAToFToOutlines)
{
    Face face(EmbeddedFonts::tlmPluginSymbols);
    ASSERT_NE(face.get(), nullptr);
    EXPECT_EQ(face.codePoints(), (std::set<std::uint32_t>{'A', 'B', 'C', 'D', 'E', 'F'}));
    for (std::uint32_t code = 'A'; code <= 'F'; ++code)
        EXPECT_GT(face.outlinePoints(code), 2) << static_cast<char>(code);
}

// The drawing code centres a symbol by half the cap height, so an icon whose
// ink is not centred there sits off-centre in its button.
TEST(EmbeddedFonts, IconsAreCentredOnHalfTheCapHeight)
{
    for (const EmbeddedFont* font : {&EmbeddedFonts::tlmNumbersCompressed, &EmbeddedFonts::tlmPluginSymbols})
    {
        Face face(*font);
        ASSERT_NE(face.get(), nullptr);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
        ASSERT_NE(os2, nullptr);
        // sCapHeight exists only from OS/2 version 2 on, so the version is checked before it is
        // read.
        ASSERT_GE(os2->version, 2);
        EXPECT_EQ(os2->sCapHeight, 700);
        // With cap height 700 the middle is 350, so each icon's box centre must lie within 290 to
        // 410 and its height be at most 900 font units.
        const double middle = os2->sCapHeight / 2.0;
        for (std::uint32_t code : face.codePoints())
        {
            // Every glyph of the plug-in font counts as an icon; in the numbers font only code
            // points from 0xE000 do, minus 0xE800 to 0xE809.
            const bool icon = font == &EmbeddedFonts::tlmPluginSymbols || (code >= 0xE000 && !isUnitSign(code));
            if (!icon)
                continue;
            ASSERT_EQ(FT_Load_Char(face.get(), code, FT_LOAD_NO_SCALE), 0);
            FT_BBox box;
            // The control box includes off-curve points, so it can be larger than the exact ink
            // bounds.
            FT_Outline_Get_CBox(&face.get()->glyph->outline, &box);
            EXPECT_NEAR((box.yMin + box.yMax) / 2.0, middle, 60.0) << std::hex << "U+" << code;
            EXPECT_LE(box.yMax - box.yMin, 900) << std::hex << "U+" << code;
        }
    }
}

TEST(EmbeddedFonts, TabularFiguresShareOneAdvanceAndDefaultFiguresDoNot)
{
    Face face(EmbeddedFonts::tlmNumbersCompressed);
    ASSERT_NE(face.get(), nullptr);
    const Shaped plain = shape(face, kFigures, nullptr);
    const Shaped tabular = shape(face, kFigures, "tnum");
    ASSERT_EQ(plain.advances.size(), kFigures.size());
    ASSERT_EQ(tabular.advances.size(), kFigures.size());
    // Default figures must differ in width, or the tnum check below would pass without the feature
    // doing anything.
    EXPECT_NE(*std::min_element(plain.advances.begin(), plain.advances.end()),
              *std::max_element(plain.advances.begin(), plain.advances.end()));
    for (int advance : tabular.advances)
        EXPECT_EQ(advance, tabular.advances[0]);
    EXPECT_GT(tabular.advances[0], 0);
}

TEST(EmbeddedFonts, StylisticSetOneSelectsNarrowFiguresAndSigns)
{
    Face face(EmbeddedFonts::tlmNumbersCompressed);
    ASSERT_NE(face.get(), nullptr);
    for (const std::string& text : {kFigures, kSigns})
    {
        const Shaped plain = shape(face, text, nullptr);
        const Shaped narrow = shape(face, text, "ss01");
        // One glyph per character keeps indices aligned with the plain shaping, so the two can be
        // compared position by position.
        ASSERT_EQ(narrow.glyphs.size(), text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            // Each figure and sign must switch to a different, mapped glyph whose advance is
            // smaller than its default one.
            EXPECT_NE(narrow.glyphs[i], plain.glyphs[i]) << text[i];
            EXPECT_NE(narrow.glyphs[i], 0u) << text[i];
            EXPECT_LT(narrow.advances[i], plain.advances[i]) << text[i];
        }
    }
}
} // namespace
