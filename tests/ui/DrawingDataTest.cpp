// The drawing document reader: parsing, item shapes, styles, the overlay
// merge, and how drawables draw.
#include "QZDrawingData.h"
#include "QZDrawingJSON.h"
#include "skia/RasterFixture.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using json = nlohmann::json;

std::string gzip (const std::string& text)
{
    juce::MemoryOutputStream out;
    {
        // The compressor lives in its own block so that its destructor finishes the gzip stream
        // into out before the bytes are read below; reading inside the block could give an
        // unfinished stream.
        juce::GZIPCompressorOutputStream zipped (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        zipped.write (text.data(), text.size());
    }
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// Runs text through gzip first, because the parser only accepts gzipped JSON; this lets tests
// write plain JSON text.
json parseText (const std::string& text)
{
    const auto bytes = gzip (text);
    return QZDrawingJSON::parse (bytes.data(), bytes.size());
}

// A square item of side 10 at (x, y) in the given style.
json square (float x, float y, json style)
{
    // The five verbs match the four corner points; the path read from them has 5 verbs and 4
    // points, and bounds repeat the square as x, y, width, height.
    return { { "default", std::move (style) },
             { "sk_pts", { { x, y }, { x + 10, y }, { x + 10, y + 10 }, { x, y + 10 } } },
             { "sk_verbs", { 0, 1, 1, 1, 5 } },
             { "bounds", { x, y, 10, 10 } } };
}

// A style holding only a plain fill, kind "f", in the given ARGB colour.
json solid (std::uint32_t argb) { return { { "fill", { "f", argb } } }; }

// Points the asset folder at a fresh temporary folder for one test.
struct AssetFolder
{
    AssetFolder()
    {
        // The folder is named after the running test, so separate tests never share files;
        // iterations within one test reuse the same name.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() / ("tlm-drawing-" + std::string (info->name()));
        // Clears anything a crashed earlier run left behind, so stale overlay or pattern files
        // cannot leak into this test.
        std::filesystem::remove_all (root);
        std::filesystem::create_directories (root / "Tallowmere" / "v3.9.4");
        std::filesystem::create_directories (root / "Tallowmere" / ".assets");
        // The last argument 1 overwrites any value already set. The variable is not restored on
        // destruction, so it keeps pointing at this root after the folder is removed.
        setenv ("XDG_DATA_HOME", root.c_str(), 1);
    }
    // Removes the whole tree, including any overlay, pattern files or pipes the test created.
    ~AssetFolder() { std::filesystem::remove_all (root); }

    // Writes the bytes exactly as given; callers gzip them first when the overlay should be
    // readable.
    void writeOverlay (const std::string& bytes) const { write (QZDrawingJSON::overlayFile(), bytes); }
    static void write (const std::string& file, const std::string& bytes)
    {
        // Binary mode keeps the bytes unchanged. The temporary stream closes at the end of the
        // statement, so the file is complete when this returns. A failed open is silent.
        std::ofstream (file, std::ios::binary) << bytes;
    }

    std::filesystem::path root;
};

// A document with English names for two values of parameter 3.
json translations()
{
    // Parameter 3 has values 0 and 1, each with only an "en" list holding one square, filled
    // 0xFF0000FF and 0xFF00FF00. Later tests tell English from an overlay or a fallback by these
    // colours.
    return { { "param-string-translations",
               { { "3",
                   { { "0", { { "en", { square (0, 0, solid (0xFF0000FF)) } } } },
                     { "1", { { "en", { square (0, 0, solid (0xFF00FF00)) } } } } } } } } };
}

// Returns 0 for an empty composite so tests need not index into it. A transparent first fill also
// gives 0, so 0 alone does not prove emptiness.
SkColor firstColour (const KRTDrawableComposite& c) { return c.items.empty() ? 0 : c.items[0].fillColour; }
} // namespace

TEST(DrawingJSON, ParseGivesNullForAnythingButGzippedJson)
{
    // Valid JSON that is not compressed must be rejected, just as a null pointer with zero length
    // is.
    const std::string notGzip = "{\"bg\": []}";
    EXPECT_TRUE (QZDrawingJSON::parse (notGzip.data(), notGzip.size()).is_null());
    EXPECT_TRUE (QZDrawingJSON::parse (nullptr, 0).is_null());
    auto truncated = gzip ("{\"bg\": [1, 2, 3, 4, 5, 6, 7, 8, 9]}");
    // Halving the compressed bytes cuts the stream mid-way, so decompression yields an incomplete
    // document, which must read as null.
    truncated.resize (truncated.size() / 2);
    EXPECT_TRUE (QZDrawingJSON::parse (truncated.data(), truncated.size()).is_null());
    // Each of these is gzipped correctly but is not one complete JSON value: unclosed, commented,
    // two values, or empty.
    for (const char* text : { "{\"bg\": [", "// comment\n{}", "{} {}", "" })
        EXPECT_TRUE (parseText (text).is_null()) << text;
    EXPECT_EQ (parseText ("{\"bg\": [1]}"), json ({ { "bg", { 1 } } }));
}

TEST(DrawingJSON, ParseRejectsNestingThatWouldExhaustTheStack)
{
    // 100000 nested arrays must give null rather than recursing until the stack runs out.
    EXPECT_TRUE (parseText (std::string (100000, '[') + std::string (100000, ']')).is_null());
}

TEST(DrawingJSON, ChildNeverInsertsAndReadsMissingLevelsAsNull)
{
    const json doc = { { "a", { { "b", 1 } } }, { "list", { 1, 2 } } };
    EXPECT_EQ (QZDrawingJSON::child (QZDrawingJSON::child (doc, "a"), "b"), 1);
    EXPECT_TRUE (QZDrawingJSON::child (QZDrawingJSON::child (doc, "x"), "b").is_null());
    // Asking an array for a string key reads as null, even though "0" looks like an index.
    EXPECT_TRUE (QZDrawingJSON::child (doc["list"], "0").is_null());
    EXPECT_TRUE (QZDrawingJSON::child (json (3), "a").is_null());
    // child must add no key to the document, even for the missing "x".
    EXPECT_EQ (doc.size(), 2u);
}

TEST(DrawingData, ReadsFillStrokeShadowPathAndBounds)
{
    json item = square (2, 3, { { "fill", { "f", 0xFF112233u } }, { "stroke", { 0x80445566u, 1.5 } } });
    // "default" is the style key read from each item.
    const auto c = QZDrawingData::getDrawableComposite (json::array ({ item }), "default");
    ASSERT_EQ (c.items.size(), 1u);
    const auto& p = c.items[0];
    EXPECT_EQ (p.bounds, juce::Rectangle<float> (2, 3, 10, 10));
    EXPECT_EQ (p.fillColour, 0xFF112233u);
    // A plain fill sets both the Skia colour and the JUCE fill to the same ARGB value.
    EXPECT_EQ (p.fill.colour.getARGB(), 0xFF112233u);
    ASSERT_TRUE (p.stroke && p.skStroke);
    EXPECT_EQ (p.skStroke->colour, 0x80445566u);
    EXPECT_FLOAT_EQ (p.skStroke->width, 1.5f);
    EXPECT_FALSE (p.shadow.has_value());
    EXPECT_EQ (p.path.countVerbs(), 5);
    EXPECT_EQ (p.path.countPoints(), 4);
    EXPECT_EQ (p.path.getFillType(), SkPathFillType::kWinding);
    // Paths are read as winding and non-volatile.
    EXPECT_FALSE (p.path.isVolatile());
    // A fresh composite draws at full opacity.
    EXPECT_EQ (c.opacity, 1.0f);
}

TEST(DrawingData, ShadowRadiusTruncatesAlphaRoundsAndTheFillTurnsTransparent)
{
    struct Case { double radius, alpha; int wantRadius; int wantAlpha; };
    // Radius truncates (1.5 gives 1, 2.99 gives 2, 0.5 gives 0). Alpha is clamped to 0..1, scaled
    // by 255 and rounded: 0.5 gives 127.5, so 128; 0.1 gives 25.5, so 26; 1.2 gives 255; -0.1
    // gives 0.
    for (const auto& t : { Case { 1.5, 0.5, 1, 128 }, Case { 2.99, 1.2, 2, 255 }, Case { 4, -0.1, 4, 0 },
                           Case { 0.5, 0.1, 0, 26 } })
    {
        json style = { { "fill", { "f", 0xFFFF0000u } }, { "shadow", { t.radius, t.alpha, { 1.9, 2.2, 30.7, 40 }, 0xFF102030u } } };
        const auto c = QZDrawingData::getDrawableComposite (json::array ({ square (0, 0, style) }), "default");
        ASSERT_EQ (c.items.size(), 1u);
        const auto& p = c.items[0];
        ASSERT_TRUE (p.shadow.has_value());
        EXPECT_EQ (p.shadow->radius, t.wantRadius) << t.radius;
        EXPECT_EQ (p.shadow->colour.getAlpha(), t.wantAlpha) << t.alpha;
        EXPECT_EQ (p.shadow->colour.getARGB() & 0xFFFFFFu, 0x102030u);
        EXPECT_TRUE (p.shadow->offset.isOrigin());
        // The area {1.9, 2.2, 30.7, 40} truncates to (1, 2, 30, 40).
        EXPECT_EQ (p.shadowArea, juce::Rectangle<int> (1, 2, 30, 40));
        // Once a shadow is present, the red fill is dropped, so only the shadow draws.
        EXPECT_EQ (p.fillColour, 0u);
        EXPECT_EQ (p.fill.colour.getARGB(), 0u);
    }
}

TEST(DrawingData, DefaultsWithoutStrokeShadowOrFill)
{
    // Asking for "dark" on an item with only a "default" style falls back to default, which is
    // empty here.
    const auto c = QZDrawingData::getDrawableComposite (json::array ({ { { "default", json::object() } } }), "dark");
    ASSERT_EQ (c.items.size(), 1u);
    const auto& p = c.items[0];
    EXPECT_TRUE (p.path.isEmpty());
    EXPECT_TRUE (p.bounds.isEmpty());
    EXPECT_FALSE (p.stroke || p.skStroke || p.shadow);
    // No shadow is stored; the 4 comes from a default-constructed juce::DropShadow.
    EXPECT_EQ (p.shadow.value_or (juce::DropShadow()).radius, 4);
    EXPECT_EQ (p.fillColour, 0u);
    EXPECT_TRUE (p.fill.isColour());
    EXPECT_EQ (p.fill.colour.getARGB(), 0u);
    EXPECT_EQ (p.shader, nullptr);
}

TEST(DrawingData, DarkStyleIsUsedWhenPresentAndDefaultOtherwise)
{
    json withDark = square (0, 0, solid (0xFF000001u));
    withDark["dark"] = solid (0xFF000002u);
    const json items = { withDark, square (0, 0, solid (0xFF000003u)) };
    // Only DarkMode::On picks "dark" styles. Off and Auto both read "default", and an item without
    // "dark" falls back to "default" even in dark mode.
    const auto dark = QZDrawingData::getDrawableComposite (items, QZDrawingData::modeName (KRTUserPrefs::DarkMode::On));
    const auto light = QZDrawingData::getDrawableComposite (items, QZDrawingData::modeName (KRTUserPrefs::DarkMode::Off));
    const auto automatic = QZDrawingData::getDrawableComposite (items, QZDrawingData::modeName (KRTUserPrefs::DarkMode::Auto));
    ASSERT_EQ (dark.items.size(), 2u);
    EXPECT_EQ (dark.items[0].fillColour, 0xFF000002u);
    EXPECT_EQ (dark.items[1].fillColour, 0xFF000003u);
    EXPECT_EQ (light.items[0].fillColour, 0xFF000001u);
    EXPECT_EQ (automatic.items[0].fillColour, 0xFF000001u);
}

TEST(DrawingData, VerbsThatDoNotMatchThePointsGiveAnEmptyPathButKeepTheBounds)
{
    const json pts = { { 0, 0 }, { 10, 0 }, { 10, 10 } };
    // Each verb list disagrees with the three points: too few or too many points used, an unknown
    // verb, a fractional verb, or no verbs at all. Each one gives an empty path.
    for (const json& verbs : { json { 0, 1 }, json { 0, 1, 1, 1 }, json { 0, 3 }, json { 0, 7, 1 }, json { 0, 4 },
                               json { 0, 2, 5, 1 }, json { 0, 1.0, 1 }, json::array() })
    {
        json item = { { "default", solid (0xFF000000u) }, { "sk_pts", pts }, { "sk_verbs", verbs }, { "bounds", { 1, 2, 3, 4 } } };
        const auto c = QZDrawingData::getDrawableComposite (json::array ({ item }), "default");
        ASSERT_EQ (c.items.size(), 1u) << verbs;
        EXPECT_TRUE (c.items[0].path.isEmpty()) << verbs;
        EXPECT_EQ (c.items[0].bounds, juce::Rectangle<float> (1, 2, 3, 4));
    }
    // These lists use exactly the three points, so the path is kept even without a "bounds" entry.
    for (const json& verbs : { json { 0, 1, 1, 5 }, json { 0, 2, 5 } })
    {
        json item = { { "default", solid (0xFF000000u) }, { "sk_pts", pts }, { "sk_verbs", verbs } };
        EXPECT_FALSE (QZDrawingData::getDrawableComposite (json::array ({ item }), "default").items[0].path.isEmpty()) << verbs;
    }
}

TEST(DrawingData, WronglyShapedItemsAreSkippedWithoutThrowing)
{
    const json good = square (0, 0, solid (0xFF00FF00u));
    // with replaces a whole item field; styled replaces one field inside the "default" style. Both
    // start from a copy of good.
    auto with = [&] (const char* key, json value) { json item = good; item[key] = std::move (value); return item; };
    auto styled = [&] (const char* key, json value) { json item = good; item["default"][key] = std::move (value); return item; };
    // Fill colours must be whole numbers within 32 bits; gradients need at least two stops with a
    // colour and a two-number point; strokes need a colour and a numeric width; shadows need
    // numeric fields and a four-number area of sane size; points are pairs; bounds are four
    // numbers.
    const json bad[] = {
        json (3), json ("item"), json::array ({ good }), json::object(),
        with ("default", json::array()), with ("default", 5),
        styled ("fill", { { "f", 1 } }), styled ("fill", { "f", "red" }), styled ("fill", { "f" }), styled ("fill", { "f", -1 }),
        styled ("fill", { "f", 0x100000000ull }), styled ("fill", { "f", 1.5 }), styled ("fill", json::array()), styled ("fill", { 7 }),
        styled ("fill", { "g", { { 0xFF000000u, { 0, 0 } } } }), styled ("fill", { "g", { { 0xFF000000u, { 0 } }, { 0xFFFFFFFFu, { 1, 1 } } } }),
        styled ("fill", { "g", { { 0xFF000000u, { 0, 0 } }, { "white", { 1, 1 } } } }), styled ("fill", { "g", 5 }),
        styled ("stroke", { 0xFF000000u }), styled ("stroke", { 0xFF000000u, "wide" }), styled ("stroke", json::object()),
        styled ("shadow", { 1, 0.5, { 0, 0, 10 }, 0xFF000000u }), styled ("shadow", { 1, 0.5, { 0, 0, 10, 10 } }),
        styled ("shadow", { "1", 0.5, { 0, 0, 10, 10 }, 0xFF000000u }), styled ("shadow", { 1, 0.5, { 0, 0, 1e30, 10 }, 0xFF000000u }),
        styled ("pattern", json::array()), styled ("pattern", { "half" }),
        with ("sk_pts", { { 0, 0 }, { 1 } }), with ("sk_pts", { { 0, 0 }, "1,1" }), with ("sk_pts", json::object()),
        with ("sk_verbs", 5), with ("sk_verbs", nullptr),
        with ("bounds", { 0, 0, 10 }), with ("bounds", { 0, 0, 10, "10" }), with ("bounds", json::object()),
    };
    for (const auto& item : bad)
    {
        // The bad item sits between two good ones, so skipping it must keep exactly its
        // neighbours, not stop the whole list.
        json items = { good, item, good };
        KRTDrawableComposite c;
        ASSERT_NO_THROW (c = QZDrawingData::getDrawableComposite (items, "default")) << item;
        EXPECT_EQ (c.items.size(), 2u) << item;
    }
    // Any other fill kind adds no fill and keeps the item.
    EXPECT_EQ (firstColour (QZDrawingData::getDrawableComposite (json::array ({ styled ("fill", { "x", 1 }) }), "default")), 0u);
}

TEST(DrawingData, ListShapes)
{
    const json a = square (0, 0, solid (0xFF000001u)), b = square (0, 0, solid (0xFF000002u));
    // Anything other than an array or object gives an empty composite.
    EXPECT_TRUE (QZDrawingData::getDrawableComposite (nullptr, "default").empty());
    EXPECT_TRUE (QZDrawingData::getDrawableComposite (5, "default").empty());
    EXPECT_TRUE (QZDrawingData::getDrawableComposite ("list", "default").empty());
    // nlohmann::json objects keep keys sorted, so "a" is read before "b" although "b" was written
    // first.
    const auto fromObject = QZDrawingData::getDrawableComposite ({ { "b", b }, { "a", a } }, "default");
    ASSERT_EQ (fromObject.items.size(), 2u);
    EXPECT_EQ (fromObject.items[0].fillColour, 0xFF000001u);  // key order
    EXPECT_EQ (fromObject.items[1].fillColour, 0xFF000002u);
}

TEST(DrawingData, GradientKeepsTheJuceFillBlackAndDrawsItsEnds)
{
    json style = { { "fill", { "g", { { 0xFFFF0000u, { 0, 0 } }, { 0xFF0000FFu, { 10, 0 } } } } } };
    const auto c = QZDrawingData::getDrawableComposite (json::array ({ square (0, 0, style) }), "default");
    ASSERT_EQ (c.items.size(), 1u);
    // With a gradient, the JUCE fill stays opaque black and the plain Skia colour stays 0; the
    // shader carries the colours.
    EXPECT_EQ (c.items[0].fill.colour.getARGB(), 0xFF000000u);
    EXPECT_EQ (c.items[0].fillColour, 0u);
    ASSERT_NE (c.items[0].shader, nullptr);
    Raster r (10, 10);
    c.skiaDraw (r.canvas);
    // Pixels are BGRA, so index 2 is red and index 0 is blue. The gradient runs from red at x 0 to
    // blue at x 10.
    const auto left = r.bytes (0, 5), right = r.bytes (9, 5);  // BGRA
    EXPECT_GT (left[2], 200);
    EXPECT_LT (left[0], 50);
    EXPECT_GT (right[0], 200);
    EXPECT_LT (right[2], 50);
    EXPECT_EQ (left[3], 255);
}

TEST(DrawingData, ShadowItemDrawsOnlyTheShadowInsideItsArea)
{
    // An opaque red square with a black shadow, seen only in the left half.
    json style = { { "fill", { "f", 0xFFFF0000u } }, { "shadow", { 2, 1.0, { 0, 0, 10, 20 }, 0xFF000000u } } };
    // The square covers 5..15 and the shadow area covers x 0..10, so x 8 lies under both and x 12
    // only under the square.
    const auto c = QZDrawingData::getDrawableComposite (json::array ({ square (5, 5, style) }), "default");
    Raster r (20, 20);
    c.skiaDraw (r.canvas);
    EXPECT_GT (r.alpha (8, 10), 100);
    EXPECT_LT (r.bytes (8, 10)[2], 10);  // no red
    // x 12 is covered by the square, but with a shadow the fill is transparent, and the shadow is
    // clipped to its area, so nothing shows there.
    EXPECT_EQ (r.alpha (12, 10), 0);     // outside the area
}

TEST(DrawingData, OpacityDrawsThroughOneLayerOfThatAlpha)
{
    // Two identical opaque white squares over the same pixels, so separate drawing would stack
    // their alphas.
    auto c = QZDrawingData::getDrawableComposite (
        { square (0, 0, solid (0xFFFFFFFFu)), square (0, 0, solid (0xFFFFFFFFu)) }, "default");
    for (const auto& [opacity, alpha] : { std::pair { 0.5f, 128 }, std::pair { 1.0f, 255 }, std::pair { 0.0f, 0 },
                                           std::pair { 0.25f, 64 } })
    {
        // Opacity applies through one layer: 0.5 gives 127.5, so 128, and 0.25 gives 63.75, so 64.
        // Drawing each square at 0.5 would give about 191 instead.
        c.opacity = opacity;
        Raster r (10, 10);
        const int before = r.canvas->getSaveCount();
        c.skiaDraw (r.canvas);
        // Both squares overlap inside one layer: the pair shows one alpha.
        EXPECT_EQ (r.alpha (5, 5), alpha) << opacity;
        // The save count must match before and after, so each layer is restored even at 0 or 1
        // opacity.
        EXPECT_EQ (r.canvas->getSaveCount(), before);
    }
}

TEST(DrawingData, RecolourChangesStrokesAndVisibleFillsButNotShadows)
{
    json gradient = { { "fill", { "g", { { 0xFFFF0000u, { 0, 0 } }, { 0xFF0000FFu, { 10, 0 } } } } }, { "stroke", { 0xFF000000u, 1 } } };
    json shadow = { { "shadow", { 2, 0.5, { 0, 0, 10, 10 }, 0xFF000000u } } };
    auto c = QZDrawingData::getDrawableComposite ({ square (0, 0, gradient), square (0, 0, shadow), square (0, 0, solid (0xFF00FF00u)) }, "default");
    c.recolour (0xFF123456u);
    // Recolouring drops the gradient shader and puts the new colour in the JUCE fill only;
    // fillColour stays 0 because the item had no plain colour.
    EXPECT_EQ (c.items[0].shader, nullptr);
    EXPECT_EQ (c.items[0].fill.colour.getARGB(), 0xFF123456u);
    EXPECT_EQ (c.items[0].fillColour, 0u);  // it had no plain colour
    EXPECT_EQ (c.items[0].skStroke->colour, 0xFF123456u);
    EXPECT_EQ (c.items[0].stroke->colour, 0xFF123456u);
    EXPECT_EQ (c.items[1].fill.colour.getARGB(), 0u);
    // The shadow-only item keeps its transparent fill and its shadow colour: black with alpha 0.5
    // scaled to 0x80.
    EXPECT_EQ (c.items[1].shadow->colour.getARGB(), 0x80000000u);
    EXPECT_EQ (c.items[2].fillColour, 0xFF123456u);
}

TEST(DrawingData, PatternFillsWhiteWithItsAlphaAndAMissingImageGivesNone)
{
    AssetFolder folder;
    // The item has only a "default" style, so "dark" falls back to it. The mode still picks which
    // pattern image is read.
    const json items = { square (0, 0, { { "fill", { "f", 0xFF00FF00u } }, { "pattern", { 0.5 } } }) };
    // No image yet: the plain fill stays.
    EXPECT_EQ (firstColour (QZDrawingData::getDrawableComposite (items, "default")), 0xFF00FF00u);

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    // The bytes are PNG under a .jpg name and still load, while the "default" image is not an
    // image at all and leaves the plain fill.
    AssetFolder::write (QZDrawingJSON::assetFolder() + "/.assets/pattern_dark.jpg",
                        std::string (static_cast<const char*> (png.getData()), png.getDataSize()));
    AssetFolder::write (QZDrawingJSON::assetFolder() + "/.assets/pattern.jpg", "not an image");
    EXPECT_EQ (firstColour (QZDrawingData::getDrawableComposite (items, "default")), 0xFF00FF00u);
    const auto dark = QZDrawingData::getDrawableComposite (items, "dark");
    // With an image, the fill becomes white with alpha 0.5 × 255 = 127.5, rounded to 0x80.
    EXPECT_EQ (firstColour (dark), 0x80FFFFFFu);
    EXPECT_EQ (dark.items[0].fill.colour.getARGB(), 0x80FFFFFFu);
    EXPECT_NE (dark.items[0].shader, nullptr);
    Raster r (10, 10);
    dark.skiaDraw (r.canvas);
    EXPECT_EQ (r.alpha (5, 5), 128);
    EXPECT_GT (r.bytes (5, 5)[2], 100);  // red pattern
}

TEST(DrawingData, KoreanWithoutOverlayReadsEnglishAndTheDocumentStaysUnchanged)
{
    AssetFolder folder;
    QZDrawingData data;
    data.drawingJSON().store (std::make_shared<const json> (translations()));
    // The pointer is kept so the test can check that reading never swapped or changed the stored
    // document.
    const auto before = data.drawingJSON().document();
    // Korean has no overlay file here, so value 1 reads the English list.
    EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 1, KRTLanguage::Korean, KRTUserPrefs::DarkMode::Off)), 0xFF00FF00u);
    EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 0, KRTLanguage::English, KRTUserPrefs::DarkMode::On)), 0xFF0000FFu);
    EXPECT_TRUE (data.StringTranslationComposite (3, 2, KRTLanguage::English, KRTUserPrefs::DarkMode::Off).empty());
    EXPECT_TRUE (data.StringTranslationComposite (9, 0, KRTLanguage::Japanese, KRTUserPrefs::DarkMode::Off).empty());
    // A missing value, a missing parameter, negative indices and an out-of-range language all read
    // empty.
    EXPECT_TRUE (data.StringTranslationComposite (-1, -1, KRTLanguage::Language (99), KRTUserPrefs::DarkMode::Off).empty());
    EXPECT_EQ (data.drawingJSON().document(), before);
    EXPECT_EQ (*before, translations());
}

TEST(DrawingData, OverlayIsMergedOnceAndFallsBackToEnglishPerValue)
{
    AssetFolder folder;
    json overlay = { { "param-string-translations", { { "3", { { "0", { { "ko", { square (0, 0, solid (0xFFABCDEFu)) } } } } } } } } };
    // The overlay gives Korean only for value 0 of parameter 3.
    folder.writeOverlay (gzip (overlay.dump()));
    QZDrawingData data;
    data.drawingJSON().store (std::make_shared<const json> (translations()));

    // English never merges.
    data.StringTranslationComposite (3, 0, KRTLanguage::English, KRTUserPrefs::DarkMode::Off);
    // The document still equals the original, because English reads never merge the overlay.
    EXPECT_EQ (*data.drawingJSON().document(), translations());

    EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 0, KRTLanguage::Korean, KRTUserPrefs::DarkMode::Off)), 0xFFABCDEFu);
    // Value 1 has no Korean entry even after the merge, so it falls back to English per value.
    EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 1, KRTLanguage::Korean, KRTUserPrefs::DarkMode::Off)), 0xFF00FF00u);
    EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 0, KRTLanguage::English, KRTUserPrefs::DarkMode::Off)), 0xFF0000FFu);

    // A changed overlay file is not read again in the same process.
    overlay["param-string-translations"]["3"]["1"]["ko"] = { square (0, 0, solid (0xFF111111u)) };
    folder.writeOverlay (gzip (overlay.dump()));
    // The rewritten file is ignored: Japanese falls back to English, and Korean still lacks value
    // 1 because the overlay is not merged a second time.
    EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 1, KRTLanguage::Japanese, KRTUserPrefs::DarkMode::Off)), 0xFF00FF00u);
    EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 1, KRTLanguage::Korean, KRTUserPrefs::DarkMode::Off)), 0xFF00FF00u);
}

TEST(DrawingData, OverlayThatCannotBeMergedLeavesTheDocumentUnchanged)
{
    // A top-level array, a string, or an object meeting a list of the document cannot be merged.
    // The last case shows that a mergeable "bg" key is also dropped when any part conflicts.
    const json cases[] = {
        json::array ({ 1, 2 }),
        json ("text"),
        // An object meeting a list of the document.
        { { "param-string-translations", { { "3", { { "0", { { "en", { { "x", 1 } } } } } } } } } },
        { { "bg", nullptr }, { "param-string-translations", { { "3", { { "0", { { "en", { { "x", 1 } } } } } } } } } },
    };
    for (const auto& overlay : cases)
    {
        // A fresh folder per case, so each overlay is read by a new QZDrawingData.
        AssetFolder folder;
        folder.writeOverlay (gzip (overlay.dump()));
        QZDrawingData data;
        data.drawingJSON().store (std::make_shared<const json> (translations()));
        const auto before = data.drawingJSON().document();
        EXPECT_EQ (firstColour (data.StringTranslationComposite (3, 0, KRTLanguage::Korean, KRTUserPrefs::DarkMode::Off)), 0xFF0000FFu) << overlay;
        EXPECT_EQ (data.drawingJSON().document(), before) << overlay;
    }
    AssetFolder folder;
    // Bytes that are not gzip leave the document as stored.
    folder.writeOverlay ("not gzip");
    QZDrawingData data;
    data.drawingJSON().store (std::make_shared<const json> (translations()));
    data.drawingJSON().parseOnLangChange (KRTLanguage::Korean);
    EXPECT_EQ (*data.drawingJSON().document(), translations());
}

// Pipes at the overlay and pattern paths read as no file, without waiting for
// a writer that never comes (a child process, which its alarm ends if it hangs).
TEST(DrawingData, PipesAtTheAssetPathsReadAsNoFiles)
{
    AssetFolder folder;
    const auto pattern = QZDrawingJSON::assetFolder() + "/.assets/pattern_dark.jpg";
    // Opening a pipe for reading blocks until a writer opens it, so a plain open here would hang.
    ASSERT_EQ (mkfifo (QZDrawingJSON::overlayFile().c_str(), 0644), 0);
    ASSERT_EQ (mkfifo (pattern.c_str(), 0644), 0);

    // The child does the reading, so a hang there cannot stall the test runner.
    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        // The alarm's default action kills the child after 60 seconds, so WIFEXITED fails instead
        // of the test waiting forever.
        alarm (60);
        QZDrawingData data;
        data.drawingJSON().store (std::make_shared<const json> (translations()));
        data.drawingJSON().parseOnLangChange (KRTLanguage::Korean);
        const json items = { square (0, 0, { { "fill", { "f", 0xFF00FF00u } }, { "pattern", { 0.5 } } }) };
        const bool plain = firstColour (QZDrawingData::getDrawableComposite (items, "dark")) == 0xFF00FF00u;
        // _exit skips the child's destructors and exit handlers, so only the parent's AssetFolder
        // removes the folder.
        _exit (plain && *data.drawingJSON().document() == translations() ? 0 : 1);
    }
    int status = 0;
    waitpid (pid, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

TEST(DrawingData, OverlayAddsKeysAndReplacesNonObjects)
{
    AssetFolder folder;
    // "md5" is a string in both, so the overlay's value replaces the base's. Parameter "7" is new
    // and is added beside the existing "3".
    const json overlay = { { "md5", "x" }, { "param-string-translations", { { "7", { { "0", { { "ko", json::array() } } } } } } } };
    folder.writeOverlay (gzip (overlay.dump()));
    QZDrawingData data;
    json base = translations();
    base["md5"] = "0123";
    data.drawingJSON().store (std::make_shared<const json> (base));
    // Any non-English language triggers the merge; French has no entries of its own here.
    data.drawingJSON().parseOnLangChange (KRTLanguage::French);
    const auto doc = data.drawingJSON().document();
    EXPECT_EQ ((*doc)["md5"], "x");
    EXPECT_TRUE ((*doc)["param-string-translations"].contains ("7"));
    // Merging into "param-string-translations" keeps keys the overlay does not name.
    EXPECT_TRUE ((*doc)["param-string-translations"]["3"].contains ("1"));
}

TEST(DrawingData, NullDocumentReadsEmpty)
{
    QZDrawingData data;
    // Storing null still yields a pointer, to a null json value, which reads as nothing.
    data.drawingJSON().store (nullptr);
    EXPECT_TRUE (data.drawingJSON().document()->is_null());
    EXPECT_TRUE (data.StringTranslationComposite (0, 0, KRTLanguage::English, KRTUserPrefs::DarkMode::Off).empty());
    // A translations entry that is an array instead of an object also reads as empty.
    data.drawingJSON().store (std::make_shared<const json> (json ({ { "param-string-translations", { 1, 2 } } })));
    EXPECT_TRUE (data.StringTranslationComposite (0, 0, KRTLanguage::English, KRTUserPrefs::DarkMode::Off).empty());
}

TEST(DrawingJSON, EmbeddedDocumentParsesToAnObject)
{
    // SharedResourcePointer gives the shared instance, so this reads the embedded document, not a
    // stored one.
    juce::SharedResourcePointer<QZDrawingJSON> drawing;
    const auto doc = drawing->document();
    ASSERT_TRUE (doc->is_object());
    for (const char* key : { "bg", "bg-adv", "clump-labels", "clump-labels-adv", "param-labels", "param-bgs",
                             "param-string-translations", "hud-controls", "flags", "md5" })
        EXPECT_TRUE (doc->contains (key)) << key;
}
