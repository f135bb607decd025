#pragma once

#include "TLMFrameTimer.h"
#include "TLMSketch.h"

#include "KRTAnimationController.h"
#include "KRTSignals.h"
#include "KRTUserPrefs.h"

#include "include/core/SkRefCnt.h"
#include "include/gpu/GrDirectContext.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class KRTAudioProcessor;
class KRTComponent;
class KRTDrawList;
class KRTRenderer;
class KRTRenderTarget;
class KRTSketchControl;

/**
 * The owner of a plug-in's sketches: keeps them stable-sorted by draw order,
 * refreshes and composites their backing textures in draw-order ranges, runs
 * the OpenGL pass over them, resolves theme and metering for all of them,
 * holds the per-frame views of the 40 parameter values and translates mouse
 * events into sketch coordinates.
 *
 * Render thread, except what the sketch host's message-thread handlers touch
 * (the advanced-pane flag, the pane offset and the key child, all atomic; the
 * hovered child and the gesture list under the host's lock).
 */
class KRTSketchAbstract : public KRTSignals::Trackable
{
public:
    static constexpr int numParameters = 40;

    /** A parameter view: per index, its raw value and whether it changed. */
    using ParameterView = std::vector<std::pair<float*, bool*>>;

    /** An owner for `visual` (base size and drawing path) with no sketches;
        makes the parameter views. Allocates. */
    explicit KRTSketchAbstract (const TLMSketch::VisualParams& visual);
    ~KRTSketchAbstract() override;

    KRTSketchAbstract (const KRTSketchAbstract&) = delete;
    KRTSketchAbstract& operator= (const KRTSketchAbstract&) = delete;

    /** Keeps, in order, every element that is a sketch control. */
    virtual void addSketchComponents (std::vector<std::shared_ptr<KRTComponent>> components);
    /** The per-frame step of the owner, before its visible children's. Nothing here. */
    virtual void prepareForDrawing (float frameSeconds);
    /** The host's tempo, beats per minute. Nothing here. */
    virtual void tempoUpdated (double beatsPerMinute);
    /** Whether the display takes the dropped `files`: no. Message thread. */
    virtual bool isInterestedInFileDrag (const juce::StringArray& files);
    /** Takes dropped files at (x, y): nothing here. Message thread. */
    virtual void filesDropped (KRTAudioProcessor& processor, const juce::StringArray& files, int x, int y);
    /** After every child got the new dark flag. Nothing here. */
    virtual void onSetDarkMode();
    /** After the advanced-pane flag changed. Nothing here. */
    virtual void onSetAdvancedPaneOpen();

    /** Adds `sketch` and stable-sorts the children by ascending draw order
        (equal orders keep their insertion order); the visible list's capacity
        follows. Allocates. */
    void addSketch (std::shared_ptr<TLMSketch> sketch);

    /** The 40 pairs (values + i, flags + i). Allocates. */
    static ParameterView makeParametersArray (float* values, bool* flags);

    /** The parameter views' per-frame update from the editor's normalised
        values (`changed`: some of them changed since the last call): the
        first call takes all 40; later ones flag the indices that differ and
        restart the parameter glide, which the animated view follows. Never
        allocates. */
    void updateParameterViews (const std::array<float, numParameters>& normalised, bool changed);

    /** Refills the visible list for this frame, in draw order: advanced-pane
        sketches only while the pane is open and, on the pane's panel, only
        while some of their rectangle lies inside it at the pane offset;
        never a failed sketch. With `rebuilt`, every skipped sketch lets go
        of its GPU objects. Keeps the list's capacity: never allocates. */
    void refillVisibleSketches (bool rebuilt);

    /** Gives each visible sketch with a Skia background whose backing is
        missing or invalid a new one at `renderScale` (on the GPU context with
        GPU drawing) and marks it for redraw. Nothing without a renderer.
        Allocates only for a new backing; context current. */
    void makeBackings();

    /** The texture pass over the visible list for draw orders lowest to
        highest: redraws the marked backgrounds (a sketch whose background
        throws is marked failed and never drawn again; the frame goes on) and
        composites the backings. With `target`, only advanced-pane sketches
        into it; without, the others into the bound framebuffer. Nothing without a
        renderer; context current. */
    void drawImageUpToLayer (const KRTRenderTarget* target, int lowest, int highest);

    /** The OpenGL pass over the visible list (advanced-pane sketches with
        `overlay`, the others without), at the context's `renderingScale`. The
        first pass of each kind after construction does nothing. Context
        current. */
    void drawSketches (float renderingScale, bool overlay);

    /** Damages in `list` the rectangle, at `renderingScale` pixels per unit,
        of every visible child whose OpenGL step draws (advanced-pane children
        with `overlay`, the others without): what such a step shows may
        change in any frame. */
    void damageOpenGLSteps (KRTDrawList& list, float renderingScale, bool overlay) const;

    /** A copy of `event` in `sketch`'s coordinates (advanced-pane sketches
        also shifted by the pane offset). */
    juce::MouseEvent getMouseEventRelativeToSketch (const juce::MouseEvent& event, const TLMSketch& sketch) const;

    /** Dark theme for 1, light otherwise (resolve Auto first); sidebar
        children keep their theme. Then `onSetDarkMode`. */
    void setDarkMode (KRTUserPrefs::DarkMode value);

    /** Stores the metering preference; switching it on resets every child
        first; every child gets the flag and is marked for redraw. */
    void setEnablement (KRTUserPrefs::Metering value);

    /** Releases every child's GPU objects, the renderer's and the renderer,
        then drops the GPU context. Context current. */
    void releaseResources();

    /** True when `sketchId`'s background drawing failed. */
    bool hasFailed (std::int32_t sketchId) const { return failedSketches.count (sketchId) != 0; }

    std::vector<std::shared_ptr<KRTSketchControl>> sketchControls;
    const std::int32_t baseWidth;
    const std::int32_t baseHeight;
    ParameterView currentView;          ///< raw values and this frame's changed flags
    ParameterView animatedView;         ///< raw values gliding towards the current ones
    const bool gpuDrawing;
    std::vector<std::shared_ptr<TLMSketch>> sketches;         ///< stable-sorted by draw order
    std::vector<std::shared_ptr<TLMSketch>> visibleSketches;  ///< refilled by the render callback each frame
    std::set<std::int32_t> failedSketches;
    std::unique_ptr<KRTRenderer> renderer;
    sk_sp<GrDirectContext> gpuContext;
    bool meteringEnabled = false;
    bool firstParameters = true;
    bool skipNextPass = true;
    bool skipNextOverlayPass = true;
    std::atomic<bool> advancedPaneOpen { false };
    std::atomic<float> paneOffset { 0.0f };   ///< base units
    std::int32_t hoveredChild = -1;
    std::int32_t focus = -1;
    std::atomic<std::int32_t> keyChild { -1 };
    std::vector<std::uint32_t> gestureParameters;
    std::array<float, numParameters> currentNormalised {};
    std::array<float, numParameters> animatedNormalised {};
    std::array<float, numParameters> currentRaw {};
    std::array<float, numParameters> animatedRaw {};
    std::array<bool, numParameters> currentChanged {};
    std::array<bool, numParameters> animatedChanged {};
    KRTAnimationController parameterAnimation;
    TLMFrameTimer frameTimer;           ///< the time each prepared frame stands for
    float renderScale = 0.0f;
};
