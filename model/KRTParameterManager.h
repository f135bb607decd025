#pragma once

#include "KRTSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class KRTAudioProcessor;
class KRTPresetController;
class KRTUndoManager;

/**
 * Listens to the processor's parameter notifications to turn change gestures
 * and preset changes into undo steps. The recording is not built yet: the
 * manager registers and unregisters itself and accepts the preset controller's
 * change signals. Parameter notifications arrive on any thread; everything
 * else runs on the message thread. No locks.
 */
class KRTParameterManager : public juce::AudioProcessorListener, public KRTSignals::Trackable
{
public:
    /** Registers itself as a listener of `owner`. */
    KRTParameterManager (KRTAudioProcessor& owner, KRTUndoManager& undo);
    /** Removes itself as a listener first. */
    ~KRTParameterManager() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    /** A preset change leaving preset `uuid` begins. */
    void PresetChangeStart (juce::String uuid);
    /** The preset change ends on preset `uuid`. */
    void PresetChangeEnd (juce::String uuid);

    /** The processor's preset controller, once it exists. */
    void setPresetController (std::weak_ptr<KRTPresetController> controller);

private:
    KRTAudioProcessor& processor;
    KRTUndoManager& undoManager;
    std::weak_ptr<KRTPresetController> presetController;
};
