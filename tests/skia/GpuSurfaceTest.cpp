// The GPU path: surfaces on a GL context draw on the CPU and reach their
// texture on flush, under a real (software) OpenGL 3.2 core context.

#include "GLTestContext.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPixmap.h"
#include "include/core/SkSurface.h"
#include "include/gpu/GrDirectContext.h"

// Defined before GL/gl.h is included so that the header also declares the extension entry points
// as functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Every test shares the one GL context made in SetUpTestSuite, but gets its own GrDirectContext in
// SetUp, so Skia's state does not carry from one test to the next.
class GpuSurface : public testing::Test
{
protected:
    // One GL context for the suite: making one costs a third of a second.
    static void SetUpTestSuite() { glContext = GLTestContext::Create(glError).release(); }
    // SetUpTestSuite released the context from its unique pointer, so it is deleted here by hand
    // and the static reset.
    static void TearDownTestSuite()
    {
        delete glContext;
        glContext = nullptr;
    }

    void SetUp() override
    {
        // A failed creation leaves a null context, and the text left in glError is shown with the
        // failure.
        ASSERT_NE(glContext, nullptr) << glError;
        gl = glContext;
        // MakeGL is given no interface, so it works on whatever GL context is current, here the
        // shared one.
        context = GrDirectContext::MakeGL();
        ASSERT_TRUE(context) << "a current 3.2 core context gives a GPU context";
    }

    static inline GLTestContext* glContext = nullptr;
    static inline std::string glError;
    // Non-owning per-test alias of the suite's context.
    GLTestContext* gl = nullptr;
    sk_sp<GrDirectContext> context;
};

constexpr uint32_t kRed = 0xFFFF0000;     // bytes 00,00,FF,FF
constexpr uint32_t kGreen = 0xFF00FF00;

TEST_F(GpuSurface, DrawnRedReadsBackRedFromItsTextureAfterFlush)
{
    const int w = 8, h = 6;
    const unsigned texture = gl->makeTexture(w, h);
    const GrBackendTexture backend(w, h, GrMipmapped::kNo, GrGLTextureInfo{GL_TEXTURE_2D, texture, GL_RGBA8});
    sk_sp<SkSurface> surface = SkSurface::MakeFromBackendTexture(context.get(), backend, kBottomLeft_GrSurfaceOrigin,
                                                                 0, kBGRA_8888_SkColorType, nullptr, nullptr);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->getCanvas()->recordingContext(), context.get());
    EXPECT_EQ(surface->getCanvas()->getBaseLayerSize(), SkISize::Make(w, h));

    // The texture starts out all zero, read straight through GL with nothing drawn yet.
    EXPECT_EQ(gl->drawAndRead(texture, w, h), std::vector<uint32_t>(size_t(w * h), 0u)) << "nothing before flush";
    // drawAndRead issues GL calls outside Skia, so resetContext makes Skia drop its cached GL
    // state before it draws again.
    context->resetContext();
    surface->getCanvas()->drawRect(SkRect::MakeWH(w, h), SkPaint(kRed));
    context->flushAndSubmit();
    // Only after flushAndSubmit does each of the 8 × 6 = 48 pixels hold red.
    EXPECT_EQ(gl->drawAndRead(texture, w, h), std::vector<uint32_t>(size_t(w * h), kRed));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The test made the texture, so it deletes the name itself, but only after releasing the
    // surface that refers to it.
    surface.reset();
    glDeleteTextures(1, &texture);
}

TEST_F(GpuSurface, OriginDecidesWhichTextureRowIsTheTop)
{
    const int w = 4, h = 4;
    for (GrSurfaceOrigin origin : {kBottomLeft_GrSurfaceOrigin, kTopLeft_GrSurfaceOrigin})
    {
        const unsigned texture = gl->makeTexture(w, h);
        const GrBackendTexture backend(w, h, GrMipmapped::kNo, GrGLTextureInfo{GL_TEXTURE_2D, texture, GL_RGBA8});
        sk_sp<SkSurface> surface = SkSurface::MakeFromBackendTexture(context.get(), backend, origin, 0,
                                                                     kBGRA_8888_SkColorType, nullptr, nullptr);
        ASSERT_TRUE(surface);
        // Picture row 0 is red, and rows 1 to 3 are green.
        surface->getCanvas()->drawRect(SkRect::MakeWH(w, 1), SkPaint(kRed));   // top row of the picture
        surface->getCanvas()->drawRect(SkRect::MakeXYWH(0, 1, w, 3), SkPaint(kGreen));
        context->flushAndSubmit();
        const std::vector<uint32_t> read = gl->drawAndRead(texture, w, h);   // row 0 = texture row 0
        const bool bottomLeft = origin == kBottomLeft_GrSurfaceOrigin;
        // With a bottom-left origin, the picture's top row lands in the last texture row, h - 1 =
        // 3, whose first pixel is index 12. With a top-left origin it lands in texture row 0.
        EXPECT_EQ(read[size_t((bottomLeft ? h - 1 : 0) * w)], kRed);
        EXPECT_EQ(read[size_t((bottomLeft ? 0 : h - 1) * w)], kGreen);
        surface.reset();
        glDeleteTextures(1, &texture);
    }
}

TEST_F(GpuSurface, RenderTargetsOwnTheirTextureAndMatchTheRasterPath)
{
    const SkImageInfo info = SkImageInfo::Make(6, 6, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    // A render target with four samples and a texture of its own.
    sk_sp<SkSurface> gpu = SkSurface::MakeRenderTarget(context.get(), SkBudgeted::kNo, info, 4,
                                                       kBottomLeft_GrSurfaceOrigin, nullptr);
    ASSERT_TRUE(gpu);
    std::vector<uint32_t> pixels(36, 0);
    // The raster surface draws into the caller's buffer with 6 × 4 = 24 bytes per row.
    sk_sp<SkSurface> raster = SkSurface::MakeRasterDirect(info, pixels.data(), 24);
    // The same antialiased, half-transparent circle goes to both surfaces, so any difference comes
    // from the two paths.
    for (SkSurface* s : {gpu.get(), raster.get()})
    {
        SkPaint paint(0x80FF0000);
        paint.setAntiAlias(true);
        s->getCanvas()->drawCircle(3, 3, 2.5f, paint);
    }
    context->flushAndSubmit();
    const sk_sp<SkImage> a = gpu->makeImageSnapshot(), b = raster->makeImageSnapshot();
    std::vector<uint32_t> pa(36), pb(36);
    // Each snapshot is drawn into a raster buffer of its own so that both can be compared as plain
    // pixel arrays.
    for (auto [image, out] : {std::pair{a.get(), &pa}, std::pair{b.get(), &pb}})
    {
        sk_sp<SkSurface> s = SkSurface::MakeRasterDirect(info, out->data(), 24);
        s->getCanvas()->drawImage(image, 0, 0);
    }
    EXPECT_EQ(pa, pb);
    // Both let the drawn pixels be read where they lie.
    for (SkSurface* s : {gpu.get(), raster.get()})
    {
        SkPixmap view;
        ASSERT_TRUE(s->peekPixels(&view));
        ASSERT_EQ(view.width(), 6);
        ASSERT_EQ(view.height(), 6);
        // Rows are compared one at a time because rowBytes may be wider than the 24 bytes of
        // pixels in a row.
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(std::memcmp(static_cast<const char*>(view.addr()) + size_t(y) * view.rowBytes(), pb.data() + y * 6, 24), 0);
    }
    // With no pixmap to fill, peekPixels reports failure.
    EXPECT_FALSE(raster->peekPixels(nullptr));
    gpu.reset();
    context->flushAndSubmit();   // deletes the released texture
    // Releasing the surface and flushing must leave no GL error behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // An empty render target is valid too.
    EXPECT_TRUE(SkSurface::MakeRenderTarget(context.get(), SkBudgeted::kNo, SkImageInfo::MakeN32Premul(0, 0)));
}

} // namespace
