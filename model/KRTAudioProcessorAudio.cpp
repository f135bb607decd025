// The processor's audio side: preparation of the DSP holder, host reset, the
// block routine, and the messages that tell the editor about the audio
// settings, the tempo and a display reset.

#include "KRTAudioProcessor.h"

#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"
#include "KRTEditorLink.h"

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029DSP.h"
#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMPublicDSP.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
// A row whose trigger field is exactly 1 counts as a trigger. Triggers get their previous value
// re-armed and sent on each block.
bool isTrigger (std::uint32_t index)
{
    return QZ_Parameters[index].trigger == 1;
}

std::int64_t nowNs()
{
    // Uses the steady clock, so CPU timing is not disturbed when the wall clock is adjusted.
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The DSP's settings as the editor receives them; all zero without a DSP.
TLMSketch::AudioParams settingsOf (const TLMPublicDSP* holder)
{
    TLMSketch::AudioParams p;
    if (holder == nullptr || holder->mDsp == nullptr)
        return p;
    const TLMAbstractDSP& dsp = *holder->mDsp;
    // A divisor of 0 is treated as 1. For example, 96000 Hz with divisor 2 and blocks of 1024
    // gives a processing rate of 48000 and a processing block of 512.
    const unsigned divisor = dsp.mRateDivisor;
    p.blockSize = dsp.mMaxBlockSize;
    p.processingBlockSize = divisor != 0 ? dsp.mMaxBlockSize / divisor : dsp.mMaxBlockSize;
    p.sampleRate = dsp.mSampleRate;
    p.processingSampleRate = divisor != 0 ? dsp.mSampleRate / divisor : dsp.mSampleRate;
    p.numInputs = dsp.mNumInputs;
    p.numOutputs = dsp.mNumOutputs;
    p.latency = holder->mLatency.load();
    return p;
}
} // namespace

TLMAbstractDSP::KRTFrameRate KRTAudioProcessor::frameRateCode (int baseRate, bool pullDown, bool drop) noexcept
{
    using F = TLMAbstractDSP::KRTFrameRate;
    // Pull-down and drop flags refine the base rate where a code exists. For example, 30 with
    // pull-down and drop gives Fps2997Drop, while 25, 50 and 100 ignore both flags. Any other base
    // rate gives None.
    switch (baseRate)
    {
        case 24: return pullDown ? F::Fps23976 : F::Fps24;
        case 25: return F::Fps25;
        case 30: return pullDown ? (drop ? F::Fps2997Drop : F::Fps2997) : (drop ? F::Fps30Drop : F::Fps30);
        case 48: return pullDown ? F::Fps47952 : F::Fps48;
        case 50: return F::Fps50;
        case 60: return pullDown ? (drop ? F::Fps5994Drop : F::Fps5994) : (drop ? F::Fps60Drop : F::Fps60);
        case 100: return F::Fps100;
        case 120: return pullDown ? (drop ? F::Fps11988Drop : F::Fps11988) : (drop ? F::Fps120Drop : F::Fps120);
        default: return F::None;
    }
}

TLMAbstractDSP::KRTChannelType KRTAudioProcessor::channelTypeCode (int frameworkType) noexcept
{
    int code = 0;
    // Types 1 to 24 map unchanged and 25, 26 and 27 are rotated to 26, 27 and 25. Every other type
    // becomes 0.
    if (frameworkType >= 1 && frameworkType <= 24)
        code = frameworkType;
    else if (frameworkType == 25)
        code = 26;
    else if (frameworkType == 26)
        code = 27;
    else if (frameworkType == 27)
        code = 25;
    return static_cast<TLMAbstractDSP::KRTChannelType> (code);
}

TLMAbstractDSP::KRTWrapperType KRTAudioProcessor::wrapperTypeCode (WrapperType type) noexcept
{
    using W = TLMAbstractDSP::KRTWrapperType;
    switch (type)
    {
        case wrapperType_VST: return W::VST;
        case wrapperType_VST3: return W::VST3;
        case wrapperType_AudioUnit: return W::AU;
        case wrapperType_AudioUnitv3: return W::AUv3;
        case wrapperType_AAX: return W::AAX;
        case wrapperType_Standalone: return W::Standalone;
        case wrapperType_Unity: return W::Unity;
        default: return W::Undefined;
    }
}

// ---------------------------------------------------------------------------
// Preparation

void KRTAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A block size of 0 or less becomes 1, so the buffers below always have room for at least one
    // frame.
    const unsigned block = maximumBlockSize > 0 ? static_cast<unsigned> (maximumBlockSize) : 1u;
    const unsigned numInputs = static_cast<unsigned> (std::max (0, getMainBusNumInputChannels()));
    const unsigned numOutputs = static_cast<unsigned> (std::max (0, getMainBusNumOutputChannels()));

    // When the holder already fits, only a reset is done. Latency, layout rules and messages are
    // not sent again.
    if (dspHolder != nullptr && dspHolder->canServe (block, sampleRate, numInputs, numOutputs))
    {
        dspHolder->reset();
        return;
    }

    std::vector<TLMAbstractDSP::KRTChannelType> channelTypes;
    for (const auto type : getChannelLayoutOfBus (true, 0).getChannelTypes())
        channelTypes.push_back (channelTypeCode (static_cast<int> (type)));

    std::shared_ptr<TLMPublicDSP> holder;
    // A throwing DSP constructor or buffer allocation leaves no holder and no buffers.
    // processBlockInternal then takes the pass-through path instead of dereferencing them.
    try
    {
        holder = std::make_shared<TLMPublicDSP> (
            std::make_shared<TLM0029DSP> (block, sampleRate, numInputs, numOutputs, 0u), channelTypes,
            wrapperTypeCode (wrapperType));
        inputBlockBuffer = std::make_unique<TLMAudioBuffer<float>> (numInputs, block);
        outputBlockBuffer = std::make_unique<TLMAudioBuffer<float>> (numOutputs, block);
    }
    catch (...)
    {
        // A rate the converter or the analysers cannot serve (or no memory):
        // no DSP, and the audio passes through untouched.
        holder = nullptr;
        inputBlockBuffer.reset();
        outputBlockBuffer.reset();
    }

    dspHolder = holder;
    for (auto* parameter : parameters)
        parameter->dspHolder.store (holder);
    updateAudioSettings (false);
    setLatencySamples (holder != nullptr ? static_cast<int> (holder->mLatency.load()) : 0);
    // Runs after the latency report. Forced values are set even when no DSP could be built.
    applyLayoutRules (numInputs, numOutputs);

    if (holder != nullptr)
        timerQueue.push ([this] (KRTEditorLink*) { dspCreatedSignal(); });
    // Closures queued while no block ran are applied now, on the message thread, so the next block
    // starts with them already done.
    processorQueue.drain (this);
    secondProcessorQueue.drain (this);
}

void KRTAudioProcessor::applyLayoutRules (unsigned numInputs, unsigned numOutputs)
{
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const QZParameter& row = QZ_Parameters[i];
        KRTAudioParameter& parameter = *parameters[i];
        // Set first, then disable: a disabled parameter ignores values.
        if (const auto in = row.forcedValuesByLayout.find (numInputs); in != row.forcedValuesByLayout.end())
            if (const auto out = in->second.find (numOutputs); out != in->second.end())
            {
                // Sent through the host so that it sees the forced value. The value is also
                // converted to the normalised domain, because setValueNotifyingHost expects 0 to
                // 1.
                parameter.setValueNotifyingHost (KRTAudioParameter::hostValue (i, out->second));
                parameter.disable();
            }
        // The excluded set is rebuilt on each full preparation. A choice is excluded when its list
        // of allowed layouts lacks the current (inputs, outputs) pair, and choices without a list
        // are never excluded. Unlike disable, this does not last beyond the next preparation.
        parameter.clearExcludedValues();
        for (const auto& [choice, layouts] : row.allowedLayoutsByValue)
            if (std::find (layouts.begin(), layouts.end(), std::make_pair (numInputs, numOutputs)) == layouts.end())
                parameter.excludeValue (static_cast<float> (choice));
    }
}

void KRTAudioProcessor::releaseResources() {}

void KRTAudioProcessor::reset()
{
    if (dspHolder != nullptr)
    {
        // This re-arms each trigger's previous value, just as a block does, so the value a trigger
        // held in between is sent before its current one.
        readParameterValues (false);
        // "Master On/Off" is not sent on a reset.
        currentValues[0] = TLMChecked<float>();
        previousValues[0] = TLMChecked<float>();
        sendParameterValues();
        dspHolder->reset();
    }
    // The display reset is sent only to an attached editor.
    if (renderQueue.editorAttached.load())
        renderQueue.push ([] (KRTEditorLink* editor) { editor->resetDisplay(); });
}

void KRTAudioProcessor::updateAudioSettings (bool force)
{
    const TLMSketch::AudioParams settings = settingsOf (dspHolder.get());
    std::weak_ptr<MeterMessaging> meters;
    // Stays empty without a DSP, so the render side gets an expired meter reference.
    if (dspHolder != nullptr && dspHolder->mDsp != nullptr)
        meters = dspHolder->mDsp->mMeterMessaging;

    const auto render = [settings, meters] (KRTEditorLink* e) {
        e->updateAudioSettingsOpenGL (settings, meters);
    };
    const auto timer = [settings] (KRTEditorLink* e) {
        e->storeAudioSettings (settings);
    };
    // A forced push delivers the settings even when no editor is attached.
    if (force)
    {
        renderQueue.pushForced (render);
        timerQueue.pushForced (timer);
    }
    else
    {
        renderQueue.push (render);
        timerQueue.push (timer);
    }
}

std::array<float, QZParameterCount> KRTAudioProcessor::getParameterValues() const
{
    std::array<float, QZParameterCount> values {};
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        values[i] = TLM0029CoerceValue (i, parameters[i]->getRawValue());
    return values;
}

// ---------------------------------------------------------------------------
// Blocks

void KRTAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal (buffer, midi, Processing);
}

void KRTAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInternal (buffer, midi, Bypassed);
}

void KRTAudioProcessor::readParameterValues (bool bypassed)
{
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        KRTAudioParameter& parameter = *parameters[i];
        // A trigger's previous slot holds the value before its latest change;
        // re-arming it here lets a press that came and went since the last
        // block reach the DSP as its rise and its fall.
        previousValues[i] = isTrigger (i) ? TLMChecked<float> (TLM0029CoerceValue (i, parameter.rearmPreviousValue()))
                                          : TLMChecked<float>();
        currentValues[i] = TLMChecked<float> (TLM0029CoerceValue (i, parameter.getRawValue()));
    }
    // A host bypass overrides only "Master On/Off" for this block. The stored parameter value is
    // unchanged, so normal processing resumes with it.
    if (bypassed)
        currentValues[0] = TLMChecked<float> (0.0f);
}

void KRTAudioProcessor::sendParameterValues()
{
    TLMPublicDSP& holder = *dspHolder;
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const TLMChecked<float>& previous = previousValues[i];
        const TLMChecked<float>& current = currentValues[i];
        // A valid previous value that differs from the current one is sent first. For example, a
        // trigger with previous 1 and current 0 sends 1 and then 0, so the DSP sees both edges
        // within one block. Equal values are sent once.
        if (previous.isValid() && current.isValid() && previous.get() != current.get())
            holder.setParameter (i, previous.get());
        if (current.isValid())
            holder.setParameter (i, current.get());
    }
}

void KRTAudioProcessor::sendTransport()
{
    juce::AudioPlayHead* playHead = getPlayHead();
    if (playHead == nullptr)
        return;

    // Defaults for whatever the host leaves out: 120 beats per minute, beat
    // 0, time 0, 24 frames per second with pull-down, stopped.
    bool playing = false;
    double beat = 0.0, tempo = 120.0, seconds = 0.0;
    juce::AudioPlayHead::FrameRate frameRate = juce::AudioPlayHead::fps23976;
    // Each field the host leaves empty keeps the default set above. A host that gives no position
    // at all leaves every default in place.
    if (const auto position = playHead->getPosition())
    {
        playing = position->getIsPlaying();
        beat = position->getPpqPosition().orFallback (beat);
        tempo = position->getBpm().orFallback (tempo);
        seconds = position->getTimeInSeconds().orFallback (seconds);
        frameRate = position->getFrameRate().orFallback (frameRate);
    }

    TLMAbstractDSP& dsp = *dspHolder->mDsp;
    dsp.setIsPlaying (playing);
    dsp.setBeatAndTempo (beat, tempo);
    dsp.setFrameRate (frameRateCode (frameRate.getBaseRate(), frameRate.isPullDown(), frameRate.isDrop()));
    dsp.setTime (seconds);

    // The tempo goes to both the editor's timer and its render side on each block.
    timerQueue.push ([beat, tempo] (KRTEditorLink* e) {
        (void) beat;
        e->recordTempo (tempo);
    });
    renderQueue.push ([beat, tempo] (KRTEditorLink* e) {
        (void) beat;
        e->recordDisplayTempo (tempo);
    });
}

void KRTAudioProcessor::processBlockInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, BypassState mode)
{
    // Queued closures run before the values are read, so their changes take effect in this block.
    processorQueue.drain (this);
    secondProcessorQueue.drain (this);

    auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    // The shorter of the input bus and the whole buffer bounds the frames that are read.
    const int numSamples = std::min (input.getNumSamples(), buffer.getNumSamples());

    if (dspHolder == nullptr)
    {
        // No DSP: the input passes through (one input channel into every output).
        for (int c = input.getNumChannels(); c < output.getNumChannels() && input.getNumChannels() == 1; ++c)
            output.copyFrom (c, 0, input, 0, 0, numSamples);
        return;
    }

    readParameterValues (mode == Bypassed);
    sendTransport();
    sendParameterValues();
    // An empty block still delivers the parameter values and the transport, but skips the DSP.
    if (numSamples > 0)
        processThroughDSP (buffer, static_cast<unsigned> (numSamples));
}

void KRTAudioProcessor::processThroughDSP (juce::AudioBuffer<float>& buffer, unsigned numSamples)
{
    auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    TLMPublicDSP& holder = *dspHolder;
    TLMAudioBuffer<float>& in = *inputBlockBuffer;
    TLMAudioBuffer<float>& out = *outputBlockBuffer;
    // The smaller of the two buffer capacities sets the piece length, and it is at least 1. For
    // example, with 512 prepared frames, a host block of 1000 runs as pieces of 512 and 488.
    const unsigned capacity = std::max (1u, std::min (in.mMaxFrames, out.mMaxFrames));
    const unsigned hostInputs = static_cast<unsigned> (input.getNumChannels());
    const unsigned hostOutputs = static_cast<unsigned> (output.getNumChannels());
    CPUUsage& cpu = *cpuUsage;

    // A block longer than prepared runs in pieces of the prepared length.
    for (unsigned offset = 0; offset < numSamples; offset += capacity)
    {
        const unsigned n = std::min (capacity, numSamples - offset);
        for (unsigned c = 0; c < in.mNumChannels; ++c)
        {
            // The input is copied before processing because the framework's input and output buses
            // share channels, which are overwritten below. DSP inputs the host does not supply are
            // fed silence.
            if (c < hostInputs)
                std::memcpy (in.mChannels[c], input.getReadPointer ((int) c, (int) offset), sizeof (float) * n);
            else
                std::memset (in.mChannels[c], 0, sizeof (float) * n);
        }

        const bool measuring = cpu.enabled.load();
        if (measuring)
        {
            // A figure of -1 starts a new average from the next measurement.
            if (cpu.figure.load() == -1.0f)
                cpu.count = 0;
            cpu.startTimeNs = nowNs();
            cpu.started = true;
        }

        holder.processBlock (in.mChannels.data(), in.mNumChannels, out.mChannels.data(), n);

        // Tested through started rather than measuring, so a timing already begun is always
        // completed and cleared.
        if (cpu.started)
        {
            const TLMAbstractDSP& dsp = *holder.mDsp;
            const double rate = dsp.mRateDivisor != 0 ? dsp.mSampleRate / dsp.mRateDivisor : dsp.mSampleRate;
            cpu.endTimeNs = nowNs();
            // The elapsed milliseconds per frame, times the processing rate, give milliseconds
            // spent per second of audio. The factor 0.1 turns that into a percent. For example,
            // 1.0667 ms for 512 frames at 48000 Hz gives 1.0667 / 512 × 48000 × 0.1 = 10 percent.
            const double x = static_cast<double> (cpu.endTimeNs - cpu.startTimeNs) * 1e-6 / n * rate * 0.1;
            cpu.started = false;
            const std::int64_t k = ++cpu.count;
            // Running mean over the measured pieces: the first value is taken as it is, and each
            // later one moves the mean by (x − mean) / k.
            cpu.mean = k == 1 ? x : cpu.mean + (x - cpu.mean) / static_cast<double> (k);
            cpu.figure.exchange (static_cast<float> (cpu.mean));
        }

        for (unsigned c = 0; c < hostOutputs; ++c)
        {
            float* dst = output.getWritePointer ((int) c, (int) offset);
            // Host outputs beyond the DSP's channels are silenced instead of keeping the input
            // that the shared buffer still holds.
            if (c < out.mNumChannels)
                std::memcpy (dst, out.mChannels[c], sizeof (float) * n);
            else
                std::memset (dst, 0, sizeof (float) * n);
        }
    }
}
