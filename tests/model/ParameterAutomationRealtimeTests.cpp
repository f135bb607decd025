// Host automation may set any parameter on the audio thread, between blocks
// and inside them: setting a value, with the links and the DSP triggers it
// drives, must allocate nothing and take no lock of its own there. The one
// lock left is the framework's around each host notification (the link
// switch handing values back, a trigger's trim), which the framework's plug-in
// wrapper takes for every automated value anyway. The test counters replace
// the allocation and lock functions of the whole executable, so these tests
// run in an executable of their own.
#include "KRTAudioProcessor.h"
#include "common/TestCounters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int kBlock = 512;

// A value for every step: the switches and triggers go up and down, the
// others move over their whole range.
float automatedValue (int step, std::size_t index)
{
    return (float) ((step + (int) index) % 5) / 4.0f;
}

void automateEveryParameter (KRTAudioProcessor& processor, int step)
{
    for (std::size_t i = 0; i < processor.parameters.size(); ++i)
        processor.parameters[i]->setValue (automatedValue (step, i));
}

// Counts the host notifications; each is made under the framework's listener lock.
struct NotificationCount : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    long count = 0;
};

TEST (ParameterAutomation, OnTheAudioThreadTakesNoLockOfItsOwnAndAllocatesNothing)
{
    KRTAudioProcessor processor;
    NotificationCount notifications;
    processor.addListener (&notifications);
    processor.prepareToPlay (48000.0, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    auto fill = [&] (int block) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (block * kBlock + i) + (float) c));
    };
    // Every meter has published once, so a trigger's rise has a value to apply.
    for (int block = 0; block < 200; ++block)
    {
        fill (block);
        processor.processBlock (buffer, midi);
    }

    const long allocations = tlm_test::audioThreadAllocations();
    const long locks = tlm_test::audioThreadLocks();
    const long notified = notifications.count;
    for (int block = 0; block < 40; ++block)
    {
        fill (block);
        // Queued on the message thread (which allocates), run inside the block.
        processor.processorQueue.push ([block] (KRTAudioProcessor* p) { automateEveryParameter (*p, 2 * block + 1); });
        tlm_test::AudioThreadScope audio;
        automateEveryParameter (processor, 2 * block);
        processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (tlm_test::audioThreadAllocations() - allocations, 0);
    if (tlm_test::locksAreCounted())
    {
        EXPECT_GT (notifications.count - notified, 0) << "the link switch went off at least once";
        EXPECT_EQ (tlm_test::audioThreadLocks() - locks, notifications.count - notified);
    }
    processor.removeListener (&notifications);
}
} // namespace
