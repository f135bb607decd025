// The DSP holder: the mono-layout forcing of parameters, the fixed block
// order, chunking of long host blocks, re-use versus rebuild, and the audio
// path's freedom from allocations and locks.
#include "common/TestCounters.h"
#include "RecordingDSP.h"

#include "dsp/MeterMessaging.h"
#include "dsp/TLMPublicDSP.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

using tlm_test::Call;
using tlm_test::CallLog;
using tlm_test::RecordingDSP;
using Holder = TLMPublicDSP;

// Builds a holder around a RecordingDSP logged as node 0, with one default channel type per input
// and the VST wrapper type; every call the DSP receives lands in the caller's log.
std::shared_ptr<Holder> makeHolder(CallLog& log, unsigned block = 256, double rate = 48000.0, unsigned inputs = 2,
                                   unsigned outputs = 2)
{
    return std::make_shared<Holder>(std::make_shared<RecordingDSP>(log, 0, block, rate, inputs, outputs),
                                    std::vector<Holder::KRTChannelType>(inputs),
                                    Holder::KRTWrapperType::VST);
}

// Host-side channel storage for one block.
struct HostBlock
{
    // Fills channel c at frame i with (c+1)*(i%97-48)/64, a ramp with a period of 97 frames that
    // differs per channel: for example, channel 0 frame 0 is -0.75 and channel 1 frame 0 is -1.5,
    // so a swapped or duplicated channel changes the output.
    HostBlock(unsigned channels, unsigned frames) : data(channels, std::vector<float>(frames))
    {
        for (unsigned c = 0; c < channels; ++c)
        {
            for (unsigned i = 0; i < frames; ++i)
                data[c][i] = static_cast<float>(c + 1) * (static_cast<float>(i % 97) - 48.0f) / 64.0f;
            pointers.push_back(data[c].data());
        }
    }
    std::vector<std::vector<float>> data;
    // Raw channel pointers in the form processBlock takes; they stay valid because data is never
    // resized after construction.
    std::vector<float*> pointers;
};

TEST(PublicDSP, SecondChannelParametersAreForcedToZeroOnMonoInput)
{
    struct Case
    {
        unsigned inputs, outputs, index;
        float value, stored;
    };
    // Each case sets one index and reads the DSP's slot back. With one input and up to two
    // outputs, the listed indices are stored as 0 whatever was sent. Index 24, index 19, two
    // inputs, or three outputs leave the value as sent.
    const Case cases[] = {
        {1, 2, 20, 1.0f, 0.0f},   // "Mono Sum"
        {2, 2, 20, 1.0f, 1.0f},
        {1, 1, 24, -6.0f, -6.0f}, // "Left Trim" is not forced
        {1, 1, 25, -6.0f, 0.0f},  // "Right Trim"
        {1, 1, 16, 1.0f, 0.0f},
        {1, 2, 21, 1.0f, 0.0f},
        {1, 2, 22, 1.0f, 0.0f},
        {1, 2, 23, 1.0f, 0.0f},
        {1, 2, 27, 1.0f, 0.0f},
        {1, 2, 28, 1.0f, 0.0f},
        {1, 3, 20, 1.0f, 1.0f},   // more than two outputs: passed on
        {1, 2, 19, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.inputs << " in, " << c.outputs << " out, index " << c.index);
        CallLog log;
        auto holder = makeHolder(log, 64, 48000.0, c.inputs, c.outputs);
        holder->setParameter(c.index, c.value, false);
        // The holder's own view is bypassed: this reads the slot inside the wrapped DSP, so it
        // shows what the holder passed on.
        EXPECT_EQ(c.stored, holder->mDsp->mParameterSlots[c.index].mValue);
    }

    CallLog log;
    auto holder = makeHolder(log);
    // RecordingDSP has 40 slots (0 to 39), so indices 40 and 1000 have none; the loop checks that
    // no slot took the value instead.
    holder->setParameter(40, 3.0f);
    holder->setParameter(1000, 3.0f);
    for (const auto& slot : holder->mDsp->mParameterSlots)
        EXPECT_NE(3.0f, slot.mValue) << "indices without a slot are ignored";
}

TEST(PublicDSP, EveryBlockRunsTickProcessPostProcessTockAfterTheParameters)
{
    CallLog log;
    auto holder = makeHolder(log, 128);
    HostBlock in(2, 128), out(2, 128);
    holder->setParameter(0, 1.0f);
    holder->processBlock(in.pointers.data(), 2, out.pointers.data(), 128);
    holder->setParameter(0, 0.0f);
    holder->processBlock(in.pointers.data(), 2, out.pointers.data(), 128);
    holder->processBlock(in.pointers.data(), 2, out.pointers.data(), 128);

    const std::vector<Call> block = {Call::Tick, Call::Process, Call::PostProcess, Call::Tock};
    std::vector<Call> expected;
    for (int b = 0; b < 3; ++b)
        expected.insert(expected.end(), block.begin(), block.end());
    // No call is logged at construction: three blocks give exactly twelve entries, four per block
    // in a fixed order.
    EXPECT_EQ(expected, log.calls());

    // What process saw of "Master On/Off": changed in the first block
    // (construction), changed to 0 in the second, steady in the third.
    std::vector<std::pair<bool, float>> seen;
    for (std::size_t i = 0; i < log.count; ++i)
        if (log.records[i].call == Call::Process)
            seen.emplace_back(log.records[i].masterChanged, log.records[i].masterValue);
    EXPECT_EQ((std::vector<std::pair<bool, float>>{{true, 1.0f}, {true, 0.0f}, {false, 0.0f}}), seen);
    // Three blocks of 128 are 384 samples, shorter than the 2400-sample fade that the next test
    // relies on, so the fade is still running here.
    EXPECT_TRUE(holder->mOnOff->mCrossfade.mFading) << "the fader follows the changed slot";

    // The holder keeps the DSP as its base type; the cast reaches the copies of the channel types
    // (one per input) and the wrapper type that the holder's constructor passed down.
    auto* dsp = static_cast<RecordingDSP*>(holder->mDsp.get());
    EXPECT_EQ(2u, dsp->mChannelTypes.size());
    EXPECT_EQ(TLMAbstractDSP::KRTWrapperType::VST, dsp->mWrapperType);
}

TEST(PublicDSP, SwitchingOffThroughTheHolderEndsInTheExactInput)
{
    CallLog log;
    auto holder = makeHolder(log, 480);
    HostBlock in(2, 480);
    HostBlock out(2, 480);
    holder->processBlock(in.pointers.data(), 2, out.pointers.data(), 480);
    // Exact equality holds because, with the master on, the output is only RecordingDSP's 0.5
    // gain; the fader adds nothing once settled.
    EXPECT_EQ(in.data[1][7] * 0.5f, out.data[1][7]);
    holder->setParameter(0, 0.0f);
    for (int b = 0; b < 6; ++b) // 2400 samples of fade, then one block at the law's end
        holder->processBlock(in.pointers.data(), 2, out.pointers.data(), 480);
    // Six blocks of 480 are 2880 samples, which covers the 2400-sample fade; once it ends, the
    // output is a bit-exact copy of the input.
    EXPECT_EQ(in.data, out.data);
}

TEST(PublicDSP, LongHostBlocksRunInChunksOfTheMaximumAndInPlace)
{
    CallLog log;
    auto holder = makeHolder(log, 100);
    HostBlock io(2, 350);
    const auto original = io.data;
    // Passing the same pointers as input and output checks that chunking never reads a sample it
    // has already overwritten: every sample must come out exactly half its original value.
    holder->processBlock(io.pointers.data(), 2, io.pointers.data(), 350); // the host's buffer in place

    std::vector<unsigned> chunks;
    for (std::size_t i = 0; i < log.count; ++i)
        if (log.records[i].call == Call::Process)
            chunks.push_back(log.records[i].frames);
    // A 350-frame host block with a maximum of 100 splits into three full chunks and a 50-frame
    // remainder, and each chunk gets its own tick-to-tock sequence.
    EXPECT_EQ((std::vector<unsigned>{100, 100, 100, 50}), chunks);
    EXPECT_EQ(4u, log.nodes(Call::Tock).size());
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 350; ++i)
            ASSERT_EQ(original[c][i] * 0.5f, io.data[c][i]) << c << ", " << i;

    // A one-channel host input feeds both input channels.
    HostBlock mono(1, 100), out(2, 100);
    holder->processBlock(mono.pointers.data(), 1, out.pointers.data(), 100);
    EXPECT_EQ(mono.data[0][5] * 0.5f, out.data[1][5]);
}

TEST(PublicDSP, PrepareReusesAHolderThatCanServeAndRebuildsOtherwise)
{
    CallLog log;
    int built = 0;
    // Each build bumps the counter and uses it as the node id, so a rebuilt DSP logs under a new
    // node.
    const Holder::DSPFactory factory = [&](unsigned block, double rate, unsigned in, unsigned out) {
        ++built;
        return std::make_shared<RecordingDSP>(log, built, block, rate, in, out);
    };
    const std::vector<Holder::KRTChannelType> types(2);
    const auto wrapper = Holder::KRTWrapperType::VST;

    auto holder = Holder::prepare(nullptr, 512, 48000.0, 2, 2, types, wrapper, factory);
    ASSERT_EQ(1, built);
    EXPECT_EQ(512u, holder->mMaxBlockSize);

    struct Case
    {
        const char* name;
        unsigned block;
        double rate;
        unsigned inputs, outputs;
        bool reused;
    };
    // Reuse takes the same rate, the same channel counts, and a block no larger than the one the
    // holder was built for; anything else builds anew. Each case is compared against the first
    // holder, not the previous result.
    const Case cases[] = {
        {"same configuration", 512, 48000.0, 2, 2, true},
        {"smaller blocks", 256, 48000.0, 2, 2, true},
        {"larger blocks", 1024, 48000.0, 2, 2, false},
        {"another rate", 512, 44100.0, 2, 2, false},
        {"mono input", 512, 48000.0, 1, 2, false},
        {"more outputs", 512, 48000.0, 2, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int before = built;
        const std::size_t resets = log.nodes(Call::Reset).size();
        auto next = Holder::prepare(holder, c.block, c.rate, c.inputs, c.outputs, types, wrapper, factory);
        EXPECT_EQ(c.reused, next == holder);
        EXPECT_EQ(c.reused ? before : before + 1, built);
        // Reuse logs exactly one Reset on the existing DSP; a rebuild logs none.
        EXPECT_EQ(c.reused ? resets + 1 : resets, log.nodes(Call::Reset).size()) << "re-use resets the DSP";
        EXPECT_EQ(c.rate, next->mSampleRate);
    }
}

TEST(PublicDSP, ABlockSizeOfZeroAtPreparationStillProcesses)
{
    CallLog log;
    std::shared_ptr<Holder> holder;
    // With a maximum block of zero, prepare must still yield a working holder.
    ASSERT_NO_THROW(holder = Holder::prepare(nullptr, 0, 48000.0, 2, 2, std::vector<Holder::KRTChannelType>(2),
                                             Holder::KRTWrapperType::VST,
                                             [&](unsigned block, double rate, unsigned in, unsigned out) {
                                                 return std::make_shared<RecordingDSP>(log, 0, block, rate, in, out);
                                             }));
    HostBlock in(2, 16), out(2, 16);
    holder->processBlock(in.pointers.data(), 2, out.pointers.data(), 16);
    // Sixteen Process calls for 16 frames means the holder fell back to chunks of one frame.
    EXPECT_EQ(16u, log.nodes(Call::Process).size());
    EXPECT_EQ(in.data[0][15] * 0.5f, out.data[0][15]);
}

// A DSP that also publishes meter values, as a product DSP does.
class MeteringDSP : public RecordingDSP
{
public:
    // Fixed at 256 frames, 48 kHz and stereo, and given its own MeterMessaging so that process can
    // publish.
    MeteringDSP(CallLog& log) : RecordingDSP(log, 0, 256, 48000.0, 2, 2)
    {
        mMeterMessaging = std::make_shared<MeterMessaging>();
    }

    using RecordingDSP::process;

    // After recording, this publishes one data point, a four-value array, and the whole output
    // buffer. The first two arguments of each call match the sinks that the test registers.
    void process(TLMAudioBuffer<float>* in, TLMAudioBuffer<float>* out, TLMAudioBuffer<float>* sc, unsigned n,
                 bool flag) override
    {
        RecordingDSP::process(in, out, sc, n, flag);
        const std::array<float, 4> values{1, 2, 3, 4};
        mMeterMessaging->SourceMeterDSP<SharedMeterTypes::DataPoint<float>>(1, 0, out->mChannels[0][0]);
        mMeterMessaging->SourceMeterDSP<SharedMeterTypes::DataArray<float>>(2, 0, values, 4u);
        mMeterMessaging->SourceMeterDSP<SharedMeterTypes::TLMAudioBufferMeter<float>>(12, 0, out, n);
    }
};

TEST(PublicDSP, TheAudioPathNeitherAllocatesNorLocksAfterPreparation)
{
    CallLog log;
    auto dsp = std::make_shared<MeteringDSP>(log);
    auto meters = dsp->mMeterMessaging;
    int delivered = 0;
    // Sinks are registered here, before any audio scope, so their setup is not counted against the
    // audio path.
    meters->AddMeterSink<SharedMeterTypes::DataPoint<float>>(1, 0, [&](const MeterData&) { ++delivered; });
    meters->AddMeterSink<SharedMeterTypes::DataArray<float>>(2, 0, [&](const MeterData&) { ++delivered; }, 4);
    meters->AddMeterSink<SharedMeterTypes::TLMAudioBufferMeter<float>>(12, 0, [&](const MeterData&) { ++delivered; },
                                                                       2u, 256u);
    auto holder = std::make_shared<Holder>(dsp, std::vector<Holder::KRTChannelType>(2), Holder::KRTWrapperType::VST);
    HostBlock in(2, 700), out(2, 700);

    // The counters only grow inside an AudioThreadScope, so both are read before the loop and
    // compared after it.
    const long allocationsBefore = tlm_test::audioThreadAllocations();
    const long locksBefore = tlm_test::audioThreadLocks();
    // Each of the 40 slots gets (block/20 + p) % 2, so the values flip every 20 blocks and
    // neighbouring slots differ: block 0 sets slot 0 to 0 and slot 1 to 1, and block 20 sets slot
    // 0 to 1. Every seventh block is 700 frames, above the 256 maximum, so it is cut into 256, 256
    // and 188.
    for (int block = 0; block < 200; ++block)
    {
        {
            tlm_test::AudioThreadScope audio;
            for (unsigned p = 0; p < 40; ++p)
                holder->setParameter(p, static_cast<float>((block / 20 + p) % 2));
            dsp->setIsPlaying(block % 50 > 10);
            dsp->setBeatAndTempo(block * 0.5, 120.0 + block % 3);
            dsp->setFrameRate(TLMAbstractDSP::KRTFrameRate::Fps25);
            dsp->setTime(block * 0.01);
            holder->processBlock(in.pointers.data(), 2, out.pointers.data(), block % 7 == 0 ? 700 : 256);
        }
        if (block % 10 == 0)
            meters->Drain(); // the render thread's part, outside the audio scope
    }
    EXPECT_EQ(allocationsBefore, tlm_test::audioThreadAllocations());
    EXPECT_EQ(locksBefore, tlm_test::audioThreadLocks());
    // Without a delivery, the absence of allocations could mean the meters never published.
    EXPECT_GT(delivered, 0);

    // The counters do count: an allocation and a lock inside the scope show
    // up, and where C allocations are counted so does an aligned array.
    std::mutex mutex;
    {
        tlm_test::AudioThreadScope audio;
        // One heap allocation and one mutex lock inside the scope must each move a counter by
        // exactly one.
        auto probe = std::make_unique<int>(1);
        std::lock_guard<std::mutex> lock(mutex);
    }
    EXPECT_EQ(allocationsBefore + 1, tlm_test::audioThreadAllocations());
    // The lock count is checked only where the test build can count locks.
    if (tlm_test::locksAreCounted())
    {
        EXPECT_EQ(locksBefore + 1, tlm_test::audioThreadLocks());
    }
    if (tlm_test::cAllocationsAreCounted())
    {
        {
            tlm_test::AudioThreadScope audio;
            // The second count is checked only where C allocations are counted; a TLMArray of 16
            // floats is expected to add exactly one more.
            TLMArray<float> aligned(16);
        }
        EXPECT_EQ(allocationsBefore + 2, tlm_test::audioThreadAllocations());
    }
}

} // namespace
