#pragma once

// Stand-in for the editor's sketch host until the product display exists: it
// owns no display yet, so the display-reset message finds nothing to reset.
// Replace with the real sketch host.

#include "KRTTempoRecord.h"
#include "TLMSketch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class KRTAudioProcessor;
class MeterMessaging;
struct KRTOpenGLFramebuffer;
namespace juce { class OpenGLContext; }

/** The product display: its drawable elements in draw order. */
class KRTSketchAbstract
{
public:
    virtual ~KRTSketchAbstract() = default;

    /** Whether the display takes `files` dropped on it: no file here. */
    virtual bool isInterestedInFileDrag (const juce::StringArray&) { return false; }
    /** Takes dropped files: nothing is opened or read here. */
    virtual void filesDropped (KRTAudioProcessor&, const juce::StringArray&, int, int) {}
    /** Lets go of everything the display holds on the GPU. Render thread. */
    virtual void releaseResources() {}
    /** Per-frame work before the passes; `frameSeconds` is always 1/60.
        Render thread. */
    virtual void prepareForDrawing (float) {}
    /** The host's tempo changed. Render thread. */
    virtual void tempoUpdated (double) {}
    /** The texture pass over the draw orders `lowest` to `highest`: into
        `target` (the advanced pane's multisampled framebuffer: its sketches
        only) or, without one, into the bound framebuffer (the others).
        Render thread, context current. */
    virtual void drawImageUpToLayer (juce::OpenGLContext*, KRTOpenGLFramebuffer*, int, int) {}
    /** The OpenGL pass of the advanced pane's sketches (`overlay`) or of the
        others. Render thread, context current. */
    virtual void drawSketches (juce::OpenGLContext*, bool) {}
    /** Advances the parameter animation by one frame (after the passes).
        Render thread. */
    virtual void advanceFrame() {}
    /** Called after `advancedPaneOpen` changed. Render thread. */
    virtual void onSetAdvancedPaneOpen() {}
    /** The theme: dark for 1 (the caller resolves Auto). Render thread. */
    void setDarkMode (std::int32_t mode) { dark = mode == 1; }
    /** The metering preference (1 on). Render thread. */
    void setEnablement (std::int32_t metering) { meteringEnabled = metering == 1; }

    std::atomic<bool> advancedPaneOpen { false };
    bool dark = false;
    bool meteringEnabled = false;
    /** Keyboard focus index (−1: none). */
    int focus = -1;

    std::vector<std::shared_ptr<TLMSketch>> sketches;
    /** The audio settings the display was built for. */
    TLMSketch::AudioParams audioParams;
    /** The meter channel whose sinks the display registered; none for the
        provisional display. */
    std::shared_ptr<MeterMessaging> meterChannel;
    /** Horizontal offset of the advanced pane in base units, stored by the
        render callback each frame. */
    std::atomic<float> paneOffset { 0.0f };
    /** The scale the display's textures were made for; 0 makes them anew. */
    float renderScale = 0.0f;
};

/** A value the message thread leaves for the render thread: the value is
    written first, then the flag; the render thread takes the flag with one
    exchange before it reads the value. No lock. */
template <typename T>
struct KRTPendingValue
{
    /** Message thread. */
    void post (T v) noexcept
    {
        value.exchange (v);
        changed.exchange (true);
    }
    /** True (and `out` set) when a value was posted since the last take.
        Render thread. */
    bool take (T& out) noexcept
    {
        if (! changed.exchange (false))
            return false;
        out = value.load();
        return true;
    }

    std::atomic<T> value {};
    std::atomic<bool> changed { false };
};

/** The editor's owner of the product display, and the component that
    receives the mouse events meant for it (the sketch controls pass theirs
    on here). Render thread, except the mouse handling (message thread). */
class KRTSketchPublic : public juce::Component
{
public:
    void mouseEnter (const juce::MouseEvent& e) override { mouseEvent (TLMSketch::MouseEnter, e); }
    void mouseExit (const juce::MouseEvent& e) override { mouseEvent (TLMSketch::MouseExit, e); }
    void mouseDown (const juce::MouseEvent& e) override { mouseEvent (TLMSketch::MouseDown, e); }
    void mouseUp (const juce::MouseEvent& e) override { mouseEvent (TLMSketch::MouseUp, e); }
    void mouseMove (const juce::MouseEvent& e) override { mouseEvent (TLMSketch::MouseMove, e); }
    void mouseDrag (const juce::MouseEvent& e) override { mouseEvent (TLMSketch::MouseDrag, e); }

    /** Hands a mouse event (in this component's coordinates) to the display.
        No display element takes mouse events yet, so every event goes on to
        `fallbackListener` (when set). Message thread. */
    void mouseEvent (TLMSketch::MouseEventType type, const juce::MouseEvent& e)
    {
        if (fallbackListener == nullptr)
            return;
        switch (type)
        {
            case TLMSketch::MouseEnter: fallbackListener->mouseEnter (e); break;
            case TLMSketch::MouseExit: fallbackListener->mouseExit (e); break;
            case TLMSketch::MouseDown: fallbackListener->mouseDown (e); break;
            case TLMSketch::MouseUp: fallbackListener->mouseUp (e); break;
            case TLMSketch::MouseMove: fallbackListener->mouseMove (e); break;
            case TLMSketch::MouseDrag: fallbackListener->mouseDrag (e); break;
        }
    }

    /** Receives the mouse events no display element takes; not owned. */
    juce::MouseListener* fallbackListener = nullptr;

    /** Pushes the stored state (tempo among it) into the current display. */
    void initializeSketch() { ++initializeCount; }

    /** Guards `current` against the render thread replacing it while the
        message thread talks to the display. */
    std::recursive_mutex lock;
    /** The current display; null before the first frame. */
    std::shared_ptr<KRTSketchAbstract> current;
    /** The meter channel of the current display (a share keeps it alive). */
    std::shared_ptr<MeterMessaging> meterChannel;
    /** The audio settings the display was built for; all zero at first. */
    TLMSketch::AudioParams audioParams;
    /** The tempo the display is told before its next frame. */
    KRTTempoRecord tempo;
    /** State the message thread leaves for the display's next drawn frame. */
    KRTPendingValue<bool> pendingAdvancedPane;
    KRTPendingValue<std::int32_t> pendingLanguage;  ///< a KRTLanguage enumerator
    KRTPendingValue<std::int32_t> pendingDarkMode;  ///< resolved: 0 light, 1 dark
    KRTPendingValue<std::int32_t> pendingMetering;  ///< 0 off, 1 on
    KRTPendingValue<std::int32_t> pendingFocus;     ///< −1: none
    /** How often initializeSketch ran. */
    int initializeCount = 0;
    /** The display was rebuilt or the window's background images were
        remade: the next drawn frame checks the display's textures. Render
        thread. */
    bool displayRebuilt = false;

    /** The controls the display draws and answers hit tests for (the sketch
        controls), handed to every new display. Message thread, before the
        first frame. */
    std::vector<std::shared_ptr<juce::Component>> components;
    /** The 40 normalised parameter values for the display, and whether one
        changed since the render thread last took them. */
    std::array<std::atomic<float>, 40> values {};
    std::atomic<bool> valuesChanged { false };
};
