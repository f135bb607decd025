#include "KRTAudioProcessorEditor.h"

#include "../QZProductTables.h"

namespace
{
constexpr int kTimerIntervalMs = 16;
}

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

    const auto area = QZ_Main.getUnion (QZ_Adv).getUnion (QZ_MainBanner).getUnion (QZ_AdvBanner);
    setSize ((int) area.getWidth(), (int) area.getHeight());

    timerCallback();
    startTimer (kTimerIntervalMs);
}

KRTAudioProcessorEditor::~KRTAudioProcessorEditor()
{
    stopTimer();
    krtProcessor.timerQueue.editorAttached.store (false);
    krtProcessor.renderQueue.editorAttached.store (false);
}

void KRTAudioProcessorEditor::timerCallback()
{
    krtProcessor.timerQueue.drain (this);
}

void KRTAudioProcessorEditor::dspCreated() {}

void KRTAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromFloatRGBA (QZ_WashColor.red, QZ_WashColor.green, QZ_WashColor.blue, 1.0f));
}
