// The render-thread frame path against a renderer that records what it is
// asked to do: what is collected from the component tree, when components
// are repainted, moved, grouped and given new textures. Textures are real GL
// objects, so this runs with an OpenGL context (Xvfb and Mesa).
#include "GLFixture.h"
#include "ui/KRTMetaComponent.h"
#include "ui/KRTRenderer.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Scaffold = KRTSkiaComponent::Scaffold;

// One request the renderer received, kept in order so tests can check both what was asked and in
// what sequence.
struct Call
{
    enum Kind { Start, Draw, End, Clear } kind;
    // Compared only by address against a scaffold's target or texture; never dereferenced.
    const void* object; // target or texture
    KRTVec2 position {};
    float alpha = 1.0f;
};

// Records each request. StartFrame and EndFrame still forward to the base, so render targets are
// bound and released as usual. Draw and ClearTarget stop at the record, so no texture is ever
// drawn.
class RecordingRenderer : public KRTRenderer
{
public:
    void StartFrame (KRTRenderTarget* target) override
    {
        calls.push_back ({ Call::Start, target });
        KRTRenderer::StartFrame (target);
    }
    void Draw (KRTTexture* texture) override
    {
        // Null textures leave no record, so draws() counts only textures that exist.
        if (texture != nullptr)
            calls.push_back ({ Call::Draw, texture, texture->position, texture->alpha });
    }
    void EndFrame() override
    {
        calls.push_back ({ Call::End, nullptr });
        KRTRenderer::EndFrame();
    }
    void ClearTarget() override { calls.push_back ({ Call::Clear, nullptr }); }

    std::vector<Call> calls;
};

// Counts how often the component is repainted. The 1000-unit square is larger than every texture
// made in these tests, so each paint fills its texture.
class CountingPainter : public KRTSkiaComponent::PainterBase
{
public:
    explicit CountingPainter (KRTSkiaComponent& c) : KRTSkiaPainterBase (0, c.scaffold.get()) {}
    void skPaint (SkCanvas* canvas) override
    {
        ++paints;
        SkPaint fill;
        fill.setColor (0xFF336699);
        canvas->drawRect (SkRect::MakeXYWH (0, 0, 1000, 1000), fill);
    }
    int paints = 0;
};

struct Widget : KRTComponent
{
    // The painter member is initialised before this body runs, so setPainter receives a live
    // object.
    Widget() { setPainter (painter); }
    std::shared_ptr<CountingPainter> painter = std::make_shared<CountingPainter> (*this);
};

class FramePathTest : public GLFixture
{
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Same size as the window target, so the root's bounds and the target agree.
        root.setBounds (0, 0, 100, 80);
    }

    void TearDown() override
    {
        // The description holds the scaffolds, so it is emptied before the children go. GPU
        // objects are released only when the fixture has a GL context.
        description.clear();
        root.removeAllChildren();
        if (gl != nullptr)
            renderer.ReleaseAll();
    }

    // One editor tick and one render callback, in the order the editor binds.
    void frame()
    {
        // Starts from an empty description each time, so what a test inspects reflects only this
        // frame's collection.
        description.clear();
        KRTSkiaComponent::buildScaffoldCollection (description, &root, {});
        // Cleared before the frame so that calls holds only this frame's requests, with index 0
        // being the window's Start.
        renderer.calls.clear();
        renderer.StartFrame (&window);
        Scaffold::RenderDescription (description, &renderer);
        renderer.EndFrame();
    }

    std::vector<Call> draws() const
    {
        std::vector<Call> out;
        for (const auto& c : renderer.calls)
            if (c.kind == Call::Draw)
                out.push_back (c);
        return out;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    RecordingRenderer renderer;
    KRTRenderTarget window { false, {}, 100, 80 };
    juce::Component root;
    std::vector<Scaffold::ScaffoldWithData> description;
};
} // namespace

TEST_F (FramePathTest, VisibleAreaIsClippedByAncestorsAndAChangeRepaints)
{
    KRTMetaComponent panel;
    Widget w;
    panel.setBounds (10, 10, 40, 30);
    w.setBounds (30, -5, 20, 20); // sticks out right and above
    panel.addAndMakeVisible (w);
    root.addAndMakeVisible (panel);

    frame();
    ASSERT_EQ (description.size(), 1u);
    ASSERT_EQ (description[0].data.children.size(), 1u);
    const auto& d = description[0].data.children[0].data;
    // Within the panel, the widget spans x 30..50 and y -5..15. Clipped to the panel's 40 by 30,
    // that leaves x 30..40 and y 0..15, which in the widget's own coordinates is (0, 5, 10, 15).
    EXPECT_EQ (d.visibleArea, juce::Rectangle<float> (0, 5, 10, 15));
    // The panel's (10, 10) plus the widget's (30, -5).
    EXPECT_EQ (d.position, juce::Point<float> (40, 5));
    EXPECT_EQ (w.painter->paints, 1);

    frame();
    EXPECT_EQ (w.painter->paints, 1); // nothing changed
    // At x 25 the widget's visible width grows from 10 to 15, so it must be painted again.
    w.setTopLeftPosition (25, -5);
    frame();
    EXPECT_EQ (w.painter->paints, 2); // moved and its visible part grew

    w.setTopLeftPosition (45, -5); // entirely outside the panel: not collected
    frame();
    EXPECT_TRUE (description[0].data.children.empty());
}

TEST_F (FramePathTest, PositionIsDividedByTheAncestorsTransformScale)
{
    juce::Component scaled;
    Widget w;
    scaled.setBounds (0, 0, 50, 40);
    scaled.setTransform (juce::AffineTransform::scale (2.0f));
    w.setBounds (5, 6, 10, 10);
    scaled.addAndMakeVisible (w);
    root.addAndMakeVisible (scaled);

    frame();
    ASSERT_EQ (description.size(), 1u);
    EXPECT_EQ (description[0].data.position, juce::Point<float> (5, 6)); // (10, 12) on screen, / 2
}

// The plain component's alpha of 0.5 is not carried to its child. The widget is drawn directly, at
// full alpha and without a render target.
TEST_F (FramePathTest, PlainComponentsAreFlattenedAway)
{
    juce::Component plain;
    Widget w;
    plain.setBounds (10, 10, 50, 50);
    plain.setAlpha (0.5f);
    w.setBounds (0, 0, 10, 10);
    plain.addAndMakeVisible (w);
    root.addAndMakeVisible (plain);

    frame();
    ASSERT_EQ (description.size(), 1u); // at the top level, beside the plain component's siblings
    EXPECT_EQ (description[0].scaffold, w.scaffold);
    EXPECT_EQ (description[0].data.alpha, 1.0f);
    EXPECT_EQ (w.scaffold->renderTarget.lock(), nullptr);
    ASSERT_EQ (draws().size(), 1u);
    EXPECT_EQ (draws()[0].alpha, 1.0f);
}

TEST_F (FramePathTest, AlphaBelowOneDrawsThroughARenderTargetInTheSameFrame)
{
    Widget w;
    w.setBounds (10, 10, 10, 10);
    root.addAndMakeVisible (w);
    frame();
    EXPECT_EQ (w.scaffold->renderTarget.lock(), nullptr);

    // Lowering the alpha makes the next frame give the widget a render target. Its own texture is
    // drawn into that target, and then the target's colour texture is drawn to the window.
    w.setAlpha (0.5f);
    frame();
    const auto group = w.scaffold->renderTarget.lock();
    ASSERT_NE (group, nullptr);
    const auto own = w.scaffold->texture.lock();
    // window frame, group frame, clear, own texture, end group, group drawn at half alpha, end window
    ASSERT_EQ (renderer.calls.size(), 7u);
    EXPECT_EQ (renderer.calls[1].kind, Call::Start);
    EXPECT_EQ (renderer.calls[1].object, group.get());
    EXPECT_EQ (renderer.calls[3].object, own.get());
    EXPECT_EQ (renderer.calls[3].alpha, 1.0f);
    EXPECT_EQ (renderer.calls[5].object, group->colourTexture.get());
    EXPECT_EQ (renderer.calls[5].alpha, w.getAlpha()); // 128 / 255: JUCE keeps alpha as a byte

    frame(); // nothing changed inside: the group's image is reused
    ASSERT_EQ (draws().size(), 1u);
    EXPECT_EQ (draws()[0].object, group->colourTexture.get());

    // Back at full alpha, the group is dropped from the scaffold and its target is asked to be
    // released.
    w.setAlpha (1.0f);
    frame();
    EXPECT_EQ (w.scaffold->renderTarget.lock(), nullptr);
    EXPECT_TRUE (group->releaseRequested.load());
}

TEST_F (FramePathTest, SubPixelMoveShiftsAtOnceAndRepaintsOnTheThirdFrame)
{
    Widget w;
    w.setBounds (10, 10, 10, 10);
    root.addAndMakeVisible (w);
    renderer.interfaceScale = 1.5f; // 10 * 1.5 = 15; 10.5 after moving by 7 layout units
    frame();
    EXPECT_EQ (w.painter->paints, 1);

    // 17 layout units at scale 1.5 are 25.5 pixels. The texture is moved by the fraction at once
    // and keeps its old paint.
    w.setTopLeftPosition (17, 10);
    frame();
    EXPECT_EQ (w.painter->paints, 1);
    EXPECT_FLOAT_EQ (w.scaffold->texture.lock()->position.x, 25.5f); // shifted by the sub-pixel amount
    frame();
    frame();
    EXPECT_EQ (w.painter->paints, 1);
    // The three frames after the move reused the paint. This fourth one repaints, putting the
    // texture on whole pixel 25 and the half pixel into the paint offset.
    frame();
    EXPECT_EQ (w.painter->paints, 2);
    EXPECT_FLOAT_EQ (w.scaffold->texture.lock()->position.x, 25.0f);
    EXPECT_FLOAT_EQ (w.scaffold->paintOffset.get().x, 0.5f);
}

TEST_F (FramePathTest, ScaleChangeRemakesEveryTextureAtCeilOfSizeTimesScalePlusOne)
{
    KRTMetaComponent panel;
    Widget w;
    panel.setBounds (0, 0, 40, 30);
    w.setBounds (1, 1, 7, 5);
    panel.addAndMakeVisible (w);
    root.addAndMakeVisible (panel);

    frame();
    const auto panelTexture = panel.scaffold->texture.lock();
    const auto widgetTexture = w.scaffold->texture.lock();
    // At scale 1: ceil(7 * 1 + 1) = 8 and ceil(5 * 1 + 1) = 6.
    EXPECT_EQ (widgetTexture->width, 8);
    EXPECT_EQ (widgetTexture->height, 6);

    renderer.interfaceScale = 1.5f;
    frame();
    // The panel's old texture is either waiting for release or already released.
    EXPECT_TRUE (panelTexture->releaseRequested.load() || panelTexture->textureId == 0);
    EXPECT_EQ (widgetTexture->textureId, 0u); // released at the end of the frame
    const auto remade = w.scaffold->texture.lock();
    EXPECT_EQ (remade->width, 12);  // ceil(7 * 1.5 + 1) = ceil(11.5)
    EXPECT_EQ (remade->height, 9);  // ceil(5 * 1.5 + 1) = ceil(8.5)
    EXPECT_EQ (w.painter->paints, 2);
    // ceil(40 * 1.5 + 1) = ceil(61) = 61.
    EXPECT_EQ (panel.scaffold->texture.lock()->width, 61);
}

TEST_F (FramePathTest, NegativePositionKeepsItsWholePixelAndAPositiveFraction)
{
    Widget w;
    w.setBounds (0, 0, 10, 10);
    root.addAndMakeVisible (w);
    renderer.interfaceScale = 1.5f;
    w.setTopLeftPosition (-1, 0); // -1.5 target pixels
    frame();
    const auto texture = w.scaffold->texture.lock();
    // -1.5 splits into the whole pixel below, -2, plus a positive fraction of 0.5, rather than
    // into -1 and -0.5.
    EXPECT_FLOAT_EQ (texture->position.x, -2.0f);
    EXPECT_FLOAT_EQ (w.scaffold->paintOffset.get().x, 0.5f);
}

TEST_F (FramePathTest, DestroyedComponentsLeaveTheirGpuObjectsToTheRenderer)
{
    auto w = std::make_unique<Widget>();
    w->setBounds (0, 0, 10, 10);
    w->setAlpha (0.5f);
    root.addAndMakeVisible (*w);
    frame();
    const auto texture = w->scaffold->texture.lock();
    const auto group = w->scaffold->renderTarget.lock();
    ASSERT_NE (group, nullptr);
    // The widget's own texture and its group render target, both attached to the renderer.
    EXPECT_EQ (renderer.attachedCount(), 2u);

    w.reset();
    frame(); // the old description let go of the scaffold while collecting
    EXPECT_EQ (renderer.attachedCount(), 0u);
    // Zero ids show that the renderer deleted the GL texture and framebuffer once the scaffold was
    // gone.
    EXPECT_EQ (texture->textureId, 0u);
    EXPECT_EQ (group->framebufferId, 0u);
}
