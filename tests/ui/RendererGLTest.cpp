// The OpenGL renderer in a core-profile context (Xvfb and Mesa in CI): the
// program links, textures land where and how they should through nested
// render targets, and GPU objects go exactly when they are meant to.
#include "GLFixture.h"
#include "ui/KRTOpenGLContext.h"
#include "ui/KRTRenderer.h"

// This must be defined before the GL headers so that glext.h declares prototypes for calls used
// directly here, such as glGenVertexArrays.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
class RendererGLTest : public GLFixture
{
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // When GLFixture made no context, no renderer is created; TearDown checks for this.
        if (gl == nullptr)
            return;
        renderer = KRTRenderer::MakeRenderer();
        ASSERT_TRUE (renderer->canDraw());
        ASSERT_EQ (glGetError(), (GLenum) GL_NO_ERROR);
        glEnable (GL_BLEND);
        // Source plus destination scaled by one minus source alpha; the half-alpha premultiplied
        // values expected below depend on this.
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied
    }

    void TearDown() override
    {
        // The renderer's GL objects are freed while the fixture's context is still current.
        if (renderer != nullptr)
            renderer->ReleaseAll();
    }

    // Pixels of the bound framebuffer, top row first, as 0xAARRGGBB.
    static std::vector<uint32_t> readTopDown (int w, int h)
    {
        // glReadPixels returns rows from the bottom up. The loop flips them so that index y * w +
        // x is row y counted from the top. On a little-endian machine, BGRA bytes read as
        // 0xAARRGGBB words.
        std::vector<uint32_t> bottomUp ((size_t) (w * h)), topDown ((size_t) (w * h));
        glReadPixels (0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                topDown[(size_t) (y * w + x)] = bottomUp[(size_t) ((h - 1 - y) * w + x)];
        return topDown;
    }

    static void clear()
    {
        glClearColor (0, 0, 0, 0);
        glClear (GL_COLOR_BUFFER_BIT);
    }

    std::unique_ptr<KRTRenderer> renderer;
};

::testing::AssertionResult near (uint32_t actual, uint32_t expected)
{
    // Each of the four bytes may differ by at most 1, which allows for rounding in blending and
    // premultiplying.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs ((int) ((actual >> shift) & 0xFF) - (int) ((expected >> shift) & 0xFF)) > 1)
            return ::testing::AssertionFailure() << std::hex << actual << " != " << expected;
    return ::testing::AssertionSuccess();
}

std::shared_ptr<KRTRenderTarget> makeTarget (KRTVec2 offset, float w, float h)
{
    auto target = std::make_shared<KRTRenderTarget> (true, offset, w, h);
    // The texture is created here, so the target has a framebuffer and a colour texture before any
    // frame starts.
    target->CreateTexture();
    return target;
}
} // namespace

TEST_F (RendererGLTest, FourColourTextureThroughNestedTargetsLandsUprightAndBlended)
{
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    const uint32_t pixels[4] = { red, green, blue, white }; // row 0 on top
    auto texture = std::make_shared<KRTTexture> (2, 2);
    // The 2 x 2 texture is drawn into the 4 x 4 inner target at (3, 2) in the 8 x 8 outer one. The
    // inner target's texture is then drawn into the outer at half alpha.
    texture->Update (reinterpret_cast<const char*> (pixels), 3, 2);

    auto outer = makeTarget ({ 0, 0 }, 8, 8);
    auto inner = makeTarget ({ 3, 2 }, 4, 4); // offset = texture position: lands at its top-left
    inner->colourTexture->alpha = 0.5f;

    renderer->StartFrame (outer.get());
    clear();
    renderer->StartFrame (inner.get());
    clear();
    renderer->Draw (texture.get());
    renderer->EndFrame();

    // Ending the inner frame must rebind the outer framebuffer and restore its 8 x 8 viewport,
    // because the inner target is drawn into it next.
    GLint framebuffer = 0, viewport[4] = {};
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv (GL_VIEWPORT, viewport);
    EXPECT_EQ ((GLuint) framebuffer, outer->framebufferId);
    EXPECT_EQ (viewport[2], 8);
    EXPECT_EQ (viewport[3], 8);

    renderer->Draw (inner->colourTexture.get());
    // The pixels are read before the outer frame ends, while its framebuffer is still bound.
    const auto out = readTopDown (8, 8);
    renderer->EndFrame();
    EXPECT_EQ (glGetError(), (GLenum) GL_NO_ERROR);

    const auto at = [&out] (int x, int y) { return out[(size_t) (y * 8 + x)]; };
    // Full red at half alpha, premultiplied, gives 0x80 in both the alpha byte and the red byte;
    // white gives 0x80 in every byte.
    EXPECT_TRUE (near (at (3, 2), 0x80800000)); // red at half alpha, premultiplied
    EXPECT_TRUE (near (at (4, 2), 0x80008000));
    EXPECT_TRUE (near (at (3, 3), 0x80000080));
    EXPECT_TRUE (near (at (4, 3), 0x80808080));
    // Each pixel just outside the 2 x 2 block, one on each side, stays clear, so the block is
    // neither shifted nor spread.
    EXPECT_EQ (at (2, 2), 0u);
    EXPECT_EQ (at (5, 2), 0u);
    EXPECT_EQ (at (3, 4), 0u);
    EXPECT_EQ (at (3, 1), 0u);
}

TEST_F (RendererGLTest, FlippedTextureDrawsUpsideDown)
{
    const uint32_t pixels[4] = { 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF }; // red row over blue row
    auto texture = std::make_shared<KRTTexture> (2, 2);
    texture->Update (reinterpret_cast<const char*> (pixels), 0, 0);
    auto target = makeTarget ({ 0, 0 }, 2, 2);

    for (bool flip : { false, true })
    {
        texture->flipY = flip;
        renderer->StartFrame (target.get());
        clear();
        renderer->Draw (texture.get());
        const auto out = readTopDown (2, 2);
        renderer->EndFrame();
        // out[0] is the top-left pixel and out[2] the one below it. Unflipped they show red over
        // blue; flipped, the rows swap.
        EXPECT_EQ (out[0], flip ? 0xFF0000FFu : 0xFFFF0000u) << flip;
        EXPECT_EQ (out[2], flip ? 0xFFFF0000u : 0xFF0000FFu) << flip;
    }
}

TEST_F (RendererGLTest, FlaggedObjectsGoAtTheEndOfTheOutermostFrameOnly)
{
    GLuint vertexArray = 0;
    glGenVertexArrays (1, &vertexArray);
    // This vertex array is bound before any frame, so the test can check that the outermost frame
    // puts the binding back.
    glBindVertexArray (vertexArray);

    auto target = makeTarget ({ 0, 0 }, 4, 4);
    auto texture = std::make_shared<KRTTexture> (4, 4);
    const GLuint textureName = texture->textureId, targetTextureName = target->colourTexture->textureId;
    renderer->AttachGPUReleasable (texture);
    renderer->AttachGPUReleasable (target);
    // The null attachment is ignored, so only two objects are counted.
    renderer->AttachGPUReleasable (nullptr);
    EXPECT_EQ (renderer->attachedCount(), 2u);

    // The outermost frame has no target. Releases requested inside the nested frame must wait
    // until this frame ends.
    renderer->StartFrame (nullptr);
    renderer->StartFrame (target.get());
    texture->requestRelease();
    target->requestRelease();
    renderer->EndFrame();
    // The inner EndFrame frees nothing: the texture still exists and both attachments remain.
    EXPECT_TRUE (glIsTexture (textureName));
    EXPECT_EQ (renderer->attachedCount(), 2u);
    renderer->EndFrame();

    // At the outermost EndFrame both objects are freed, their GL names are deleted, their ids are
    // zeroed and they are detached.
    EXPECT_EQ (renderer->attachedCount(), 0u);
    EXPECT_FALSE (glIsTexture (textureName));
    EXPECT_FALSE (glIsTexture (targetTextureName));
    EXPECT_EQ (texture->textureId, 0u);
    EXPECT_EQ (target->framebufferId, 0u);
    GLint bound = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ ((GLuint) bound, vertexArray); // the outermost frame put it back
    glDeleteVertexArrays (1, &vertexArray);
}

TEST_F (RendererGLTest, ReleaseAllFreesEverythingOnceAndTheSecondCallDoesNothing)
{
    GLint program = 0;
    auto texture = std::make_shared<KRTTexture> (2, 2);
    auto target = makeTarget ({ 0, 0 }, 2, 2);
    renderer->AttachGPUReleasable (texture);
    renderer->AttachGPUReleasable (target);
    renderer->StartFrame (target.get());
    renderer->Draw (texture.get());
    // The program is read while the draw's frame is open, so it is the one the renderer uses.
    glGetIntegerv (GL_CURRENT_PROGRAM, &program);
    renderer->EndFrame();
    ASSERT_NE (program, 0); // and still in use: it must be deleted all the same

    // ReleaseAll frees the program, every attached object and the renderer's ability to draw.
    renderer->ReleaseAll();
    EXPECT_FALSE (glIsProgram ((GLuint) program));
    EXPECT_EQ (texture->textureId, 0u);
    EXPECT_EQ (target->framebufferId, 0u);
    EXPECT_EQ (renderer->attachedCount(), 0u);
    EXPECT_FALSE (renderer->canDraw());
    // A second ReleaseAll and a Draw after release must both leave GL without an error.
    renderer->ReleaseAll();
    renderer->Draw (texture.get()); // draws nothing, touches nothing
    EXPECT_EQ (glGetError(), (GLenum) GL_NO_ERROR);
}

TEST_F (RendererGLTest, OverlayDrawsTheBoundTextureShiftedInsideTheClipAndUpright)
{
    // A framebuffer's image: rows bottom-up, so the top row (red, green) comes last.
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    // The first row given to GL is the bottom one: blue and white below, red and green on top.
    const uint32_t bottomUp[4] = { blue, white, red, green };
    const GLuint image = gl->makeTexture (2, 2, bottomUp);
    auto target = makeTarget ({ 0, 0 }, 8, 4);
    glBindFramebuffer (GL_FRAMEBUFFER, target->framebufferId);
    glViewport (0, 0, 8, 4);
    clear();
    // Depth testing is switched on beforehand so the test can show that the copy leaves it on.
    glEnable (GL_DEPTH_TEST);
    glActiveTexture (GL_TEXTURE0);
    // copyTextureOffset draws whatever texture is bound to unit 0.
    glBindTexture (GL_TEXTURE_2D, image);
    // Clamped as the framework's textures are: repeating, a one-texel shift
    // either way would look the same.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Anchored at (2, 1), moved right by half its width (one pixel), clipped
    // to where the moved image lies: unmoved or moved left, green would show
    // at (3, 1).
    KRTOpenGLContext::copyTextureOffset (*renderer, { 3, 1, 2, 2 }, { 2, 1, 2, 2 }, 8, 4, 0.5f, 0.0f);
    const auto out = readTopDown (8, 4);
    EXPECT_EQ (glGetError(), (GLenum) GL_NO_ERROR);
    EXPECT_TRUE (glIsEnabled (GL_DEPTH_TEST));
    glDisable (GL_DEPTH_TEST);
    GLint program = -1;
    glGetIntegerv (GL_CURRENT_PROGRAM, &program);
    // After the copy no program is left in use.
    EXPECT_EQ (program, 0);

    const auto at = [&out] (int x, int y) { return out[(size_t) (y * 8 + x)]; };
    EXPECT_EQ (at (3, 1), red);
    EXPECT_EQ (at (4, 1), green);
    EXPECT_EQ (at (3, 2), blue);
    EXPECT_EQ (at (4, 2), white);
    // The pixels left, right, above and below the 2 x 2 result all stay clear, which shows the
    // clip.
    for (const auto& [x, y] : { std::pair { 2, 1 }, { 5, 1 }, { 3, 0 }, { 4, 3 } })
        EXPECT_EQ (at (x, y), 0u) << x << ", " << y;
    glDeleteTextures (1, &image);
}

TEST_F (RendererGLTest, OverlayProgramLinksInACoreProfileAndGoesWithReleaseAll)
{
    auto& overlay = renderer->OverlayProgram();
    // Prepare builds and links the overlay program. Each attribute and uniform location must be
    // found, so none of them may be negative.
    ASSERT_TRUE (overlay.Prepare());
    const GLuint program = overlay.program;
    GLint linked = GL_FALSE;
    glGetProgramiv (program, GL_LINK_STATUS, &linked);
    EXPECT_EQ (linked, GL_TRUE);
    EXPECT_GE (overlay.position, 0);
    for (int location : { overlay.screenSize, overlay.imageTexture, overlay.textureBounds, overlay.vOffset })
        EXPECT_GE (location, 0);
    EXPECT_TRUE (overlay.Prepare());
    EXPECT_EQ (overlay.program, program); // built once
    EXPECT_EQ (&renderer->OverlayProgram(), &overlay);

    // After ReleaseAll the program and vertex array are gone. Prepare refuses to rebuild them, and
    // the copy does nothing without raising a GL error.
    renderer->ReleaseAll();
    EXPECT_FALSE (glIsProgram (program));
    EXPECT_EQ (overlay.vertexArray, 0u);
    EXPECT_FALSE (overlay.Prepare()); // the context is closing: not made again
    KRTOpenGLContext::copyTextureOffset (*renderer, { 0, 0, 2, 2 }, { 0, 0, 2, 2 }, 2, 2, 0.0f, 0.0f);
    EXPECT_EQ (glGetError(), (GLenum) GL_NO_ERROR);
}

TEST_F (RendererGLTest, OverlayWithoutAPositiveContextSizeDrawsNothing)
{
    const uint32_t white = 0xFFFFFFFF, pixels[4] = { white, white, white, white };
    const GLuint image = gl->makeTexture (2, 2, pixels);
    auto target = makeTarget ({ 0, 0 }, 2, 2);
    glBindFramebuffer (GL_FRAMEBUFFER, target->framebufferId);
    glViewport (0, 0, 2, 2);
    glBindTexture (GL_TEXTURE_2D, image);
    // Blending serves as a witness: any draw would have enabled it.
    glDisable (GL_BLEND); // a draw would have turned it on

    // A zero or negative context width or height means no draw at all. Blending stays off and all
    // four pixels stay zero.
    for (const auto& [w, h] : { std::pair { 0, 2 }, { 2, 0 }, { -2, 2 }, { 2, -2 } })
    {
        clear();
        KRTOpenGLContext::copyTextureOffset (*renderer, { 0, 0, 2, 2 }, { 0, 0, 2, 2 }, w, h, 0.0f, 0.0f);
        EXPECT_FALSE (glIsEnabled (GL_BLEND)) << w << " x " << h;
        for (uint32_t pixel : readTopDown (2, 2))
            EXPECT_EQ (pixel, 0u) << w << " x " << h;
    }
    EXPECT_EQ (glGetError(), (GLenum) GL_NO_ERROR);
    glDeleteTextures (1, &image);
}

TEST_F (RendererGLTest, AProgramThatDoesNotBuildIsLoggedOnceAndGivesNone)
{
    // The flag is shared by every build. The first failure logs and sets it, and later failures
    // stay quiet.
    std::atomic<bool> logged { false };
    const char* const fragment = "\nout vec4 c;\nvoid main() { c = vec4 (1.0); }\n";
    const std::pair<const char*, const char*> broken[] = {
        { "\nvoid main() { gl_Position = texture2D (s, p); }\n", fragment },   // undeclared names
        { "\nin vec2 p;\nvoid main() { gl_Position = vec4 (p, 0.0, 1.0); }\n", // fragment stage missing main
          "\nout vec4 c;\n" },
    };
    ::testing::internal::CaptureStderr();
    for (const auto& [vertex, fragmentText] : broken)
        EXPECT_EQ (KRTOpenGLHelpers::BuildProgram ("test", vertex, fragmentText, logged), 0u) << vertex;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE (logged);
    // The captured stderr must start with the first failure's message. No second "test:" may
    // follow, so the second broken program added nothing to the log.
    EXPECT_EQ (log.find ("test: shader compile failed"), 0u) << log;
    EXPECT_EQ (log.find ("test:", 1), std::string::npos) << log; // once
    // A program that builds is still returned with a non-zero name even though the flag is already
    // set.
    EXPECT_NE (KRTOpenGLHelpers::BuildProgram ("test", "\nvoid main() { gl_Position = vec4 (1.0); }\n", fragment, logged), 0u);
    EXPECT_EQ (glGetError(), (GLenum) GL_NO_ERROR);
}
