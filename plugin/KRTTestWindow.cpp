#include "KRTTestWindow.h"

#include "KRTLookAndFeelWrapper.h"
#include "TLMDataMover.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRect.h"

#include <cstdio>
#include <exception>

using namespace juce::gl;

namespace
{
constexpr int washId = 0x300000b;
constexpr int themeId = 0x3000001;

// Fills its component with a rectangle or a disc in one colour: a palette id
// looked up at paint time, or an ARGB value handed over through a data mover.
class FillPainter : public KRTSkiaComponent::PainterBase
{
public:
    struct Data
    {
        juce::uint32 argb = 0;
    };

    FillPainter (KRTSkiaComponent& owner, int paletteId, bool disc)
        : KRTSkiaPainterBase (0, owner.scaffold.get()), paletteId (paletteId), disc (disc)
    {
    }

    void skPaint (SkCanvas* canvas) override
    {
        const Data* data = colour.readLatest();
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (paletteId != 0 ? scaffold->findColorInPalette (paletteId).getARGB() : (data != nullptr ? data->argb : 0u));
        const SkRect area = SkRect::MakeWH ((float) bounds.x, (float) bounds.y);
        if (disc)
            canvas->drawCircle (area.centerX(), area.centerY(), area.width() / 2.0f, paint);
        else
            canvas->drawRect (area, paint);
    }

    TLMDataMover<Data> colour;
    juce::Point<int> bounds; ///< component size, set before it is shown

private:
    const int paletteId;
    const bool disc;
};

class FillWidget : public KRTComponent
{
public:
    FillWidget (int paletteId, juce::uint32 argb, bool disc)
        : painter (std::make_shared<FillPainter> (*this, paletteId, disc))
    {
        painter->colour.staged.argb = argb;
        painter->colour.performUpdate();
        setPainter (painter);
    }

    void resized() override { painter->bounds = { getWidth(), getHeight() }; skiaRepaint(); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! clickable)
        {
            KRTComponent::mouseDown (e);
            return;
        }
        auto& staged = painter->colour.staged;
        staged.argb = staged.argb == 0xFFFF0000 ? 0xFF0000FF : 0xFFFF0000;
        painter->colour.performUpdate();
        skiaRepaint();
    }

    bool clickable = false;

private:
    std::shared_ptr<FillPainter> painter;
};

// GL objects alive in the current context among the first names: what this
// window made and did not free shows as a difference.
int liveGLObjects()
{
    int live = 0;
    for (GLuint name = 1; name <= 256; ++name)
        live += (glIsTexture (name) ? 1 : 0) + (glIsFramebuffer (name) ? 1 : 0) + (glIsBuffer (name) ? 1 : 0)
                + (glIsProgram (name) ? 1 : 0) + (glIsVertexArray (name) ? 1 : 0);
    return live;
}
} // namespace

KRTTestWindow::KRTTestWindow()
{
    setWantsKeyboardFocus (true);
    auto background = std::make_shared<FillWidget> (washId, 0, false);
    auto panel = std::make_shared<KRTMetaComponent>();
    auto panelFill = std::make_shared<FillWidget> (themeId, 0, false);
    auto card = std::make_shared<FillWidget> (0, 0xFFFFFFFF, false);
    auto disc = std::make_shared<FillWidget> (0, 0xFF2E8B57, true);
    auto square = std::make_shared<FillWidget> (0, 0xFFFF0000, false);
    square->clickable = true;
    square->setAlpha (0.5f);
    square->setWantsKeyboardFocus (false);

    tree.addKRTComponent (background, true);
    panel->addKRTComponent (panelFill, true);
    panel->addKRTComponent (card, true);
    tree.addKRTComponent (panel, true);
    tree.addKRTComponent (disc, true);
    tree.addKRTComponent (square, true);
    widgets = { background, panel, panelFill, card, disc, square };
    addAndMakeVisible (tree);

    frames.performUpdate(); // an empty first description

    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (true);
    context.attachTo (*this);
    startTimer (16);
}

KRTTestWindow::~KRTTestWindow()
{
    stopTimer();
    context.detach();
}

void KRTTestWindow::resized()
{
    tree.setBounds (getLocalBounds());
    widgets[0]->setBounds (getLocalBounds());
    widgets[1]->setBounds (20, 20, 200, 120);
    widgets[2]->setBounds (0, 0, 200, 120);
    widgets[3]->setBounds (10, 10, 60, 40);
    widgets[4]->setBounds (240, 30, 80, 80);
    widgets[5]->setBounds (340, 30, 100, 100);
}

bool KRTTestWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getTextCharacter() != 'd')
        return false;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    const bool dark = shared->lookAndFeel.getDarkMode() == KRTUserPrefs::DarkMode::On;
    shared->lookAndFeel.setDarkMode (dark ? KRTUserPrefs::DarkMode::Off : KRTUserPrefs::DarkMode::On);
    tree.skiaRepaintChildren();
    return true;
}

void KRTTestWindow::timerCallback()
{
    try
    {
        tree.update (false);
        auto& staged = frames.staged.scaffolds;
        staged.clear();
        KRTSkiaComponent::buildScaffoldCollection (staged, getParentComponent() != nullptr ? getParentComponent() : this, {});
        frames.performUpdate();
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "tlm test window: tick skipped: %s\n", e.what());
    }
}

void KRTTestWindow::newOpenGLContextCreated()
{
    try
    {
        if (renderer != nullptr)
            renderer->ReleaseAll();
        glObjectsBefore = liveGLObjects();
        renderer = KRTRenderer::MakeRenderer();
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "tlm test window: no renderer: %s\n", e.what());
        renderer.reset();
    }
}

void KRTTestWindow::openGLContextClosing()
{
    if (renderer == nullptr)
        return;
    renderer->ReleaseAll();
    renderer.reset();
    const int left = liveGLObjects() - glObjectsBefore;
    if (left > 0)
        std::fprintf (stderr, "tlm test window: %d GL objects left after closing\n", left);
}

void KRTTestWindow::renderOpenGL()
{
    // An exception escaping here would end the host's process: the frame is
    // abandoned instead, its open targets closed, and the first reason logged.
    try
    {
        renderFrame();
    }
    catch (const std::exception& e)
    {
        if (! failureLogged)
            std::fprintf (stderr, "tlm test window: frame skipped: %s\n", e.what());
        failureLogged = true;
        while (renderer != nullptr && renderer->frameDepth() > 0)
            renderer->EndFrame();
    }
}

void KRTTestWindow::renderFrame()
{
    const GPUData* frame = frames.readLatest();
    if (renderer == nullptr || frame == nullptr)
        return;

    GLint viewport[4] = {}, framebuffer = 0;
    glGetIntegerv (GL_VIEWPORT, viewport);
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &framebuffer);
    renderer->displayScale = (float) context.getRenderingScale();
    renderer->interfaceScale = 1.0f;

    KRTRenderTarget window (false, {}, (float) viewport[2], (float) viewport[3], (unsigned) framebuffer);
    renderer->StartFrame (&window);
    glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    for (const auto& entry : frame->scaffolds)
        entry.scaffold->UpdateData (entry.data);
    for (const auto& entry : frame->scaffolds)
        entry.scaffold->UpdateChild (renderer.get());
    for (const auto& entry : frame->scaffolds)
        entry.scaffold->DrawChild (renderer.get());

    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer->EndFrame();
}
