/*
 * Connects a processor to its window: the constructor clears and claims the processor's timer and
 * render queues, asks for audio settings, sizes the window and starts a 16 ms timer. Each tick
 * drains the timer queue, then drains the render queue on the same thread. The destructor stops
 * the timer before releasing the queues, so no tick runs on a half-torn-down editor.
 */
#include "KRTAudioProcessorEditor.h"

#include "QZProductTables.h"

#include "dsp/MeterMessaging.h"

namespace
{
// About 60 ticks per second.
constexpr int kTimerIntervalMs = 16;

void disconnect (const std::shared_ptr<MeterMessaging>& channel)
{
    // Null is allowed, because an expired weak channel locks to null.
    if (channel != nullptr)
        channel->DisconnectAllSinks();
}
} // namespace

KRTAudioProcessorEditor::KRTAudioProcessorEditor (KRTAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), krtProcessor (owner)
{
    krtProcessor.initDrawingJSON();
    cpuUsage = krtProcessor.cpuUsage;

    // Closures left from before this editor are dropped unrun.
    krtProcessor.timerQueue.discard();
    krtProcessor.timerQueue.editorAttached.store (true);
    krtProcessor.renderQueue.discard();
    krtProcessor.renderQueue.editorAttached.store (true);

    krtProcessor.dspCreatedSignal.connectWithArgs (&KRTAudioProcessorEditor::dspCreated, this);
    krtProcessor.processorQueue.push ([] (KRTAudioProcessor* p) { p->updateAudioSettings (true); });

    // The factory is only called when set, and it may still return null, which leaves the window
    // blank.
    if (makeContent())
        content = makeContent() (*this);
    if (content != nullptr)
        addAndMakeVisible (*content);

    const auto area = QZ_Main.getUnion (QZ_Adv).getUnion (QZ_MainBanner).getUnion (QZ_AdvBanner);
    setSize ((int) area.getWidth(), (int) area.getHeight());

    // One tick now, so that queued messages are handled before the first 16 ms pass.
    timerCallback();
    startTimer (kTimerIntervalMs);
}

KRTAudioProcessorEditor::ContentFactory& KRTAudioProcessorEditor::makeContent()
{
    static ContentFactory factory;
    return factory;
}

KRTAudioProcessorEditor::~KRTAudioProcessorEditor()
{
    // Stopping first keeps a late tick from draining queues after the attached flags drop.
    stopTimer();
    content.reset();
    krtProcessor.timerQueue.editorAttached.store (false);
    krtProcessor.renderQueue.editorAttached.store (false);
    disconnect (meterChannel);
}

void KRTAudioProcessorEditor::timerCallback()
{
    // The marks of the last tick are consumed; this tick's messages set new ones.
    tempo.clearMarks();
    krtProcessor.timerQueue.drain (this);
    renderOpenGL();
}

void KRTAudioProcessorEditor::renderOpenGL()
{
    // Without a display the tempo has no one to go to: its marks are consumed.
    sketchHost.tempo.clearMarks();
    krtProcessor.renderQueue.drain (this);
}

void KRTAudioProcessorEditor::dspCreated() {}

void KRTAudioProcessorEditor::updateAudioSettingsOpenGL (TLMSketch::AudioParams params,
                                                         std::weak_ptr<MeterMessaging> meters)
{
    // An expired channel makes meterChannel null, and both channels lose every sink because this
    // window registers none.
    const std::shared_ptr<MeterMessaging> next = meters.lock();
    disconnect (meterChannel);
    disconnect (next);
    meterChannel = next;
    renderSettings = params;
    sketchHost.initializeSketch();
}

void KRTAudioProcessorEditor::resetDisplay()
{
    // Without a display the reset stops here, and initializeSketch is not counted.
    if (sketchHost.current == nullptr)
        return;
    for (const auto& sketch : sketchHost.current->sketches)
        sketch->reset();
    sketchHost.initializeSketch();
}

void KRTAudioProcessorEditor::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

void KRTAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromFloatRGBA (QZ_WashColor.red, QZ_WashColor.green, QZ_WashColor.blue, 1.0f));
}
