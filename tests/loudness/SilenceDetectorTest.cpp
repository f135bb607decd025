#include "LoudnessTestSignals.h"

#include "dsp/TLM0029SilenceDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
struct Call
{
    unsigned frames;
    bool silent;
    const double* start;
};

struct Fixture
{
    explicit Fixture(unsigned maxBlock = 48000 * 3) : detector(maxBlock, 48000.0, 2)
    {
        detector.setThreshold(-192.66, 1.0);
        detector.setCallback([this](TLMAudioBuffer<double>& segment, unsigned frames, bool silent) {
            calls.push_back({frames, silent, segment.mChannels[0]});
        });
    }
    void run(std::vector<double>& left, std::vector<double>& right)
    {
        testsignals::View view(2);
        view.buffer.mChannels = {left.data(), right.data()};
        calls.clear();
        detector.process(view.buffer, static_cast<unsigned>(left.size()));
    }
    TLM0029SilenceDetector detector;
    std::vector<Call> calls;
};
} // namespace

TEST(SilenceDetector, HoldBeforeFallingAndInstantRise)
{
    Fixture f;
    EXPECT_EQ(f.detector.holdCount(0), 48001u);
    EXPECT_EQ(f.detector.holdCount(1), 1u);
    EXPECT_NEAR(f.detector.threshold(), 2.3280912576650128e-10, 1e-22);

    // Signal, then zeros: "above" for 48000 more samples, "below" from the
    // 48001st zero on.
    std::vector<double> left(100 + 60000, 0.0), right(left.size(), 0.0);
    for (int i = 0; i < 100; ++i)
        left[i] = 0.5;
    f.run(left, right);
    // The block's leading "below" segment is empty and not handed over.
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_FALSE(f.calls[0].silent);
    EXPECT_EQ(f.calls[0].frames, 100u + 48000u);
    EXPECT_TRUE(f.calls[1].silent);
    EXPECT_EQ(f.calls[1].start, left.data() + 100 + 48000);
    EXPECT_EQ(f.calls[1].frames, 60000u - 48000u);
    EXPECT_EQ(f.detector.state(), 0u);

    // A single sample above the threshold on the right turns it "above" at once.
    std::vector<double> l2(1000, 0.0), r2(1000, 0.0);
    r2[500] = 1e-9;
    f.run(l2, r2);
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_TRUE(f.calls[0].silent);
    EXPECT_EQ(f.calls[0].frames, 500u);
    EXPECT_FALSE(f.calls[1].silent);
    EXPECT_EQ(f.calls[1].frames, 500u);
}

TEST(SilenceDetector, DisabledHandsOverTheWholeBlock)
{
    Fixture f;
    f.detector.setEnabled(false);
    std::vector<double> left(512, 0.0), right(512, 0.0);
    f.run(left, right);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_FALSE(f.calls[0].silent);
    EXPECT_EQ(f.calls[0].frames, 512u);
}

TEST(SilenceDetector, ShortHoldAlternatingSamplesNeverAllocates)
{
    // Hold 0: every sample may start a segment; the reservation covers it.
    TLM0029SilenceDetector d(64, 48000.0, 1);
    d.setThreshold(-20.0, 0.0);
    unsigned segments = 0;
    d.setCallback([&](TLMAudioBuffer<double>&, unsigned, bool) { ++segments; });
    std::vector<double> x(64);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i % 2) ? 1.0 : 0.0;
    testsignals::View view(x.data(), 64);
    const size_t capacity = d.segments().capacity();
    d.process(view.buffer, 64);
    EXPECT_EQ(segments, 64u);
    EXPECT_EQ(d.segments().capacity(), capacity);
}

TEST(SilenceDetector, AFrameIsAboveWhenAnyChannelIsAbove)
{
    // Hold 0 and a threshold of -20 dB (0.1), already "above": each frame
    // that no channel holds above the threshold (NaN is not above) makes a
    // one-frame "below" segment. 37 frames run through the vector scans and
    // their tails.
    constexpr unsigned kFrames = 37;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* what;
        double left, right;       // every frame
        double left20, right20;   // frame 20
        unsigned segments;        // handed over
    };
    const Row rows[] = {
        {"left always above", 0.5, 0.0, 0.5, 0.0, 1},
        {"channels take turns", 0.5, 0.0, 0.0, 0.5, 1},
        {"NaN left, right below", 0.5, 0.0, kNaN, 0.0, 3},
        {"NaN left, right always above", 0.5, 0.5, kNaN, 0.5, 1},
        {"both at the threshold", 0.5, 0.5, 0.1, -0.1, 3},
    };
    for (const Row& row : rows)
    {
        Fixture f;
        f.detector.setThreshold(-20.0, 0.0);
        std::vector<double> left(kFrames, 0.5), right(kFrames, 0.5);
        f.run(left, right);
        ASSERT_EQ(f.detector.state(), 1u);

        std::fill(left.begin(), left.end(), row.left);
        std::fill(right.begin(), right.end(), row.right);
        left[20] = row.left20;
        right[20] = row.right20;
        f.run(left, right);
        ASSERT_EQ(f.calls.size(), row.segments) << row.what;
        if (row.segments == 3)
        {
            EXPECT_EQ(f.calls[0].frames, 20u) << row.what;
            EXPECT_TRUE(f.calls[1].silent) << row.what;
            EXPECT_EQ(f.calls[1].frames, 1u) << row.what;
            EXPECT_EQ(f.calls[2].frames, kFrames - 21) << row.what;
        }
        else
            EXPECT_FALSE(f.calls[0].silent) << row.what;
    }
}

TEST(SilenceDetector, ABlockAboveRestartsTheHold)
{
    // Zeros start the hold; a block above every frame ends it, so the next
    // zeros wait the whole hold again (48001 samples at 48 kHz and 1 s).
    Fixture f;
    std::vector<double> signal(512, 0.25), zeros(40000, 0.0);
    f.run(signal, signal);
    f.run(zeros, zeros);
    f.run(signal, zeros);
    std::vector<double> more(60000, 0.0);
    f.run(more, more);
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_FALSE(f.calls[0].silent);
    EXPECT_EQ(f.calls[0].frames, 48000u);
    EXPECT_TRUE(f.calls[1].silent);
    EXPECT_EQ(f.calls[1].frames, 12000u);
}

TEST(SilenceDetector, HowTheHostSplitsTheBlocksChangesNoFrame)
{
    // Hold 480 frames (10 ms), threshold -20 dB (0.1). Bursts on either
    // channel, gaps shorter and longer than the hold, quiet noise below the
    // threshold and NaN (never above): each frame must read the same
    // whether the blocks are single frames or long.
    constexpr unsigned kFrames = 12000;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> left(kFrames, 0.0), right(kFrames, 0.0);
    struct Span
    {
        unsigned from, to;
        double left, right;
    };
    const Span spans[] = {{0, 300, 0.5, 0.0},       {300, 700, 0.05, -0.05}, {700, 720, 0.0, 0.3},
                          {720, 1300, 0.0, 0.0},    {1300, 1301, 0.2, 0.0},  {1301, 1781, kNaN, 0.01},
                          {1781, 1782, 0.0, -0.2},  {1782, 3000, 0.0, 0.0},  {3000, 5000, 0.4, 0.4},
                          {5000, 5479, 0.0, 0.0},   {5479, 5480, 0.0, 0.11}, {5480, 9000, 0.09, 0.0},
                          {9000, 9100, 0.5, kNaN},  {9100, 12000, 0.0, 0.0}};
    for (const Span& s : spans)
        for (unsigned i = s.from; i < s.to; ++i)
        {
            left[i] = s.left;
            right[i] = s.right;
        }

    auto frameStates = [&](unsigned block) {
        Fixture f;
        f.detector.setThreshold(-20.0, 0.01);
        std::vector<bool> silent;
        for (unsigned start = 0; start < kFrames; start += block)
        {
            const unsigned n = std::min(block, kFrames - start);
            std::vector<double> l(left.begin() + start, left.begin() + start + n);
            std::vector<double> r(right.begin() + start, right.begin() + start + n);
            f.run(l, r);
            for (const Call& call : f.calls)
                silent.insert(silent.end(), call.frames, call.silent);
        }
        return silent;
    };
    const std::vector<bool> reference = frameStates(1);
    ASSERT_EQ(reference.size(), kFrames);
    // The fall comes 480 frames after the last frame above, not before.
    EXPECT_FALSE(reference[720 + 479]);
    EXPECT_TRUE(reference[720 + 480]);
    EXPECT_FALSE(reference[1782 + 479]);
    EXPECT_TRUE(reference[1782 + 480]);
    EXPECT_FALSE(reference[5480 + 479]);
    EXPECT_TRUE(reference[5480 + 480]);
    for (const unsigned block : {2u, 7u, 64u, 479u, 480u, 481u, 512u, 4096u, kFrames})
        EXPECT_EQ(frameStates(block), reference) << block;
}
