#pragma once

#include "KRTAnimationController.h"
#include "KRTAudioProcessor.h"
#include "KRTContextMenu.h"
#include "KRTControl.h"
#include "KRTDrawList.h"
#include "KRTEditorLink.h"
#include "KRTFocusRingParent.h"
#include "KRTHUDControl.h"
#include "KRTLayoutComponent.h"
#include "KRTLinkOpener.h"
#include "KRTLookAndFeelWrapper.h"
#include "KRTMenuActions.h"
#include "KRTMetaComponent.h"
#include "KRTModalStack.h"
#include "KRTModalViewer.h"
#include "KRTPopupMenuHandler.h"
#include "KRTRenderTarget.h"
#include "KRTRenderer.h"
#include "KRTSignals.h"
#include "KRTSkiaComponent.h"
#include "KRTToolbarActions.h"
#include "KRTTooltipWindow.h"
#include "KRTUserPrefs.h"
#include "KRTWindowSize.h"
#include "QZProductTables.h"
#include "TLMTripleBuffer.h"
#include "window/GLWindowGate.h"

#include "display/KRTSketchPublic.h"
#include "display/KRTTempoRecord.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class KRTControl;
class KRTPresetView;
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
 * display and composites the frame. Neither thread waits for the other:
 * the GL window is drawn by a context attached to a component of its own,
 * as wide as the window with the advanced pane open, so that the pane's
 * opening and closing never resize it, and it is kept hidden while a frame
 * drawn for another scale could reach it (`glWindowGate`).
 * No exception leaves a callback of the host or the framework: each one
 * catches at its boundary and logs the first failure.
 */
class KRTAudioProcessorEditor : public KRTEditorLink,
                                public KRTSignals::Trackable,
                                public KRTPopupMenuHandler,
                                public juce::FileDragAndDropTarget,
                                private juce::Timer,
                                private juce::OpenGLRenderer,
                                public juce::ComponentBoundsConstrainer,
                                private juce::FocusChangeListener,
                                private juce::DarkModeSettingListener,
                                public KRTToolbarActions::Host
{
public:
    /** One frame description: written by the timer, read by the render thread. */
    struct GPUData
    {
        /** Horizontal offset of the advanced pages in base units: −(page
            position) × (width of the advanced pane + 4). */
        float pageOffset = 0.0f;
        /** The advanced pane is open: the display image lies partly inside
            the window. */
        bool advancedPaneOpen = false;
        /** Every visible toolkit component, in painting order. */
        std::vector<KRTSkiaComponent::Scaffold::ScaffoldWithData> scaffolds;
        /** The two background images, painted by the timer when the window's
            pixel size or appearance changes (`layoutVersion` counts them). */
        juce::Image mainLayoutImage;
        juce::Image advancedLayoutImage;
        std::uint32_t layoutVersion = 0;
        /** The window's size in pixels that the images were painted for,
            and the GL window's at that scale: the frame is drawn only into
            a GL window of that size. */
        juce::Point<int> pixelSize, surfaceSize;
        /** Component scale × host scale the images were painted at. */
        float interfaceScale = 1.0f;
        /** The theme's background, which the window shows alone until it
            can show a whole frame. */
        TLMRGBColor background = QZ_WashColor;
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
        stored; the window is resized and the zoom buttons follow. */
    void setUIScale (float percent) override;
    /** The stored interface size in whole percent. */
    int getInterfaceSizePercent() const override { return prefs.uiScale.value; }
    /** Opens or closes the advanced pane: the window widens or narrows at the
        same content scale, the advanced banner moves with the pane's edge and
        the state is saved. Without `force` nothing happens when the pane is
        already so; with it (the window's first state) the advanced-pane task
        button is set to match. */
    void setAdvancedPaneOpen (bool open, bool force) override;
    /** Puts the window back to the size last computed (hosts set bounds of
        their own), scales the content by component scale × host scale and,
        once the GL context is attached, describes the frame for the new
        size. */
    void resized() override;
    /** Nothing: the framework paints the window through `paintOverChildren`. */
    void paint (juce::Graphics&) override {}
    /** The theme's background over the whole window, which shows wherever
        the GL window does not (while it is hidden at a change of scale);
        without usable OpenGL, with a line that says what the window needs
        and what it found. Painted over the controls, which the framework
        does not paint (they draw with OpenGL) yet takes for covering the
        window: under them the framework would leave its paint black. */
    void paintOverChildren (juce::Graphics&) override;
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

    // Parameter controls and keyboard focus. Message thread.
    class KRTKeyboardFocusTraverser;
    /** A traverser in the product's tab order, for this one focus move. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    /** Parameter `index` (0 to 39) now has the normalised `value`: moves its
        control, shows and hides the alternatives, sets the dim sources,
        re-evaluates the preset's modified mark and, for a change behind the
        closed advanced pane, blinks its task button. The third argument has no
        effect. An index past the controls throws std::out_of_range. */
    void updateParameter (unsigned index, float value, bool);
    /** The control the window builds for parameter `index` from its table
        row's control kind: a slider, an indexed control, a number control,
        a toggle, a blank control (kind 11) or a sketch control (drawn and
        hit-tested by the display in `sketchHost`); null for the kinds that
        have no control. Message thread; allocates. */
    static std::shared_ptr<KRTControl> makeParameterControl (const QZParameter& row, KRTAudioParameter& parameter, unsigned index,
                                                             KRTSketchPublic& sketchHost);
    /** One control per parameter, in index order. */
    const std::vector<std::shared_ptr<KRTControl>>& getControls() const noexcept { return controls; }
    /** The ring layer over the window. */
    KRTFocusRingParent& getFocusRingLayer() noexcept { return *focusRingLayer; }

    // Read by tests and the diagnostics. Message thread.
    float getHostScale() const noexcept { return hostScale.load(); }
    float getComponentScale() const noexcept { return componentScale.load(); }
    juce::Point<int> getTargetSize() const noexcept { return targetSize; }
    float getPagePosition() const noexcept { return pagePosition; }
    int getPageTarget() const noexcept { return pageTarget; }
    bool isAdvancedPaneOpen() const noexcept { return advancedPaneOpen; }
    int getGPUState() const noexcept { return gpuState.load(); }
    /** Empty while the window can draw with OpenGL; otherwise what it found
        instead ("the X server has no GLX", "OpenGL 2.1 Mesa ..."): the
        window then shows that in a line of text, painted without OpenGL,
        and nothing else. */
    const juce::String& getOpenGLMissing() const noexcept { return openGLMissing; }
    /** Frames the render thread completed since the window opened (any thread). */
    std::uint64_t getFramesCompleted() const noexcept { return framesCompleted.load(); }
    /** Pixels of the window's picture that the latest frame drew again: 0
        when nothing on screen changed (any thread). */
    std::int64_t getPixelsRedrawn() const noexcept { return pixelsRedrawn.load(); }
    bool hasAudioSettings() const noexcept { return audioSettingsReceived; }
    const TLMSketch::AudioParams& getAudioSettings() const noexcept { return audioSettings; }
    KRTUserPrefs& getPrefs() noexcept { return prefs; }
    /** The GPU acceleration this window opened with (the settings menu marks
        a changed preference until the window is reopened). */
    KRTUserPrefs::GPUAcceleration getGPUAccelerationInEffect() const noexcept
    {
        return (KRTUserPrefs::GPUAcceleration) gpuAcceleration;
    }
    KRTLayoutComponent& getMainLayout() noexcept { return mainLayout; }
    KRTTooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    /** The display host (render thread, or under its lock). */
    KRTSketchPublic& getSketchHost() noexcept { return sketchHost; }
    /** Runs the render-thread closures as the render callback does (for a
        window without a GL context). Render thread. */
    void drainRenderQueue();
    /** The display work of a drawn frame: builds the provisional display
        when there is none, hands it the state the message thread left
        (pane, language, theme, focus, metering, tempo) and this frame's
        parameter values; with a GL context, releases its textures when the
        scale changed and gives it its renderer (and, drawing on the GPU, its
        GPU context). Then, with flush-to-zero on, it prepares its frame,
        refills the list of children to draw, makes their missing backings
        and prepares each of them. With `paneOpen` (a frame's description),
        the display takes the advanced pane as open or closed as that says,
        whatever the message thread has asked for since: a frame described
        before the pane opened does not take the pane's sketches for drawn.
        Render thread. */
    void prepareDisplay (std::optional<bool> paneOpen = {});
    /** Frees every OpenGL object of the window and the display and cuts the
        display's meter sinks; the next audio settings rebuild the display,
        so that its sinks come back with a new context. Render thread, with
        the context current (or without one, before any GL object exists). */
    void releaseOpenGL();

    // Modal surfaces, menus and the preset URL (KRTAudioProcessorEditorMenus.cpp).
    // Message thread.
    using KRTModalState = KRTModalStack::KRTModalState;
    using ContextMenuData = KRTContextMenu::ContextMenuData;
    using PopupInfo = KRTContextMenu::PopupInfo;

    /** See KRTModalStack. */
    void changeModalState (KRTModalState state, bool push, const KRTModalViewer::ModalSettings& settings);
    void openModal (KRTModalState state, const KRTModalViewer::ModalSettings& settings);
    void closeModal();
    void closeMultipleModals (unsigned int count);
    KRTModalState getModalState() const noexcept { return (KRTModalState) modalStack.currentModalState.load(); }
    KRTModalViewer& getModalViewer() noexcept { return modalViewer; }

    /** The preset URL of 40 raw values. */
    static juce::String buildStateRepresentationURLStringFromValues (const std::array<float, QZParameterCount>& values);
    /** Applies a pasted preset URL as one undo step; text that is not one
        changes nothing. */
    void applyStateRepresentationURLString (const juce::String& text);

    /** Builds and shows the context menu for what `data` points at; returns
        while the menu is open. */
    void triggerContextMenu (ContextMenuData data);
    /** Shows an already built menu at `data.position` (content coordinates),
        with no target. */
    void triggerSubMenu (ContextMenuData data, KRTPopupMenu menu);
    /** The context menu's contents for `data` (what triggerContextMenu shows). */
    KRTPopupMenu buildContextMenu (const ContextMenuData& data, PopupInfo& info);

    /** Applies the current preset again (locked parameters stay). */
    void reloadCurrentPreset();
    /** Flips a parameter's lock flag with its linked partner; throws
        std::out_of_range for an index of 40 or more. */
    void toggleParameterLockState (unsigned int index);
    // What the toolbars' and task buttons' handlers call for their menu,
    // link and clipboard buttons. Message thread.
    /** Buttons 12 (preferences), 13 (diagnostics) and 15 (language): their
        menu at the button row's (x, y); any other id does nothing. */
    void showToolbarMenu (QZTaskButtonId id);
    /** Button 14: the manual; button 16 and task button 3: the preset URL of
        the current values, in the browser; any other id does nothing. */
    void openProductLink (QZTaskButtonId id);
    /** Command-click on button 16: the preset URL of the current values on
        the clipboard. */
    void copyCurrentURL();
    /** Task button 2: the context menu without a target, just below the button. */
    void showPluginOptions();

    // The toolbars' requests (see KRTToolbarActions::Host).
    void presetViewRequested (bool open) override;
    void presetReloadRequested() override;
    void subMenuRequested (QZTaskButtonId id, juce::Point<int> at) override;
    void contextMenuRequested (juce::Point<int> at) override;
    void manualRequested() override;
    void settingsURLRequested (bool toClipboard) override;

    /** The menus' actions (tests replace the opener's spawner and the clipboard). */
    KRTMenuActions& getMenuActions() noexcept { return menuActions; }
    KRTLinkOpener& getLinkOpener() noexcept { return linkOpener; }

    /** A right click without Shift, Alt or Ctrl (the command key) opens the
        context menu; any other click takes the keyboard focus. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** No mouse input while a menu is showing. */
    bool hitTest (int x, int y) override;
    /** The parameter of a control (for hosts); -1 for anything else, and
        while Alt alone is held. */
    int getControlParameterIndex (juce::Component& component) override;

    /** The parameter controls by index, found among the window's components
        (null where there is none). */
    std::array<KRTControl*, QZParameterCount> parameterControls();

    /** Every menu's result: cleans up after the menu and performs the chosen
        item. Nothing when `editor` is null (closed while the menu was open). */
    friend void popupMenuFinishedCallback (int result, KRTAudioProcessorEditor* editor, PopupInfo info);

protected:
    /** The one place that builds the product display: for `params`, with
        the sinks registered on `channel` (none for the provisional display),
        holding the sketch host's components. A test window overrides it to
        show children of its own through the real render path.
        Render thread, under the sketch host's lock. */
    virtual std::shared_ptr<KRTSketchAbstract> makeDisplay (const TLMSketch::AudioParams& params,
                                                            std::shared_ptr<MeterMessaging> channel);

    /** Draws one frame into the context's framebuffer; a test window reads
        back what a frame drew before it is shown. Render thread. */
    void renderOpenGL() override;

private:
    void addModalViewer();
    KRTMenuActions::Hooks menuHooks();
    KRTModalStack::Surfaces modalSurfaces();
    void showMenu (KRTPopupMenu menu, juce::Point<int> position, PopupInfo info);
    // Slots the preset browser, the toolbars and the settings menus fill.
    std::shared_ptr<KRTPresetModal> makePresetDialog (const KRTModalViewer::ModalSettings& settings);
    void addPresetView();
    void showPresetView (bool show);
    void releaseToolbarButton (QZTaskButtonId id);
    void buildLangSubMenu (KRTPopupMenu& menu);
    void buildPrefSubMenu (KRTPopupMenu& menu);
    void buildDiagSubMenu (KRTPopupMenu& menu);

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderFrame();
    /** The context cannot draw, for the reason `what` (shown in the
        window): hands it to the message thread, whose timer detaches the
        context. Render thread; its frames draw nothing from then on. */
    void reportRenderFailure (const juce::String& what);
    /** Describes the window as the next frame (its components, the
        background images for its current size and scale, the page offset)
        and wakes the render thread. Message thread. */
    void describeFrame();
    /** Has the X server show the theme's background wherever it newly shows
        the window's native windows, once for each window and theme.
        Message thread. */
    void followWindowBackground();
    /** The X window id of the native window the editor is in, which holds
        the GL window; 0 while it has none. Message thread. */
    unsigned long nativeWindow() const;
    /** (Re)makes the display image and, where the context offers it, the
        multisampled framebuffer at `width` × `height` pixels. False when the
        display image cannot be drawn into. Render thread, context current. */
    bool makeDisplayTargets (int width, int height);
    /** Draws the advanced pane's background and, with `drawDisplay`, its
        part of the display into the multisampled framebuffer where they
        changed, resolves those areas into the display image and composites
        that into the window's picture shifted by the page offset. False when
        the display image cannot be made. Render thread, inside a renderer
        frame on the picture; with `drawDisplay`, with a display. */
    bool drawAdvancedPane (const GPUData& frame, bool drawDisplay, int viewportWidth, int viewportHeight);
    /** (Re)makes the window's picture at `width` × `height` pixels when its
        size differs. False when it cannot be drawn into. Render thread,
        context current. */
    bool makePicture (int width, int height);
    /** Draws the frame's recorded steps into the picture where it changed.
        Render thread, inside the renderer frame on the picture. */
    void finishPicture();
    /** Copies the whole picture into `windowFramebuffer`, and fills what
        lies beyond it there with `background`. Render thread. */
    void showPicture (unsigned windowFramebuffer, const TLMRGBColor& background);
    /** Leaves OpenGL for good, for `missing`: detaches the context, hides
        the controls and paints the line that says so. Message thread. */
    void showWithoutOpenGL (const juce::String& missing);
    /** Fills `windowFramebuffer` with `colour` alone, for a frame that
        cannot be shown whole. Render thread. */
    void showBackground (unsigned windowFramebuffer, const TLMRGBColor& colour);
    /** Draws the advanced pane's background image straight into the window's
        picture at the page offset, for the frames whose pane pass cannot run
        (its display image is held back while the user resizes). Render
        thread, inside the renderer frame on the picture. */
    void drawPaneBackground (const GPUData& frame);
    void releaseDisplayTargets();
    void globalFocusChanged (juce::Component* focused) override;
    void darkModeSettingChanged() override;

    void addPluginControls();
    void createParameterControls();
    void updateControlDisplayPrefs();
    /** Every button of the head-up display, the toolbars, the task strip
        and the modal viewer shows its tooltip from now on exactly when `on`. */
    void setButtonTooltips (bool on);
    void updateFocusRing();
    void hudValueChanged (unsigned index, float value);
    void tick();
    void takeParameterValues();
    void movePages();
    void paintLayoutImages();
    void applySize (float scale, bool keepComponentScale);
    KRTLanguage::Language interfaceLanguage() const;
    KRTUserPrefs::DarkMode resolvedDarkMode() const;
    /** The theme's background, which the window shows alone until it has
        a whole picture. */
    TLMRGBColor themeBackground() const;
    bool isAAX() const;
    float baseWidth() const noexcept;

    bool systemDark = false;
    KRTAudioProcessor& processor;
    KRTUserPrefs prefs;
    std::int32_t gpuAcceleration = 1;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> lookAndFeel;
    std::shared_ptr<KRTAudioProcessor::CPUUsage> cpuUsage;
    juce::OpenGLContext openGLContext;
    /** What the context draws into: the window's top left, as wide as the
        window with the advanced pane open (the rest lies outside the
        window), so that it is resized only at a change of scale. */
    juce::Component glSurface;
    TLMGLWindowGate glWindowGate;
    juce::String openGLMissing;
    KRTSketchPublic sketchHost;
    std::vector<std::shared_ptr<KRTMetaComponent>> advancedPages;
    KRTMetaComponent advancedContainer;
    KRTMetaComponent contentContainer;
    KRTMetaComponent mainArea;
    KRTMetaComponent sidebar;
    KRTLayoutComponent mainLayout;
    KRTLayoutComponent advancedLayout;
    KRTTooltipWindow tooltipWindow;
    std::vector<std::shared_ptr<KRTControl>> controls;
    std::shared_ptr<KRTHUDControl> hud;
    std::shared_ptr<KRTFocusRingParent> focusRingLayer;
    juce::Point<int> lastViewport;
    bool advancedPaneOpen = false;
    int pageTarget = 0;
    float pagePosition = 0.0f;
    KRTAnimationController pageAnimation;
    /** 0 until the render thread's first frame proved the context usable,
        2 from then on, 1 once it reported a failure (for good: it draws
        nothing more, and the timer detaches the context). */
    std::atomic<std::int32_t> gpuState { 0 };
    /** What the render thread found unusable: written once, by
        `reportRenderFailure`, before `gpuState` becomes 1; read by the
        message thread only after it saw the 1. */
    juce::String renderFailure;
    std::atomic<bool> imagesDirty { true };
    std::atomic<bool> resizing { false };
    float lastRenderScale = 0.0f;
    /** The native window and colour (0xRRGGBB) the X server last took as
        the background of the window's native windows. */
    unsigned long backgroundWindow = 0;
    std::uint32_t backgroundColour = 0;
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
    /** The resolved display image (an offscreen target with its texture)
        and the multisampled framebuffer the advanced pane's part of the
        display is drawn into; both `displaySize` pixels. */
    static constexpr int kRequestedSamples = 4;
    std::unique_ptr<KRTRenderTarget> displayTarget;
    unsigned msaaFramebuffer = 0;
    unsigned msaaTexture = 0;
    juce::Point<int> displaySize;
    /** The window's picture: every frame is drawn into it where it changed
        (`windowSteps`) and copied to the window whole; the window's own
        buffers keep nothing between frames. The pane's steps do the same for
        the multisampled framebuffer. */
    std::unique_ptr<KRTRenderTarget> picture;
    bool pictureTopRowFirst = false;   ///< drawn with the clip origin at the top left
    bool pictureWhole = false;         ///< the picture holds a whole frame, fit to be shown again
    juce::Point<int> pictureSurface;   ///< the GL window's size in pixels the picture was drawn for
    /** The picture's and the GL window's sizes and the background (0xRRGGBB)
        when what lies beyond the picture was last cleared, and the frames
        it is still cleared in. */
    static constexpr int kClearsBeyond = 3;
    std::array<int, 5> clearedBeyond {};
    int clearsBeyondLeft = 0;
    float shownScale = 0.0f;           ///< pixels per base unit of the last frame shown (0: none yet)
    KRTDrawList windowSteps;
    KRTDrawList paneSteps;
    std::shared_ptr<KRTTexture> mainLayoutTexture;
    std::shared_ptr<KRTTexture> advancedLayoutTexture;
    std::uint32_t uploadedLayoutVersion = 0;
    std::uint32_t layoutVersion = 0;
    int glObjectsAtCreation = 0;
    TLMTripleBuffer<GPUData> frames;
    std::atomic<std::int64_t> lastRenderStart { 0 };
    std::atomic<std::uint64_t> framesCompleted { 0 };
    std::atomic<std::int64_t> pixelsRedrawn { 0 };
    /** The first exception caught at a callback was logged. */
    std::atomic<bool> failureLogged { false };
    KRTLinkOpener linkOpener;
    KRTModalViewer modalViewer;
    KRTModalStack modalStack { modalViewer, modalSurfaces() };
    std::shared_ptr<KRTPresetView> presetView;
    KRTMenuActions menuActions { processor, prefs, linkOpener, menuHooks() };
    std::shared_ptr<KRTBannerToolbar> mainBanner;
    std::shared_ptr<KRTBannerToolbar> advancedBanner;
    std::shared_ptr<KRTMainToolbar> mainToolbar;
    std::shared_ptr<KRTTaskButtons> taskButtons;
    KRTToolbarActions toolbarActions { processor, *this };
};

/** See KRTAudioProcessorEditor. */
void popupMenuFinishedCallback (int result, KRTAudioProcessorEditor* editor, KRTAudioProcessorEditor::PopupInfo info);
