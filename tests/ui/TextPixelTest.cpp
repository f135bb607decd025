// Text drawn in the symbol font and in the text font at two weights and
// slants, compared with stored reference images. The references are grey
// PNGs of black text on white; tools/ui/update_text_references.sh rewrites
// them (only when a change of the drawing is meant). A pixel may differ by
// kTolerance grey levels, so that a changed anti-aliasing rounding passes
// while a different glyph, weight, slant or position fails.
#include "TextRaster.h"

#include "ui/KRTDrawText.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// This is the largest grey difference allowed per pixel, on a scale of 255. For example, 100
// against a reference of 120 differs by 20 and passes.
constexpr int kTolerance = 24;
// The raster size is fixed. A reference of any other size fails before any pixel is compared.
constexpr int kWidth = 190, kHeight = 28;

// TLM_TEXT_REFERENCES is a build-time macro that names the folder holding the references.
std::string referencePath(const std::string& name) { return std::string(TLM_TEXT_REFERENCES) + "/" + name + ".png"; }

// Writes one 8-bit grey PNG at maximum compression, with rows of w bytes each. Returns false if
// the file cannot be opened or libpng reports an error.
bool writeGrey(const std::string& path, const std::vector<uint8_t>& grey, int w, int h)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back to this point. Here both structs are freed and the
    // file is closed.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, grey.data() + size_t(y) * size_t(w));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Reads through libpng's simplified API, which converts any stored format to 8-bit grey. A row
// stride of 0 means rows are packed at the image width.
bool readGrey(const std::string& path, std::vector<uint8_t>* grey, int* w, int* h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_GRAY;
    grey->assign(PNG_IMAGE_SIZE(image), 0);
    *w = int(image.width);
    *h = int(image.height);
    return png_image_finish_read(&image, nullptr, grey->data(), 0, nullptr) != 0;
}

template <typename Draw>
void checkAgainstReference(const std::string& name, Draw draw)
{
    TextRaster r(kWidth, kHeight);
    // An opaque white background makes the text show up as darker grey levels.
    r.canvas->clear(0xFFFFFFFF);
    draw(r.canvas);
    std::vector<uint8_t> grey(r.pixels.size());
    // Black text on white has equal colour channels, so the green channel alone gives the grey
    // level. With pixels stored as BGRA, green is bits 8 to 15.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t((r.pixels[i] >> 8) & 0xFF);  // green of BGRA

    // When this variable is set, the reference is rewritten and the comparison is skipped.
    if (std::getenv("TLM_UPDATE_TEXT_REFERENCES"))
    {
        ASSERT_TRUE(writeGrey(referencePath(name), grey, kWidth, kHeight));
        return;
    }
    std::vector<uint8_t> reference;
    int w = 0, h = 0;
    ASSERT_TRUE(readGrey(referencePath(name), &reference, &w, &h)) << referencePath(name);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    int worst = 0, inked = 0;
    for (size_t i = 0; i < grey.size(); ++i)
    {
        worst = std::max(worst, std::abs(int(grey[i]) - int(reference[i])));
        // Counts pixels darker than mid-grey. More than 40 are required, so a blank drawing cannot
        // pass by matching a blank reference.
        inked += grey[i] < 128;
    }
    EXPECT_GT(inked, 40) << name;
    // On failure the drawing is saved as name.actual.png in the working folder so it can be
    // inspected.
    if (worst > kTolerance) writeGrey(name + ".actual.png", grey, kWidth, kHeight);
    EXPECT_LE(worst, kTolerance) << name << ": see " << name << ".actual.png in the test's folder";
}

// Draws s over the full raster in typeface id, at size 18, in opaque black.
void text(SkCanvas* c, KRTTypeface id, const char* s)
{
    KRTDrawSimpleString(c, SkRect::MakeWH(kWidth, kHeight), s, {id, 18, 0xFF000000, KRTAlignLeft}, KRTAlignCentre);
}
} // namespace

TEST(TextPixels, SymbolFont)
{
    checkAgainstReference("symbols", [](SkCanvas* c) {
        // Puts digits, letters and non-ASCII symbols, written as UTF-8 bytes, in one line of the
        // symbol font.
        KRTDrawSymbol(c, SkRect::MakeWH(kWidth, kHeight), "-12.5 dB \xE2\x9C\x94 \xE2\x99\xAD\xE2\x99\xAF LUFS", 18,
                      0xFF000000, KRTAlignCentre);
    });
}

TEST(TextPixels, TextFontSemiBoldUpright)
{
    checkAgainstReference("text-600-upright", [](SkCanvas* c) { text(c, KRTTextRegular, "Loudness -14 LUFS"); });
}

TEST(TextPixels, TextFontExtraBoldUpright)
{
    checkAgainstReference("text-800-upright", [](SkCanvas* c) { text(c, KRTTextBold, "Loudness -14 LUFS"); });
}

TEST(TextPixels, TextFontMediumSlanted)
{
    checkAgainstReference("text-500-slanted", [](SkCanvas* c) { text(c, KRTTextItalic, "Loudness -14 LUFS"); });
}
