/*
 * Holds the sketches of an editor, sorted by draw order, and each frame picks the visible ones
 * from the advanced pane's state, its slide offset and a set of sketches that failed. makeBackings
 * and the two draw paths work only on visibleSketches, so they see whatever the last
 * refillVisibleSketches left. Skia backgrounds are drawn into backing textures and composited
 * through the renderer, and OpenGL layers are drawn straight into the bound framebuffer. Parameter
 * values come in normalised and are kept twice: as given, and smoothed by an animation that eases
 * toward them, each readable through views of values paired with change flags.
 */
#include "KRTSketchAbstract.h"

#include "SkiaCanvasWithBackingTexture.h"

#include "KRTDrawList.h"
#include "KRTOpenGLHelpers.h"
#include "KRTRenderTarget.h"
#include "KRTRenderer.h"
#include "KRTSketchControl.h"
#include "QZProductTables.h"
#include "TLM0029ParameterConversions.h"

#include "include/gpu/GrDirectContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <limits>

namespace
{
// A sketch whose description has this pane value is drawn only by the calls aimed at the advanced
// panel: the overlay pass, or drawImageUpToLayer with a target.
constexpr std::int32_t advancedPanel = 4;

bool onAdvancedPanel (const TLMSketch& sketch) { return sketch.description->pane == advancedPanel; }
} // namespace

KRTSketchAbstract::KRTSketchAbstract (const TLMSketch::VisualParams& visual)
    : baseWidth (visual.width), baseHeight (visual.height), gpuDrawing (visual.gpuDrawing)
{
    // Each view entry pairs a pointer to value i with one to flag i in the member arrays, so later
    // writes to those arrays show through the views without rebuilding them.
    currentView = makeParametersArray (currentRaw.data(), currentChanged.data());
    animatedView = makeParametersArray (animatedRaw.data(), animatedChanged.data());
    gestureParameters.reserve (80);
    parameterAnimation.jump = false;
    parameterAnimation.setDuration (100.0f);
}

KRTSketchAbstract::~KRTSketchAbstract() = default;

// Only components that are KRTSketchControl are kept, and the rest are ignored.
void KRTSketchAbstract::addSketchComponents (std::vector<std::shared_ptr<KRTComponent>> components)
{
    for (auto& component : components)
        if (auto control = std::dynamic_pointer_cast<KRTSketchControl> (component))
            sketchControls.push_back (std::move (control));
}

void KRTSketchAbstract::prepareForDrawing (float) {}
void KRTSketchAbstract::tempoUpdated (double) {}
bool KRTSketchAbstract::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void KRTSketchAbstract::filesDropped (KRTAudioProcessor&, const juce::StringArray&, int, int) {}
void KRTSketchAbstract::onSetDarkMode() {}
void KRTSketchAbstract::onSetAdvancedPaneOpen() {}

void KRTSketchAbstract::addSketch (std::shared_ptr<TLMSketch> sketch)
{
    sketches.push_back (std::move (sketch));
    // stable_sort keeps sketches of equal drawOrder in the order they were added. The sort runs
    // after each addition.
    std::stable_sort (sketches.begin(), sketches.end(),
                      [] (const auto& a, const auto& b) { return a->drawOrder < b->drawOrder; });
    // visibleSketches can never hold more than all the sketches, so after this reserve refilling
    // it does not reallocate.
    visibleSketches.reserve (sketches.size());
}

KRTSketchAbstract::ParameterView KRTSketchAbstract::makeParametersArray (float* values, bool* flags)
{
    ParameterView view;
    view.reserve (numParameters);
    for (int i = 0; i < numParameters; ++i)
        view.emplace_back (values + i, flags + i);
    return view;
}

void KRTSketchAbstract::updateParameterViews (const std::array<float, numParameters>& normalised, bool changed)
{
    // The flags are cleared on every call, so afterwards they mark only what this call changed.
    currentChanged.fill (false);
    animatedChanged.fill (false);
    // On the first call both copies take the values directly and are all flagged, and no animation
    // starts.
    if (firstParameters)
    {
        for (unsigned i = 0; i < numParameters; ++i)
        {
            currentNormalised[i] = animatedNormalised[i] = normalised[i];
            currentRaw[i] = animatedRaw[i] = TLM0029PercentageToParameterFloatValue (i, normalised[i]);
        }
        currentChanged.fill (true);
        animatedChanged.fill (true);
        firstParameters = false;
        return;
    }
    if (changed)
    {
        bool any = false;
        for (unsigned i = 0; i < numParameters; ++i)
            if (currentNormalised[i] != normalised[i])
            {
                currentNormalised[i] = normalised[i];
                currentRaw[i] = TLM0029PercentageToParameterFloatValue (i, normalised[i]);
                // Only parameters whose normalised value differs are converted and flagged, and
                // any difference starts the animation.
                currentChanged[i] = any = true;
            }
        if (any)
            parameterAnimation.start();
    }
    if (! parameterAnimation.running.load())
        return;
    const float k = parameterAnimation.factor.load();
    for (unsigned i = 0; i < numParameters; ++i)
    {
        if (currentNormalised[i] == animatedNormalised[i])
            continue;
        animatedChanged[i] = true;
        // Each step keeps share k of the old animated value: with k = 0.5, current 1 and animated
        // 0, the value goes to 0.5, then 0.75. Raw values are converted differently while on the
        // way than once they have arrived.
        animatedNormalised[i] = currentNormalised[i] * (1.0f - k) + animatedNormalised[i] * k;
        animatedRaw[i] = animatedNormalised[i] != currentNormalised[i]
                             ? TLM0029PercentageToRawParameterFloatValue (i, animatedNormalised[i])
                             : TLM0029PercentageToParameterFloatValue (i, animatedNormalised[i]);
    }
    parameterAnimation.advanceFrame();
    // When advanceFrame ends the animation, values still on the way are set to their targets, so
    // none is left partway.
    if (! parameterAnimation.running.load())
        for (unsigned i = 0; i < numParameters; ++i)
            if (animatedNormalised[i] != currentNormalised[i])
            {
                animatedNormalised[i] = currentNormalised[i];
                animatedRaw[i] = currentRaw[i];
                animatedChanged[i] = true;
            }
}

void KRTSketchAbstract::refillVisibleSketches (bool rebuilt)
{
    const bool paneOpen = advancedPaneOpen.load();
    const float offset = paneOffset.load();
    visibleSketches.clear();
    for (const auto& sketch : sketches)
    {
        const QZSketch& row = *sketch->description;
        bool hidden = row.advancedPaneOnly && ! paneOpen;
        // p is the sketch's left edge inside the pane after the slide. With a pane 100 wide, a
        // sketch 100 wide is hidden at p = -100, since 100 + (-100) ≤ 0, and visible at p = -99.
        if (! hidden && row.advancedPaneOnly && row.pane == advancedPanel)
        {
            // Still outside the pane while its pages slide.
            const float p = row.bounds.getX() - QZ_Adv.getX() + offset;
            hidden = row.bounds.getWidth() + p <= 0.0f || p >= QZ_Adv.getWidth();
        }
        if (hidden || hasFailed (sketch->sketchId))
        {
            // Resources of a hidden or failed sketch are released only on a rebuild.
            if (rebuilt)
                sketch->releaseResources();
            continue;
        }
        visibleSketches.push_back (sketch);
    }
}

void KRTSketchAbstract::makeBackings()
{
    if (renderer == nullptr)
        return;
    for (const auto& sketch : visibleSketches)
    {
        // A new backing is made only for a sketch with a Skia background whose backing is missing
        // or invalid. An old backing is released first, and the new one is marked for redraw so
        // the first draw fills it.
        if (! sketch->hasSkiaBackground || (sketch->backing != nullptr && sketch->backing->isValid()))
            continue;
        if (sketch->backing != nullptr)
            sketch->backing->releaseResources();
        sketch->backing = SkiaCanvasWithBackingTexture::make (sketch->description->bounds, renderScale, gpuDrawing, gpuContext);
        sketch->markForRedraw();
    }
}

void KRTSketchAbstract::drawImageUpToLayer (const KRTRenderTarget* target, int lowest, int highest)
{
    if (renderer == nullptr)
        return;
    // The draw framebuffer binding comes back when this scope ends.
    const KRTOpenGLHelpers::ScopedGLState framebufferBinding { GL_DRAW_FRAMEBUFFER_BINDING };
    GLint viewport[4] = {}, bound = 0;
    glGetIntegerv (GL_VIEWPORT, viewport);
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // Without a target the sketches go to whatever the caller bound: the
    // framework may draw the window through a framebuffer of its own.
    KRTRenderTarget frame = target != nullptr
                                ? KRTRenderTarget (false, {}, target->width, target->height, target->framebufferId)
                                : KRTRenderTarget (false, {}, (float) viewport[2], (float) viewport[3], (unsigned) bound);
    renderer->StartFrame (&frame);
    // The viewport is read again after StartFrame, and that value is the one set back after each
    // Skia redraw.
    glGetIntegerv (GL_VIEWPORT, viewport);

    for (const auto& sketch : visibleSketches)
    {
        // Only draw orders from lowest to highest pass. A call with a target draws only
        // advanced-panel sketches, and one without draws only the others.
        if (hasFailed (sketch->sketchId) || sketch->drawOrder < lowest || sketch->drawOrder > highest
            || (target != nullptr) != onAdvancedPanel (*sketch) || ! sketch->shouldDraw (TLMSketch::TextureLayer)
            || sketch->backing == nullptr)
            continue;
        if (sketch->needsRedraw)
        {
            // A background that throws loses its sketch, not the frame.
            KRTOpenGLHelpers::ScopedGLState bindings;
            // A GPU Skia redraw can change GL state, so these bindings are saved around it, and
            // the viewport and blend are set again afterwards.
            if (gpuDrawing)
                bindings.save ({ GL_DRAW_FRAMEBUFFER_BINDING, GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING });
            try
            {
                sketch->backing->updateSkia (sketch.get(), frameTimer.seconds());
            }
            catch (...)
            {
                failedSketches.insert (sketch->sketchId);
            }
            if (gpuDrawing)
            {
                glViewport (viewport[0], viewport[1], viewport[2], viewport[3]);
                glEnable (GL_BLEND);
                glBlendEquation (GL_FUNC_ADD);
                glBlendColor (0, 0, 0, 0);
                bindings.restore();
                bindings.clear();
            }
            if (hasFailed (sketch->sketchId))
                continue;
        }
        // The texture is composited with a source factor of one, for colours already multiplied by
        // alpha, unlike the alpha-scaled blend in drawSketches.
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (sketch->backing->isValid())
            renderer->Draw (sketch->backing->texture.get());
    }
    renderer->EndFrame();
}

void KRTSketchAbstract::drawSketches (float renderingScale, bool overlay)
{
    // Each skip flag drops one pass. The overlay flag is tested first, so an overlay call with
    // both flags set clears only skipNextOverlayPass.
    if (overlay && skipNextOverlayPass)
    {
        skipNextOverlayPass = false;
        return;
    }
    if (skipNextPass)
    {
        skipNextPass = false;
        return;
    }
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& sketch : visibleSketches)
    {
        if (onAdvancedPanel (*sketch) != overlay || ! sketch->shouldDraw (TLMSketch::OpenGLLayer))
            continue;
        const auto& r = sketch->description->bounds;
        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        TLMSketch::GLDrawContext context;
        context.renderingScale = renderingScale;
        // GL's origin is at the bottom, so y is flipped in unscaled units. With a viewport 744
        // high at scale 2, a sketch at y 10 that is 50 high starts at 372 - 50 - 10 = 312.
        context.sketchArea = { r.getX(), (float) viewport[3] / renderingScale - r.getHeight() - r.getY(), r.getWidth(), r.getHeight() };
        sketch->draw (context);
    }
}

void KRTSketchAbstract::damageOpenGLSteps (KRTDrawList& list, float renderingScale, bool overlay) const
{
    for (const auto& sketch : visibleSketches)
        if (sketch->hasOpenGLStep && onAdvancedPanel (*sketch) == overlay)
            list.addDamage ((sketch->description->bounds * renderingScale).getSmallestIntegerContainer());
}

juce::MouseEvent KRTSketchAbstract::getMouseEventRelativeToSketch (const juce::MouseEvent& e, const TLMSketch& sketch) const
{
    const float pane = paneOffset.load();
    // Advanced-panel sketches also move with the pane's slide offset, so positions become local to
    // the sketch where it is drawn. The mouse-down position is shifted the same way.
    const float offset = (pane != 0.0f && onAdvancedPanel (sketch)) ? pane : 0.0f;
    const auto& r = sketch.description->bounds;
    const juce::Point<float> shift (-(r.getX() + offset), -r.getY());
    return juce::MouseEvent (e.source, e.position + shift, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY,
                             e.eventComponent, e.originalComponent, e.eventTime, e.mouseDownPosition + shift,
                             e.mouseDownTime, e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown());
}

void KRTSketchAbstract::setDarkMode (KRTUserPrefs::DarkMode value)
{
    const bool dark = value == KRTUserPrefs::DarkMode::On;
    for (const auto& sketch : sketches)
        if (! sketch->inSidebar)
            sketch->setDarkMode (dark);
    onSetDarkMode();
}

void KRTSketchAbstract::setEnablement (KRTUserPrefs::Metering value)
{
    meteringEnabled = value != KRTUserPrefs::Metering::Off;
    // The sketches are reset only when metering turns on, before the flag reaches them. Every
    // sketch then gets the flag and a redraw, whatever the value.
    if (meteringEnabled)
        for (const auto& sketch : sketches)
            sketch->reset();
    for (const auto& sketch : sketches)
    {
        sketch->meteringEnabled = meteringEnabled;
        sketch->markForRedraw();
    }
}

void KRTSketchAbstract::releaseResources()
{
    for (const auto& sketch : sketches)
        sketch->releaseResources();
    // After this the renderer is null, so makeBackings and drawImageUpToLayer return at once until
    // a new one is set.
    if (renderer != nullptr)
    {
        renderer->ReleaseAll();
        renderer.reset();
    }
    gpuContext.reset();
}
