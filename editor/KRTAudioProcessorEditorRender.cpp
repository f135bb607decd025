// The editor's OpenGL render callback: the framework's render thread, woken
// by the timer. It runs the processor's messages for the display, drains the
// meter channel, checks on the first frame that the context is usable, keeps
// the multisampled framebuffer and the display image in step with the
// viewport, draws the display in two passes (the advanced pane's part into
// the multisampled framebuffer, resolved and slid by the page offset; the
// rest straight to the window's picture) around the background images the
// timer painted, and composites the components the timer described.
//
// What a frame draws is recorded, compared with the frame before and drawn
// again only where the picture changed, into offscreen targets that keep
// their pixels: the window's picture and the pane's multisampled
// framebuffer. A software renderer thus spends nothing on what did not move;
// every frame then copies the whole picture to the window, whose buffers
// keep nothing from one frame to the next.
//
// The window never shows a part-made picture: until the picture holds a
// whole frame for the window's current size and scale (the background
// images of that size, every part of the display drawn at that scale), it
// shows the theme's background alone, or the last whole picture while the
// GL window still has its size. The GL window is as wide as the window with
// the advanced pane open: the picture lies at its top left, at the window's
// size, and what lies beyond it (outside the window) holds the background.
// Each frame's drawing is finished before its swap, and a frame that began
// before a change of scale goes to a hidden GL window (`glWindowGate`).

#include "KRTAudioProcessorEditor.h"

#include "KRTBoundary.h"
#include "KRTGLVersion.h"
#include "KRTOpenGLFramebuffer.h"
#include "KRTTexture.h"
#include "QZProductTables.h"
#include "vector/vTLM_dazftzSentry.h"

#include "dsp/MeterMessaging.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
           && glIsVertexArray != nullptr && glBlendFunc != nullptr && glGenTextures != nullptr
           && glBlitFramebuffer != nullptr && glScissor != nullptr && glBlendFuncSeparate != nullptr;
}

// The multisampled path needs two functions more; without them the display
// draws straight into the display image.
bool multisampleFunctionsLoaded()
{
    return glTexImage2DMultisample != nullptr && glBlitFramebuffer != nullptr && glFramebufferTexture2D != nullptr;
}

// The clip origin can be put at the top left (OpenGL 4.5 or the extension):
// the window's picture is then drawn with its top row first.
bool clipControlAvailable()
{
    if (KRTGLVersion::parse (reinterpret_cast<const char*> (glGetString (GL_VERSION))) >= 4.5)
        return true;
    GLint count = 0;
    glGetIntegerv (GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        if (const auto* name = reinterpret_cast<const char*> (glGetStringi (GL_EXTENSIONS, (GLuint) i)))
            if (std::strcmp (name, "GL_ARB_clip_control") == 0)
                return true;
    return false;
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

// Points a renderer's drawing at a draw list for a scope (none: no renderer).
class Recording
{
public:
    Recording (KRTRenderer* r, KRTDrawList& list) : renderer (r), before (r != nullptr ? r->getDrawList() : nullptr)
    {
        if (renderer != nullptr)
            renderer->setDrawList (&list);
    }
    ~Recording()
    {
        if (renderer != nullptr)
            renderer->setDrawList (before);
    }
    Recording (const Recording&) = delete;
    Recording& operator= (const Recording&) = delete;

private:
    KRTRenderer* const renderer;
    KRTDrawList* const before;
};

std::int64_t renderClockNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void KRTAudioProcessorEditor::newOpenGLContextCreated()
{
    KRTAtBoundary (failureLogged, "context creation", [this] {
        releaseOpenGL();
        if (sketchHost.current != nullptr)
            sketchHost.current->renderScale = 0.0f; // its textures are made anew
        glObjectsAtCreation = functionsLoaded() ? liveGLObjects() : 0;
        renderer = functionsLoaded() ? KRTRenderer::MakeRenderer() : nullptr;
        uploadedLayoutVersion = 0;
        // The display's sinks went with the last context: a fresh audio-settings
        // message registers them again.
        audioSettingsWanted.exchange (true);
    });
    glWindowGate.contextCreated();
}

void KRTAudioProcessorEditor::openGLContextClosing()
{
    glWindowGate.contextClosing();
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
    if (picture != nullptr)
    {
        picture->Release();
        picture.reset();
    }
    windowSteps.invalidate();
    for (auto* texture : { &mainLayoutTexture, &advancedLayoutTexture })
        if (*texture != nullptr)
        {
            (*texture)->Release();
            texture->reset();
        }
    releaseDisplayTargets();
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

void KRTAudioProcessorEditor::releaseDisplayTargets()
{
    if (displayTarget != nullptr)
    {
        displayTarget->Release();
        displayTarget.reset();
    }
    if (msaaFramebuffer != 0)
        glDeleteFramebuffers (1, &msaaFramebuffer);
    if (msaaTexture != 0)
        glDeleteTextures (1, &msaaTexture);
    msaaFramebuffer = msaaTexture = 0;
    displaySize = {};
    paneSteps.invalidate();
}

bool KRTAudioProcessorEditor::makeDisplayTargets (int width, int height)
{
    releaseDisplayTargets();
    if (width <= 0 || height <= 0)
        return false;

    // The resolved image, sampled by the overlay program with the page offset.
    displayTarget = std::make_unique<KRTRenderTarget> (true, KRTVec2 {}, (float) width, (float) height);
    displayTarget->CreateTexture();
    {
        const KRTOpenGLHelpers::ScopedGLState binding { GL_FRAMEBUFFER_BINDING };
        glBindFramebuffer (GL_FRAMEBUFFER, displayTarget->framebufferId);
        if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT);
    }
    displaySize = { width, height };

    if (! multisampleFunctionsLoaded())
        return true;
    GLint maxSamples = 0;
    glGetIntegerv (GL_MAX_SAMPLES, &maxSamples);
    const GLint samples = std::min<GLint> (kRequestedSamples, maxSamples);
    if (samples < 1)
        return true;
    const KRTOpenGLHelpers::ScopedGLState bindings { GL_FRAMEBUFFER_BINDING };
    glGenFramebuffers (1, &msaaFramebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, msaaFramebuffer);
    glGenTextures (1, &msaaTexture);
    glBindTexture (GL_TEXTURE_2D_MULTISAMPLE, msaaTexture);
    glTexImage2DMultisample (GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA, width, height, GL_TRUE);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, msaaTexture, 0);
    glBindTexture (GL_TEXTURE_2D_MULTISAMPLE, 0);
    if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // Draw straight into the display image instead.
        glDeleteFramebuffers (1, &msaaFramebuffer);
        glDeleteTextures (1, &msaaTexture);
        msaaFramebuffer = msaaTexture = 0;
    }
    return true;
}

bool KRTAudioProcessorEditor::makePicture (int width, int height)
{
    if (picture != nullptr && (int) picture->width == width && (int) picture->height == height)
        return true;
    if (picture != nullptr)
        picture->Release();
    picture = std::make_unique<KRTRenderTarget> (true, KRTVec2 {}, (float) width, (float) height);
    picture->CreateTexture();
    windowSteps.invalidate();
    // Copying the picture to the window costs next to nothing when both
    // hold the same bytes in the same order: the software renderer keeps
    // the window as B, G, R, A with its top row first, so the picture asks
    // for that byte order and is drawn top row first. Any difference makes
    // the driver run a shader over every pixel of the window every frame.
    {
        const KRTOpenGLHelpers::ScopedGLState binding { GL_TEXTURE_BINDING_2D };
        glBindTexture (GL_TEXTURE_2D, picture->colourTexture->textureId);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    pictureTopRowFirst = clipControlAvailable();
    const KRTOpenGLHelpers::ScopedGLState binding { GL_FRAMEBUFFER_BINDING };
    glBindFramebuffer (GL_FRAMEBUFFER, picture->framebufferId);
    return width > 0 && height > 0 && glCheckFramebufferStatus (GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void KRTAudioProcessorEditor::finishPicture()
{
    windowSteps.finish();
    std::int64_t redrawn = 0;
    for (const auto& area : windowSteps.damage())
        redrawn += (std::int64_t) area.getWidth() * area.getHeight();
    pixelsRedrawn.exchange (redrawn);
    if (pictureTopRowFirst)
        glClipControl (GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    windowSteps.replay (*renderer, pictureTopRowFirst);
    if (pictureTopRowFirst)
        glClipControl (GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

void KRTAudioProcessorEditor::showPicture (unsigned windowFramebuffer, const TLMRGBColor& background)
{
    const int width = (int) picture->width, height = (int) picture->height;
    // What lies beyond the picture in the GL window shows once the window
    // grows around it (the pane opens): the theme's background, never what
    // the buffer held before. It is cleared for a few frames after the
    // picture or the GL window took another size or the theme another
    // background, enough for each buffer a driver swaps between, and not in
    // every frame: a software renderer's clear, however small, costs as much
    // as the rest of a still frame.
    if (const std::array<int, 5> shown { width, height, pictureSurface.x, pictureSurface.y, (int) TLMRGB24 (background) };
        shown != clearedBeyond)
    {
        clearedBeyond = shown;
        clearsBeyondLeft = kClearsBeyond;
    }
    glBindFramebuffer (GL_FRAMEBUFFER, windowFramebuffer);
    if (clearsBeyondLeft > 0)
    {
        --clearsBeyondLeft;
        // The renderer keeps its scissor box as it left it.
        constexpr int beyond = 1 << 15;
        GLint box[4] = {};
        glGetIntegerv (GL_SCISSOR_BOX, box);
        glEnable (GL_SCISSOR_TEST);
        glClearColor (background.red, background.green, background.blue, 1.0f);
        glScissor (width, 0, beyond, beyond);
        glClear (GL_COLOR_BUFFER_BIT);
        glScissor (0, height, beyond, beyond);
        glClear (GL_COLOR_BUFFER_BIT);
        glScissor (box[0], box[1], box[2], box[3]);
        glDisable (GL_SCISSOR_TEST);
    }
    glBindFramebuffer (GL_READ_FRAMEBUFFER, picture->framebufferId);
    glBindFramebuffer (GL_DRAW_FRAMEBUFFER, windowFramebuffer);
    glBlitFramebuffer (0, pictureTopRowFirst ? height : 0, width, pictureTopRowFirst ? 0 : height, 0, 0, width, height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer (GL_FRAMEBUFFER, picture->framebufferId);
}

void KRTAudioProcessorEditor::showBackground (unsigned windowFramebuffer, const TLMRGBColor& colour)
{
    glBindFramebuffer (GL_FRAMEBUFFER, windowFramebuffer);
    glDisable (GL_SCISSOR_TEST);
    glClearColor (colour.red, colour.green, colour.blue, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
}

bool KRTAudioProcessorEditor::drawAdvancedPane (const GPUData& frame, bool drawDisplay, int viewportWidth, int viewportHeight)
{
    const float scale = renderer->displayScale * renderer->interfaceScale;

    // The display image reaches past the window by two advanced pages, room
    // for the pages that slide in. It is not remade while the user resizes.
    const int wide = viewportWidth + (int) std::ceil (scale * (std::floor (QZ_Adv.getWidth()) + KRTWindowSize::pageGap) * 2.0f);
    if ((wide != displaySize.x || viewportHeight != displaySize.y || displayTarget == nullptr) && ! resizing.load())
        if (! makeDisplayTargets (wide, viewportHeight))
            return false;
    if (displayTarget == nullptr)
    {
        drawPaneBackground (frame);
        return true;
    }

    // The advanced pane's background, then (when the display is drawn) its
    // part of the display, into the multisampled framebuffer (or straight
    // into the display image), again only where it changed.
    KRTSketchAbstract* display = drawDisplay ? sketchHost.current.get() : nullptr;
    const bool multisampled = msaaFramebuffer != 0;
    KRTOpenGLFramebuffer pane { multisampled ? msaaFramebuffer : displayTarget->framebufferId, displaySize.x, displaySize.y };
    KRTRenderTarget paneTarget (false, {}, (float) pane.width, (float) pane.height, pane.framebufferId);
    paneSteps.begin (pane.framebufferId, pane.width, pane.height);
    {
        const Recording editorSteps (renderer.get(), paneSteps);
        const Recording displaySteps (display != nullptr ? display->renderer.get() : nullptr, paneSteps);
        renderer->StartFrame (&paneTarget);
        renderer->ClearTarget();
        glEnable (GL_BLEND);
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied textures
        renderer->Draw (advancedLayoutTexture.get());
        if (display != nullptr)
        {
            display->drawImageUpToLayer (&paneTarget, INT_MIN, 0);
            display->damageOpenGLSteps (paneSteps, scale, true);
            paneSteps.addPass ([display, scale] { display->drawSketches (scale, true); });
            display->drawImageUpToLayer (&paneTarget, 1, INT_MAX);
        }
        paneSteps.finish();
    }
    paneSteps.replay (*renderer);
    renderer->EndFrame();

    // Resolved where it changed; the window shows the display image shifted
    // by the page offset in pixels, so those areas change there too (a pixel
    // wider for a fractional offset).
    const float shift = frame.pageOffset * scale;
    for (const auto& area : paneSteps.damage())
    {
        if (multisampled)
        {
            const int x = area.getX(), y = pane.height - area.getBottom(), right = area.getRight(), top = y + area.getHeight();
            glBindFramebuffer (GL_READ_FRAMEBUFFER, msaaFramebuffer);
            glBindFramebuffer (GL_DRAW_FRAMEBUFFER, displayTarget->framebufferId);
            glBlitFramebuffer (x, y, right, top, x, y, right, top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        windowSteps.addDamage (area.toFloat().translated (shift, 0.0f).expanded (1.0f, 0.0f).getSmallestIntegerContainer());
    }
    glBindFramebuffer (GL_FRAMEBUFFER, picture->framebufferId);

    // The resolved image at the window's left edge, shifted by the page
    // offset in pixels; what lies beyond the viewport is clipped.
    const juce::Rectangle<int> area (0, 0, pane.width, pane.height);
    renderer->DrawOffset (displayTarget->colourTexture.get(), area, area, viewportWidth, viewportHeight,
                          frame.pageOffset * scale / (float) pane.width, 0.0f);
    return true;
}

void KRTAudioProcessorEditor::drawPaneBackground (const GPUData& frame)
{
    if (advancedLayoutTexture == nullptr)
        return;
    const float scale = renderer->displayScale * renderer->interfaceScale;
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied textures
    // The image starts at the window's left edge; the main background drawn
    // over it afterwards hides what the offset moves left of the pane.
    KRTTexture& image = *advancedLayoutTexture;
    const KRTVec2 home = image.position;
    image.position.x = home.x - frame.pageOffset * scale;
    renderer->Draw (&image);
    image.position = home;
}

void KRTAudioProcessorEditor::renderOpenGL()
{
    // An abandoned frame still closes the targets it opened.
    if (! KRTAtBoundary (failureLogged, "frame", [this] { renderFrame(); }))
        while (renderer != nullptr && renderer->frameDepth() > 0)
            renderer->EndFrame();
    // The framework swaps right after this, holding the X connection's lock,
    // which the message thread's every X call then waits for: a software
    // renderer would do the frame's drawing inside the swap. It is done
    // here, and the swap only puts the picture to the screen.
    if (glFinish != nullptr)
        glFinish();
    glWindowGate.beforeSwap();
}

void KRTAudioProcessorEditor::reportRenderFailure (const juce::String& what)
{
    // Written once, before the state says so: the message thread reads it
    // only once it has seen the state, and no frame writes it again.
    renderFailure = what;
    gpuState.exchange (1); // the timer detaches the context and says why
}

void KRTAudioProcessorEditor::renderFrame()
{
    // A failure was reported: nothing more is drawn until the message
    // thread has detached the context.
    if (gpuState.load() == 1)
        return;
    lastRenderStart.exchange (renderClockNow());
    drainRenderQueue();
    if (sketchHost.meterChannel != nullptr)
        sketchHost.meterChannel->Drain();

    // Until a frame has completed, check that the context is usable.
    if (gpuState.load() == 0)
    {
        const char* const version = functionsLoaded() ? reinterpret_cast<const char*> (glGetString (GL_VERSION)) : nullptr;
        if (version == nullptr || ! openGLContext.isActive() || renderer == nullptr || ! KRTGLVersion::isUsable (version))
        {
            reportRenderFailure (version == nullptr ? juce::String ("OpenGL whose functions could not be loaded")
                                                    : "OpenGL " + juce::String (version));
            return;
        }
    }

    GLint viewport[4] = {}, framebuffer = 0;
    glGetIntegerv (GL_VIEWPORT, viewport);
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &framebuffer);

    const GPUData* frame = frames.readLatest();
    const TLMRGBColor background = frame != nullptr ? frame->background : GPUData().background;

    // Only a description for the GL window's size is drawn (a pixel of
    // slack: the context rounds its scaled size its own way), at the scale
    // its background images were painted at, whatever the editor's scale
    // has become since. Pixels per base unit: the context's scale times that.
    const juce::Point<int> surface { viewport[2], viewport[3] };
    const bool fits = frame != nullptr && std::abs (frame->surfaceSize.x - surface.x) <= 1 && std::abs (frame->surfaceSize.y - surface.y) <= 1
                      && frame->pixelSize.x <= surface.x && frame->pixelSize.y <= surface.y;
    renderer->displayScale = (float) openGLContext.getRenderingScale();
    if (fits)
        renderer->interfaceScale = frame->interfaceScale;
    const float scale = renderer->displayScale * renderer->interfaceScale;

    // The first frame only proves the context: it shows the theme's
    // background at once and leaves all drawing (the display with its
    // multisampled framebuffer, every texture: costly on a software
    // rasteriser) to the next.
    if (gpuState.load() == 0)
    {
        showBackground ((GLuint) framebuffer, background);
        if (fits)
            shownScale = scale;
        gpuState.exchange (2);
        framesCompleted.fetch_add (1);
        return;
    }

    // A description for a GL window of another size (a change of scale is
    // being made, or has just been and its own description is on its way)
    // is not drawn: the window keeps its last whole picture while that was
    // drawn for the GL window's size (and so at its scale), and shows the
    // theme's background alone otherwise.
    if (! fits)
    {
        if (pictureWhole && picture != nullptr && pictureSurface == surface)
            showPicture ((GLuint) framebuffer, background);
        else
            showBackground ((GLuint) framebuffer, background);
        glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) framebuffer);
        return;
    }

    // At a new scale every texture is drawn anew, a long frame on a software
    // rasteriser: the window first shows the theme's background at its new
    // size at once (rather than the old picture in a corner of it), and the
    // drawing follows in the next frame.
    if (scale != shownScale)
    {
        shownScale = scale;
        showBackground ((GLuint) framebuffer, background);
        glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) framebuffer);
        return;
    }

    // The frame is drawn into the window's picture, which keeps its pixels:
    // what is recorded below is drawn there again where it changed, and the
    // picture then goes to the window whole.
    const int width = frame->pixelSize.x, height = frame->pixelSize.y;
    if (! makePicture (width, height))
    {
        reportRenderFailure ("OpenGL that cannot draw into a texture of " + juce::String (width) + " x " + juce::String (height) + " pixels");
        return;
    }
    pictureSurface = surface;
    glViewport (0, 0, width, height);
    renderer->StartFrame (picture.get());
    glEnable (GL_MULTISAMPLE);
    windowSteps.begin (picture->framebufferId, width, height);
    const Recording steps (renderer.get(), windowSteps);
    windowSteps.addClear ({ frame->background.red, frame->background.green, frame->background.blue, 1.0f });

    // Background images: new ones are taken when the window is not being resized.
    if (frame->layoutVersion != uploadedLayoutVersion && ! resizing.load())
    {
        upload (mainLayoutTexture, frame->mainLayoutImage, 0.0f, 0.0f);
        upload (advancedLayoutTexture, frame->advancedLayoutImage, 0.0f, 0.0f);
        uploadedLayoutVersion = frame->layoutVersion;
        sketchHost.displayRebuilt = true; // the display's textures are checked
    }

    // While a dialog shows, the display is not drawn: the pane's pass then
    // draws its background alone.
    const bool drawDisplay = ! modalViewer.showing.load();
    if (drawDisplay)
    {
        if (sketchHost.current != nullptr)
        {
            const std::scoped_lock hold (sketchHost.lock);
            if (sketchHost.current != nullptr)
                sketchHost.current->paneOffset.store (frame->pageOffset);
        }
        prepareDisplay (frame->advancedPaneOpen);
    }
    // With the pane closed nothing of the display image lies inside the
    // window: the multisampled pass, its resolve and the composite (the
    // costliest steps of a frame, and the framebuffer the largest
    // allocation) are left out.
    if (frame->advancedPaneOpen && ! drawAdvancedPane (*frame, drawDisplay, width, height))
    {
        reportRenderFailure ("OpenGL that cannot draw the display image");
        renderer->EndFrame();
        return;
    }

    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    renderer->Draw (mainLayoutTexture.get());

    // Pass B: the other sketches into the window's picture.
    KRTSketchAbstract* display = drawDisplay ? sketchHost.current.get() : nullptr;
    if (display != nullptr)
    {
        const Recording displaySteps (display->renderer.get(), windowSteps);
        display->drawImageUpToLayer (nullptr, INT_MIN, 0);
        display->damageOpenGLSteps (windowSteps, scale, false);
        windowSteps.addPass ([display, scale] { display->drawSketches (scale, false); });
        display->drawImageUpToLayer (nullptr, 1, INT_MAX);
        sketchHost.publishFocusRing();
    }

    // The array and element buffers stay bound: the element buffer belongs to
    // the renderer's vertex array, which is bound here, and unbinding it
    // would take the quad's indices away.
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied textures
    KRTSkiaComponent::Scaffold::RenderDescription (frame->scaffolds, renderer.get());

    // The window shows the picture only when it holds a whole frame: the
    // background images of this description and, unless a dialog hides it,
    // the display (whose new textures are all drawn in their first frame),
    // on the pane too. Otherwise it shows the theme's background alone,
    // never a picture with parts at another scale or size, or parts missing.
    const bool whole = uploadedLayoutVersion == frame->layoutVersion && mainLayoutTexture != nullptr
                       && (! frame->advancedPaneOpen || (advancedLayoutTexture != nullptr && (displayTarget != nullptr || ! drawDisplay)));
    finishPicture();
    pictureWhole = whole;
    if (whole)
        showPicture ((GLuint) framebuffer, background);
    else
        showBackground ((GLuint) framebuffer, background);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderer->EndFrame();
    glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) framebuffer);
    framesCompleted.fetch_add (1);
}

void KRTAudioProcessorEditor::prepareDisplay (std::optional<bool> paneOpen)
{
    // What the message thread left since the last drawn frame.
    sketchHost.pushPendingState();
    if (sketchHost.current == nullptr)
    {
        // Drawn before the first audio settings arrive: 64-frame blocks at
        // 44100 Hz, two in, two out, no meter channel. The stored settings
        // stay as they were, so the first real ones always rebuild.
        TLMSketch::AudioParams provisional;
        provisional.blockSize = provisional.processingBlockSize = 64;
        provisional.sampleRate = provisional.processingSampleRate = 44100.0;
        provisional.numInputs = provisional.numOutputs = 2;
        const std::scoped_lock hold (sketchHost.lock);
        sketchHost.current = makeDisplay (provisional, nullptr);
        sketchHost.displayRebuilt = true;
        sketchHost.initializeSketch();
    }
    KRTSketchAbstract& display = *sketchHost.current;
    if (paneOpen.has_value())
        display.advancedPaneOpen.exchange (*paneOpen);

    // This frame's parameter values.
    const bool changed = sketchHost.valuesChanged.exchange (false);
    std::array<float, KRTSketchAbstract::numParameters> values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = sketchHost.values[i].load();
    display.updateParameterViews (values, changed);

    // Without a GL context (a window that never opened one) the display
    // still prepares its frame but has nothing to draw with.
    const bool rebuilt = sketchHost.displayRebuilt;
    if (renderer != nullptr)
    {
        // The textures are made for one scale: a new one releases them all once.
        const float scale = renderer->displayScale * renderer->interfaceScale;
        if (rebuilt && scale != display.renderScale)
        {
            for (const auto& sketch : display.sketches)
                sketch->releaseResources();
            display.renderScale = scale;
        }
        // Made again after every release (a closed context, a new display).
        if (display.renderer == nullptr)
        {
            display.renderer = KRTRenderer::MakeRenderer();
            display.renderScale = scale;
        }
        display.renderer->displayScale = renderer->displayScale;
        display.renderer->interfaceScale = renderer->interfaceScale;
        if (display.gpuDrawing && display.gpuContext == nullptr)
            display.gpuContext = GrDirectContext::MakeGL();
    }

    {
        // Tiny values in the meters' smoothing must not slow the render thread.
        const vTLM_dazftzSentry denormals;
        // The meters glide by the time that passed, not by a frame count, so
        // slow frames never make them lag the audio.
        const float frameSeconds = display.frameTimer.next();
        display.prepareForDrawing (frameSeconds);
        display.refillVisibleSketches (rebuilt);
        display.makeBackings();
        // Drained again just before the sketches take up what came: a sketch
        // whose key brought nothing then knows that nothing came until now,
        // however long the frame took to get here (new images uploaded at a
        // new scale on a busy machine), and the histories never take values
        // still waiting for silence.
        if (sketchHost.meterChannel != nullptr)
            sketchHost.meterChannel->Drain();
        for (const auto& sketch : display.visibleSketches)
            sketch->prepareForDrawing (frameSeconds);
    }
    sketchHost.displayRebuilt = false;
}
