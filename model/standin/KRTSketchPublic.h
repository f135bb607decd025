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

class MeterMessaging;
#include <vector>

class KRTAudioProcessor;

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

    std::vector<std::shared_ptr<TLMSketch>> sketches;
    /** The audio settings the display was built for. */
    TLMSketch::AudioParams audioParams;
    /** The meter channel whose sinks the display registered; none for the
        provisional display. */
    std::shared_ptr<MeterMessaging> meterChannel;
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
    /** How often initializeSketch ran. */
    int initializeCount = 0;

    /** The controls the display draws and answers hit tests for (the sketch
        controls), handed to every new display. Message thread, before the
        first frame. */
    std::vector<std::shared_ptr<juce::Component>> components;
    /** The 40 normalised parameter values for the display, and whether one
        changed since the render thread last took them. */
    std::array<std::atomic<float>, 40> values {};
    std::atomic<bool> valuesChanged { false };
    /** The advanced pane's state for the display: the value, then the
        pending flag, each written by an atomic exchange. */
    std::atomic<bool> advancedPaneOpen { false };
    std::atomic<bool> advancedPanePending { false };
};
