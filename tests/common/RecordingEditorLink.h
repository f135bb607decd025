#pragma once

// A window for processor tests: it attaches to the processor's editor-bound
// queues as the real window does (dropping what was queued before it) and
// records every message instead of drawing.

#include "KRTAudioProcessor.h"
#include "KRTEditorLink.h"

#include "dsp/MeterMessaging.h"

#include <memory>

class RecordingEditorLink : public KRTEditorLink
{
public:
    explicit RecordingEditorLink (KRTAudioProcessor& p) : KRTEditorLink (p), processor (p)
    {
        processor.initDrawingJSON();
        cpuUsage = processor.cpuUsage;
        processor.timerQueue.discard();
        processor.timerQueue.editorAttached.store (true);
        processor.renderQueue.discard();
        processor.renderQueue.editorAttached.store (true);
        processor.processorQueue.push ([] (KRTAudioProcessor* q) { q->updateAudioSettings (true); });
        setSize (600, 372);
    }

    ~RecordingEditorLink() override
    {
        processor.timerQueue.editorAttached.store (false);
        processor.renderQueue.editorAttached.store (false);
    }

    /** Runs what both queues hold, as the timer and the render thread would. */
    void drain()
    {
        processor.timerQueue.drain (this);
        processor.renderQueue.drain (this);
    }

    void updateAudioSettingsOpenGL (TLMSketch::AudioParams params, std::weak_ptr<MeterMessaging> channel) override
    {
        renderSettings = params;
        meterChannel = channel.lock();
    }
    void storeAudioSettings (const TLMSketch::AudioParams& params) override
    {
        audioSettings = params;
        audioSettingsReceived = true;
    }
    void recordTempo (double bpm) override { tempo = bpm; }
    void recordDisplayTempo (double bpm) override { displayTempo = bpm; }
    void resetDisplay() override { ++resets; }

    KRTAudioProcessor& processor;
    std::shared_ptr<KRTAudioProcessor::CPUUsage> cpuUsage;
    TLMSketch::AudioParams audioSettings, renderSettings;
    bool audioSettingsReceived = false;
    std::shared_ptr<MeterMessaging> meterChannel;
    double tempo = 0.0, displayTempo = 0.0;
    int resets = 0;
};
