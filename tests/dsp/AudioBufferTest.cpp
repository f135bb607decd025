// Audio buffers: aligned strides, views, conversion with channel pairing,
// the mirrored rings against a deque model, and the contiguous history.
#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMAudioCircBuffer.h"
#include "dsp/TLMRealtimeCircBuffer.h"

#include "vector/vTLM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace
{

// Each case gives the expected per-channel stride after allocating 101 frames at one kernel level.
// The strides are 101 rounded up to a whole number of alignment units, so channel ch begins
// exactly ch strides into the shared storage with no gap between channels.
TEST(AudioBuffer, ChannelsStartOnTheKernelAlignmentWithNoGap)
{
    struct Case
    {
        int level;
        bool fma;
        unsigned floatStride;   // alloc(101)
        unsigned doubleStride;  // alloc(101)
    };
    const Case cases[] = {{5, false, 104, 102}, {8, true, 104, 104}, {9, true, 112, 104}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        if (!vTLM_vSSETestInit(c.level, c.fma))
            continue; // this processor has no such kernel set
        TLMAudioBuffer<float> f(3);
        f.alloc(101);
        TLMAudioBuffer<double> d(3, 101);
        EXPECT_EQ(c.floatStride, f.mNumFrames);
        // mNumFrames holds the padded stride while mMaxFrames keeps the requested 101, so the two
        // differ whenever rounding adds frames.
        EXPECT_EQ(101u, f.mMaxFrames);
        EXPECT_EQ(c.doubleStride, d.mNumFrames);
        for (unsigned ch = 0; ch < 3; ++ch)
        {
            EXPECT_EQ(f.mStorage.data() + ch * c.floatStride, f.mChannels[ch]);
            EXPECT_EQ(d.mStorage.data() + ch * c.doubleStride, d.mChannels[ch]);
            EXPECT_TRUE(vTLM_isAligned(f.mChannels[ch]));
            EXPECT_TRUE(vTLM_isAligned(d.mChannels[ch]));
            // The whole padded stride must read as zero, not just the 101 requested frames.
            for (unsigned i = 0; i < f.mNumFrames; ++i)
                ASSERT_EQ(0.0f, f.mChannels[ch][i]);
        }
    }
    vTLM_wrapperReset();
}

// Allocating zero frames for a buffer that has channels surfaces as the underlying array's
// out_of_range error with its exact message, rather than producing an empty buffer.
TEST(AudioBuffer, ZeroFramesWithChannelsThrowsTheArrayError)
{
    TLMAudioBuffer<float> b(2);
    try
    {
        b.alloc(0);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ("TLMArray::at() : index is out of range", e.what());
    }
}

TEST(AudioBuffer, ViewNamesTheSourceChannelsWithoutStorage)
{
    TLMAudioBuffer<float> source(2, 16);
    // The half-open range {1, 2} selects only source channel 1. The view points at that channel
    // and copies the stride, but reports zero max frames and empty storage because it owns no
    // samples.
    TLMAudioBuffer<float> second(source, TLMRange<unsigned>{1, 2});
    EXPECT_EQ(1u, second.mNumChannels);
    EXPECT_EQ(source.mChannels[1], second.mChannels[0]);
    EXPECT_EQ(source.mNumFrames, second.mNumFrames);
    EXPECT_EQ(0u, second.mMaxFrames);
    EXPECT_EQ(0u, second.mStorage.size());

    // An empty range such as {2, 2} yields a view with no channels.
    TLMAudioBuffer<float> none(source, TLMRange<unsigned>{2, 2});
    EXPECT_EQ(0u, none.mNumChannels);
}

TEST(AudioBuffer, FillConvertsWithTheChannelPairing)
{
    TLMAudioBuffer<double> mono(1, 8);
    TLMAudioBuffer<double> three(3, 8);
    for (unsigned i = 0; i < 8; ++i)
    {
        mono.mChannels[0][i] = 0.1 * i;
        for (unsigned c = 0; c < 3; ++c)
            three.mChannels[c][i] = 10.0 * c + i;
    }

    TLMAudioBuffer<float> stereo(2, 8);
    // A one-channel source is converted to float and copied into every destination channel.
    stereo.fill(&mono, 8);
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(static_cast<float>(0.1 * i), stereo.mChannels[c][i]) << "mono into every channel";

    stereo.fill(&three, 5); // the first two channels, five frames
    // Channel 1 frame 4 comes from three.mChannels[1][4] = 10 * 1 + 4 = 14, while frame 5 still
    // holds the earlier mono value 0.1 * 5.
    EXPECT_EQ(14.0f, stereo.mChannels[1][4]);
    EXPECT_EQ(static_cast<float>(0.1 * 5), stereo.mChannels[1][5]) << "frames past n untouched";

    TLMAudioBuffer<double> back(2, 8);
    // Widening float back to double is exact, so the round trip equals the float sample.
    back.fill(&stereo, 8);
    EXPECT_EQ(static_cast<double>(stereo.mChannels[1][7]), back.mChannels[1][7]);
}

// The mirrored ring against a deque per channel: after every random write or
// consumption the readable window, read straight from memory at mReadPos,
// equals the model, and the block written last sits where the fields say.
void checkRingAgainstModel(bool keepFull, unsigned capacity, std::uint32_t seed)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed << " capacity " << capacity << " keepFull " << keepFull);
    std::mt19937 rng(seed);
    const unsigned channels = 2;
    TLMAudioCircBuffer<float> ring(channels, capacity, keepFull);
    ring.init();
    std::vector<std::deque<float>> model(channels);
    // A keepFull ring starts as capacity frames of silence, so the model does too.
    if (keepFull)
        for (auto& m : model)
            m.assign(capacity, 0.0f);

    float next = 1.0f;
    // Each source row is capacity + 8 long, so a block of up to capacity frames fits after any
    // offset from 0 to 7.
    std::vector<std::vector<float>> block(channels, std::vector<float>(capacity + 8));
    for (int step = 0; step < 4000; ++step)
    {
        if (rng() % 3 != 0)
        {
            // n ranges over 0..capacity inclusive, so both empty writes and whole-capacity writes
            // occur.
            const unsigned n = rng() % (capacity + 1);
            const unsigned offset = rng() % 8;
            for (unsigned c = 0; c < channels; ++c)
                for (unsigned i = 0; i < n; ++i)
                    block[c][offset + i] = next + 1000.0f * c + i;
            next += n;
            const float* sources[] = {block[0].data(), block[1].data()};
            const bool constant = rng() % 4 == 0;
            // About one write in four takes the constant path, whose value -next is negative and
            // so differs from every positive block sample.
            const bool accepted = constant ? ring.fillWithValue(-next, n) : ring.fillOffset(sources, offset, n);

            // In keepFull mode the model drops up to n of its oldest frames before the fit check,
            // so any n up to capacity fits; with capacity 7, full, and n = 3, it goes from 7 to 4
            // and back to 7.
            if (keepFull)
                for (auto& m : model)
                    for (unsigned d = 0; d < n && !m.empty(); ++d)
                        m.pop_front();
            // Without keepFull, a write must be refused exactly when it would overflow the
            // capacity, and a refused write leaves the model unchanged.
            const bool fits = model[0].size() + n <= capacity;
            ASSERT_EQ(fits, accepted) << "step " << step;
            if (accepted)
                for (unsigned c = 0; c < channels; ++c)
                    for (unsigned i = 0; i < n; ++i)
                        model[c].push_back(constant ? -next : block[c][offset + i]);
            if (accepted && n != 0)
            {
                // The block written last ends the readable window.
                const unsigned start = (ring.mLastWritePos + capacity - ring.mReadPos) % capacity;
                ASSERT_EQ(ring.mFill - n, start) << "step " << step;
            }
        }
        else
        {
            // k lies in 0..mFill, never more than is readable.
            const unsigned k = ring.mFill == 0 ? 0 : rng() % (ring.mFill + 1);
            ring.consume(k);
            for (auto& m : model)
                for (unsigned i = 0; i < k; ++i)
                    m.pop_front();
        }

        ASSERT_EQ(model[0].size(), ring.mFill) << "step " << step;
        for (unsigned c = 0; c < channels; ++c)
        {
            // The window is read as one contiguous run from mReadPos even when it crosses the end,
            // which works only because the storage mirrors each frame at p and p + capacity.
            const float* window = ring.mChannelData[c].data() + ring.mReadPos;
            for (unsigned i = 0; i < ring.mFill; ++i)
                ASSERT_EQ(model[c][i], window[i]) << "step " << step << " channel " << c << " frame " << i;
        }
    }
}

TEST(AudioCircBuffer, AgreesWithADequeOverRandomWritesAndReads)
{
    for (unsigned capacity : {1u, 7u, 64u})
        for (bool keepFull : {false, true})
            checkRingAgainstModel(keepFull, capacity, 1234u + capacity * 2 + keepFull);
}

TEST(AudioCircBuffer, EdgeCases)
{
    // A delay line of 8 fed 3 frames at a time stays full and ends in the newest 3.
    TLMAudioCircBuffer<double> delay(1, 8, true);
    delay.init();
    const double frames[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (unsigned b = 0; b < 3; ++b)
    {
        const double* src[] = {frames + 3 * b};
        // Nine frames into a ring of 8 leave frames 2..9, so window[5] is 7 and window[7] is 9.
        ASSERT_TRUE(delay.fillOffset(src, 0, 3));
        EXPECT_EQ(8u, delay.mFill);
    }
    const double* window = delay.mChannelData[0].data() + delay.mReadPos;
    EXPECT_EQ(7.0, window[5]);
    EXPECT_EQ(9.0, window[7]);

    // fill = capacity - 2 rejects 3 frames and takes 2.
    TLMAudioCircBuffer<float> ring(1, 10, false);
    ring.init();
    ASSERT_TRUE(ring.fillWithValue(1.0f, 8));
    // 8 + 3 exceeds 10, so this write is refused and mFill stays 8, while 8 + 2 fits exactly.
    EXPECT_FALSE(ring.fillWithValue(2.0f, 3));
    EXPECT_EQ(8u, ring.mFill);
    EXPECT_TRUE(ring.fillWithValue(2.0f, 2));

    // Writing exactly capacity - w frames at w wraps the write position to 0.
    TLMAudioCircBuffer<float> wrap(1, 6, false);
    wrap.init();
    ASSERT_TRUE(wrap.fillWithValue(1.0f, 4));
    wrap.consume(4);
    // After writing and consuming 4 frames, both positions sit at 4; writing 2 more reaches 6,
    // which must wrap to 0.
    ASSERT_TRUE(wrap.fillWithValue(2.0f, 2));
    EXPECT_EQ(0u, wrap.mWritePos);
    // Frame p of the first copy must equal frame p + 6 of the mirrored copy that keeps the window
    // contiguous.
    for (unsigned p = 0; p < 6; ++p)
        EXPECT_EQ(wrap.mChannelData[0].data()[p], wrap.mChannelData[0].data()[p + 6]) << p;

    // clear() empties without reallocating; a delay line is full of zeros again.
    const float* storage = ring.mChannelData[0].data();
    ring.clear();
    EXPECT_EQ(0u, ring.mFill);
    EXPECT_EQ(storage, ring.mChannelData[0].data());
    delay.clear();
    // A keepFull ring clears to capacity frames of zeros rather than to empty.
    EXPECT_EQ(8u, delay.mFill);
    EXPECT_EQ(0.0, delay.mChannelData[0].data()[7]);
}

TEST(RealtimeCircBuffer, TailAndHeadAfterSingleAndBlockWrites)
{
    // A contiguous history of 4: after writing 1..6, getTail(0) starts at the oldest of the latest
    // four values and getHead(2) at the newest two.
    TLMRealtimeCircBufferContiguous<double> history(4);
    for (int v = 1; v <= 6; ++v)
        history.write(static_cast<double>(v));
    const double* tail = history.getTail(0);
    EXPECT_EQ((std::vector<double>{3, 4, 5, 6}), std::vector<double>(tail, tail + 4));
    const double* head = history.getHead(2);
    EXPECT_EQ((std::vector<double>{5, 6}), std::vector<double>(head, head + 2));

    // A block that fills the lower half exactly, then single writes: the
    // write position wraps instead of resting past the end of the storage.
    const double block[] = {7, 8};
    history.write(block, 2); // write position was 2 of 4: exactly fills it
    history.write(9.0);
    history.write(10.0);
    tail = history.getTail(0);
    EXPECT_EQ((std::vector<double>{7, 8, 9, 10}), std::vector<double>(tail, tail + 4));

    const double wrapping[] = {11, 12, 13};
    // Three frames written from position 2 cross the end of storage; getTail(1) skips the oldest
    // of the four, leaving 11..13, and getHead(4) starts at 10.
    history.write(wrapping, 3);
    tail = history.getTail(1);
    EXPECT_EQ((std::vector<double>{11, 12, 13}), std::vector<double>(tail, tail + 3));
    head = history.getHead(4);
    EXPECT_EQ((std::vector<double>{10, 11, 12, 13}), std::vector<double>(head, head + 4));

    // After clear, the tail sits at the start of storage and the contents read as zero.
    history.clear();
    EXPECT_EQ(history.mStorage.data(), history.getTail(0));
    EXPECT_EQ(0.0, *history.getHead(1));
}

} // namespace
