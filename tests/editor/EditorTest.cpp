// The editor object without a window: its attachment to the processor, the
// size entry points, the page slide, the processor's messages and the
// callback boundaries. What needs a window and OpenGL runs through the
// project's host (tests/e2e).
#include "KRTAudioProcessorEditor.h"
#include "KRTControlPainter.h"
#include "KRTMenuId.h"
#include "KRTTextButton.h"
#include "TLM0029ParameterConversions.h"
#include "QZProductTables.h"

#include "dsp/MeterMessaging.h"
#include "dsp/TLMPublicDSP.h"
#include "display/TLM0029KRTSketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
// The product display the editor built, with its 21 children.
bool builtTheProductDisplay (KRTSketchPublic& host)
{
    const auto* display = dynamic_cast<const TLM0029KRTSketch*> (host.current.get());
    return display != nullptr && display->sketches.size() == 21;
}

/** A display of one element that counts what the drawn frame tells it. */
struct RecordingDisplay : KRTSketchAbstract
{
    struct Element : TLMSketch
    {
        Element() : TLMSketch (1) {}
        void setFocus (int index) override
        {
            TLMSketch::setFocus (index);
            ++focusCalls;
        }
        void prepareForDrawing (float seconds) override
        {
            frameSeconds = seconds;
            heardWhenPrepared = heard;
        }
        int focusCalls = 0;
        float frameSeconds = 0.0f;
        int heard = 0, heardWhenPrepared = 0;  ///< meter records its sink got
    };

    RecordingDisplay() : KRTSketchAbstract (TLMSketch::VisualParams {}) { addSketch (element); }

    void prepareForDrawing (float seconds) override
    {
        ++preparedFrames;
        frameSeconds = seconds;
    }
    void tempoUpdated (double bpm) override
    {
        tempo = bpm;
        ++tempoCalls;
    }
    void onSetAdvancedPaneOpen() override { ++paneChanges; }

    std::shared_ptr<Element> element = std::make_shared<Element>();
    int preparedFrames = 0, tempoCalls = 0, paneChanges = 0;
    float frameSeconds = 0.0f;
    double tempo = 0.0;
};

/** Every text button at or beneath `parent`. */
void collectButtons (juce::Component& parent, std::vector<KRTTextButton*>& out)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<KRTTextButton*> (child))
            out.push_back (button);
        collectButtons (*child, out);
    }
}

class Editor : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;

    void SetUp() override
    {
        KRTUserPrefs prefs; // every case starts at the default size, light, pane closed
        prefs.setUIScale (100);
        prefs.darkMode.set (KRTUserPrefs::DarkMode::Off);
        prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::Off);
    }

    void setPage (float page)
    {
        const std::uint32_t index = QZ_AdvPaginator.index;
        processor.parameters[index]->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (index, page));
    }
};
} // namespace

TEST_F (Editor, AttachesToItsQueuesAndDropsOldWork)
{
    int ran = 0;
    processor.timerQueue.pushForced ([&ran] (KRTEditorLink*) { ++ran; });
    processor.renderQueue.pushForced ([&ran] (KRTEditorLink*) { ++ran; });
    {
        KRTAudioProcessorEditor editor (processor);
        EXPECT_TRUE (processor.timerQueue.editorAttached.load());
        EXPECT_TRUE (processor.renderQueue.editorAttached.load());
        editor.drainRenderQueue();
        EXPECT_EQ (ran, 0);
        EXPECT_EQ (processor.cpuUsage.use_count(), 2);
        EXPECT_NE (processor.drawingData, nullptr);
    }
    EXPECT_FALSE (processor.timerQueue.editorAttached.load());
    EXPECT_FALSE (processor.renderQueue.editorAttached.load());
    EXPECT_EQ (processor.cpuUsage.use_count(), 1);
}

TEST_F (Editor, SizeEntryPoints)
{
    KRTAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 600);
    EXPECT_EQ (editor.getHeight(), 372);

    editor.setScaleFactor (0.1f);
    EXPECT_EQ (editor.getBounds().withZeroOrigin(), juce::Rectangle<int> (100, 62));
    editor.setScaleFactor (1.0f);
    EXPECT_EQ (editor.getWidth(), 600);

    editor.setUIScale (149.5f);
    EXPECT_EQ (editor.getPrefs().uiScale.value, 150);
    EXPECT_EQ (editor.getWidth(), 900);
    editor.setUIScale (80.4f);
    EXPECT_EQ (editor.getPrefs().uiScale.value, 80);
    EXPECT_EQ (editor.getWidth(), 479) << "80 x 0.01 is just below 0.8 in float";

    editor.setUIScale (140.0f);
    editor.setAdvancedPaneOpen (true, false);
    EXPECT_EQ (editor.getBounds().withZeroOrigin(), juce::Rectangle<int> (1218, 520));
    editor.setAdvancedPaneOpen (false, false);
    EXPECT_EQ (editor.getBounds().withZeroOrigin(), juce::Rectangle<int> (840, 520));

    // A constrained resize request keeps the aspect and stops at 80 %.
    editor.applyBoundsToComponent (editor, { 0, 0, 400, 999 });
    EXPECT_EQ (editor.getPrefs().uiScale.value, 80);
    EXPECT_EQ (editor.getBounds().withZeroOrigin(), juce::Rectangle<int> (479, 296));

    // A wild stored size is limited where the window is sized.
    editor.getPrefs().uiScale.value = 100000;
    editor.setScaleFactor (1.5f);
    EXPECT_EQ (editor.getWidth(), 4500);

    // The host's own resizing of the editor is undone.
    editor.setBounds (0, 0, 10, 10);
    EXPECT_EQ (editor.getWidth(), 4500);
    editor.getPrefs().setUIScale (100);
}

TEST_F (Editor, PagesLandExactlyOnTheirTarget)
{
    setPage (1.0f); // the stored page: the window opens on it without sliding
    KRTAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getPageTarget(), 1);
    EXPECT_EQ (editor.getPagePosition(), 1.0f);

    setPage (0.0f);
    editor.timerCallback();
    EXPECT_EQ (editor.getPageTarget(), 0);
    EXPECT_NEAR (editor.getPagePosition(), std::pow (0.001f, 1.0f / 30.0f), 1.0e-6f);
    int ticks = 1;
    while (editor.getPagePosition() != 0.0f && ticks < 100)
    {
        editor.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (editor.getPagePosition(), 0.0f);
    EXPECT_GE (ticks, 30) << "a 500 ms slide";
    EXPECT_LE (ticks, 32);
}

TEST_F (Editor, AudioSettingsArriveAfterTheRenderQueueWasFull)
{
    processor.prepareToPlay (48000.0, 512);
    KRTAudioProcessorEditor editor (processor);
    processor.processorQueue.drain (&processor); // the editor's own settings request
    editor.drainRenderQueue();
    EXPECT_EQ (editor.getSketchHost().audioParams.blockSize, 512u);

    // The window is hidden: nothing drains while the transport fills the ring.
    while (processor.renderQueue.push ([] (KRTEditorLink* e) { e->recordDisplayTempo (120.0); }))
    {
    }
    processor.prepareToPlay (44100.0, 256); // its settings message finds the ring full
    editor.drainRenderQueue();
    EXPECT_EQ (editor.getSketchHost().audioParams.blockSize, 512u);

    // Shown again: the timer asks once more and the settings arrive.
    editor.timerCallback();
    processor.processorQueue.drain (&processor);
    editor.drainRenderQueue();
    EXPECT_EQ (editor.getSketchHost().audioParams.blockSize, 256u);
    EXPECT_EQ (editor.getSketchHost().audioParams.sampleRate, 44100.0);
    processor.releaseResources();
}

TEST_F (Editor, NoExceptionLeavesACallback)
{
    KRTAudioProcessorEditor editor (processor);
    processor.timerQueue.push ([] (KRTEditorLink*) { throw std::runtime_error ("broken message"); });
    EXPECT_NO_THROW (editor.timerCallback());
    // The next tick runs normally.
    int ran = 0;
    processor.timerQueue.push ([&ran] (KRTEditorLink*) { ++ran; });
    editor.timerCallback();
    EXPECT_EQ (ran, 1);
}

TEST_F (Editor, DarkModeReachesTheLayoutsAndIsStored)
{
    KRTAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getMainLayout().drawn().darkMode, 0) << "the first tick painted it light";
    editor.setDarkMode (KRTUserPrefs::DarkMode::On);
    editor.timerCallback(); // paints the background images
    EXPECT_EQ (editor.getMainLayout().drawn().darkMode, 1);
    EXPECT_EQ (KRTUserPrefs().darkMode.value, KRTUserPrefs::DarkMode::On);
    editor.setDarkMode (KRTUserPrefs::DarkMode::Off);
    editor.timerCallback();
    EXPECT_EQ (editor.getMainLayout().drawn().darkMode, 0);
}

TEST_F (Editor, ProvisionalDisplayThenTheRealOne)
{
    KRTAudioProcessorEditor editor (processor);
    KRTSketchPublic& host = editor.getSketchHost();
    EXPECT_EQ (host.current, nullptr) << "no display before the first drawn frame";

    editor.prepareDisplay();
    ASSERT_NE (host.current, nullptr);
    EXPECT_TRUE (builtTheProductDisplay (host));
    EXPECT_EQ (host.meterChannel, nullptr) << "the provisional display has no sinks";
    EXPECT_EQ (host.audioParams.blockSize, 0u) << "the stored settings stay empty";

    processor.prepareToPlay (48000.0, 512);
    editor.drainRenderQueue();
    ASSERT_NE (host.current, nullptr);
    EXPECT_TRUE (builtTheProductDisplay (host));
    EXPECT_EQ (host.audioParams.blockSize, 512u);
    EXPECT_EQ (host.meterChannel, processor.dspHolder->mDsp->mMeterMessaging);
    EXPECT_TRUE (host.meterChannel->isLive()) << "the display registered its sinks";
    processor.releaseResources();
}

// The display hears the tempo before its first frame (120 until the host
// says otherwise), then each change once; an equal tempo tells it nothing.
TEST_F (Editor, TempoReachesTheDisplayOncePerChange)
{
    KRTAudioProcessorEditor editor (processor);
    auto display = std::make_shared<RecordingDisplay>();
    editor.getSketchHost().current = display;
    editor.prepareDisplay();
    EXPECT_EQ (display->tempo, 120.0);
    EXPECT_EQ (display->tempoCalls, 1);
    EXPECT_EQ (display->preparedFrames, 1);

    const double tempi[] = { 120.0, 140.0, 140.0, 90.0 };
    const int calls[] = { 1, 2, 2, 3 };
    for (int i = 0; i < 4; ++i)
    {
        editor.recordDisplayTempo (tempi[i]);
        editor.prepareDisplay();
        EXPECT_EQ (display->tempoCalls, calls[i]) << tempi[i];
    }
    EXPECT_EQ (display->tempo, 90.0);
    EXPECT_EQ (display->preparedFrames, 5);
}

// The display and each child it draws hear how long the frame stood for,
// by the display's frame clock, so that the meters keep time with the audio
// however often frames come.
TEST_F (Editor, DisplayFramesCarryTheTimeThatPassed)
{
    static double now = 100.0;
    KRTAudioProcessorEditor editor (processor);
    auto display = std::make_shared<RecordingDisplay>();
    display->frameTimer.clock = [] () noexcept { return now; };
    editor.getSketchHost().current = display;
    editor.prepareDisplay();
    EXPECT_EQ (display->frameSeconds, 1.0f / 60.0f) << "a first frame counts as one at 60 a second";
    EXPECT_EQ (display->element->frameSeconds, 1.0f / 60.0f);

    now += 0.25; // a slow frame
    editor.prepareDisplay();
    EXPECT_EQ (display->frameSeconds, 0.25f);
    EXPECT_EQ (display->element->frameSeconds, 0.25f);
}

// The sketches hear the meter channel right before their frame: a frame
// that took long to get there (new images uploaded at a new scale) still
// takes up every value that came meanwhile, and a sketch that heard nothing
// knows that nothing came until then.
TEST_F (Editor, SketchesHearTheMeterChannelRightBeforeTheirFrame)
{
    KRTAudioProcessorEditor editor (processor);
    KRTSketchPublic& host = editor.getSketchHost();
    auto display = std::make_shared<RecordingDisplay>();
    host.current = display;
    host.meterChannel = std::make_shared<MeterMessaging>();
    host.meterChannel->AddMeterSink<SharedMeterTypes::DataPoint<float>> (1, 0, [e = display->element] (const MeterData&) { ++e->heard; });
    for (int records = 1; records <= 3; ++records)
    {
        for (int i = 0; i < records; ++i)
            host.meterChannel->SourceMeterDSP<SharedMeterTypes::DataPoint<float>> (1, 0, -23.0f);
        editor.prepareDisplay();
        EXPECT_EQ (display->element->heardWhenPrepared, records * (records + 1) / 2);
    }
    host.meterChannel->DisconnectAllSinks();
}

// The state the message thread leaves for the display arrives on its next
// drawn frame, each change once.
TEST_F (Editor, PendingStateReachesTheDisplay)
{
    KRTUserPrefs prefs;
    prefs.language.set (KRTLanguage::French);
    prefs.darkMode.set (KRTUserPrefs::DarkMode::On);
    prefs.metering.set (KRTUserPrefs::Metering::On);
    KRTAudioProcessorEditor editor (processor);
    KRTSketchPublic& host = editor.getSketchHost();
    auto display = std::make_shared<RecordingDisplay>();
    host.current = display;
    editor.prepareDisplay();
    EXPECT_EQ (display->element->language, KRTLanguage::French);
    EXPECT_TRUE (display->element->darkMode);
    EXPECT_TRUE (display->meteringEnabled);
    EXPECT_EQ (display->element->focusCalls, 0) << "no focus is the display's own start";
    EXPECT_EQ (display->paneChanges, 1) << "the window's first pane state";

    editor.setDarkMode (KRTUserPrefs::DarkMode::Off);
    host.setFocusIndex (3);
    host.setAdvancedPaneOpen (true);
    editor.prepareDisplay();
    EXPECT_FALSE (display->element->darkMode);
    EXPECT_EQ (display->element->focus, 3);
    EXPECT_TRUE (display->advancedPaneOpen.load());
    EXPECT_EQ (display->paneChanges, 2);

    host.setFocusIndex (3); // the same index tells the elements nothing
    editor.prepareDisplay();
    editor.prepareDisplay();
    EXPECT_EQ (display->element->focusCalls, 1);
    EXPECT_EQ (display->paneChanges, 2);
    prefs.language.set (KRTLanguage::English);
}

// The parameter values the message thread leaves reach the display's views:
// all of them on its first frame, later only the ones that changed.
TEST_F (Editor, ParameterValuesReachTheDisplaysViews)
{
    KRTAudioProcessorEditor editor (processor);
    KRTSketchPublic& host = editor.getSketchHost();
    auto display = std::make_shared<RecordingDisplay>();
    host.current = display;
    editor.prepareDisplay();
    EXPECT_TRUE (*display->currentView[0].second) << "the first frame takes every value";

    host.values[3].store (0.25f);
    host.valuesChanged.store (true);
    editor.prepareDisplay();
    EXPECT_FALSE (host.valuesChanged.load());
    EXPECT_TRUE (*display->currentView[3].second);
    EXPECT_FALSE (*display->currentView[0].second);
    EXPECT_EQ (display->currentNormalised[3], 0.25f);

    editor.prepareDisplay();
    EXPECT_FALSE (*display->currentView[3].second) << "a flag lasts one frame";
}

TEST_F (Editor, DisplayRebuildDecision)
{
    KRTAudioProcessorEditor editor (processor);
    KRTSketchPublic& host = editor.getSketchHost();
    auto channel = std::make_shared<MeterMessaging>();
    TLMSketch::AudioParams base;
    base.blockSize = base.processingBlockSize = 512;
    base.sampleRate = base.processingSampleRate = 48000.0;
    base.numInputs = base.numOutputs = 2;
    base.latency = 0;
    editor.updateAudioSettingsOpenGL (base, channel);
    ASSERT_NE (host.current, nullptr);

    struct Case
    {
        const char* what;
        void (*change) (TLMSketch::AudioParams&);
        bool rebuilds;
    };
    const Case cases[] = {
        { "nothing", [] (TLMSketch::AudioParams&) {}, false },
        { "reduced block size", [] (TLMSketch::AudioParams& p) { p.processingBlockSize = 256; }, false },
        { "reduced rate", [] (TLMSketch::AudioParams& p) { p.processingSampleRate = 24000.0; }, false },
        { "block size", [] (TLMSketch::AudioParams& p) { p.blockSize = 256; }, true },
        { "rate", [] (TLMSketch::AudioParams& p) { p.sampleRate = 44100.0; }, true },
        { "inputs", [] (TLMSketch::AudioParams& p) { p.numInputs = 1; }, true },
        { "outputs", [] (TLMSketch::AudioParams& p) { p.numOutputs = 1; }, true },
        { "latency", [] (TLMSketch::AudioParams& p) { p.latency = 64; }, true },
    };
    for (const Case& c : cases)
    {
        editor.updateAudioSettingsOpenGL (base, channel);
        const auto before = host.current;
        TLMSketch::AudioParams next = base;
        c.change (next);
        editor.updateAudioSettingsOpenGL (next, channel);
        EXPECT_EQ (host.current != before, c.rebuilds) << c.what;
    }

    // A new channel with the same settings rebuilds; an expired one is ignored.
    editor.updateAudioSettingsOpenGL (base, channel);
    auto before = host.current;
    auto other = std::make_shared<MeterMessaging>();
    editor.updateAudioSettingsOpenGL (base, other);
    EXPECT_NE (host.current, before);
    before = host.current;
    editor.updateAudioSettingsOpenGL (base, std::weak_ptr<MeterMessaging>());
    EXPECT_EQ (host.current, before);

    // A closed GL context cut the sinks: the same settings again rebuild.
    before = host.current;
    editor.releaseOpenGL();
    editor.updateAudioSettingsOpenGL (base, other);
    EXPECT_NE (host.current, before);

    // Zero outputs remove the display; the next drawn frame builds a provisional one.
    TLMSketch::AudioParams none = base;
    none.numOutputs = 0;
    editor.updateAudioSettingsOpenGL (none, other);
    EXPECT_EQ (host.current, nullptr);
    editor.prepareDisplay();
    ASSERT_NE (host.current, nullptr);
    EXPECT_TRUE (builtTheProductDisplay (host));
}

// Metering, tooltips and hover markers chosen from the menu change the open
// window at once, through the window's own result handler: the display
// stops metering on its next drawn frame, no button keeps a tip (not even
// one handed over on an earlier hover) and no control draws hover markers.
TEST_F (Editor, SettingsChosenFromTheMenuApplyToTheOpenWindow)
{
    KRTUserPrefs stored;
    stored.metering.set (KRTUserPrefs::Metering::On);
    stored.tooltips.set (KRTUserPrefs::Tooltips::On);
    stored.hoverMarkers.set (KRTUserPrefs::HoverMarkers::On);
    KRTAudioProcessorEditor editor (processor);
    auto display = std::make_shared<RecordingDisplay>();
    editor.getSketchHost().current = display;
    editor.prepareDisplay();
    ASSERT_TRUE (display->meteringEnabled);

    std::vector<KRTTextButton*> buttons; // those with a tip: toolbars, banners, task buttons, the viewer's close button
    collectButtons (editor, buttons);
    buttons.erase (std::remove_if (buttons.begin(), buttons.end(), [] (KRTTextButton* b) { return b->tipText.isEmpty(); }),
                   buttons.end());
    ASSERT_GT (buttons.size(), 15u);
    for (auto* button : buttons)
    {
        button->mouseOver = true;
        button->showTip(); // as a hover before the change does
    }

    const auto choose = [&editor] (KRTMenuId::Action action) {
        popupMenuFinishedCallback (KRTMenuId::encode (action, 0), &editor, {});
    };
    choose (KRTMenuId::Metering);
    choose (KRTMenuId::Tooltips);
    choose (KRTMenuId::HoverMarkers);

    editor.prepareDisplay();
    EXPECT_FALSE (display->meteringEnabled);
    for (auto* button : buttons)
    {
        EXPECT_FALSE (button->tooltipsEnabled) << button->tipText;
        EXPECT_TRUE (button->getTooltip().isEmpty()) << button->tipText;
    }
    for (const auto& control : editor.getControls())
    {
        EXPECT_FALSE (control->tooltipsEnabled.load()) << control->getIndex();
        EXPECT_FALSE (control->getPainter()->data.staged.hoverMarkers) << control->getIndex();
    }

    // And back: each follows the second choice too.
    choose (KRTMenuId::Metering);
    choose (KRTMenuId::Tooltips);
    choose (KRTMenuId::HoverMarkers);
    editor.prepareDisplay();
    EXPECT_TRUE (display->meteringEnabled);
    for (auto* button : buttons)
        EXPECT_TRUE (button->tooltipsEnabled) << button->tipText;
    EXPECT_TRUE (editor.getControls()[1]->getPainter()->data.staged.hoverMarkers);
}

// A lock flag stored for a parameter that cannot be locked (Master On/Off
// and the three selectors) is cleared from the saved state when the window
// opens; the flags of lockable parameters stay.
TEST_F (Editor, StoredLocksOfUnlockableParametersAreCleared)
{
    std::array<bool, QZParameterCount> stored {};
    for (const unsigned index : { 0u, 5u, 10u, 26u, 3u, 19u })
        stored[index] = true;
    processor.pluginState.setParameterLockStates (stored);

    KRTAudioProcessorEditor editor (processor);
    const auto flags = processor.pluginState.getParameterLockStates();
    for (const unsigned index : { 0u, 5u, 10u, 26u })
        EXPECT_FALSE (flags[index]) << index;
    for (const unsigned index : { 3u, 19u })
    {
        EXPECT_TRUE (flags[index]) << index;
        EXPECT_TRUE (editor.getControls()[index]->isLocked()) << index;
    }
    EXPECT_FALSE (editor.getControls()[0]->isLocked());
}
