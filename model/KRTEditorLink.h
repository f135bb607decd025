#pragma once

#include "display/TLMSketch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class KRTAudioProcessor;
class MeterMessaging;

/**
 * The plug-in window as the processor's messages reach it. The window itself
 * is built on the UI toolkit, which builds on this library; the processor
 * knows it only through this interface and makes it through `factory`, which
 * the plug-in binary fills while it loads, before any window opens.
 *
 * The closures of the two editor-bound queues take a `KRTEditorLink*`; each
 * operation says which queue (and so which thread) calls it.
 */
class KRTEditorLink : public juce::AudioProcessorEditor
{
public:
    using juce::AudioProcessorEditor::AudioProcessorEditor;

    /** The audio-settings message of the render queue: the display is rebuilt
        for `params` and `channel`. Render thread. */
    virtual void updateAudioSettingsOpenGL (TLMSketch::AudioParams params, std::weak_ptr<MeterMessaging> channel) = 0;

    /** The audio-settings message of the timer queue: keeps `params` for the
        diagnostics and marks them received. Message thread. */
    virtual void storeAudioSettings (const TLMSketch::AudioParams& params) = 0;

    /** The transport message of the timer queue: the block's tempo in beats
        per minute. Message thread. */
    virtual void recordTempo (double bpm) = 0;

    /** The transport message of the render queue: the block's tempo in beats
        per minute, for the display. Render thread. */
    virtual void recordDisplayTempo (double bpm) = 0;

    /** The processor's reset: every element of the display forgets what it
        shows. Render thread. */
    virtual void resetDisplay() = 0;

    using Factory = std::function<std::unique_ptr<KRTEditorLink> (KRTAudioProcessor&)>;

    /** What makes the window; empty in a program without one (then the
        processor offers no window). A function-local object, so that it
        exists before any static initialiser sets it. Message thread. */
    static Factory& factory()
    {
        static Factory made;
        return made;
    }
};
