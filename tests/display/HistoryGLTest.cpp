// The loudness history on a real OpenGL context: drawn through a GPU layer
// and through a memory layer into the sketch's backing texture, the filled
// curve comes out the same, and releasing the sketch's resources drops the
// layer with the backing's objects.
#include "SkiaCanvasWithBackingTexture.h"
#include "TLMGRHistory.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "ui/GLFixture.h"

#include "include/gpu/GrDirectContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
class HistoryOnGL : public GLFixture
{
};

double fakeNow = 100.0;
double fakeClock() { return fakeNow; }

// The backing texture's pixels, bottom row first as GL reads them.
std::vector<std::uint32_t> texels (const KRTTexture& t)
{
    std::vector<std::uint32_t> out ((size_t) (t.width * t.height));
    glBindTexture (GL_TEXTURE_2D, t.textureId);
    glGetTexImage (GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST_F (HistoryOnGL, CurveReachesTheBackingTextureAlikeOnBothPaths)
{
    const sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_NE (context, nullptr);
    for (const float scale : { 1.0f, 2.0f })
    {
        std::vector<std::uint32_t> pictures[2];
        for (const bool gpu : { true, false })
        {
            SCOPED_TRACE ((gpu ? "gpu x" : "memory x") + std::to_string (scale));
            TLMGRHistory h (1, { -32.0f, 0.0f });
            h.clock = fakeClock;
            h.timeSpan = 2.5f;
            h.setFillMode (2);
            h.reset();
            h.backing = SkiaCanvasWithBackingTexture::make (h.description->bounds, scale, gpu, gpu ? context : nullptr);
            ASSERT_TRUE (h.backing->isValid());
            for (int i = 0; i < 90; ++i)
            {
                SharedMeterTypes::DataPoint<float> record;
                record.publish (-16.0f + (float) (i % 30) * 0.3f);
                h.processMeterData (record);
                fakeNow += 1.0 / 60.0;
                h.prepareForDrawing (1.0f / 60.0f);
            }
            h.backing->updateSkia (&h, 1.0f / 60.0f);
            EXPECT_TRUE (h.historySurface.exists());
            pictures[gpu ? 0 : 1] = texels (*h.backing->texture);

            h.releaseResources();
            EXPECT_FALSE (h.historySurface.exists());
            EXPECT_FALSE (h.backing->isValid());
        }
        ASSERT_EQ (pictures[0].size(), pictures[1].size());
        int filled = 0, differing = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i)
        {
            filled += (pictures[0][i] >> 24) > 60;
            differing += std::abs ((int) (pictures[0][i] >> 24) - (int) (pictures[1][i] >> 24)) > 2;
        }
        EXPECT_GT (filled, (int) pictures[0].size() / 4) << "the fill under the curve";
        EXPECT_EQ (differing, 0);
    }
}
} // namespace
