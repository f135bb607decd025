#pragma once

#include "KRTAnimationController.h"
#include "KRTAudioProcessor.h"
#include "KRTEditorLink.h"
#include "KRTLayoutComponent.h"
#include "KRTLookAndFeelWrapper.h"
#include "KRTMetaComponent.h"
#include "KRTRenderer.h"
#include "KRTSignals.h"
#include "KRTSkiaComponent.h"
#include "KRTTooltipWindow.h"
#include "KRTUserPrefs.h"
#include "KRTWindowSize.h"
#include "TLMTripleBuffer.h"

#include "display/KRTSketchPublic.h"
#include "standin/KRTTempoRecord.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class KRTTexture;

/**
 * The plug-in's window. The host builds one on its message thread whenever
 * it opens the window and deletes it when the window closes; the processor
 * outlives every editor.
 *
 * Two clocks move it. The 16 ms timer (message thread) runs the processor's
 * messages for the window, slides the advanced pages and describes the
 * whole window as one frame (`GPUData`), handed to the render thread through
 * a lock-free triple buffer. The OpenGL render callback (the framework's
 * render thread, woken by the timer) runs the processor's messages for the
 * display and composites the frame. Neither thread waits for the other.
 * No exception leaves a callback of the host or the framework: each one
 * catches at its boundary and logs the first failure.
 */
class KRTAudioProcessorEditor : public KRTEditorLink,
                                public KRTSignals::Trackable,
                                public juce::FileDragAndDropTarget,
                                private juce::Timer,
                                private juce::OpenGLRenderer,
                                public juce::ComponentBoundsConstrainer,
                                private juce::FocusChangeListener,
                                private juce::DarkModeSettingListener
{
public:
    /** One frame description: written by the timer, read by the render thread. */
    struct GPUData
    {
        /** Horizontal offset of the advanced pages in base units: −(page
            position) × (width of the advanced pane + 4). */
        float pageOffset = 0.0f;
        /** Every visible toolkit component, in painting order. */
        std::vector<KRTSkiaComponent::Scaffold::ScaffoldWithData> scaffolds;
        /** The two background images, painted by the timer when the window's
            pixel size or appearance changes (`layoutVersion` counts them). */
        juce::Image mainLayoutImage;
        juce::Image advancedLayoutImage;
        std::uint32_t layoutVersion = 0;
    };

    /** Builds the whole window and starts the timer. Message thread. */
    explicit KRTAudioProcessorEditor (KRTAudioProcessor& processor);
    /** Stops the timer, detaches from the processor's queues, closes the GL
        context (joining the render thread) and then frees the members.
        Message thread. */
    ~KRTAudioProcessorEditor() override;

    // The processor's messages (see KRTEditorLink).
    void updateAudioSettingsOpenGL (TLMSketch::AudioParams params, std::weak_ptr<MeterMessaging> channel) override;
    void storeAudioSettings (const TLMSketch::AudioParams& params) override;
    void recordTempo (double bpm) override;
    void recordDisplayTempo (double bpm) override;
    void resetDisplay() override;

    /** Slot of the processor's DSP-created signal (message thread, from the
        timer's queue drain): brings the controls' enablement in line with
        the new bus layout. */
    void dspCreated();

    /** The timer tick (also run once by the constructor). Message thread. */
    void timerCallback() override;

    /** Stores and applies a dark-mode preference (Auto follows the system).
        Message thread. */
    void setDarkMode (KRTUserPrefs::DarkMode mode);

    // Window size. Message thread.
    /** The host's scale factor (VST2 scale opcode); the window is resized. */
    void setScaleFactor (float newScale) override;
    /** The user's interface size in percent, rounded half away from zero and
        stored; the window is resized. */
    void setUIScale (float percent);
    /** Opens or closes the advanced pane: the window widens or narrows at the
        same content scale. */
    void setAdvancedPaneOpen (bool open, bool initial);
    /** Puts the window back to the size last computed (hosts set bounds of
        their own) and scales the content by component scale × host scale. */
    void resized() override;
    /** Nothing: every pixel comes from the render callback. */
    void paint (juce::Graphics&) override {}
    /** A resize through the constraint: the width becomes a whole percent
        (at least 80) and the window keeps its aspect; `component` is not touched. */
    void applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds) override;
    /** Holds back remaking the background images until `resizeEnd`. */
    void resizeStart() override;
    void resizeEnd() override;

    // File drops. Message thread; both hold the display host's lock while
    // they talk to the display.
    /** False unless exactly one file is dragged and the display wants it. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    /** Hands the files to the display; nothing for none. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Read by tests and the diagnostics. Message thread.
    float getHostScale() const noexcept { return hostScale.load(); }
    float getComponentScale() const noexcept { return componentScale.load(); }
    juce::Point<int> getTargetSize() const noexcept { return targetSize; }
    float getPagePosition() const noexcept { return pagePosition; }
    int getPageTarget() const noexcept { return pageTarget; }
    bool isAdvancedPaneOpen() const noexcept { return advancedPaneOpen; }
    int getGPUState() const noexcept { return gpuState.load(); }
    bool hasAudioSettings() const noexcept { return audioSettingsReceived; }
    const TLMSketch::AudioParams& getAudioSettings() const noexcept { return audioSettings; }
    KRTUserPrefs& getPrefs() noexcept { return prefs; }
    KRTLayoutComponent& getMainLayout() noexcept { return mainLayout; }
    KRTTooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    /** The display host (render thread, or under its lock). */
    KRTSketchPublic& getSketchHost() noexcept { return sketchHost; }
    /** Runs the render-thread closures as the render callback does (for a
        window without a GL context). Render thread. */
    void drainRenderQueue();
    /** The display work of a drawn frame: builds the provisional display
        when there is none. Render thread. */
    void prepareDisplay();
    /** Frees every OpenGL object of the window and the display and cuts the
        display's meter sinks; the next audio settings rebuild the display,
        so that its sinks come back with a new context. Render thread, with
        the context current (or without one, before any GL object exists). */
    void releaseOpenGL();

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void renderFrame();
    void globalFocusChanged (juce::Component* focused) override;
    void darkModeSettingChanged() override;

    void addPluginControls();
    void tick();
    void takeParameterValues();
    void movePages();
    void paintLayoutImages();
    void applySize (float scale, bool keepComponentScale);
    KRTLanguage::Language interfaceLanguage() const;
    KRTUserPrefs::DarkMode resolvedDarkMode() const;
    bool isAAX() const;
    float baseWidth() const noexcept;

    bool systemDark = false;
    KRTAudioProcessor& processor;
    KRTUserPrefs prefs;
    std::int32_t gpuAcceleration = 1;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> lookAndFeel;
    std::shared_ptr<KRTAudioProcessor::CPUUsage> cpuUsage;
    juce::OpenGLContext openGLContext;
    KRTSketchPublic sketchHost;
    std::vector<std::shared_ptr<KRTMetaComponent>> advancedPages;
    KRTMetaComponent advancedContainer;
    KRTMetaComponent contentContainer;
    KRTMetaComponent mainArea;
    KRTMetaComponent sidebar;
    KRTLayoutComponent mainLayout;
    KRTLayoutComponent advancedLayout;
    KRTTooltipWindow tooltipWindow;
    juce::Point<int> lastViewport;
    bool advancedPaneOpen = false;
    int pageTarget = 0;
    float pagePosition = 0.0f;
    KRTAnimationController pageAnimation;
    std::atomic<std::int32_t> gpuState { 0 };
    std::atomic<bool> imagesDirty { true };
    std::atomic<bool> resizing { false };
    float lastRenderScale = 0.0f;
    std::atomic<float> componentScale { 1.0f };
    std::atomic<float> hostScale { 1.0f };
    juce::Point<int> targetSize;
    TLMSketch::AudioParams audioSettings;
    bool audioSettingsReceived = false;
    KRTTempoRecord tempo;
    /** Set by the render thread when its queue overflowed or a new context
        came: the timer asks the processor for the audio settings again. */
    std::atomic<bool> audioSettingsWanted { false };
    std::unique_ptr<KRTRenderer> renderer;
    std::shared_ptr<KRTTexture> mainLayoutTexture;
    std::shared_ptr<KRTTexture> advancedLayoutTexture;
    std::uint32_t uploadedLayoutVersion = 0;
    std::uint32_t layoutVersion = 0;
    int glObjectsAtCreation = 0;
    TLMTripleBuffer<GPUData> frames;
    std::atomic<std::int64_t> lastRenderStart { 0 };
    /** The first exception caught at a callback was logged. */
    std::atomic<bool> failureLogged { false };
};
