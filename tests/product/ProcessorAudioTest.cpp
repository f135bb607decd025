// The processor's audio path: preparation of the DSP holder, the messages to
// the editor, and the block routine (parameter hand-over, host bypass,
// transport, denormal guard, odd blocks, CPU figure).

#include "KRTAudioProcessor.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029DSP.h"
#include "dsp/TLMPublicDSP.h"

#include "common/RecordingEditorLink.h"
#include "common/TestCounters.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using P = TLM0029DSP::Parameter;

/** A DSP that records, in each process call, what the product DSP would
    see: the slots of "Master On/Off" and "Reset Meters", the transport and
    the control word. */
struct RecordingDSP : TLMAbstractDSP
{
    // One record per process call, copied from the slots at the start of that call.
    struct Seen
    {
        float master;
        bool masterChanged;
        float reset, resetPrevious;
        // Whether the slot rose and fell since the previous block; a press and release between two
        // blocks sets both.
        bool resetRose, resetFell;
        // MXCSR as the DSP sees it, to check the denormal bits the processor sets around the call.
        unsigned csr;
        unsigned frames;
    };

    RecordingDSP() : TLMAbstractDSP (512, 48000.0, 2, 2, 0, 0)
    {
        // Slots the processor hands parameter values into; process reads slot 0 and slot
        // P::ResetMeters.
        for (unsigned i = 0; i < 40; ++i)
            mParameterSlots.emplace_back (0.0f);
        // Reserved so that recording does not allocate during the first 64 process calls.
        seen.reserve (64);
    }

    void process (TLMAudioBuffer<float>* in, TLMAudioBuffer<float>* out, TLMAudioBuffer<float>*, unsigned n, bool) override
    {
        const auto& master = mParameterSlots[0];
        const auto& reset = mParameterSlots[P::ResetMeters];
        seen.push_back ({ master.mValue, master.mChanged, reset.mValue, reset.mPrevious, reset.mIncreased,
                          reset.mDecreased, _mm_getcsr(), n });
        // Copies input to output so the audio checks still see the samples.
        out->fill (in, n);
    }

    // Counts resets from the host.
    void reset() override { ++resets; }

    std::vector<Seen> seen;
    int resets = 0;
};

/** A play head that reports a fixed position (or none). */
struct FixedPlayHead : juce::AudioPlayHead
{
    // Returns the stored optional as it is; an empty one stands for a host that reports no
    // position.
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};

class ProcessorAudio : public ::testing::Test
{
protected:
    KRTAudioParameter& p (std::uint32_t index) { return *processor.parameters[index]; }
    // Converts a value in the parameter's raw range to the normalised value that setValue expects.
    void setRaw (std::uint32_t index, float raw)
    {
        p (index).setValue (TLM0029ParameterFloatValueToPercentage (index, raw));
    }

    /** Prepares and swaps the product DSP for a recording one. */
    RecordingDSP& record()
    {
        // Prepared first, then the holder is replaced, so the recording DSP stays in place as long
        // as no further preparation runs.
        processor.prepareToPlay (48000.0, 512);
        auto dsp = std::make_shared<RecordingDSP>();
        processor.dspHolder = std::make_shared<TLMPublicDSP> (dsp, std::vector<TLMAbstractDSP::KRTChannelType> (2),
                                                              TLMAbstractDSP::KRTWrapperType::VST);
        // Kept in the fixture so the DSP behind the returned reference lives as long as the test.
        recording = dsp;
        return *dsp;
    }

    /** One block of n frames of a constant per channel; returns the buffer. */
    juce::AudioBuffer<float> block (int n, float left = 0.25f, float right = -0.5f, bool bypassed = false)
    {
        // At least one frame of storage, so that block(0) still has memory to point a view at.
        juce::AudioBuffer<float> buffer (2, std::max (n, 1));
        buffer.clear();
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
        }
        // A view of the first n frames over the same memory: the processor sees exactly n samples,
        // and the returned buffer shows what it wrote.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        juce::MidiBuffer midi;
        if (bypassed)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);
        return buffer;
    }

    // Declared before the processor, so JUCE is set up before the processor is built and torn down
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    std::shared_ptr<RecordingDSP> recording;
};
} // namespace

TEST_F (ProcessorAudio, PreparationReusesTheHolderWhenItCan)
{
    processor.prepareToPlay (48000.0, 512);
    const auto first = processor.dspHolder;
    ASSERT_NE (first, nullptr);
    ASSERT_NE (dynamic_cast<TLM0029DSP*> (first->mDsp.get()), nullptr);
    EXPECT_EQ (first->mNumInputs, 2u);
    EXPECT_EQ (first->mNumOutputs, 2u);
    EXPECT_EQ (first->mDsp->mWrapperType, KRTAudioProcessor::wrapperTypeCode (processor.wrapperType));
    EXPECT_EQ (processor.getLatencySamples(), 0);
    // Parameter 9 holds a weak link to the current holder and follows each rebuild.
    EXPECT_EQ (p (9).dspHolder.lock(), first);

    // Same rate and size reuse the holder; a smaller block fits the prepared buffers, while a
    // larger block or any change of rate builds a new one.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.dspHolder, first);
    processor.prepareToPlay (48000.0, 128);
    EXPECT_EQ (processor.dspHolder, first) << "a smaller block";
    processor.prepareToPlay (48000.0, 1024);
    EXPECT_NE (processor.dspHolder, first) << "a larger block";
    const auto second = processor.dspHolder;
    // nextafter gives the nearest double below 48000, a change in the last bit only.
    processor.prepareToPlay (std::nextafter (48000.0, 0.0), 1024);
    EXPECT_NE (processor.dspHolder, second) << "a rate that differs in any bit";
}

TEST_F (ProcessorAudio, ARateWithoutDSPPassesAudioThrough)
{
    // Rates without a DSP, and zero: preparation does not throw, leaves no holder, and blocks pass
    // through unchanged.
    for (double rate : { 4000.0, 2000000.0, 0.0 })
    {
        EXPECT_NO_THROW (processor.prepareToPlay (rate, 256));
        EXPECT_EQ (processor.dspHolder, nullptr) << rate;
        EXPECT_EQ (p (9).dspHolder.lock(), nullptr);
        const auto out = block (256);
        EXPECT_EQ (out.getSample (0, 255), 0.25f);
        EXPECT_EQ (out.getSample (1, 255), -0.5f);
    }
    processor.prepareToPlay (44100.0, 256);
    EXPECT_NE (processor.dspHolder, nullptr);
}

TEST_F (ProcessorAudio, ProcessingBeforePreparationPassesThrough)
{
    // No prepareToPlay: with no holder the block is left as it came.
    const auto out = block (64);
    EXPECT_EQ (out.getSample (0, 63), 0.25f);
    EXPECT_EQ (out.getSample (1, 63), -0.5f);
}

TEST_F (ProcessorAudio, DefaultsLeaveTheSignalUntouched)
{
    // Trim 0 dB, no channel operation: the product DSP passes the samples
    // bit for bit, also for a block longer than prepared (run in pieces).
    processor.prepareToPlay (48000.0, 64);
    // 64 matches the prepared size, 1000 is longer and runs in pieces, and 1 is the shortest
    // block.
    for (int n : { 64, 1000, 1 })
    {
        const auto out = block (n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (out.getSample (0, i), 0.25f) << n << ":" << i;
            ASSERT_EQ (out.getSample (1, i), -0.5f) << n << ":" << i;
        }
    }
}

TEST_F (ProcessorAudio, MonoLayoutForcesAndDisablesTheRightChannel)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    // Set before the preparation, which then forces these parameters back to 0.
    setRaw (20, 1.0f);
    setRaw (25, -6.0f);
    processor.prepareToPlay (48000.0, 256);

    // With a mono input these parameters are held at 0 and not automatable; 24 stays automatable.
    for (std::uint32_t i : { 16u, 20u, 21u, 22u, 23u, 25u, 27u, 28u })
    {
        EXPECT_EQ (p (i).getRawValue(), 0.0f) << i;
        EXPECT_FALSE (p (i).isAutomatable()) << i;
    }
    EXPECT_TRUE (p (24).isAutomatable());
    setRaw (20, 1.0f);
    EXPECT_EQ (p (20).getRawValue(), 0.0f) << "disabled parameters ignore values";

    // The mono input reaches both outputs.
    const auto out = block (256, 0.25f, 0.0f);
    EXPECT_EQ (out.getSample (0, 255), 0.25f);
    EXPECT_EQ (out.getSample (1, 255), 0.25f);

    // Disabled for the life of the processor, also after a stereo preparation.
    layout.inputBuses.clear();
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    // Going back to stereo and preparing again does not re-enable them.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (p (20).isAutomatable());
}

TEST_F (ProcessorAudio, ALayoutChangeWithoutPreparationStaysInsideTheBuffers)
{
    // Prepared for stereo; the layout then changes with no new preparation before the block.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    const auto out = block (256, 0.25f, 0.0f);
    EXPECT_EQ (out.getSample (0, 255), 0.25f);
    EXPECT_EQ (out.getSample (1, 255), 0.0f) << "the prepared second input has no host channel: silence";
}

TEST_F (ProcessorAudio, ATriggerPressedBetweenBlocksArrivesAsRiseAndFall)
{
    RecordingDSP& dsp = record();
    block (64);
    // Pressed and released before the next block: the slot ends at 0 but records both edges.
    p (P::ResetMeters).setValue (1.0f);
    p (P::ResetMeters).setValue (0.0f);
    block (64);
    ASSERT_EQ (dsp.seen.size(), 2u);
    EXPECT_EQ (dsp.seen[1].reset, 0.0f);
    EXPECT_EQ (dsp.seen[1].resetPrevious, 1.0f);
    EXPECT_TRUE (dsp.seen[1].resetRose);
    EXPECT_TRUE (dsp.seen[1].resetFell);

    // Left at 1: 0 then 1 in the first block, 1 alone afterwards.
    p (P::ResetMeters).setValue (1.0f);
    block (64);
    block (64);
    // Block 2 sees the rise from 0 to 1; block 3 sees 1 with no edge.
    EXPECT_TRUE (dsp.seen[2].resetRose);
    EXPECT_FALSE (dsp.seen[2].resetFell);
    EXPECT_EQ (dsp.seen[2].reset, 1.0f);
    EXPECT_FALSE (dsp.seen[3].resetRose);
    EXPECT_EQ (dsp.seen[3].reset, 1.0f);
}

TEST_F (ProcessorAudio, HostBypassSendsMasterOffForThatBlockOnly)
{
    RecordingDSP& dsp = record();
    block (64);
    // The same constants, run through processBlockBypassed.
    block (64, 0.25f, -0.5f, true);
    block (64);
    ASSERT_EQ (dsp.seen.size(), 3u);
    EXPECT_EQ (dsp.seen[0].master, 1.0f);
    // The bypassed block gives slot 0 the value 0 and marks it changed; the next normal block
    // restores 1.
    EXPECT_EQ (dsp.seen[1].master, 0.0f);
    EXPECT_TRUE (dsp.seen[1].masterChanged);
    EXPECT_EQ (dsp.seen[2].master, 1.0f);
    EXPECT_EQ (p (0).getRawValue(), 1.0f) << "the parameter keeps its value";
}

TEST_F (ProcessorAudio, FrameRateTable)
{
    using F = TLMAbstractDSP::KRTFrameRate;
    // Each row gives the host base rate, the pull-down and drop flags, and the expected code;
    // flags with no code of their own are ignored, so drop at 24 or 25 changes nothing, and 23 and
    // 0 give None.
    const struct
    {
        int base;
        bool pullDown, drop;
        F code;
    } rows[] = {
        { 24, true, false, F::Fps23976 },  { 24, false, true, F::Fps24 },     { 25, true, true, F::Fps25 },
        { 30, true, false, F::Fps2997 },   { 30, true, true, F::Fps2997Drop }, { 30, false, false, F::Fps30 },
        { 30, false, true, F::Fps30Drop }, { 48, true, true, F::Fps47952 },   { 48, false, false, F::Fps48 },
        { 50, false, true, F::Fps50 },     { 60, true, false, F::Fps5994 },   { 60, true, true, F::Fps5994Drop },
        { 60, false, false, F::Fps60 },    { 60, false, true, F::Fps60Drop }, { 100, true, true, F::Fps100 },
        { 120, true, false, F::Fps11988 }, { 120, true, true, F::Fps11988Drop }, { 120, false, false, F::Fps120 },
        { 120, false, true, F::Fps120Drop }, { 23, false, false, F::None },   { 0, false, false, F::None },
    };
    for (const auto& r : rows)
        EXPECT_EQ (KRTAudioProcessor::frameRateCode (r.base, r.pullDown, r.drop), r.code)
            << r.base << " " << r.pullDown << r.drop;

    using C = TLMAbstractDSP::KRTChannelType;
    // Codes 1 to 24 pass through; 25, 26 and 27 map to 26, 27 and 25, and 28 maps to 0.
    EXPECT_EQ (KRTAudioProcessor::channelTypeCode (1), static_cast<C> (1));
    EXPECT_EQ (KRTAudioProcessor::channelTypeCode (24), static_cast<C> (24));
    EXPECT_EQ (KRTAudioProcessor::channelTypeCode (25), static_cast<C> (26));
    EXPECT_EQ (KRTAudioProcessor::channelTypeCode (26), static_cast<C> (27));
    EXPECT_EQ (KRTAudioProcessor::channelTypeCode (27), static_cast<C> (25));
    EXPECT_EQ (KRTAudioProcessor::channelTypeCode (28), static_cast<C> (0));
    EXPECT_EQ (KRTAudioProcessor::wrapperTypeCode (juce::AudioProcessor::wrapperType_VST),
               TLMAbstractDSP::KRTWrapperType::VST);
}

TEST_F (ProcessorAudio, PlayHeadDefaultsAndValues)
{
    processor.prepareToPlay (48000.0, 256);
    // The reference stays valid because no further preparation replaces the holder in this test.
    TLMAbstractDSP& dsp = *processor.dspHolder->mDsp;

    // No play head: the transport is not touched.
    dsp.mTempo = 99.0;
    block (64);
    EXPECT_EQ (dsp.mTempo, 99.0);

    // A play head that fills nothing gives the defaults.
    FixedPlayHead head;
    head.position = juce::AudioPlayHead::PositionInfo();
    processor.setPlayHead (&head);
    // Seeded with 5 so the 0 below shows the default replaced it.
    dsp.mTimeInSeconds = 5.0;
    block (64);
    EXPECT_EQ (dsp.mTempo, 120.0);
    EXPECT_EQ (dsp.mBeatPosition, 0.0);
    EXPECT_EQ (dsp.mTimeInSeconds, 0.0);
    EXPECT_FALSE (dsp.mIsPlaying.mValue);
    // The default frame rate is the 23.976 code, not the None that frameRateCode gives for base 0.
    EXPECT_EQ (dsp.mFrameRate, TLMAbstractDSP::KRTFrameRate::Fps23976);

    // One that answers with no position at all: the same defaults.
    head.position = {};
    block (64);
    EXPECT_EQ (dsp.mTempo, 120.0);

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (93.5);
    info.setPpqPosition (17.25);
    info.setTimeInSeconds (12.5);
    info.setIsPlaying (true);
    // Base 30 with drop and pull-down, the 29.97 drop row of the table.
    info.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (30).withDrop().withPullDown());
    head.position = info;
    block (64);
    EXPECT_EQ (dsp.mTempo, 93.5);
    EXPECT_EQ (dsp.mBeatPosition, 17.25);
    EXPECT_EQ (dsp.mTimeInSeconds, 12.5);
    EXPECT_TRUE (dsp.mIsPlaying.mValue);
    EXPECT_EQ (dsp.mFrameRate, TLMAbstractDSP::KRTFrameRate::Fps2997Drop);
    processor.setPlayHead (nullptr);
}

TEST_F (ProcessorAudio, TheCallersControlWordIsRestored)
{
    RecordingDSP& dsp = record();
    const unsigned saved = _mm_getcsr();
    // 0x1f80 is the usual default word; the others add flush-to-zero (0x8000) or
    // denormals-are-zero (0x0040).
    for (unsigned word : { 0x1f80u, 0x9f80u, 0x1fc0u })
    {
        _mm_setcsr (word);
        block (64);
        // Control bits only: the exception flags (low six bits) are sticky
        // status that any arithmetic sets.
        EXPECT_EQ (_mm_getcsr() & ~0x3fu, word);
        EXPECT_EQ (dsp.seen.back().csr & 0x8040u, 0x8040u) << "flush-to-zero and denormals-are-zero inside";
    }
    // Restores the test thread's own word.
    _mm_setcsr (saved);
}

TEST_F (ProcessorAudio, AnEmptyBlockOnlyHandsOverTheValues)
{
    RecordingDSP& dsp = record();
    processor.cpuUsage->enabled = true;
    processor.cpuUsage->figure = 42.0f;
    setRaw (9, -4.0f);
    // Zero frames: no process call, yet the values still reach the slots and the CPU figure is
    // left alone.
    block (0);
    EXPECT_TRUE (dsp.seen.empty()) << "no DSP block";
    EXPECT_EQ (dsp.mParameterSlots[9].mValue, -4.0f) << "the values were still handed over";
    EXPECT_EQ (processor.cpuUsage->figure.load(), 42.0f);
}

TEST_F (ProcessorAudio, CPUFigureRunsWhileEnabled)
{
    processor.prepareToPlay (48000.0, 512);
    block (512);
    EXPECT_EQ (processor.cpuUsage->figure.load(), -1.0f) << "not measured while disabled";
    processor.cpuUsage->enabled = true;
    block (512);
    block (512);
    EXPECT_GE (processor.cpuUsage->figure.load(), 0.0f);
    // Both measured blocks count towards the running mean.
    EXPECT_EQ (processor.cpuUsage->count, 2);
    processor.cpuUsage->figure = -1.0f; // the editor restarts the mean
    block (512);
    // After the restart the next block is the first of a new mean.
    EXPECT_EQ (processor.cpuUsage->count, 1);
}

TEST_F (ProcessorAudio, ParameterValuesAreCoerced)
{
    // 0.123456 lies off the parameter's steps; getParameterValues returns the coerced value, here
    // a multiple of a tenth.
    p (1).setValue (0.123456f);
    const auto values = processor.getParameterValues();
    EXPECT_EQ (values[1], TLM0029CoerceValue (1, p (1).getRawValue()));
    EXPECT_EQ (values[1], std::round (values[1] * 10.0f) / 10.0f);
}

TEST_F (ProcessorAudio, HostResetSendsEveryValueButMaster)
{
    RecordingDSP& dsp = record();
    block (64);
    // A value the processor would not send, so its survival shows that reset skipped Master
    // On/Off.
    dsp.mParameterSlots[0].assign (0.5f);
    p (P::ResetMeters).setValue (1.0f);
    p (P::ResetMeters).setValue (0.0f);
    processor.reset();
    EXPECT_EQ (dsp.resets, 1);
    EXPECT_EQ (dsp.mParameterSlots[0].mValue, 0.5f) << "Master On/Off is not sent";
    EXPECT_TRUE (dsp.mParameterSlots[P::ResetMeters].mIncreased);
    EXPECT_TRUE (dsp.mParameterSlots[P::ResetMeters].mDecreased);
}

TEST_F (ProcessorAudio, EditorMessages)
{
    RecordingEditorLink editor (processor);
    EXPECT_FALSE (editor.audioSettingsReceived) << "nothing prepared yet";

    // The editor's settings request runs at the end of a full preparation.
    processor.prepareToPlay (44100.0, 300);
    // Messages reach the recorder only when the editor drains its queue.
    editor.drain();
    EXPECT_TRUE (editor.audioSettingsReceived);
    EXPECT_EQ (editor.audioSettings.blockSize, 300u);
    EXPECT_EQ (editor.audioSettings.processingBlockSize, 300u);
    EXPECT_EQ (editor.audioSettings.sampleRate, 44100.0);
    EXPECT_EQ (editor.audioSettings.numInputs, 2u);
    EXPECT_EQ (editor.audioSettings.numOutputs, 2u);
    EXPECT_EQ (editor.renderSettings.blockSize, 300u);
    EXPECT_EQ (editor.meterChannel, processor.dspHolder->mDsp->mMeterMessaging);

    // Re-use sends nothing.
    editor.audioSettingsReceived = false;
    processor.prepareToPlay (44100.0, 300);
    editor.drain();
    EXPECT_FALSE (editor.audioSettingsReceived);

    // Tempo from the play head reaches both tempo records.
    FixedPlayHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (140.0);
    head.position = info;
    processor.setPlayHead (&head);
    block (64);
    editor.drain();
    EXPECT_EQ (editor.tempo, 140.0);
    EXPECT_EQ (editor.displayTempo, 140.0);
    processor.setPlayHead (nullptr);

    // A failed preparation tells the editor that there is no DSP.
    processor.prepareToPlay (1.0, 300);
    editor.drain();
    EXPECT_EQ (editor.audioSettings.sampleRate, 0.0);
    EXPECT_EQ (editor.meterChannel, nullptr);
}

TEST_F (ProcessorAudio, ResetAsksTheDisplayToReset)
{
    RecordingEditorLink editor (processor);
    processor.reset();
    editor.drain();
    EXPECT_EQ (editor.resets, 1);
}

TEST_F (ProcessorAudio, BlocksTakeNoHeapAndNoLockWhileAutomated)
{
    RecordingEditorLink editor (processor); // the tempo messages go out
    FixedPlayHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (128.0);
    info.setIsPlaying (true);
    head.position = info;
    processor.setPlayHead (&head);
    processor.prepareToPlay (48000.0, 512);
    processor.cpuUsage->enabled = true;

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto fill = [&] (int b) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (b * 512 + i) + (float) c));
    };
    for (int b = 0; b < 400; ++b) // warm-up: every window fills once
    {
        fill (b);
        processor.processBlock (buffer, midi);
    }
    editor.drain();

    // Baselines; only the difference over the measured blocks counts.
    const long allocations = tlm_test::audioThreadAllocations();
    const long locks = tlm_test::audioThreadLocks();
    for (int b = 0; b < 300; ++b)
    {
        fill (b);
        // Automation from the host, between blocks.
        setRaw (9, (float) (b % 13) - 6.0f);
        setRaw (20, (float) ((b / 10) % 2));
        setRaw (17, (float) ((b / 15) % 2));
        p (P::ResetMeters).setValue ((float) ((b / 40) % 2));
        {
            // Only the calls inside this scope count as audio-thread work; the setters and drains
            // stay outside.
            tlm_test::AudioThreadScope audio;
            processor.processBlock (buffer, midi);
            // Every 20th block also runs a bypassed block.
            if (b % 20 == 0)
                processor.processBlockBypassed (buffer, midi);
        }
        if (b % 4 == 0)
            editor.drain(); // the editor drains its queues
    }
    EXPECT_EQ (tlm_test::audioThreadAllocations() - allocations, 0);
    // Locks are checked only where counting them is available.
    if (tlm_test::locksAreCounted())
    {
        EXPECT_EQ (tlm_test::audioThreadLocks() - locks, 0);
    }
    processor.setPlayHead (nullptr);
}
