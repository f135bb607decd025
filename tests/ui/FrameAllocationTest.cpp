// Once the component tree is stable, a frame of the render thread allocates
// nothing: the frame description comes through the triple buffer into the
// same slots, the scaffolds reuse their records and the renderer its stack.
// Counted over the whole process; the GL driver's own allocations in draw
// calls (Mesa makes some) are left out by a renderer that issues no draws.
#include "GLFixture.h"
#include "common/TestCounters.h"
#include "ui/KRTRenderer.h"
#include "ui/TLMTripleBuffer.h"

#include "plugin/KRTTestTree.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// A renderer without a program: frames, targets and releases as usual, but
// its draws reach no driver.
struct DrawlessRenderer : KRTRenderer
{
};

using Description = std::vector<KRTSkiaComponent::Scaffold::ScaffoldWithData>;

class FrameAllocationTest : public GLFixture
{
protected:
    void tick()
    {
        frames.staged.clear();
        KRTSkiaComponent::buildScaffoldCollection (frames.staged, &tree, {});
        frames.performUpdate();
    }

    void frame (KRTRenderer* renderer)
    {
        const Description& description = *frames.readLatest();
        renderer->StartFrame (window.get());
        glClear (GL_COLOR_BUFFER_BIT);
        KRTSkiaComponent::Scaffold::RenderDescription (description, renderer);
        renderer->EndFrame();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    KRTTestTree tree;
    TLMTripleBuffer<Description> frames;
    std::shared_ptr<KRTRenderTarget> window;
};
} // namespace

TEST_F (FrameAllocationTest, StableTreeFramesAllocateNothing)
{
    auto renderer = KRTRenderer::MakeRenderer();
    window = std::make_shared<KRTRenderTarget> (true, KRTVec2 {}, 480.0f, 160.0f);
    window->CreateTexture();
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    tree.setBounds (0, 0, 480, 160);
    tree.setVisible (true);

    // The first ticks and frames make the textures, targets and slots.
    for (int i = 0; i < 4; ++i)
    {
        tick();
        frame (renderer.get());
    }
    tick(); // the writer's slot now holds a description of the same shape

    // Textures made by the first frames belong to the drawing renderer; the
    // drawless one takes over a stable tree whose textures it never remakes.
    DrawlessRenderer drawless;
    const long before = tlm_test::processAllocations();
    for (int i = 0; i < 30; ++i)
        frame (&drawless);
    EXPECT_EQ (tlm_test::processAllocations() - before, 0);

    const long drawing = tlm_test::processAllocations();
    frame (renderer.get());
    std::printf ("GL driver allocations in one drawn frame: %ld\n", tlm_test::processAllocations() - drawing);

    window->Release();
    renderer->ReleaseAll();
}
