#pragma once

// Stand-in for the plug-in window until the editor shell exists: a plain,
// fixed-size window that keeps the processor's side of the editor contract
// (the editor-bound queues, the settings request, the CPU meter, the drawing
// data, the DSP-created signal). Replace these files with the real editor.

#include "../KRTAudioProcessor.h"
#include "../KRTSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in window. Message thread. */
class KRTAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public KRTSignals::Trackable,
                                private juce::Timer
{
public:
    /** Attaches to the processor's editor-bound queues (dropping what an earlier
        editor left there), asks for the audio settings and starts the 16 ms timer. */
    explicit KRTAudioProcessorEditor (KRTAudioProcessor& owner);
    /** Stops the timer, then detaches from the timer queue and the render queue. */
    ~KRTAudioProcessorEditor() override;

    /** Every 16 ms: runs the closures queued for the editor's timer. */
    void timerCallback() override;

    /** Slot of the processor's DSP-created signal: refreshes the controls'
        enablement (this window has no controls). */
    void dspCreated();

    void paint (juce::Graphics& g) override;

private:
    KRTAudioProcessor& krtProcessor;
    std::shared_ptr<KRTAudioProcessor::CPUUsage> cpuUsage;
};
