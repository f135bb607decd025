// Decoding PNG and JPEG data into images, and refusing bad data.

#include "RasterFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <random>

namespace
{

/// A 6×4 PNG: left half half-transparent red, right half opaque blue.
std::vector<uint8_t> encodePng()
{
    // Cairo's ARGB32 surface holds premultiplied pixels. The left three columns get red at alpha
    // 128, and the right three get opaque blue.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1, 0, 0, 128 / 255.0);
    cairo_rectangle(cr, 0, 0, 3, 4);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 1);
    cairo_rectangle(cr, 3, 0, 3, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> out;
    // Cairo calls the write function once for each chunk of encoded bytes. The lambda has no
    // captures, so it converts to the C function pointer and reaches the vector through the
    // closure argument.
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

/// A 16×8 JPEG of one grey level (128).
std::vector<uint8_t> encodeJpeg()
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and fills in its address and size when
    // compression finishes. The buffer is copied and then released with free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults must come after the colour space and component count are set, since it
    // chooses its defaults from them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(16 * 3, 128);
    // One 48-byte row of value 128 is written for each of the 8 scanlines, and libjpeg advances
    // next_scanline after each row written.
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

// Only the first length bytes are copied, which lets tests pass in truncated files.
sk_sp<SkImage> decode(const std::vector<uint8_t>& bytes, size_t length)
{
    return SkImage::MakeFromEncoded(SkData::MakeWithCopy(bytes.data(), length));
}

TEST(ImageDecode, PngKeepsPremultipliedPixels)
{
    const std::vector<uint8_t> png = encodePng();
    const sk_sp<SkImage> image = decode(png, png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->dimensions(), SkISize::Make(6, 4));
    Raster r(6, 4);
    r.canvas->drawImage(image, 0, 0);
    // The decoded pixel is premultiplied, so red 255 at alpha 128 is stored as red 0x80. The bytes
    // run blue, green, red, alpha in memory, as the opaque blue pixel at (5, 3) shows.
    EXPECT_EQ(r.bytes(0, 0), (Bytes{0x00, 0x00, 0x80, 0x80}));
    EXPECT_EQ(r.bytes(5, 3), (Bytes{0xFF, 0x00, 0x00, 0xFF}));
}

TEST(ImageDecode, JpegIsOpaque)
{
    const std::vector<uint8_t> jpeg = encodeJpeg();
    const sk_sp<SkImage> image = decode(jpeg, jpeg.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->dimensions(), SkISize::Make(16, 8));
    Raster r(16, 8);
    r.canvas->drawImage(image, 0, 0);
    for (int x : {0, 7, 15})
    {
        const Bytes b = r.bytes(x, 4);
        EXPECT_EQ(b[3], 0xFF);
        // JPEG is lossy, so each channel may drift up to 2 from 128.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(b[size_t(c)], 128, 2);
    }
}

TEST(ImageDecode, TruncatedDataGivesNull)
{
    // Every prefix, from zero bytes up to one byte short of the full file, must fail, and the
    // first prefix that decodes stops the test.
    for (const std::vector<uint8_t>& file : {encodePng(), encodeJpeg()})
        for (size_t length = 0; length < file.size(); ++length)
            ASSERT_FALSE(decode(file, length)) << "length " << length << " of " << file.size();
}

TEST(ImageDecode, CorruptDataGivesNullOrAnImageNeverACrash)
{
    EXPECT_FALSE(SkImage::MakeFromEncoded(nullptr));
    EXPECT_FALSE(SkImage::MakeFromEncoded(SkData::MakeEmpty()));
    // Eight bytes that begin like a GIF header.
    const std::vector<uint8_t> text{'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_FALSE(decode(text, text.size())) << "unsupported format";

    std::vector<uint8_t> png = encodePng();
    png[20] ^= 0x01;   // the header's height: its checksum no longer matches
    EXPECT_FALSE(decode(png, png.size()));
    png = encodePng();
    png[16] = 0x7F;   // width of two billion pixels: refused before allocating
    EXPECT_FALSE(decode(png, png.size()));

    // A fixed seed makes the corrupted files the same on every run.
    std::mt19937 random(1234);
    for (const std::vector<uint8_t>& file : {encodePng(), encodeJpeg()})
        for (int trial = 0; trial < 200; ++trial)
        {
            std::vector<uint8_t> bytes = file;
            // Each copy gets three single-bit flips, each at a random byte and a random bit.
            for (int flips = 0; flips < 3; ++flips)
                bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
            const sk_sp<SkImage> image = decode(bytes, bytes.size());
            // Most trials only need to finish without crashing. An image that does decode may be
            // no wider than 16, the wider of the two originals.
            if (image)
            {
                EXPECT_LE(image->width(), 16);
            }
        }
}

} // namespace
