#pragma once

// Stand-in for the plug-in window until the editor shell exists: a fixed-size
// window (filled by whatever content the plug-in binary installs, blank
// without) that keeps the processor's side of the editor contract
// (the editor-bound queues, the settings request, the CPU meter, the drawing
// data, the DSP-created signal, the audio-settings, tempo and display-reset
// messages). Replace these files with the real editor.

#include "KRTAudioProcessor.h"
#include "KRTSignals.h"
#include "KRTSketchPublic.h"
#include "KRTTempoRecord.h"
#include "TLMSketch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class MeterMessaging;

/** The plug-in window. Message thread, except where a member says otherwise. */
class KRTAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public KRTSignals::Trackable,
                                private juce::Timer
{
public:
    /** The audio settings the processor last sent to the timer. */
    struct AudioSettingsStore
    {
        TLMSketch::AudioParams params;
        bool received = false; ///< false until the first settings message
    };

    /** Attaches to the processor's editor-bound queues (dropping what an earlier
        editor left there), asks for the audio settings and starts the 16 ms timer. */
    explicit KRTAudioProcessorEditor (KRTAudioProcessor& owner);
    /** Stops the timer, detaches from the timer queue and the render queue,
        then lets go of the meter channel's sinks. */
    ~KRTAudioProcessorEditor() override;

    /** Every 16 ms: runs the closures queued for the editor's timer, then (this
        window has no render thread) the render callback. */
    void timerCallback() override;

    /** The render callback: runs the closures queued for the render thread.
        Render thread (here: the message thread, from the timer). */
    void renderOpenGL();

    /** Slot of the processor's DSP-created signal: refreshes the controls'
        enablement (this window has no controls). */
    void dspCreated();

    /** Render-thread part of the audio-settings message: takes the new meter
        channel, disconnecting every sink of the old and the new one (this
        window builds no display, so it registers none). */
    void updateAudioSettingsOpenGL (TLMSketch::AudioParams params, std::weak_ptr<MeterMessaging> meters);

    /** The display-reset message: resets every element of the current display
        and initialises it again; nothing without a display. Render thread. */
    void resetDisplay();

    void paint (juce::Graphics& g) override;
    void resized() override;

    using ContentFactory = std::function<std::unique_ptr<juce::Component> (KRTAudioProcessorEditor&)>;

    /** Makes what fills the window; empty for a blank window. The plug-in
        binary sets it while it loads, before any editor opens (the model
        cannot see the toolkit that draws the window). A function-local
        object, so that it exists before any static initialiser sets it. */
    static ContentFactory& makeContent();

    /** Settings from the timer audio-settings message (message thread). */
    AudioSettingsStore audioSettings;
    /** Tempo from the timer tempo message (message thread). */
    KRTTempoRecord tempo;
    /** The display host, with the tempo from the render tempo message (render thread). */
    KRTSketchPublic sketchHost;
    /** Settings of the last render audio-settings message (render thread). */
    TLMSketch::AudioParams renderSettings;
    /** The meter channel of the current DSP (render thread). */
    std::shared_ptr<MeterMessaging> meterChannel;

private:
    KRTAudioProcessor& krtProcessor;
    std::shared_ptr<KRTAudioProcessor::CPUUsage> cpuUsage;
    std::unique_ptr<juce::Component> content;
};
