#pragma once

#include "KRTAudioParameter.h"
#include "KRTAudioParameterUI.h"
#include "KRTParameterManager.h"
#include "KRTPresetController.h"
#include "KRTSignals.h"
#include "KRTUndoManager.h"
#include "QZDSPParameter.h"
#include "TLMChecked.h"
#include "TLMClosureQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class KRTAudioProcessorEditor;
class QZDrawingJSON;
class TLMPublicDSP;

/**
 * The plug-in's host-facing processor: one per plug-in instance, created by
 * the framework's VST2 entry with its default constructor.
 *
 * It owns the 40 host parameters, the plug-in state, the undo and parameter
 * managers, the preset controller, the DSP holder, the four closure queues
 * that join it to its editor and the CPU meter. Construction, teardown, the
 * editor and the state run on the message thread (the host's main thread);
 * audio blocks on the host's audio thread. Nothing here takes a lock: the
 * parameters' atomic values and the closure queues carry everything that
 * crosses threads.
 */
class KRTAudioProcessor : public juce::AudioProcessor, public KRTSignals::Trackable
{
public:
    /** The CPU meter shared with the editor. The editor writes `enabled` and
        `figure`; the rest belongs to the audio thread. */
    struct CPUUsage
    {
        std::atomic<bool> enabled { false };
        /** Processing load in percent of real time; -1 while there is none. */
        std::atomic<float> figure { -1.0f };
        bool started = false;
        std::int64_t startTimeNs = 0;
        std::int64_t endTimeNs = 0;
        std::int64_t count = 0;
        double mean = 0.0;
    };

    /**
     * The plug-in's own part of the saved state: the "PluginState" element with
     * the last selected preset, whether the advanced pane is open, the version
     * that created the instance and the 40 lock flags. Message thread.
     */
    class KRTPluginState : public KRTSignals::Trackable
    {
    public:
        /** "LastPresetRecorded" empty, "AdvancedPaneIsOpen" 0, "InstantiationVersion"
            the plug-in version, every lock flag false. */
        KRTPluginState();
        ~KRTPluginState() override;

        /** Records the uuid of the selected preset. */
        void setLastPresetRecorded (const juce::String& uuid);

        /** Writes the 40 lock flags as compact JSON into "ParameterLockStates". */
        void setParameterLockStates (std::array<bool, QZParameterCount> flags);

        juce::XmlElement element { "PluginState" };
    };

    using EditorQueue = TLMClosureQueue<KRTAudioProcessorEditor>;
    using ProcessorQueue = TLMClosureQueue<KRTAudioProcessor>;

    /** Block mode: host bypass or normal processing. */
    enum BypassState
    {
        Bypassed = 0,
        Processing = 1,
    };

    KRTAudioProcessor();
    ~KRTAudioProcessor() override;

    // Identity, answered from any thread.
    const juce::String getName() const override;
    /** The product's titles, longest first. */
    juce::StringArray getAlternateDisplayNames() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    CurveData getResponseCurve (CurveData::Type) const override;
    /** Mono to mono, mono to stereo and stereo to stereo, with named channels. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Audio.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** One block on the audio thread: runs the closures queued for the
        processor, then passes the audio through. Never allocates or waits. */
    void processBlockInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, BypassState mode);
    /** Sends the audio settings to an attached editor (unconditionally when
        `force`). There are no settings to send before audio preparation exists. */
    void updateAudioSettings (bool force);

    // Editor and state, message thread.
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Takes a reference on the shared drawing data, once per processor. */
    void initDrawingJSON();

    /** Slot of the preset controller's favourite signal: every parameter's
        default follows the default preset (limited to its range), or the table
        default without one. Current values stay. */
    void favoritePresetChanged();

    // Members, in the order they are built (the editor reaches them directly).
    std::shared_ptr<TLMPublicDSP> dspHolder;
    KRTSignals::Signal<void()> dspCreatedSignal;
    EditorQueue timerQueue { true };
    EditorQueue renderQueue { true };
    ProcessorQueue processorQueue { false };
    ProcessorQueue secondProcessorQueue { false };
    std::array<KRTAudioParameter*, QZParameterCount> parameters {};
    std::array<KRTAudioParameterUI*, QZParameterCount> parameterInterfaces {};
    KRTPluginState pluginState;
    KRTUndoManager undoManager;
    KRTParameterManager parameterManager;
    std::shared_ptr<KRTPresetController> presetController;
    std::unique_ptr<juce::SharedResourcePointer<QZDrawingJSON>> drawingData;
    std::once_flag drawingDataFlag;
    std::shared_ptr<CPUUsage> cpuUsage;
    std::array<TLMChecked<float>, QZParameterCount> currentValues {};
    std::array<TLMChecked<float>, QZParameterCount> previousValues {};

private:
    void createParameters();
    void wireMetaLinks();
};
