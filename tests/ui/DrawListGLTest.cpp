// The draw list on a core-profile context (Xvfb and Mesa in CI): a frame is
// recorded through the renderer, compared with the one before and drawn
// again into a target that keeps its pixels only where it changed. The
// kept picture must equal a full draw of the same frame, and pixels outside
// the damage must not be touched (a marker written beside the list shows it).
#include "GLFixture.h"
#include "ui/KRTDrawList.h"
#include "ui/KRTRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
constexpr int width = 160, height = 120;
constexpr std::uint32_t marker = 0xFFFF00FFu;   // written straight into the kept picture
constexpr int markerX = 150, markerY = 110;      // far from every change below

/** One quad of a frame: a texture, where it goes and its alpha. */
struct Placed
{
    KRTTexture* texture;
    KRTVec2 position;
    float alpha = 1.0f;
};

using Scene = std::vector<Placed>;

std::vector<std::uint32_t> pattern (int w, int h, std::uint32_t seed)
{
    std::vector<std::uint32_t> pixels ((size_t) (w * h));
    for (int i = 0; i < w * h; ++i)
        pixels[(size_t) i] = 0xFF000000u | ((std::uint32_t) i * 2654435761u + seed) >> 8;
    return pixels;
}

class DrawListGLTest : public GLFixture
{
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (gl == nullptr)
            return;
        renderer = KRTRenderer::MakeRenderer();
        ASSERT_TRUE (renderer->canDraw());
        kept = target();
        reference = target();
        background = texture (width, height, 1);
        sprite = texture (8, 8, 2);
        other = texture (8, 8, 3);
        // Half transparent, premultiplied: blending shows in every pixel.
        const std::vector<std::uint32_t> half ((size_t) 64, 0x80402010u);
        sprite->Update (reinterpret_cast<const char*> (half.data()), 0, 0);
        glEnable (GL_BLEND);
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override
    {
        if (gl == nullptr)
            return;
        for (auto* t : { background.get(), sprite.get(), other.get() })
            t->Release();
        kept->Release();
        reference->Release();
        renderer->ReleaseAll();
    }

    static std::shared_ptr<KRTRenderTarget> target()
    {
        auto t = std::make_shared<KRTRenderTarget> (true, KRTVec2 {}, (float) width, (float) height);
        t->CreateTexture();
        return t;
    }

    static std::shared_ptr<KRTTexture> texture (int w, int h, std::uint32_t seed)
    {
        auto t = std::make_shared<KRTTexture> (w, h);
        t->Update (reinterpret_cast<const char*> (pattern (w, h, seed).data()), 0, 0);
        return t;
    }

    void place (const Scene& scene)
    {
        for (const auto& p : scene)
        {
            p.texture->position = p.position;
            p.texture->alpha = p.alpha;
            renderer->Draw (p.texture);
        }
    }

    /** Records `scene` into the list, draws it into the kept picture where
        it changed, and draws it whole into the reference. */
    void frame (const Scene& scene, const std::function<void()>& extra = {})
    {
        renderer->StartFrame (kept.get());
        list.begin (kept->framebufferId, width, height);
        renderer->setDrawList (&list);
        list.addClear ({ 0.2f, 0.2f, 0.2f, 1.0f });
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // the quads' own blending, whatever came before
        place (scene);
        if (extra)
            extra();
        list.finish();
        list.replay (*renderer);
        renderer->setDrawList (nullptr);
        renderer->EndFrame();

        renderer->StartFrame (reference.get());
        glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        place (scene);
        renderer->EndFrame();
    }

    static std::vector<std::uint32_t> read (const KRTRenderTarget& t)
    {
        std::vector<std::uint32_t> pixels ((size_t) (width * height));
        glBindFramebuffer (GL_FRAMEBUFFER, t.framebufferId);
        glReadPixels (0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        return pixels; // bottom row first
    }

    /** Writes the marker into the kept picture, as no step would. */
    void mark()
    {
        glBindFramebuffer (GL_FRAMEBUFFER, kept->framebufferId);
        glEnable (GL_SCISSOR_TEST);
        glScissor (markerX, height - 1 - markerY, 1, 1);
        glClearColor (1.0f, 0.0f, 1.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glDisable (GL_SCISSOR_TEST);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
    }

    /** The kept picture equals the full draw, but for the marker when it
        should have survived. */
    ::testing::AssertionResult keptMatchesFullDraw (bool markerKept)
    {
        auto a = read (*kept);
        const auto b = read (*reference);
        const size_t at = (size_t) ((height - 1 - markerY) * width + markerX);
        if (markerKept)
        {
            if (a[at] != marker)
                return ::testing::AssertionFailure() << "the marker was drawn over: an undamaged pixel was redrawn";
            a[at] = b[at];
        }
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return ::testing::AssertionFailure() << "pixel (" << i % width << ", " << height - 1 - (int) (i / width)
                                                     << ") is " << std::hex << a[i] << ", a full draw gives " << b[i];
        return ::testing::AssertionSuccess();
    }

    juce::Rectangle<int> damageBox() const
    {
        juce::Rectangle<int> box;
        for (const auto& area : list.damage())
            box = box.isEmpty() ? area : box.getUnion (area);
        return box;
    }

    std::unique_ptr<KRTRenderer> renderer;
    KRTDrawList list;
    std::shared_ptr<KRTRenderTarget> kept, reference;
    std::shared_ptr<KRTTexture> background, sprite, other;
};

const juce::Rectangle<int> whole (0, 0, width, height);
} // namespace

TEST_F (DrawListGLTest, AFrameLikeTheLastDamagesNothingAndTouchesNoPixel)
{
    const Scene scene { { background.get(), { 0, 0 } }, { sprite.get(), { 10, 10 } } };
    frame (scene);
    ASSERT_EQ (list.damage().size(), 1u);
    EXPECT_EQ (list.damage()[0], whole) << "the first frame draws everything";
    EXPECT_TRUE (keptMatchesFullDraw (false));

    mark();
    frame (scene);
    EXPECT_TRUE (list.damage().empty());
    EXPECT_TRUE (keptMatchesFullDraw (true));

    // Blending left otherwise by whatever ran before the frame changes
    // nothing that a clear draws.
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    frame (scene);
    EXPECT_TRUE (list.damage().empty()) << "the ambient blending damaged the clear";
    EXPECT_TRUE (keptMatchesFullDraw (true));
}

// Each change after the same first frame: the damage covers it (and not the
// whole target), the marker elsewhere survives, and the kept picture equals
// a full draw of the new frame.
TEST_F (DrawListGLTest, AChangeDamagesOnlyWhatItCoversAndThePictureMatchesAFullDraw)
{
    struct Case
    {
        const char* name;
        std::function<Scene()> change;
        juce::Rectangle<int> covered;  ///< must lie inside the damage
    };
    const Case cases[] = {
        { "moved", [this] { return Scene { { background.get(), { 0, 0 } }, { sprite.get(), { 30, 20 } } }; },
          { 10, 10, 28, 18 } },
        { "moved by a fraction", [this] { return Scene { { background.get(), { 0, 0 } }, { sprite.get(), { 10.5f, 10 } } }; },
          { 10, 10, 9, 8 } },
        { "another alpha", [this] { return Scene { { background.get(), { 0, 0 } }, { sprite.get(), { 10, 10 }, 0.5f } }; },
          { 10, 10, 8, 8 } },
        { "gone", [this] { return Scene { { background.get(), { 0, 0 } } }; }, { 10, 10, 8, 8 } },
        { "added", [this] { return Scene { { background.get(), { 0, 0 } }, { sprite.get(), { 10, 10 } }, { other.get(), { 40, 5 } } }; },
          { 40, 5, 8, 8 } },
        { "another texture", [this] { return Scene { { background.get(), { 0, 0 } }, { other.get(), { 10, 10 } } }; },
          { 10, 10, 8, 8 } },
        { "new content", [this] {
              sprite->Update (reinterpret_cast<const char*> (pattern (8, 8, 7).data()), 10, 10);
              return Scene { { background.get(), { 0, 0 } }, { sprite.get(), { 10, 10 } } }; },
          { 10, 10, 8, 8 } },
    };
    for (const auto& c : cases)
    {
        sprite->Update (reinterpret_cast<const char*> (std::vector<std::uint32_t> (64, 0x80402010u).data()), 0, 0);
        frame ({ { background.get(), { 0, 0 } }, { sprite.get(), { 10, 10 } } });
        mark();
        frame (c.change());
        EXPECT_FALSE (list.damage().empty()) << c.name;
        EXPECT_TRUE (damageBox().contains (c.covered)) << c.name;
        EXPECT_NE (damageBox(), whole) << c.name;
        EXPECT_TRUE (keptMatchesFullDraw (true)) << c.name;
    }
}

// A texture partly uploaded damages that part only, a pixel wider on every
// side for the linear filter.
TEST_F (DrawListGLTest, APartlyUploadedTextureDamagesThatPart)
{
    const Scene scene { { background.get(), { 0, 0 } }, { sprite.get(), { 10, 10 } } };
    frame (scene);
    mark();
    const auto fresh = pattern (width, height, 9);
    background->UpdateArea (reinterpret_cast<const char*> (fresh.data()), { 30, 5, 6, 4 });
    frame (scene);
    ASSERT_EQ (list.damage().size(), 1u);
    EXPECT_EQ (list.damage()[0], juce::Rectangle<int> (29, 4, 8, 6));
    EXPECT_TRUE (keptMatchesFullDraw (true));
}

TEST_F (DrawListGLTest, ANewSizeAnInvalidatedTargetOrAnotherOrderDamageEverything)
{
    const Scene scene { { background.get(), { 0, 0 } }, { sprite.get(), { 10, 10 } }, { other.get(), { 14, 12 } } };
    frame (scene);

    list.begin (kept->framebufferId, width, height - 1);
    list.finish();
    ASSERT_EQ (list.damage().size(), 1u);
    EXPECT_EQ (list.damage()[0], juce::Rectangle<int> (0, 0, width, height - 1)) << "a new size";

    frame (scene);
    list.invalidate();
    frame (scene);
    ASSERT_EQ (list.damage().size(), 1u);
    EXPECT_EQ (list.damage()[0], whole) << "invalidated";

    frame ({ { background.get(), { 0, 0 } }, { other.get(), { 14, 12 } }, { sprite.get(), { 10, 10 } } });
    ASSERT_EQ (list.damage().size(), 1u);
    EXPECT_EQ (list.damage()[0], whole) << "the overlapping quads swapped";
    EXPECT_TRUE (keptMatchesFullDraw (false));
}

// A pass is called once per damaged area, clipped to it, and not at all in a
// frame without damage.
TEST_F (DrawListGLTest, PassesRunOncePerDamagedAreaClippedToIt)
{
    std::vector<juce::Rectangle<int>> clips;
    const auto pass = [&clips] {
        GLint box[4] = {};
        glGetIntegerv (GL_SCISSOR_BOX, box);
        clips.emplace_back (box[0], height - box[1] - box[3], box[2], box[3]);
    };
    const auto withPass = [&] { list.addPass (pass); };
    const Scene corners { { background.get(), { 0, 0 } }, { sprite.get(), { 0, 0 } }, { other.get(), { 152, 112 } } };
    frame (corners, withPass);
    clips.clear();
    frame (corners, withPass);
    EXPECT_TRUE (clips.empty());

    // Two far corners change: two areas, far enough apart to stay two.
    const std::vector<std::uint32_t> a (64, 0xFF0000FFu), b (64, 0xFF00FF00u);
    sprite->Update (reinterpret_cast<const char*> (a.data()), 0, 0);
    other->Update (reinterpret_cast<const char*> (b.data()), 152, 112);
    frame (corners, withPass);
    EXPECT_EQ (clips, list.damage());
    EXPECT_EQ (clips.size(), 2u);
}
