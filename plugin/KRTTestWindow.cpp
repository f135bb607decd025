/*
 * Shows the test tree in a window that an OpenGL context draws, not the component painting. A 16
 * ms timer on the message thread updates the tree, collects its scaffolds and publishes them
 * through the triple buffer. The render thread takes the newest published description each frame
 * and draws it with a renderer that is made when the context is created and released when it
 * closes. Each callback catches standard exceptions and logs them to standard error.
 */
#include "KRTTestWindow.h"

#include "KRTLookAndFeelWrapper.h"

#include <cstdio>
#include <exception>

using namespace juce::gl;

namespace
{
// GL objects alive in the current context among the first names: what this
// window made and did not free shows as a difference.
int liveGLObjects()
{
    int live = 0;
    // Only names 1 to 256 of five object kinds are tested, so the count is a sample that means
    // something only as a difference between two calls in one context.
    for (GLuint name = 1; name <= 256; ++name)
        live += (glIsTexture (name) ? 1 : 0) + (glIsFramebuffer (name) ? 1 : 0) + (glIsBuffer (name) ? 1 : 0)
                + (glIsProgram (name) ? 1 : 0) + (glIsVertexArray (name) ? 1 : 0);
    return live;
}
} // namespace

KRTTestWindow::KRTTestWindow()
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (tree);

    frames.performUpdate(); // an empty first description

    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (this);
    // The context renders everything itself; the components' own painting is not drawn through it.
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (true);
    context.attachTo (*this);
    startTimer (16);
}

KRTTestWindow::~KRTTestWindow()
{
    // The timer stops first, so no tick publishes while the context detaches; detaching here ends
    // the render callbacks before the members they use are destroyed.
    stopTimer();
    context.detach();
}

void KRTTestWindow::resized()
{
    tree.setBounds (getLocalBounds());
}

bool KRTTestWindow::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false, so they can be handled elsewhere.
    if (key.getTextCharacter() != 'd')
        return false;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    const bool dark = shared->lookAndFeel.getDarkMode() == KRTUserPrefs::DarkMode::On;
    shared->lookAndFeel.setDarkMode (dark ? KRTUserPrefs::DarkMode::Off : KRTUserPrefs::DarkMode::On);
    // Palette colours are looked up at paint time, so the children must repaint to show the new
    // mode.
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
        // The staged description is not published, so the render thread keeps drawing the last
        // one.
        std::fprintf (stderr, "tlm test window: tick skipped: %s\n", e.what());
    }
}

void KRTTestWindow::newOpenGLContextCreated()
{
    try
    {
        if (renderer != nullptr)
            renderer->ReleaseAll();
        // Counted before the renderer exists, so the difference measured at closing covers only
        // what the renderer made.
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

    // The target is the framebuffer that the context bound, at the viewport's size.
    KRTRenderTarget window (false, {}, (float) viewport[2], (float) viewport[3], (unsigned) framebuffer);
    renderer->StartFrame (&window);
    glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable (GL_BLEND);
    // Premultiplied-alpha blending while the description draws; ordinary alpha blending is set
    // back before the frame ends.
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    KRTSkiaComponent::Scaffold::RenderDescription (frame->scaffolds, renderer.get());

    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer->EndFrame();
}
