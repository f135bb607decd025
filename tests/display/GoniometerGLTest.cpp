// The goniometer's trace on a real OpenGL context: drawn through a GPU
// trace surface (and, for comparison, in memory) into the sketch's backing
// texture, the left-only diagonal comes out upright in both.
#include "SkiaCanvasWithBackingTexture.h"
#include "TLMGoniometer.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "ui/GLFixture.h"

#include "include/gpu/GrDirectContext.h"

// This must be defined before glext.h is included so that the header declares the extension
// functions as prototypes, not only as pointer typedefs.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// An empty subclass that only gives TEST_F a fixture name for these tests.
class GoniometerOnGL : public GLFixture
{
};

TEST_F (GoniometerOnGL, TraceReachesTheBackingTextureUprightOnBothPaths)
{
    const sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_NE (context, nullptr);
    TLMSketch::AudioParams audio;
    audio.blockSize = 512;
    audio.sampleRate = 48000.0;
    // Four runs in all: a GPU and an in-memory backing, each at scale 1 and at scale 2.
    for (const bool gpu : { true, false })
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE ((gpu ? "gpu x" : "memory x") + std::to_string (scale));
            TLMGoniometer g (11, audio);
            g.displayStyle = TLMGoniometer::HalfDisc;
            // Only the point colour is opaque, so any texel that passes the alpha test below comes
            // from the trace points.
            g.fillColour = juce::Colours::transparentBlack;
            g.setColor (juce::Colours::transparentBlack);
            g.pointColour = juce::Colours::red;
            g.pointSize = 1.5f;
            g.backing = SkiaCanvasWithBackingTexture::make (g.description->bounds, scale, gpu, gpu ? context : nullptr);
            ASSERT_TRUE (g.backing->isValid());

            // Only channel 0 is written, which gives the left-only signal.
            SharedMeterTypes::TLMAudioBufferMeter<float> record (2, 512);
            for (unsigned i = 0; i < 512; ++i)
                record.mBuffer->mChannels[0][i] = 0.5f * std::sin (0.13f * (float) i);
            record.mFrames = 512;
            // Four blocks of 512 frames each, 2048 frames in all.
            for (int b = 0; b < 4; ++b)
                g.processMeterData (record);
            // The samples are turned into points first; updateSkia then draws them into the
            // backing texture.
            g.prepareForDrawing (1.0f / 60.0f);
            g.backing->updateSkia (&g, 1.0f / 60.0f);

            const KRTTexture& t = *g.backing->texture;
            std::vector<std::uint32_t> texels ((size_t) (t.width * t.height));
            glBindTexture (GL_TEXTURE_2D, t.textureId);
            // Reads level 0 back as B, G, R, A bytes. Each texel read as a little-endian uint32
            // holds alpha in its top byte, hence the shift by 24.
            glGetTexImage (GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
            // Texel centres divided by the scale give sketch units. A vertically flipped texture
            // would put the points on x = H − y instead of x = y.
            int lit = 0;
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x)
                    if ((texels[(size_t) (y * t.width + x)] >> 24) > 160)
                    {
                        ++lit;
                        // Sketch units: (135, 135) up to the upper left, x = y.
                        ASSERT_NEAR (((float) x + 0.5f) / scale, ((float) y + 0.5f) / scale, 2.0f) << x << ", " << y;
                    }
            // Requires more than 20 lit texels, so an empty texture cannot pass the per-texel
            // check.
            EXPECT_GT (lit, 20);
            g.releaseResources();
            EXPECT_FALSE (g.backing->isValid());
        }
}
} // namespace
