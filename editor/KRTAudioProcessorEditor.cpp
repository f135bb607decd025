// The editor's construction and teardown, its 16 ms timer, the window size
// and the message-thread callbacks. The render callback is in
// KRTAudioProcessorEditorRender.cpp.

#include "KRTAudioProcessorEditor.h"

#include "KRTBannerToolbar.h"
#include "KRTBoundary.h"
#include "KRTControlPainter.h"
#include "KRTGLVersion.h"
#include "KRTMainToolbar.h"
#include "KRTTaskButtons.h"
#include "KRTToolkitDisplay.h"
#include "QZProductTables.h"
#include "TLM0029ParameterConversions.h"
#include "display/TLM0029KRTSketch.h"

#include "dsp/MeterMessaging.h"
#include "window/GLProbe.h"
#include "window/WindowBackground.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace
{
constexpr int kTimerIntervalMs = 16;
constexpr int kTooltipDelayMs = 700;
constexpr std::int64_t kWakeAfterNs = 4'000'000;
// The OpenGL the window draws with.
constexpr int kGLMajor = 3, kGLMinor = 2;

// Paints nothing, and keeps what it is given to paint from the framework's
// own painting of the window: the controls are drawn with OpenGL alone.
class NothingPainted : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>&) override { return false; }
    void releaseResources() override {}
};

KRTAudioProcessor& withDrawingData (KRTAudioProcessor& processor)
{
    processor.initDrawingJSON();
    return processor;
}

// Visible along with every parent inside the editor. Not isShowing: that
// asks the window system whether the window is minimised, a synchronous
// round trip per call (and an X error under a server without a window
// manager), three times a tick for nothing the tick needs.
bool shownInWindow (const juce::Component& component)
{
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

std::int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// JUCE scales every window by the X display's scale; a host that announces
// a larger scale than that has counted the display's density in it already.
float hostScaleOverDisplay (float announced)
{
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const float display = primary != nullptr ? (float) primary->scale : 1.0f;
    return display > 1.0f && announced >= display ? announced / display : announced;
}
} // namespace

KRTAudioProcessorEditor::KRTAudioProcessorEditor (KRTAudioProcessor& owner)
    : KRTEditorLink (withDrawingData (owner)),
      systemDark (juce::Desktop::getInstance().isDarkModeActive()),
      processor (owner),
      glWindowGate (KRTToolkitDisplay()),
      mainLayout (interfaceLanguage(), resolvedDarkMode(), false),
      advancedLayout (interfaceLanguage(), resolvedDarkMode(), true),
      tooltipWindow (nullptr, kTooltipDelayMs)
{
    if (! TLM_GPU_OK && prefs.gpuAcceleration.value == KRTUserPrefs::GPUAcceleration::Enabled)
        prefs.setGPUAcceleration (KRTUserPrefs::GPUAcceleration::Reduced);
    gpuAcceleration = (std::int32_t) prefs.gpuAcceleration.value;
    sketchHost.gpuDrawing = gpuAcceleration == (std::int32_t) KRTUserPrefs::GPUAcceleration::Enabled;
    cpuUsage = processor.cpuUsage;

    contentContainer.scaffold->forceRenderTarget = true;
    lookAndFeel->lookAndFeel.setDarkMode (resolvedDarkMode());
    tooltipWindow.setOpaque (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    juce::Desktop::getInstance().addDarkModeSettingListener (this);

    // Where the GL window does not show (hidden at a change of scale, or
    // without OpenGL), the window paints the theme's background itself.
    setOpaque (true);

    // The window is not resizable by the host and has no resize corner: its
    // size changes only through the interface-size settings.
    setConstrainer (this);
    setResizable (false, false);
    applySize (KRTWindowSize::scaleForPercent (hostScale.load(), prefs.uiScale.value), false);

    processor.timerQueue.discard();
    processor.timerQueue.editorAttached.exchange (true);
    processor.renderQueue.discard();
    processor.renderQueue.editorAttached.exchange (true);
    processor.dspCreatedSignal.connectWithArgs (&KRTAudioProcessorEditor::dspCreated, this);

    addPluginControls();
    addModalViewer();
    processor.processorQueue.push ([] (KRTAudioProcessor* p) { p->updateAudioSettings (true); });
    sketchHost.setLanguage (interfaceLanguage());
    sketchHost.setDarkMode (resolvedDarkMode());
    sketchHost.setMetering (prefs.metering.value);
    sketchHost.setFocusIndex (-1);

    const auto state = processor.pluginState.getElement();
    if (prefs.alwaysOpenAdvPane.value != KRTUserPrefs::AlwaysOpenAdvPane::Off)
        setAdvancedPaneOpen (true, true);
    else
        setAdvancedPaneOpen (state != nullptr && state->getBoolAttribute ("AdvancedPaneIsOpen", false), true);

    // Every control shows its parameter's value, its alternatives and dimming
    // and its lock from the first frame.
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        updateParameter (i, processor.parameters[i]->getValue(), false);
    const auto locks = processor.pluginState.getParameterLockStates();
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        KRTControl& control = *controls.at (i);
        control.setLocked (locks[i]);
        // A parameter that cannot be locked (Master On/Off, the selectors)
        // keeps no lock flag: one stored by an older state is cleared.
        if (control.isLocked() != locks[i])
        {
            auto flags = processor.pluginState.getParameterLockStates();
            flags[i] = control.isLocked();
            processor.pluginState.setParameterLockStates (flags);
        }
    }

    // The window opens on the stored advanced page without sliding.
    if (QZ_AdvPaginator.present)
    {
        const std::uint32_t page = QZ_AdvPaginator.index;
        const float normalised = TLM0029ParameterFloatValueToPercentage (page, processor.parameters.at (page)->getRawValue());
        pageTarget = (int) TLM0029PercentageToParameterFloatValue (page, normalised);
        pageAnimation.start();
    }

    setWantsKeyboardFocus (prefs.doubleClickKeyEntry.value != KRTUserPrefs::DoubleClickKeyEntry::DoubleClick);

    // 30 ticks at 60 per second, each leaving 0.001^(1/30) of the way.
    pageAnimation.target = 0.001f;
    pageAnimation.setDuration (500.0f);
    pageAnimation.jump = true;

    openGLContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    openGLContext.setRenderer (this);
    openGLContext.setComponentPaintingEnabled (false);
    // No display link here: the timer wakes the render thread, and continuous
    // repainting would spin where there is no vsync (as under Xvfb).
    openGLContext.setContinuousRepainting (false);
    // The window's own buffers only receive the finished picture, copied
    // pixel for pixel: multisampling them would make the driver resolve every
    // sample of every frame (on a software renderer a large part of a
    // frame's cost) for nothing. The pane's pass has a multisampled
    // framebuffer of its own.
    const TLMGLProbe::Format format;
    juce::OpenGLPixelFormat pixels (format.colourBits, format.alphaBits, format.depthBits, format.stencilBits);
    pixels.multisamplingLevel = 0;
    openGLContext.setPixelFormat (pixels);
    openGLContext.setMultisamplingEnabled (false);
    contentContainer.setCachedComponentImage (new NothingPainted());
    // Over the controls, but no mouse input stops there.
    glSurface.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (glSurface);
    repaint();
    // The framework would make a context on a display that cannot give one
    // (no GLX, no matching configuration: its render thread then fails on
    // what it never got), so the window first asks for one itself. Without
    // an X display (no window can open) nothing is asked.
    if (void* const display = KRTToolkitDisplay(); display != nullptr)
    {
        std::string missing;
        const std::string version = TLMGLProbe::version (display, format, kGLMajor, kGLMinor, missing);
        if (missing.empty() && ! KRTGLVersion::isUsable (version.c_str()))
            missing = "OpenGL " + version;
        if (! missing.empty())
            showWithoutOpenGL (missing);
    }
    if (openGLMissing.isEmpty())
        openGLContext.attachTo (glSurface);

    timerCallback();
    startTimer (kTimerIntervalMs);
}

KRTAudioProcessorEditor::~KRTAudioProcessorEditor()
{
    stopTimer();
    processor.timerQueue.editorAttached.exchange (false);
    processor.renderQueue.editorAttached.exchange (false);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
    openGLContext.detach(); // joins the render thread before anything it reads goes
    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
    setConstrainer (nullptr);
}

void KRTAudioProcessorEditor::addPluginControls()
{
    // The containers at base size; the content container carries the scale.
    mainArea.setBounds (QZ_Main.toNearestInt());
    sidebar.setBounds (QZ_Sidebar.toNearestInt());
    advancedContainer.setBounds (QZ_Adv.toNearestInt());
    for (int page = 0; page < 3; ++page)
    {
        auto container = std::make_shared<KRTMetaComponent>();
        container->setInterceptsMouseClicks (false, true);
        advancedPages.push_back (container);
        advancedContainer.addKRTComponent (container, true);
        container->setBounds ((int) ((QZ_Adv.getWidth() + KRTWindowSize::pageGap) * (float) page), 0, (int) QZ_Adv.getWidth(), (int) QZ_Adv.getHeight());
    }
    for (auto* container : { &mainArea, &sidebar, &advancedContainer, &contentContainer })
        container->setInterceptsMouseClicks (false, true);

    mainLayout.setBounds (0, 0, (int) KRTWindowSize::closedBaseWidth, (int) KRTWindowSize::baseHeight);
    // The drawings are in base coordinates: both layouts sit at the origin.
    advancedLayout.setBounds (0, 0, (int) KRTWindowSize::advancedLayoutWidth, (int) KRTWindowSize::baseHeight);

    createParameterControls();

    sketchHost.setBounds (0, 0, (int) KRTWindowSize::openBaseWidth, (int) KRTWindowSize::baseHeight);
    contentContainer.addAndMakeVisible (sketchHost);
    contentContainer.addChildComponent (advancedContainer);
    contentContainer.addAndMakeVisible (mainArea);
    contentContainer.addAndMakeVisible (sidebar);
    contentContainer.addChildComponent (mainLayout);
    contentContainer.addChildComponent (advancedLayout);
    addAndMakeVisible (contentContainer);

    hud = std::make_shared<KRTHUDControl> (QZ_HUD);
    hud->setBounds (QZ_HUD.bounds.toNearestInt());
    hud->setLanguage (interfaceLanguage());
    hud->valueChanged.connectWithArgs (&KRTAudioProcessorEditor::hudValueChanged, this, ArgPlaceholder<1>(), ArgPlaceholder<2>());
    contentContainer.addKRTComponent (hud, true);

    mainBanner = std::make_shared<KRTBannerToolbar> (QZSectionMainBanner);
    mainBanner->setBounds (QZ_MainBanner.toNearestInt());
    advancedBanner = std::make_shared<KRTBannerToolbar> (QZSectionAdvBanner);
    advancedBanner->setBounds (QZ_AdvBanner.toNearestInt());
    for (const auto& banner : { mainBanner, advancedBanner })
    {
        toolbarActions.attachBanner (banner);
        contentContainer.addKRTComponent (banner, true);
    }

    addPresetView();

    mainToolbar = std::make_shared<KRTMainToolbar>();
    mainToolbar->setBounds (QZ_PresetBar.toNearestInt());
    toolbarActions.attachMainToolbar (mainToolbar);
    contentContainer.addKRTComponent (mainToolbar, true);

    // The current preset, selected again without applying it, so that the
    // modified mark compares with it. (Its name, which the toolbar took, has
    // to exist: the controller always falls back to a preset that does.)
    auto& presets = *processor.presetController;
    const juce::String uuid = presets.GetCurrentPresetUUID();
    for (std::uint32_t i = 0;; ++i)
    {
        const auto preset = presets.GetPreset (i);
        if (! preset.isValid())
            break;
        if (preset.get().uuid == uuid)
        {
            presets.SetCurrentSelection (i, KRTPresetController::Quiet, false);
            presets.PossibleDirtyChange ({}, {});
            break;
        }
    }

    taskButtons = std::make_shared<KRTTaskButtons>();
    toolbarActions.attachTaskButtons (*taskButtons);
    contentContainer.addKRTComponent (taskButtons, true);
    setButtonTooltips (prefs.tooltips.value != KRTUserPrefs::Tooltips::Off);

    focusRingLayer = std::make_shared<KRTFocusRingParent>();
    focusRingLayer->setBounds (-KRTFocusRingParent::margin, -KRTFocusRingParent::margin,
                               (int) KRTWindowSize::openBaseWidth + 2 * KRTFocusRingParent::margin,
                               (int) KRTWindowSize::baseHeight + 2 * KRTFocusRingParent::margin);
    contentContainer.addKRTComponent (focusRingLayer, true);
    contentContainer.setVisible (true);
}

void KRTAudioProcessorEditor::setButtonTooltips (bool on)
{
    const auto apply = [on] (KRTTextButton& button) {
        button.tooltipsEnabled = on;
        // A tip handed over on an earlier hover would show on the next one.
        if (! on)
            button.hideTip();
    };
    for (const auto& button : hud->getButtons())
        apply (*button);
    for (const KRTToolbar* toolbar : std::initializer_list<const KRTToolbar*> { mainToolbar.get(), mainBanner.get(), advancedBanner.get() })
        for (const auto& entry : toolbar->buttons)
            apply (*entry.second);
    for (const auto& entry : taskButtons->buttons)
        apply (*entry.second);
    apply (modalViewer.getCloseButton());
}

// ---------------------------------------------------------------------------
// The processor's messages.

void KRTAudioProcessorEditor::storeAudioSettings (const TLMSketch::AudioParams& params)
{
    audioSettings = params;
    audioSettingsReceived = true;
}

void KRTAudioProcessorEditor::recordTempo (double bpm) { tempo.update (bpm); }

void KRTAudioProcessorEditor::recordDisplayTempo (double bpm) { sketchHost.tempo.update (bpm); }

void KRTAudioProcessorEditor::resetDisplay()
{
    if (sketchHost.current == nullptr)
        return;
    for (const auto& sketch : sketchHost.current->sketches)
        sketch->reset();
    sketchHost.initializeSketch();
}

void KRTAudioProcessorEditor::updateAudioSettingsOpenGL (TLMSketch::AudioParams params, std::weak_ptr<MeterMessaging> channel)
{
    const std::shared_ptr<MeterMessaging> next = channel.lock();
    if (next == nullptr)
        return;
    const TLMSketch::AudioParams& now = sketchHost.audioParams;
    if (next == sketchHost.meterChannel && params.blockSize == now.blockSize && params.sampleRate == now.sampleRate
        && params.numInputs == now.numInputs && params.numOutputs == now.numOutputs && params.latency == now.latency)
        return;
    if (sketchHost.meterChannel != nullptr)
        sketchHost.meterChannel->DisconnectAllSinks();
    next->DisconnectAllSinks();
    sketchHost.meterChannel = next;

    const std::scoped_lock hold (sketchHost.lock);
    if (sketchHost.current != nullptr)
        sketchHost.current->releaseResources();
    if (params.blockSize != 0 && params.sampleRate > 0.0 && params.numInputs != 0 && params.numOutputs != 0)
    {
        sketchHost.current = makeDisplay (params, next);
        sketchHost.displayRebuilt = true;
        sketchHost.initializeSketch();
        sketchHost.audioParams = params;
    }
    else
    {
        // Incomplete settings: the next drawn frame builds a provisional display.
        sketchHost.current.reset();
    }
}

std::shared_ptr<KRTSketchAbstract> KRTAudioProcessorEditor::makeDisplay (const TLMSketch::AudioParams& params,
                                                                        std::shared_ptr<MeterMessaging> channel)
{
    TLMSketch::VisualParams visual;
    visual.gpuDrawing = sketchHost.gpuDrawing;
    auto display = std::make_shared<TLM0029KRTSketch> (visual, params, channel.get());
    display->addSketchComponents (sketchHost.components);
    return display;
}

void KRTAudioProcessorEditor::dspCreated()
{
    // The new bus layout may force parameters: their controls follow.
    for (const auto& control : controls)
        control->checkEnablement();
}

void KRTAudioProcessorEditor::drainRenderQueue()
{
    // A full ring may have dropped the audio settings (the transport message
    // comes every block, and nothing drains while the window is hidden): ask
    // for them again.
    if (processor.renderQueue.drain (this) >= KRTAudioProcessor::EditorQueue::capacity - 1)
        audioSettingsWanted.exchange (true);
}

// ---------------------------------------------------------------------------
// The timer.

void KRTAudioProcessorEditor::timerCallback()
{
    KRTAtBoundary (failureLogged, "timer", [this] { tick(); });
}

void KRTAudioProcessorEditor::tick()
{
    processor.timerQueue.drain (this);
    if (audioSettingsWanted.exchange (false))
        processor.processorQueue.push ([] (KRTAudioProcessor* p) { p->updateAudioSettings (true); });

    takeParameterValues();
    pageAnimation.tick();
    movePages();
    followWindowBackground();
    describeFrame();

    if (pageAnimation.running.load())
        pageAnimation.advanceFrame();
}

void KRTAudioProcessorEditor::describeFrame()
{
    if (openGLMissing.isNotEmpty())
        return;
    sketchHost.takeFocusRing();
    updateFocusRing();
    for (auto* container : { &mainArea, &sidebar, &advancedContainer, &contentContainer })
        if (shownInWindow (*container))
            for (const auto& child : container->children)
                child->update (false);

    GPUData& frame = frames.staged;
    frame.pageOffset = -pagePosition * (QZ_Adv.getWidth() + KRTWindowSize::pageGap);
    frame.advancedPaneOpen = advancedPaneOpen;
    frame.scaffolds.clear();
    KRTSkiaComponent::buildScaffoldCollection (frame.scaffolds, this, {});
    paintLayoutImages();

    if (gpuState.load() == 1)
    {
        // The render thread found the context unusable.
        showWithoutOpenGL (renderFailure.isEmpty() ? "an unusable OpenGL context" : renderFailure);
        return;
    }
    frames.performUpdate();
    if (steadyNow() - lastRenderStart.load() >= kWakeAfterNs && openGLContext.isAttached())
        openGLContext.triggerRepaint();
}

void KRTAudioProcessorEditor::showWithoutOpenGL (const juce::String& missing)
{
    if (openGLMissing.isNotEmpty())
        return;
    openGLMissing = missing;
    std::fprintf (stderr, "Quarvel window: needs OpenGL %d.%d; found: %s\n", kGLMajor, kGLMinor, missing.toRawUTF8());
    openGLContext.detach();
    // Nothing of the controls shows, so none takes a click.
    contentContainer.setVisible (false);
    repaint();
}

void KRTAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    KRTAtBoundary (failureLogged, "paint", [this, &g] {
        const TLMRGBColor background = themeBackground();
        const juce::Colour wash = juce::Colour::fromFloatRGBA (background.red, background.green, background.blue, 1.0f);
        g.fillAll (wash);
        if (openGLMissing.isEmpty())
            return;
        const float scale = componentScale.load() * hostScale.load();
        g.setColour (wash.contrasting (0.8f));
        g.setFont (juce::Font (13.0f * scale));
        g.drawFittedText ("The window needs OpenGL " + juce::String (kGLMajor) + "." + juce::String (kGLMinor) + "; found: " + openGLMissing
                              + ".",
                          getLocalBounds().reduced (juce::roundToInt (16.0f * scale)), juce::Justification::centred, 3);
    });
}

void KRTAudioProcessorEditor::followWindowBackground()
{
    // Whatever the X server newly shows of the window (the GL window grown to
    // a new size, the host's window widened around it) it fills at once, long
    // before the render thread's next frame reaches it (the first at a new
    // size is long): with the theme's background, as the render thread
    // itself shows until it has a whole picture, not black and not an older
    // picture in a corner. The GL window inside the editor's own comes once
    // the context is attached to it. The X display is the one the toolkit
    // put the window on, which DISPLAY need not name (the toolkit falls back
    // to one of its own choosing).
    const unsigned long window = nativeWindow();
    void* const display = KRTToolkitDisplay();
    if (window == 0 || display == nullptr)
        return;
    const std::uint32_t colour = TLMRGB24 (themeBackground());
    if (window == backgroundWindow && colour == backgroundColour)
        return;
    if (TLMWindowBackground::set (display, window, colour) >= (openGLContext.isAttached() ? 2 : 1))
    {
        backgroundWindow = window;
        backgroundColour = colour;
    }
}

unsigned long KRTAudioProcessorEditor::nativeWindow() const
{
    const auto* peer = getPeer();
    return peer != nullptr ? (unsigned long) (std::uintptr_t) peer->getNativeHandle() : 0;
}

void KRTAudioProcessorEditor::takeParameterValues()
{
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        float value = 0.0f;
        auto* parameter = processor.parameterInterfaces[i];
        if (parameter == nullptr || ! parameter->getValueIfUpdated (value))
            continue;
        updateParameter (i, value, false);
        if (QZ_AdvPaginator.present && i == QZ_AdvPaginator.index)
        {
            pageTarget = (int) TLM0029PercentageToParameterFloatValue (i, value);
            pageAnimation.start();
        }
    }
}

void KRTAudioProcessorEditor::movePages()
{
    pagePosition = pageAnimation.ease (pagePosition, (float) pageTarget);
    const float offset = -pagePosition * (QZ_Adv.getWidth() + KRTWindowSize::pageGap);
    for (const auto& page : advancedPages)
    {
        page->setTransform (juce::AffineTransform::translation (offset, 0.0f));
        const auto b = page->getBounds().toFloat();
        page->setVisible (b.getX() + b.getWidth() + offset > 0.0f && b.getX() + offset < b.getWidth());
    }
}

void KRTAudioProcessorEditor::paintLayoutImages()
{
    if (resizing.load())
        return;
    const float pixels = juce::Component::getApproximateScaleFactorForComponent (this);
    const float scale = componentScale.load() * hostScale.load() * pixels;
    const juce::Point<int> viewport ((int) std::round ((float) getWidth() * pixels), (int) std::round ((float) getHeight() * pixels));
    const bool dirty = imagesDirty.exchange (false);
    if (! dirty && viewport == lastViewport && scale == lastRenderScale)
        return;
    lastViewport = viewport;
    lastRenderScale = scale;

    const auto paintInto = [scale] (juce::Component& layout, int width) {
        juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, (int) std::ceil (KRTWindowSize::baseHeight * scale)), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        layout.paintEntireComponent (g, false);
        return image;
    };
    GPUData& frame = frames.staged;
    frame.pixelSize = viewport;
    frame.surfaceSize = { (int) std::round ((float) glSurface.getWidth() * pixels), (int) std::round ((float) glSurface.getHeight() * pixels) };
    frame.interfaceScale = componentScale.load() * hostScale.load();
    frame.background = themeBackground();
    frame.mainLayoutImage = paintInto (mainLayout, (int) std::ceil (KRTWindowSize::closedBaseWidth * scale));
    // The pane's background is drawn only while the pane shows (opening it
    // widens the window, which paints the images again).
    frame.advancedLayoutImage = advancedPaneOpen ? paintInto (advancedLayout, (int) std::ceil (KRTWindowSize::advancedLayoutWidth * scale))
                                                 : juce::Image();
    frame.layoutVersion = ++layoutVersion;
}

// ---------------------------------------------------------------------------
// Appearance and focus.

KRTLanguage::Language KRTAudioProcessorEditor::interfaceLanguage() const
{
    const auto wanted = prefs.language.value;
    return std::find (QZ_LanguageSupport.begin(), QZ_LanguageSupport.end(), wanted) != QZ_LanguageSupport.end() ? wanted
                                                                                                               : KRTLanguage::English;
}

KRTUserPrefs::DarkMode KRTAudioProcessorEditor::resolvedDarkMode() const
{
    const auto mode = prefs.darkMode.value;
    if (mode == KRTUserPrefs::DarkMode::Auto)
        return systemDark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off;
    return mode;
}

TLMRGBColor KRTAudioProcessorEditor::themeBackground() const
{
    return resolvedDarkMode() == KRTUserPrefs::DarkMode::On ? QZ_WashColor_Dark : QZ_WashColor;
}

void KRTAudioProcessorEditor::setDarkMode (KRTUserPrefs::DarkMode mode)
{
    prefs.darkMode.set (mode);
    const auto resolved = resolvedDarkMode();
    sketchHost.setDarkMode (resolved);
    mainLayout.setDisplay (interfaceLanguage(), resolved);
    advancedLayout.setDisplay (interfaceLanguage(), resolved);
    lookAndFeel->lookAndFeel.setDarkMode (resolved);
    sendLookAndFeelChange();
    updateControlDisplayPrefs();
    imagesDirty.exchange (true);
    repaint();
}

void KRTAudioProcessorEditor::darkModeSettingChanged()
{
    KRTAtBoundary (failureLogged, "appearance change", [this] {
        systemDark = juce::Desktop::getInstance().isDarkModeActive();
        setDarkMode (prefs.darkMode.value);
    });
}

void KRTAudioProcessorEditor::globalFocusChanged (juce::Component* focused)
{
    // The display draws the focused parameter's own marks (the target line
    // of a focused target slider). The listener hears every window of the
    // process: a control of another instance's window is no focus here.
    const auto* holder = isParentOf (focused) ? dynamic_cast<const KRTFocusRing*> (focused) : nullptr;
    sketchHost.setFocusIndex (holder != nullptr ? holder->focusRing.index : -1);
}

// ---------------------------------------------------------------------------
// Window size.

bool KRTAudioProcessorEditor::isAAX() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_AAX;
}

float KRTAudioProcessorEditor::baseWidth() const noexcept
{
    return advancedPaneOpen ? KRTWindowSize::openBaseWidth : KRTWindowSize::closedBaseWidth;
}

void KRTAudioProcessorEditor::applySize (float scale, bool keepComponentScale)
{
    // How a change of size reaches the screen, whatever asked for it (a
    // host's scale call, the interface size, the pane opened or closed),
    // with no host call waiting for a frame:
    // 1. The GL window (the framework's native child window for the
    //    context, inside `glSurface`) keeps its size through the pane's
    //    opening and closing: the picture stays in place while the window
    //    grows or narrows around it. At a new scale it takes a new size,
    //    and the gate's `Resize`, made first, hides it: a frame drawn for
    //    the old size must not be swapped into it at the new one.
    // 2. `glSurface.setBounds`: the framework resizes the GL window inside
    //    that call.
    // 3. The editor's `setBounds` calls `resized()`, which lays the window
    //    out and, at an unchanged scale, describes the frame for the new
    //    size at once; at a new scale the next tick paints the background
    //    images and describes it.
    // 4. The windows around the GL window take the new size (the wrapper's
    //    native window, then its component), and the gate's `Resize` ends
    //    as this returns: shown inside a window still at the old size, the
    //    GL window would show a part of its picture.
    // 5. On the render thread, every frame swapped while the resize is
    //    made, and the first after it ended, goes to the hidden window (its
    //    buffers may have the old size); the next is shown, with
    //    the theme's background alone (its description is not yet for the
    //    new size, or the scale is new and its textures are drawn in the
    //    following frame); the one after shows the picture. Until the GL
    //    window shows again, the editor's window shows the theme's
    //    background behind it (the X server's, then `paintOverChildren`).
    const KRTWindowSize size = KRTWindowSize::compute (scale, baseWidth(), hostScale.load(), isAAX());
    if (! keepComponentScale)
        componentScale.exchange (size.componentScale);
    // The sizes with the pane open and closed are rounded each from its own
    // width: the GL window takes the larger of each side, so that it always
    // holds the whole window.
    const KRTWindowSize open = KRTWindowSize::compute (scale, KRTWindowSize::openBaseWidth, hostScale.load(), isAAX());
    const juce::Rectangle<int> surface (std::max (open.width, size.width), std::max (open.height, size.height));
    std::optional<TLMGLWindowGate::Resize> resize;
    if (glSurface.getLocalBounds() != surface)
        resize.emplace (glWindowGate);
    glSurface.setBounds (surface);
    targetSize = { size.width, size.height };
    if (getWidth() == size.width && getHeight() == size.height)
        return;
    setBounds (getX(), getY(), size.width, size.height);
    // The window that holds the editor (the framework's wrapper's, inside
    // the host's) takes the size the wrapper gives it, the one the host is
    // told, before a frame can be drawn at it. For a host's scale the
    // wrapper resizes it only after this returns and leaves the request in
    // the toolkit's queue until something next sends the queue: meanwhile
    // that window, still at its old size, would show the top left of the
    // GL window's picture at the new one. A window of the editor's own the
    // toolkit has resized already.
    const float toHost = juce::Desktop::getInstance().getGlobalScaleFactor();
    TLMWindowBackground::resize (KRTToolkitDisplay(), isOnDesktop() ? 0 : nativeWindow(), juce::roundToInt ((float) getWidth() * toHost),
                                 juce::roundToInt ((float) getHeight() * toHost));
    // The wrapper's component takes the size as well (the wrapper leaves
    // it to the X server's notice of the resize on Linux), and with it
    // the toolkit's record of that window's size. Until the toolkit reads
    // that notice (for a call from the host, only once its connection
    // next has something to read), a repaint that remakes the buffer the
    // window is painted with (freed after 3 s unused) would put the old
    // size back on the window, and the notice would then read that back:
    // the window would keep its old size for good.
    if (auto* holder = getTopLevelComponent(); holder != this)
    {
        const auto area = holder->getLocalArea (this, getLocalBounds());
        holder->setSize (area.getWidth(), area.getHeight());
    }
}

void KRTAudioProcessorEditor::setScaleFactor (float newScale)
{
    KRTAtBoundary (failureLogged, "scale change", [this, newScale] {
        const float factor = hostScaleOverDisplay (newScale);
        if (factor == hostScale.load())
            return;
        hostScale.exchange (factor);
        applySize (KRTWindowSize::scaleForPercent (factor, prefs.uiScale.value), false);
    });
}

void KRTAudioProcessorEditor::setUIScale (float percent)
{
    prefs.setUIScale (KRTWindowSize::roundPercent (percent));
    applySize (KRTWindowSize::scaleForPercent (hostScale.load(), prefs.uiScale.value), false);
    toolbarActions.interfaceSizeChanged (prefs.uiScale.value);
}

void KRTAudioProcessorEditor::setAdvancedPaneOpen (bool open, bool force)
{
    if (! force && advancedPaneOpen == open)
        return;
    sketchHost.setAdvancedPaneOpen (open);
    if (force)
        taskButtons->setButtonValue (QZTaskAdvancedPane, open ? 1 : 0);
    const float scale = hostScale.load() * componentScale.load();
    const int fullWidth = (int) KRTWindowSize::openBaseWidth, height = (int) KRTWindowSize::baseHeight;
    if (open)
    {
        // The page selector is the one control on the container itself: a
        // value that comes before its next frame lands without animating.
        for (const auto& control : controls)
            if (control->getRow().pane == 2 || control->getRow().pane == 3)
                for (auto& animation : control->getPainter()->animations)
                    animation.jump = true;
        advancedContainer.setVisible (true);
        advancedBanner->setTopLeftPosition (QZ_AdvBanner.toNearestInt().getPosition());
        contentContainer.setBounds (0, 0, fullWidth, height);
        advancedPaneOpen = true;
        applySize (scale, true);
    }
    else
    {
        // Laid out closed before the window narrows: the narrow window's
        // first frame is described as it resizes.
        advancedPaneOpen = false;
        contentContainer.setBounds (0, 0, (int) KRTWindowSize::closedBaseWidth, height);
        // The banner stays at the narrow window's right edge.
        advancedBanner->setTopLeftPosition ((int) (QZ_AdvBanner.getX() - QZ_Adv.getWidth()), (int) QZ_AdvBanner.getY());
        advancedContainer.setVisible (false);
        applySize (scale, true);
    }
    processor.pluginState.setAttribute ("AdvancedPaneIsOpen", open ? "1" : "0");

    if (! open)
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && advancedContainer.isParentOf (focused))
        {
            if (getWantsKeyboardFocus() && isEnabled())
                grabKeyboardFocus();
            else
                juce::Component::unfocusAllComponents();
        }
}

void KRTAudioProcessorEditor::applyBoundsToComponent (juce::Component&, juce::Rectangle<int> bounds)
{
    KRTAtBoundary (failureLogged, "resize", [this, bounds] {
        const float wanted = std::max ((float) bounds.getWidth() / baseWidth() / hostScale.load(), 0.8f) * 100.0f;
        prefs.setUIScale (KRTWindowSize::roundPercent (wanted));
        applySize (KRTWindowSize::scaleForPercent (hostScale.load(), prefs.uiScale.value), false);
    });
}

void KRTAudioProcessorEditor::resizeStart() { resizing.exchange (true); }

void KRTAudioProcessorEditor::resizeEnd() { resizing.exchange (false); }

void KRTAudioProcessorEditor::resized()
{
    KRTAtBoundary (failureLogged, "layout", [this] {
        if (getWidth() != targetSize.x || getHeight() != targetSize.y)
            setBounds (getX(), getY(), targetSize.x, targetSize.y);
        const float scale = componentScale.load() * hostScale.load();
        contentContainer.setTransform (juce::AffineTransform::scale (scale));
        imagesDirty.exchange (true);
        // The GL context hears of the new size after this (its viewport
        // follows the component's listeners). At an unchanged scale (the
        // pane opened or closed) the frame for that size is described first,
        // so the window goes from one whole picture straight to the next. At
        // a new scale painting the background images takes long: the window
        // takes its new size at once and shows the theme's background there
        // until the next tick has described it.
        const float pixels = juce::Component::getApproximateScaleFactorForComponent (this);
        if (openGLContext.isAttached() && scale * pixels == lastRenderScale)
            describeFrame();
    });
}

// ---------------------------------------------------------------------------
// File drops: nothing dropped is opened or read unless the display asks.

bool KRTAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.size() != 1)
        return false;
    bool interested = false;
    KRTAtBoundary (failureLogged, "file drag", [this, &files, &interested] {
        const std::scoped_lock hold (sketchHost.lock);
        interested = sketchHost.current != nullptr && sketchHost.current->isInterestedInFileDrag (files);
    });
    return interested;
}

void KRTAudioProcessorEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (files.isEmpty())
        return;
    KRTAtBoundary (failureLogged, "file drop", [this, &files, x, y] {
        const std::scoped_lock hold (sketchHost.lock);
        if (sketchHost.current != nullptr)
            sketchHost.current->filesDropped (processor, files, x, y);
    });
}
