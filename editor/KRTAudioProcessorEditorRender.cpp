// The editor's OpenGL render callback: the framework's render thread, woken
// by the timer. It runs the processor's messages for the display, checks on
// the first frames that the context is usable, uploads the background images
// the timer painted and composites the frame the timer described.

#include "KRTAudioProcessorEditor.h"

#include "KRTBoundary.h"
#include "KRTGLVersion.h"
#include "KRTTexture.h"
#include "QZProductTables.h"

#include "dsp/MeterMessaging.h"

#include <chrono>
#include <cstdio>

using namespace juce::gl;

namespace
{
// GL objects alive in the current context among the first names: what the
// window made and did not free shows as a difference after closing.
int liveGLObjects()
{
    int live = 0;
    for (GLuint name = 1; name <= 256; ++name)
        live += (glIsTexture (name) ? 1 : 0) + (glIsFramebuffer (name) ? 1 : 0) + (glIsBuffer (name) ? 1 : 0)
                + (glIsProgram (name) ? 1 : 0) + (glIsVertexArray (name) ? 1 : 0);
    return live;
}

// The functions come from the framework's loader: one it could not find is
// null, and then the window draws nothing rather than calling through null.
bool functionsLoaded()
{
    return glGetString != nullptr && glGenFramebuffers != nullptr && glBindFramebuffer != nullptr
           && glGenVertexArrays != nullptr && glBindVertexArray != nullptr && glCreateShader != nullptr
           && glIsVertexArray != nullptr && glBlendFunc != nullptr;
}

// Makes `texture` hold `image` (premultiplied BGRA, top row first) at (x, y).
void upload (std::shared_ptr<KRTTexture>& texture, const juce::Image& image, float x, float y)
{
    if (! image.isValid())
        return;
    if (texture == nullptr || texture->width != image.getWidth() || texture->height != image.getHeight())
    {
        if (texture != nullptr)
            texture->Release();
        texture = std::make_shared<KRTTexture> (image.getWidth(), image.getHeight());
    }
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    texture->Update (reinterpret_cast<const char*> (pixels.data), x, y);
}
} // namespace

void KRTAudioProcessorEditor::newOpenGLContextCreated()
{
    KRTAtBoundary (failureLogged, "context creation", [this] {
        releaseOpenGL();
        glObjectsAtCreation = functionsLoaded() ? liveGLObjects() : 0;
        renderer = functionsLoaded() ? KRTRenderer::MakeRenderer() : nullptr;
        uploadedLayoutVersion = 0;
        // The display's sinks went with the last context: a fresh audio-settings
        // message registers them again.
        audioSettingsWanted.exchange (true);
    });
}

void KRTAudioProcessorEditor::openGLContextClosing()
{
    KRTAtBoundary (failureLogged, "context closing", [this] {
        releaseOpenGL();
        if (! functionsLoaded())
            return;
        const int left = liveGLObjects() - glObjectsAtCreation;
        if (left > 0)
            std::fprintf (stderr, "Quarvel window: %d GL objects left after closing\n", left);
    });
}

void KRTAudioProcessorEditor::releaseOpenGL()
{
    for (auto* texture : { &mainLayoutTexture, &advancedLayoutTexture })
        if (*texture != nullptr)
        {
            (*texture)->Release();
            texture->reset();
        }
    if (sketchHost.current != nullptr)
        sketchHost.current->releaseResources();
    if (sketchHost.meterChannel != nullptr)
        sketchHost.meterChannel->DisconnectAllSinks();
    // Settings that equal the stored ones rebuild nothing; forgetting them
    // lets the settings that the new context asks for register the sinks again.
    sketchHost.audioParams = {};
    if (renderer != nullptr)
        renderer->ReleaseAll();
}

void KRTAudioProcessorEditor::renderOpenGL()
{
    // An abandoned frame still closes the targets it opened.
    if (! KRTAtBoundary (failureLogged, "frame", [this] { renderFrame(); }))
        while (renderer != nullptr && renderer->frameDepth() > 0)
            renderer->EndFrame();
}

void KRTAudioProcessorEditor::renderFrame()
{
    lastRenderStart.exchange (
        std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count());
    drainRenderQueue();
    if (sketchHost.meterChannel != nullptr)
        sketchHost.meterChannel->Drain();

    // The first completed frame only proves the context; the display is
    // drawn from the second on.
    const bool drawDisplay = gpuState.load() == 2;
    if (! drawDisplay)
    {
        const bool usable = functionsLoaded() && openGLContext.isActive() && renderer != nullptr
                            && KRTGLVersion::isUsable (reinterpret_cast<const char*> (glGetString (GL_VERSION)));
        if (! usable)
        {
            gpuState.exchange (1); // the timer detaches the context
            return;
        }
    }

    GLint viewport[4] = {}, framebuffer = 0;
    glGetIntegerv (GL_VIEWPORT, viewport);
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &framebuffer);
    renderer->displayScale = (float) openGLContext.getRenderingScale();
    renderer->interfaceScale = componentScale.load() * hostScale.load();

    KRTRenderTarget window (false, {}, (float) viewport[2], (float) viewport[3], (unsigned) framebuffer);
    renderer->StartFrame (&window);
    glEnable (GL_MULTISAMPLE);
    glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const GPUData* frame = frames.readLatest();
    if (frame == nullptr)
    {
        renderer->EndFrame();
        return;
    }

    if (drawDisplay)
        prepareDisplay();

    // Background images: new ones are taken when the window is not being resized.
    if (frame->layoutVersion != uploadedLayoutVersion && ! resizing.load())
    {
        const float scale = (float) frame->mainLayoutImage.getWidth() / KRTWindowSize::closedBaseWidth;
        upload (mainLayoutTexture, frame->mainLayoutImage, 0.0f, 0.0f);
        upload (advancedLayoutTexture, frame->advancedLayoutImage, std::floor (QZ_Adv.getX() * scale), 0.0f);
        uploadedLayoutVersion = frame->layoutVersion;
    }

    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied textures
    renderer->Draw (advancedLayoutTexture.get());
    renderer->Draw (mainLayoutTexture.get());
    KRTSkiaComponent::Scaffold::RenderDescription (frame->scaffolds, renderer.get());

    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer->EndFrame();
    gpuState.exchange (2);
}
