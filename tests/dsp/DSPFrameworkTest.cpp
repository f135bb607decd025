// The DSP node: change tracking of parameter slots, the block hooks, the
// playback-start hook, and forwarding through a tree of nodes.
#include "common/FloatLimits.h"
#include "RecordingDSP.h"

#include "dsp/MeterMessaging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{

using tlm_test::Call;
using tlm_test::CallLog;
using tlm_test::RecordingDSP;

// One assignment scenario: the slot's initial value, the values assigned within one block, and the
// fields expected afterwards.
struct SlotCase
{
    const char* name;
    float initial;
    std::vector<float> assignments; // within one block
    float value, previous;
    bool changed, increased, decreased;
};

// NaN never compares equal, so a NaN expectation is checked with std::isnan instead of EXPECT_EQ.
void expectSame(float expected, float actual)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual));
    else
        EXPECT_EQ(expected, actual);
}

TEST(ParameterSlot, AssignmentRuleWithinOneBlock)
{
    // mValue is the last assignment and mPrevious the value at block start. mIncreased and
    // mDecreased accumulate over the block, an equal number changes nothing, and any assignment
    // involving NaN marks a change with no direction.
    const SlotCase cases[] = {
        {"equal value changes nothing", 2.0f, {2.0f}, 2.0f, 2.0f, false, false, false},
        {"rise", 0.0f, {1.0f}, 1.0f, 0.0f, true, true, false},
        {"fall", 1.0f, {-3.0f}, -3.0f, 1.0f, true, false, true},
        {"up and back down keeps both directions", 0.0f, {1.0f, 0.0f}, 0.0f, 1.0f, true, true, true},
        {"NaN onto a number", 1.0f, {kNaN}, kNaN, 1.0f, true, false, false},
        {"NaN onto NaN", kNaN, {kNaN}, kNaN, kNaN, true, false, false},
        {"number onto NaN", kNaN, {4.0f}, 4.0f, kNaN, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TLMParameterValue<float> slot(c.initial);
        slot.endBlock(); // leave the "changed at construction" state
        for (float x : c.assignments)
            slot.assign(x);
        expectSame(c.value, slot.mValue);
        expectSame(c.previous, slot.mPrevious);
        EXPECT_EQ(c.changed, slot.mChanged);
        EXPECT_EQ(c.increased, slot.mIncreased);
        EXPECT_EQ(c.decreased, slot.mDecreased);

        // endBlock clears all three flags and moves the value into mPrevious; for example, the
        // up-and-back-down case leaves mPrevious at 0.
        slot.endBlock();
        EXPECT_FALSE(slot.mChanged || slot.mIncreased || slot.mDecreased);
        expectSame(c.value, slot.mPrevious);
    }
}

TEST(ParameterSlot, StartsChangedAndNaNAlwaysCountsAsAChange)
{
    // A fresh slot counts as changed, with no direction.
    TLMParameterValue<float> slot(kNaN);
    EXPECT_TRUE(slot.mChanged);
    EXPECT_FALSE(slot.mIncreased || slot.mDecreased);
    for (int block = 0; block < 3; ++block)
    {
        slot.endBlock();
        // NaN onto NaN counts as a change in every block, because NaN never compares equal to the
        // stored value.
        slot.assign(kNaN);
        EXPECT_TRUE(slot.mChanged) << "block " << block;
    }

    TLMParameterValue<bool> flag(false);
    flag.endBlock();
    // For bool, going from false to true counts as an increase.
    flag.assign(true);
    EXPECT_TRUE(flag.mChanged && flag.mIncreased);
}

TEST(DSPNode, TockClosesTheBlockButLeavesTempoChanged)
{
    CallLog log;
    RecordingDSP dsp(log, 0);
    dsp.mParameterSlots[3].assign(5.0f);
    dsp.setIsPlaying(true);
    dsp.setBeatAndTempo(1.0, 140.0);
    EXPECT_TRUE(dsp.mTempoChanged);

    // tock ends the block: every slot's flags clear, slot 3's mPrevious becomes 5, and the playing
    // and meters-live flags clear, but mTempoChanged survives until the next setBeatAndTempo.
    dsp.tick();
    dsp.tock();
    for (const auto& slot : dsp.mParameterSlots)
        EXPECT_FALSE(slot.mChanged || slot.mIncreased || slot.mDecreased);
    EXPECT_EQ(5.0f, dsp.mParameterSlots[3].mPrevious);
    EXPECT_FALSE(dsp.mIsPlaying.mChanged);
    EXPECT_FALSE(dsp.mMetersLive.mChanged);
    EXPECT_TRUE(dsp.mTempoChanged);

    // A new beat with the same tempo clears mTempoChanged, because only the tempo is compared.
    dsp.setBeatAndTempo(2.0, 140.0);
    EXPECT_FALSE(dsp.mTempoChanged);
    // Going from 140 to NaN counts as a tempo change.
    dsp.setBeatAndTempo(3.0, std::nan(""));
    EXPECT_TRUE(dsp.mTempoChanged);
    dsp.setBeatAndTempo(4.0, std::nan(""));
    EXPECT_TRUE(dsp.mTempoChanged) << "NaN never equals the stored tempo";
}

// One block as the holder runs it: transport first, then tick .. tock.
void runBlock(TLMAbstractDSP& dsp, bool playing)
{
    // setIsPlaying runs before tick, so tick sees this block's transport state.
    dsp.setIsPlaying(playing);
    dsp.tick();
    dsp.tock();
}

TEST(DSPNode, PlaybackStartRunsTheHookOnceInTheFirstPlayingBlock)
{
    struct Case
    {
        const char* name;
        std::vector<bool> playing;        // per block
        std::vector<std::size_t> starts;  // blocks whose tick runs the hook
    };
    // The hook runs in a block's tick when that block plays and the previous block was stopped or
    // there was none, so "start, stop, start" fires at blocks 1 and 5.
    const Case cases[] = {
        {"stopped throughout", {false, false, false}, {}},
        {"playing from the first block", {true, true, true}, {0}},
        {"start, stop, start", {false, true, true, false, false, true}, {1, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallLog log;
        RecordingDSP dsp(log, 0);
        std::vector<std::size_t> starts;
        for (std::size_t block = 0; block < c.playing.size(); ++block)
        {
            // Only records appended during this block are scanned, so each hook call is attributed
            // to exactly one block.
            const std::size_t before = log.count;
            runBlock(dsp, c.playing[block]);
            for (std::size_t i = before; i < log.count; ++i)
                if (log.records[i].call == Call::ResetOnPlayback)
                    starts.push_back(block);
        }
        EXPECT_EQ(c.starts, starts);
    }
}

TEST(DSPNode, HostBlockSplitIntoChunksStillStartsPlaybackOnce)
{
    CallLog log;
    RecordingDSP dsp(log, 0);
    runBlock(dsp, false);
    // Playing is set once before three tick/tock chunks, and the hook must run once rather than
    // once per chunk.
    dsp.setIsPlaying(true);
    for (int chunk = 0; chunk < 3; ++chunk)
    {
        dsp.tick();
        dsp.tock();
    }
    EXPECT_EQ(1u, log.nodes(Call::ResetOnPlayback).size());
}

TEST(DSPNode, TreeOperationsRunOnTheNodeThenOnEachChildInOrder)
{
    CallLog log;
    auto root = std::make_shared<RecordingDSP>(log, 0);
    auto a = std::make_shared<RecordingDSP>(log, 1);
    auto b = std::make_shared<RecordingDSP>(log, 2);
    auto c = std::make_shared<RecordingDSP>(log, 3);
    // The tree has root with children a then b, and a with child c, so depth-first order is 0, 1,
    // 3, 2.
    a->mChildren.push_back(c);
    root->mChildren = {a, b};
    root->mLatencyInSamps = 3;
    a->mLatencyInSamps = 5;
    c->mLatencyInSamps = 7;

    root->tick();
    root->tock();
    root->reset();
    const std::vector<int> depthFirst = {0, 1, 3, 2};
    EXPECT_EQ(depthFirst, log.nodes(Call::Tick));
    EXPECT_EQ(depthFirst, log.nodes(Call::Tock));
    EXPECT_EQ(depthFirst, log.nodes(Call::Reset));
    // Node 3's reset is followed by its playback hook, after the Tick and Tock from the same
    // traversals.
    EXPECT_EQ((std::vector<Call>{Call::Tick, Call::Tock, Call::Reset, Call::ResetOnPlayback}), log.calls(3));

    // Latency adds along root, a, c: 3 + 5 + 7 = 15 at the root and 5 + 7 = 12 at a, while b adds
    // none.
    EXPECT_EQ(15u, root->getLatencyInSamps());
    EXPECT_EQ(15u, root->getMaxLatencyInSamps());
    EXPECT_EQ(12u, a->getLatencyInSamps());

    using DSP = TLMAbstractDSP;
    // Each transport and host setter called on the root reaches every node.
    root->setBeatAndTempo(8.0, 90.0);
    root->setIsPlaying(true);
    root->setTime(2.5);
    root->setFrameRate(DSP::KRTFrameRate::Fps25);
    root->setWrapperType(DSP::KRTWrapperType::VST);
    root->setChannelTypes({static_cast<DSP::KRTChannelType>(1), static_cast<DSP::KRTChannelType>(2)});
    for (const DSP* node : {static_cast<DSP*>(root.get()), static_cast<DSP*>(a.get()), static_cast<DSP*>(b.get()),
                            static_cast<DSP*>(c.get())})
    {
        EXPECT_EQ(8.0, node->mBeatPosition);
        EXPECT_EQ(90.0, node->mTempo);
        EXPECT_TRUE(node->mIsPlaying.mValue && node->mIsPlaying.mChanged);
        EXPECT_EQ(2.5, node->mTimeInSeconds);
        EXPECT_EQ(DSP::KRTFrameRate::Fps25, node->mFrameRate);
        EXPECT_EQ(DSP::KRTWrapperType::VST, node->mWrapperType);
        ASSERT_EQ(2u, node->mChannelTypes.size());
        EXPECT_EQ(2, static_cast<int>(node->mChannelTypes[1]));
    }
    // Channel types are copied into each node rather than shared.
    EXPECT_NE(root->mChannelTypes.data(), c->mChannelTypes.data()) << "each child keeps its own copy";
}

TEST(DSPNode, ResetRunsTheResetterInOrderThenThePlaybackHook)
{
    CallLog log;
    RecordingDSP dsp(log, 0);
    std::vector<int> order;
    // reset runs the resetter's callbacks in append order, then the playback hook.
    dsp.mResetter.append([&] { order.push_back(1); });
    dsp.mResetter.append([&] { order.push_back(2); });
    dsp.reset();
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    EXPECT_EQ((std::vector<Call>{Call::Reset, Call::ResetOnPlayback}), log.calls());

    // Calling an empty std::function throws std::bad_function_call, and reset lets it propagate.
    dsp.mResetter.append(std::function<void()>());
    EXPECT_THROW(dsp.reset(), std::bad_function_call);
}

TEST(DSPNode, TickCopiesTheMeterChannelsLiveFlag)
{
    CallLog log;
    RecordingDSP dsp(log, 0);
    // With no meter messaging, tick reports meters as not live.
    dsp.tick();
    EXPECT_FALSE(dsp.mMetersLive.mValue) << "no channel: not live";
    dsp.tock();

    dsp.mMeterMessaging = std::make_shared<MeterMessaging>();
    // Connecting a sink makes the next tick set meters live and mark it as a change.
    dsp.mMeterMessaging->AddMeterSink<SharedMeterTypes::DataPoint<float>>(1, 0, [](const MeterData&) {});
    dsp.tick();
    EXPECT_TRUE(dsp.mMetersLive.mValue && dsp.mMetersLive.mChanged);
    dsp.tock();

    dsp.mMeterMessaging->DisconnectAllSinks();
    // After all sinks disconnect, tick sees the flag fall and records it as a decrease.
    dsp.tick();
    EXPECT_TRUE(!dsp.mMetersLive.mValue && dsp.mMetersLive.mDecreased);
}

} // namespace
