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

#include "dsp/TLMAbstractDSP.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class KRTEditorLink;
class QZDrawingJSON;
class TLMPublicDSP;
template <typename T>
class TLMAudioBuffer;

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
     * the last selected preset ("LastPresetRecorded"), whether the advanced pane
     * is open ("AdvancedPaneIsOpen"), the version that created the instance
     * ("InstantiationVersion") and the 40 lock flags ("ParameterLockStates").
     *
     * The message thread changes it (preset selection, lock toggles, the
     * advanced pane) while the host may save or load the state on a thread of
     * its own. So the element is never changed in place: every change builds a
     * new element and publishes it with the atomic shared-pointer operations
     * (they take a brief internal lock; the audio thread never comes here), and
     * readers get an immutable element that no one changes under them.
     */
    class KRTPluginState : public KRTSignals::Trackable
    {
    public:
        /** "LastPresetRecorded" empty, "AdvancedPaneIsOpen" 0, "InstantiationVersion"
            the plug-in version, every lock flag false. Allocates. */
        KRTPluginState();
        ~KRTPluginState() override;

        /** The current element; it never changes once returned. Any thread. */
        std::shared_ptr<const juce::XmlElement> getElement() const;

        /** Sets one attribute (keeping its place when it exists, else
            appending it). Any thread; allocates. */
        void setAttribute (const juce::Identifier& name, const juce::String& value);

        /** Replaces the whole element by a copy of `loaded`: its tag as spelled,
            its attributes and children in their order. Any thread; allocates. */
        void replaceElement (const juce::XmlElement& loaded);

        /** Records the uuid of the selected preset in "LastPresetRecorded". */
        void setLastPresetRecorded (const juce::String& uuid);

        /** Writes the 40 lock flags as compact JSON into "ParameterLockStates":
            members keyed "0" to "39" in byte order of the keys. */
        void setParameterLockStates (std::array<bool, QZParameterCount> flags);

        /** The 40 lock flags (true: the parameter keeps its value when a preset
            is applied), with the table's lock groups spread: a set flag sets
            its partners. Text that is missing or does not parse reads as all
            false; reading stops at the first member that is missing or not a
            boolean. Any thread; never throws. */
        std::array<bool, QZParameterCount> getParameterLockStates() const;

    private:
        template <typename Change>
        void update (Change&& change);

        std::shared_ptr<const juce::XmlElement> element;
    };

    using EditorQueue = TLMClosureQueue<KRTEditorLink>;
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

    // Audio (KRTAudioProcessorAudio.cpp).

    /** Builds the DSP holder with the product DSP for the main buses' channel
        counts, `sampleRate` Hz and blocks of up to `maximumBlockSize` frames,
        or, when the present holder serves that configuration, only resets it.
        A full preparation reports the latency, forces the values that the
        channel layout fixes and sends the audio-settings and DSP-created
        messages. A DSP that cannot be built for the rate (outside 8000 to
        1536000 Hz) leaves the plug-in without one: audio then passes through
        unchanged. Message thread, while no block runs; allocates; never throws. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Does nothing: the holder and the buffers live until the next preparation. */
    void releaseResources() override;
    /** Sends every parameter value again (triggers with the value they held in
        between), resets the bypass fader and the DSP, and asks the editor to
        reset its display. Message thread, while no block runs. */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** One block on the audio thread: runs the closures queued for the
        processor, hands the 40 coerced parameter values (host bypass: "Master
        On/Off" 0 for this block) and the host's transport to the DSP, runs the
        DSP on a copy of the input with denormals flushed, measures the CPU
        figure and copies the result to the host's output. Blocks longer than
        prepared run in pieces; channels beyond the prepared ones are silent.
        Without a DSP the input passes through. Never allocates, locks or waits. */
    void processBlockInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, BypassState mode);
    /** Sends the audio settings to the editor's timer and render thread: when
        `force`, whether or not an editor is attached. Without a DSP the record
        is all zero and the meter-channel reference empty. Allocates the two
        messages. */
    void updateAudioSettings (bool force);
    /** The 40 raw parameter values, each coerced to its range and step grid.
        Any thread; lock-free. */
    std::array<float, QZParameterCount> getParameterValues() const;

    /** The DSP's frame-rate code for a host frame rate (base rate in frames per
        second, pull-down and drop-frame flags); 0 for rates without a code. */
    static TLMAbstractDSP::KRTFrameRate frameRateCode (int baseRate, bool pullDown, bool drop) noexcept;
    /** The DSP's channel-type code for a framework channel type number. */
    static TLMAbstractDSP::KRTChannelType channelTypeCode (int frameworkType) noexcept;
    /** The DSP's host-format code for the framework's wrapper type. */
    static TLMAbstractDSP::KRTWrapperType wrapperTypeCode (WrapperType type) noexcept;

    // Editor and state, message thread.
    juce::AudioProcessorEditor* createEditor() override;
    /** Writes the saved block (see KRTSavedState). Any thread the host picks. */
    void getStateInformation (juce::MemoryBlock& destination) override;
    /** Applies a saved block; one that does not match changes nothing (see
        KRTSavedState). Any thread the host picks. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Takes a reference on the shared drawing data, once per processor. */
    void initDrawingJSON();

    /** Slot of the preset controller's favourite signal: every parameter's
        default follows the default preset (limited to its range), or the table
        default without one. Current values stay. */
    void favoritePresetChanged();

    // Members, in the order they are built (the editor reaches them directly).
    std::shared_ptr<TLMPublicDSP> dspHolder;
    /** Copies of the host's input and of the DSP's output, one channel per main
        bus channel, sized for the largest block of the last full preparation. */
    std::unique_ptr<TLMAudioBuffer<float>> inputBlockBuffer;
    std::unique_ptr<TLMAudioBuffer<float>> outputBlockBuffer;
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
    void readParameterValues (bool bypassed);
    void sendParameterValues();
    void sendTransport();
    void processThroughDSP (juce::AudioBuffer<float>& buffer, unsigned numSamples);
    void applyLayoutRules (unsigned numInputs, unsigned numOutputs);
};
