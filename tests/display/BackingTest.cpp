// Backing textures on a real OpenGL context: a marked background is drawn in
// base units and uploaded at its pixel origin, only what a redraw changed
// reaches the texture, a new backing is drawn at once whatever its cost, a
// dear redraw waits as long whatever the frames' length, a background that
// throws loses its sketch but not the frame, the first OpenGL pass of each
// kind is skipped, and releasing leaves no backing to draw.
#include "KRTSketchAbstract.h"
#include "SkiaCanvasWithBackingTexture.h"

#include "KRTRenderTarget.h"
#include "KRTRenderer.h"

#include "ui/GLFixture.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkColor.h"
#include "include/core/SkPaint.h"

#include "QZProductTables.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace
{
double backingNow = 0.0;  // the frame timer's clock, seconds

struct Painted : TLMSketch
{
    Painted (std::int32_t id, bool throws) : TLMSketch (id), throws (throws) {}
    void updateSkiaBackground (SkCanvas* canvas) override
    {
        ++paints;
        if (throws)
            throw std::runtime_error ("broken background");
        SkPaint paint;
        paint.setColor (0xFFFF0000); // opaque red
        canvas->drawRect (SkRect::MakeXYWH (0, 0, 10, 10), paint);
    }
    void draw (GLDrawContext& context) override
    {
        ++draws;
        area = context.sketchArea;
    }
    bool throws;
    int paints = 0, draws = 0;
    juce::Rectangle<float> area;
};

// A square of one colour that a test moves between redraws.
struct Square : TLMSketch
{
    Square() : TLMSketch (1) {}
    void updateSkiaBackground (SkCanvas* canvas) override
    {
        SkPaint paint;
        paint.setColor (0xFF00FF00); // opaque green
        canvas->drawRect (box, paint);
    }
    SkRect box = SkRect::MakeXYWH (10, 10, 20, 20);
};

class Backing : public GLFixture
{
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (gl == nullptr)
            return;
        owner.renderer = KRTRenderer::MakeRenderer();
        target = std::make_unique<KRTRenderTarget> (true, KRTVec2 {}, 870.0f, 372.0f);
        target->CreateTexture();
        // The window: a framebuffer of our own (drawing into the context's
        // own pbuffer is not what is tested here).
        window = std::make_unique<KRTRenderTarget> (true, KRTVec2 {}, 870.0f, 372.0f);
        window->CreateTexture();
        glBindFramebuffer (GL_FRAMEBUFFER, window->framebufferId);
        glViewport (0, 0, 870, 372);
    }
    void TearDown() override
    {
        if (gl == nullptr)
            return;
        owner.releaseResources();
        target->Release();
        window->Release();
    }
    std::shared_ptr<Painted> add (std::int32_t id, bool throws, float scale)
    {
        auto s = std::make_shared<Painted> (id, throws);
        s->backing = SkiaCanvasWithBackingTexture::make (s->description->bounds, scale, false, nullptr);
        s->markForRedraw();
        owner.addSketch (s);
        owner.visibleSketches.push_back (s);
        return s;
    }
    static std::uint32_t texel (const KRTTexture& t, int x, int y)
    {
        std::vector<std::uint32_t> pixels ((size_t) (t.width * t.height));
        glBindTexture (GL_TEXTURE_2D, t.textureId);
        glGetTexImage (GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels[(size_t) (y * t.width + x)];
    }

    KRTSketchAbstract owner { TLMSketch::VisualParams {} };
    std::unique_ptr<KRTRenderTarget> target, window;
};

TEST_F (Backing, SizedFromTheScaledRectangle)
{
    // The goniometer at 600.5 … scale 1.5: 183 × 1.5 = 274.5 rounds down.
    auto b = SkiaCanvasWithBackingTexture::make ({ 600, 183, 270, 135 }, 1.5f, false, nullptr);
    ASSERT_TRUE (b->isValid());
    EXPECT_EQ (b->originX, 900.0f);
    EXPECT_EQ (b->originY, 274.0f);
    EXPECT_EQ (b->texture->width, 405);
    EXPECT_EQ (b->texture->height, 203);
    EXPECT_EQ (b->drawingArea, juce::Rectangle<float> (0, 0, 405, 203));
    b->releaseResources();
    EXPECT_FALSE (b->isValid());
}

// On both drawing paths: a redraw that changes nothing leaves the texture and
// its stamp alone; a moved square uploads the box around where it was and
// where it is, and the texture shows it there.
TEST_F (Backing, ARedrawUploadsOnlyWhatChanged)
{
    for (const bool gpu : { false, true })
    {
        Square square;
        auto context = gpu ? GrDirectContext::MakeGL() : nullptr;
        ASSERT_EQ (context != nullptr, gpu);
        square.backing = SkiaCanvasWithBackingTexture::make (square.description->bounds, 1.0f, gpu, context);
        ASSERT_TRUE (square.backing->isValid());
        const KRTTexture& texture = *square.backing->texture;
        const auto redraw = [&] {
            square.drawingCost = 0.0f;
            square.markForRedraw();
            square.backing->updateSkia (&square, 1.0f / 60.0f);
            EXPECT_FALSE (square.needsRedraw);
        };

        redraw();
        const std::uint64_t first = texture.stamp;
        EXPECT_EQ (texel (texture, 15, 15), 0xFF00FF00u) << gpu;
        redraw();
        EXPECT_EQ (texture.stamp, first) << "an unchanged redraw uploaded " << gpu;

        square.box = SkRect::MakeXYWH (40, 30, 20, 20);
        redraw();
        EXPECT_NE (texture.stamp, first) << gpu;
        EXPECT_EQ (texture.changedSince (first), juce::Rectangle<int> (10, 10, 50, 40)) << gpu;
        EXPECT_EQ (texel (texture, 15, 15), 0u) << gpu;
        EXPECT_EQ (texel (texture, 45, 35), 0xFF00FF00u) << gpu;
        square.backing->releaseResources();
    }
}

// A new backing (a new scale, a pane shown again) holds nothing: it is drawn
// in its first frame however dear its sketch's drawings have been, and only
// later redraws wait while the cost decays.
TEST_F (Backing, ANewBackingIsDrawnAtOnceWhateverItsCost)
{
    auto sketch = add (6, false, 2.0f);
    sketch->drawingCost = 10.0f; // drawn at another scale, slowly
    owner.drawImageUpToLayer (nullptr, INT_MIN, INT_MAX);
    EXPECT_EQ (sketch->paints, 1) << "the first drawing waited";
    EXPECT_FALSE (sketch->needsRedraw);
    EXPECT_EQ (texel (*sketch->backing->texture, 1, 1), 0xFFFF0000u);

    sketch->drawingCost = 10.0f;
    sketch->markForRedraw();
    owner.drawImageUpToLayer (nullptr, INT_MIN, INT_MAX);
    EXPECT_EQ (sketch->paints, 1) << "a dear redraw did not wait";
    EXPECT_TRUE (sketch->needsRedraw);
}

// A dear redraw waits while its cost decays by the time the frames stand
// for, not by their count: slow frames (a busy machine) do not keep it
// waiting for seconds, with the window showing an old drawing meanwhile.
TEST_F (Backing, ADearRedrawWaitsAsLongWhateverTheFramesLength)
{
    // A mean cost of 10 ms is below the limit after three nominal frames:
    // the fourth frame at 60 a second draws, the first at 15 a second.
    struct Case { double seconds; int drawnIn; };
    owner.frameTimer.clock = [] () noexcept { return backingNow; };
    for (const Case c : { Case { 1.0 / 60.0, 4 }, Case { 1.0 / 15.0, 1 }, Case { 0.4, 1 } })
    {
        owner.visibleSketches.clear();
        auto sketch = add (6, false, 1.0f);
        owner.frameTimer.next();
        owner.drawImageUpToLayer (nullptr, INT_MIN, INT_MAX);
        sketch->drawingCost = 10.0f;
        sketch->markForRedraw();
        int frames = 0;
        while (sketch->needsRedraw && frames < 10)
        {
            ++frames;
            backingNow += c.seconds;
            owner.frameTimer.next();
            owner.drawImageUpToLayer (nullptr, INT_MIN, INT_MAX);
        }
        EXPECT_EQ (frames, c.drawnIn) << "frames of " << c.seconds << " s";
    }
}

TEST_F (Backing, AThrowingBackgroundLosesItsSketchNotTheFrame)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        owner.sketches.clear();
        owner.visibleSketches.clear();
        owner.failedSketches.clear();
        auto broken = add (1, true, scale); // main area, drawn first
        auto good = add (6, false, scale);
        owner.drawImageUpToLayer (nullptr, INT_MIN, INT_MAX);
        EXPECT_TRUE (owner.hasFailed (1));
        EXPECT_FALSE (owner.hasFailed (6));
        EXPECT_FALSE (good->needsRedraw);
        EXPECT_GT (good->drawingCost, 0.0f);
        EXPECT_EQ (texel (*good->backing->texture, 1, 1), 0xFFFF0000u) << scale;
        EXPECT_EQ (texel (*good->backing->texture, (int) (11 * scale), (int) (11 * scale)), 0u) << scale;
        EXPECT_EQ (good->backing->texture->position.x, 414.0f * scale);

        broken->markForRedraw();
        good->markForRedraw();
        good->drawingCost = 0.0f; // a slow first draw would make it wait a frame
        owner.drawImageUpToLayer (nullptr, INT_MIN, INT_MAX);
        EXPECT_EQ (broken->paints, 1) << "a failed sketch is never drawn again";
        EXPECT_EQ (good->paints, 2);
    }
}

TEST_F (Backing, PassesPickTheirPanelAndDrawOrders)
{
    auto main = add (1, false, 1.0f);      // draw order 0
    auto pane = add (11, false, 1.0f);     // advanced pane
    owner.drawImageUpToLayer (nullptr, 1, INT_MAX);
    EXPECT_EQ (main->paints, 0) << "outside the draw-order range";
    owner.drawImageUpToLayer (nullptr, INT_MIN, 0);
    EXPECT_EQ (main->paints, 1);
    EXPECT_EQ (pane->paints, 0) << "the pane's sketches go only to its target";
    owner.drawImageUpToLayer (target.get(), INT_MIN, 0);
    EXPECT_EQ (pane->paints, 1);
    EXPECT_EQ (main->paints, 1);
}

TEST_F (Backing, TheFirstOpenGLPassOfEachKindDrawsNothing)
{
    auto main = add (1, false, 1.0f);
    auto pane = add (11, false, 1.0f);
    glViewport (0, 0, 870, 372);
    owner.drawSketches (1.0f, true);
    owner.drawSketches (1.0f, false);
    EXPECT_EQ (main->draws + pane->draws, 0);
    owner.drawSketches (1.0f, false);
    EXPECT_EQ (main->draws, 1);
    EXPECT_EQ (pane->draws, 0);
    EXPECT_EQ (main->area, juce::Rectangle<float> (90, 100, 344, 272)); // from the bottom: 372 − 272 − 0
    owner.drawSketches (1.0f, true);
    EXPECT_EQ (pane->draws, 1);
    EXPECT_EQ (pane->area, juce::Rectangle<float> (600, 54, 270, 135));
}
} // namespace
