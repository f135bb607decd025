// FIR design, FFT convolution and the multichannel biquad block.
#include "common/TestCounters.h"

#include "dsp/TLMBiquadM.h"
#include "dsp/TLMConv.h"
#include "dsp/TLMFR2FIR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{

// Seeded Mersenne Twister, so a seed always regenerates the same samples, and the reference and
// tested paths can be fed identical copies.
std::vector<float> noise(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = d(rng);
    return x;
}

// out[k] = sum h[m] in[k + hLength - 1 - m], in double.
std::vector<double> naiveValidConvolution(const std::vector<float>& in, const std::vector<float>& h, unsigned count)
{
    std::vector<double> out(count);
    // Only full-overlap outputs: out[k] reads in[k] through in[k + hLength - 1], so count outputs
    // need count + hLength - 1 inputs. Summing in double gives a more precise reference for the
    // float paths.
    for (unsigned k = 0; k < count; ++k)
        for (std::size_t m = 0; m < h.size(); ++m)
            out[k] += static_cast<double>(h[m]) * in[k + h.size() - 1 - m];
    return out;
}

// Both paths of one convolver against the naive sum for every count given.
void checkConvolver(TLMConv<float>& conv, const std::vector<float>& h, const std::vector<unsigned>& counts)
{
    const unsigned maxCount = *std::max_element(counts.begin(), counts.end());
    // maxCount + h.size() samples cover every input that the longest count reads.
    const auto in = noise(maxCount + h.size(), 17);
    for (const bool fft : {false, true})
    {
        SCOPED_TRACE(fft ? "FFT overlap-add" : "direct");
        // An mDirectBelow of 0 sends every count to the FFT path, and the maximum sends every
        // count to the direct path, so each path is checked over all counts.
        conv.mDirectBelow = fft ? 0u : std::numeric_limits<unsigned>::max();
        for (unsigned count : counts)
        {
            // The extra entry holds the sentinel 99, which must survive to show that process
            // writes exactly count outputs.
            std::vector<float> out(count + 1, 99.0f);
            // Every call starts from the same input pointer and is checked against the naive sum
            // of that input alone, so nothing from an earlier call may enter the result.
            conv.process(in.data(), out.data(), count);
            const auto expected = naiveValidConvolution(in, h, count);
            for (unsigned k = 0; k < count; ++k)
                ASSERT_NEAR(expected[k], out[k], 2e-5 * std::sqrt(static_cast<double>(h.size())))
                    << "count " << count << " output " << k;
            ASSERT_EQ(99.0f, out[count]) << "exactly count outputs, count " << count;
        }
    }
}

TEST(Conv, DirectAndFFTPathsAgreeWithANaiveConvolutionForOneToThreeSegments)
{
    for (unsigned hLength : {20u, 32u, 1u, 7u})
    {
        SCOPED_TRACE(hLength);
        TLMConv<float> conv(20); // N = 64, L = 32
        ASSERT_EQ(64u, conv.mFftSize);
        const auto h = noise(hLength, 3 + hLength);
        ASSERT_TRUE(conv.setH(h.data(), hLength, false));
        // mZeroLead is the 32-sample segment minus the taps: 20 taps give 12, and one tap gives
        // 31.
        EXPECT_EQ(32u - hLength, conv.mZeroLead);
        std::vector<unsigned> counts;
        // Counts from 1 to 96 span one, two and three 32-sample segments, including each boundary.
        for (unsigned c = 1; c <= 3 * 32; ++c)
            counts.push_back(c);
        checkConvolver(conv, h, counts);
    }
}

TEST(Conv, ResponseOfThreeHundredEightyFiveTaps)
{
    // 385 taps get a 1024-point transform with 512-sample segments, and 512 - 385 = 127 is the
    // zero lead expected below.
    TLMConv<float> conv(385);
    EXPECT_EQ(1024u, conv.mFftSize);
    EXPECT_EQ(512u, conv.mSegment);
    auto h = noise(385, 5);
    // Given time-reversed, the same filter.
    std::vector<float> reversed(h.rbegin(), h.rend());
    // The true flag marks the taps as time-reversed, so the reversed copy must filter exactly as h
    // does.
    ASSERT_TRUE(conv.setH(reversed.data(), 385, true));
    EXPECT_EQ(127u, conv.mZeroLead);
    EXPECT_EQ(471u, conv.mDirectBelow);
    // The counts straddle the 512-sample segment boundary and reach three segments at 1536.
    checkConvolver(conv, h, {1, 2, 511, 512, 513, 1000, 1536});
}

TEST(Conv, TheSmallestConvolversStillWork)
{
    for (unsigned length : {0u, 1u, 2u})
    {
        SCOPED_TRACE(length);
        // Lengths of 0 to 2 must still give a transform of at least two points; the response is
        // made as long as the segment the convolver reports.
        TLMConv<float> conv(length);
        EXPECT_GE(conv.mFftSize, 2u);
        const auto h = noise(conv.mSegment, 4);
        ASSERT_TRUE(conv.setH(h.data(), conv.mSegment, false));
        checkConvolver(conv, h, {1, 2, 3, 7});
    }
}

TEST(Conv, AResponseLongerThanTheConvolverIsRefused)
{
    TLMConv<float> conv(20);
    const auto h = noise(5, 1);
    ASSERT_TRUE(conv.setH(h.data(), 5, false));
    const auto longer = noise(33, 2);
    // 33 taps exceed the 32-sample segment of this convolver. The refusal keeps the 5-tap
    // response, which must still filter correctly on both paths.
    EXPECT_FALSE(conv.setH(longer.data(), 33, false));
    EXPECT_EQ(5u, conv.mHLength);
    checkConvolver(conv, h, {1, 40, 70});
}

TEST(FR2FIR, FlatMagnitudeGivesAUnitTapAtTheCentreOrTheStart)
{
    struct Case
    {
        bool linearPhase, inDb;
        double magnitude;
        unsigned tap;
    };
    // A flat magnitude of 1, or 0 dB, is a pure delay: linear phase puts the unit tap at the
    // centre, N/2 = 32, and minimum phase puts it at tap 0.
    for (const Case c : {Case{true, false, 1.0, 32}, Case{true, true, 0.0, 32}, Case{false, false, 1.0, 0},
                         Case{false, true, 0.0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "linear " << c.linearPhase << " dB " << c.inDb);
        // A request of 50 gives a 64-point design, as asserted on the next line.
        TLMFR2FIR<double> design(nullptr, 50, c.linearPhase); // N = 64
        ASSERT_EQ(64u, design.mFftSize);
        std::vector<double> taps(64);
        for (int pass = 0; pass < 2; ++pass) // a second design gives the same taps
        {
            // mRe is refilled with the 32 bins of the half spectrum before each pass, and the
            // second pass must produce the same taps as the first.
            for (unsigned k = 0; k < 32; ++k)
                design.mRe.data()[k] = c.magnitude;
            design.calc(taps.data(), c.inDb);
            for (unsigned i = 0; i < 64; ++i)
                ASSERT_NEAR(i == c.tap ? 1.0 : 0.0, taps[i], 1e-12) << "pass " << pass << " tap " << i;
        }
    }
}

// |H| of taps at bin k of an N-point transform.
double magnitudeAt(const std::vector<double>& taps, unsigned k)
{
    // Direct DFT of the taps at bin k, with N taken as the tap count.
    std::complex<double> sum;
    for (std::size_t m = 0; m < taps.size(); ++m)
        sum += taps[m] * std::polar(1.0, -2.0 * 3.141592653589793 * k * m / taps.size());
    return std::abs(sum);
}

TEST(FR2FIR, DesignsFollowTheRequestedMagnitude)
{
    const unsigned N = 256;
    // The magnitude of the minimum-phase filter 1 + 0.5 z^-1.
    auto magnitude = [](unsigned k) {
        // 1 + 0.5 z^-1 has its zero at -0.5, inside the unit circle, so this is the magnitude of a
        // minimum-phase filter whose taps are exactly 1 and 0.5.
        return std::abs(1.0 + 0.5 * std::polar(1.0, -2.0 * 3.141592653589793 * k / 256.0));
    };

    TLMFR2FIR<double> minimum(nullptr, N, false);
    for (unsigned k = 0; k < N / 2; ++k)
        minimum.mRe.data()[k] = magnitude(k);
    std::vector<double> taps(N);
    minimum.calc(taps.data(), false);
    // The minimum-phase design gets only the magnitude, yet it must recover those two taps to 1e-3
    // and leave every other tap near zero.
    EXPECT_NEAR(1.0, taps[0], 1e-3);
    EXPECT_NEAR(0.5, taps[1], 1e-3);
    for (unsigned i = 2; i < N; ++i)
        ASSERT_NEAR(0.0, taps[i], 1e-3) << i;

    TLMFR2FIR<double> linear(nullptr, N, true);
    // The same magnitude in dB, matching the true inDb passed to calc.
    for (unsigned k = 0; k < N / 2; ++k)
        linear.mRe.data()[k] = 20.0 * std::log10(magnitude(k));
    linear.calc(taps.data(), true);
    // Linear-phase taps mirror about N/2 = 128, and their magnitude at the sampled bins must match
    // the request to 1e-9.
    for (unsigned i = 1; i < N / 2; ++i)
        ASSERT_NEAR(taps[N / 2 + i], taps[N / 2 - i], 1e-12) << "symmetric about the centre";
    for (unsigned k : {0u, 10u, 64u, 127u})
        EXPECT_NEAR(magnitude(k), magnitudeAt(taps, k), 1e-9) << k;
}

// Stable sections at 48 kHz: two low-passes and a high-pass.
struct Row
{
    double b0, b1, b2, a1, a2;
};
Row lowPass(double hz)
{
    // Second-order low-pass with alpha = sin(w) / 1.4, that is Q = 0.7; at 1000 Hz, w =
    // 2π·1000/48000 ≈ 0.131. Each coefficient is divided by a0, so the leading denominator term is
    // 1.
    const double w = 2 * 3.141592653589793 * hz / 48000.0, cw = std::cos(w), alpha = std::sin(w) / 1.4;
    const double a0 = 1 + alpha;
    return {(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
}

void setRows(TLMBiquadM<float>& block, unsigned channel, const std::vector<Row>& rows)
{
    // Writes one stage of one channel per row. Stages beyond the rows are not touched, so a
    // channel given no rows stays without any.
    for (unsigned s = 0; s < rows.size(); ++s)
        block.setStage(channel, s, rows[s].b0, rows[s].b1, rows[s].b2, rows[s].a1, rows[s].a2);
}

// A reference cascade for the same rows, filtering in the same block sizes.
struct Reference
{
    // Flattens each row to five values in the order b0, b1, b2, a1, a2 for the vectorised cascade
    // used as the reference.
    explicit Reference(const std::vector<Row>& rows) : cascade(static_cast<unsigned>(rows.size()))
    {
        std::vector<double> flat;
        for (const auto& r : rows)
            flat.insert(flat.end(), {r.b0, r.b1, r.b2, r.a1, r.a2});
        cascade.setCoefficients(static_cast<unsigned>(rows.size()), flat.data());
    }
    void process(float* x, unsigned n) { cascade.process(x, n); }
    vTLM_biquad::Vectorized<float> cascade;
};

TEST(BiquadM, RowsAreInstalledAtTheNextBlockAndRestartTheFilter)
{
    // Two channels of two stages, blocks of up to 256 samples, and no easing.
    TLMBiquadM<float> block(2, 2, 256, 48000.0, false);
    auto x = noise(256, 1), untouched = x;
    // With no rows set, the block passes its input through unchanged.
    block.processChannel(0, x.data(), 256);
    EXPECT_EQ(untouched, x) << "nothing written: pass-through";

    const std::vector<Row> first = {lowPass(1000), lowPass(3000)};
    const std::vector<Row> second = {lowPass(200), lowPass(500)};
    setRows(block, 0, first);
    Reference a(first);
    for (int b = 0; b < 4; ++b)
    {
        auto in = noise(256, 10 + b), ref = in;
        block.processChannel(0, in.data(), 256);
        a.process(ref.data(), 256);
        // The comparison is bitwise: the block must compute exactly what the reference cascade
        // computes for the same block sizes.
        ASSERT_EQ(ref, in) << "block " << b;
    }
    auto other = noise(256, 3), otherRef = other;
    block.processChannel(1, other.data(), 256);
    EXPECT_EQ(otherRef, other) << "channel 1 has no rows yet";

    // New rows into the running channel: the next block starts at rest.
    setRows(block, 0, second);
    // A reference that starts at rest is what the block must match after rows change on a running
    // channel.
    Reference b(second);
    auto in = noise(256, 20), ref = in;
    block.processChannel(0, in.data(), 256);
    b.process(ref.data(), 256);
    EXPECT_EQ(ref, in);

    // After clearDelays the block matches another reference that starts at rest, so the clear
    // discards the state built since the change.
    block.clearDelays();
    Reference fresh(second);
    in = noise(256, 21);
    ref = in;
    block.processChannel(0, in.data(), 256);
    fresh.process(ref.data(), 256);
    EXPECT_EQ(ref, in);

    block.setStage(2, 0, 1, 0, 0, 0, 0); // no such channel
    block.setStage(0, 2, 1, 0, 0, 0, 0); // no such stage
    // The test only requires these out-of-range channel and stage calls to return.
    block.processChannel(5, in.data(), 256);
}

TEST(BiquadM, EasedChangesCrossFadeOverOneHundredFiftyMilliseconds)
{
    const unsigned n = 480; // 7200 samples of fade = 15 blocks
    TLMBiquadM<float> block(1, 1, n, 48000.0, true);
    const std::vector<Row> first = {lowPass(500)};
    const std::vector<Row> second = {lowPass(4000)};
    setRows(block, 0, first);
    Reference a(first);

    // The first rows take effect at once, without a fade.
    for (int b = 0; b < 3; ++b)
    {
        auto in = noise(n, 30 + b), ref = in;
        block.processChannel(0, in.data(), n);
        a.process(ref.data(), n);
        ASSERT_EQ(ref, in) << "block " << b;
    }

    setRows(block, 0, second);
    Reference b(second); // starts at rest with the change
    std::size_t sample = 0;
    for (int k = 0; k < 16; ++k) // the fade, then one block at its end
    {
        if (k == 3)
            setRows(block, 0, first); // waits for the running fade to end
        auto in = noise(n, 40 + k), old = in, incoming = in;
        block.processChannel(0, in.data(), n);
        a.process(old.data(), n);
        b.process(incoming.data(), n);
        for (unsigned i = 0; i < n; ++i, ++sample)
        {
            // The expected output blends the old and incoming cascades by 3t² - 2t³ with t =
            // (sample + 1) / 7200, held at 1 once the fade ends; sample 3599 gives t = 0.5 and an
            // even mix. The rows set at k == 3 leave this law unchanged.
            const double t = std::min(1.0, (sample + 1) / 7200.0), law = 3 * t * t - 2 * t * t * t;
            ASSERT_NEAR(old[i] + law * (incoming[i] - old[i]), in[i], 2e-5) << "sample " << sample;
        }
    }
    // At the end of the fade, easing is over but the change made at k == 3 is still pending.
    EXPECT_FALSE(block.mChannels[0]->mFade->isEasing());
    EXPECT_TRUE(block.mChannels[0]->mCoefficientsChanged);

    // The incoming cascade has taken over with its memory; the waiting change
    // starts its own fade in the next block.
    auto in = noise(n, 60), ref = in;
    block.processChannel(0, in.data(), n);
    b.process(ref.data(), n);
    EXPECT_NEAR(ref[0], in[0], 1e-6);
    // The handover block has already started the fade for the waiting change.
    EXPECT_TRUE(block.mChannels[0]->mFade->isEasing());
}

// Two channels filtered in one call must give, to the bit, what each
// channel gives alone: through the engine side by side, and on every path
// that cannot pair (a channel without rows, different stage counts, eased
// blocks, rows written between blocks).
TEST(BiquadM, ChannelPairsFilterExactlyAsEachChannelAlone)
{
    struct Case
    {
        const char* what;
        std::vector<Row> left, right;
        bool eased;
    };
    const std::vector<Case> cases = {
        {"two stages each", {lowPass(1000), lowPass(3000)}, {lowPass(200), lowPass(9000)}, false},
        {"right without rows", {lowPass(1000), lowPass(3000)}, {}, false},
        {"one stage against two", {lowPass(700)}, {lowPass(200), lowPass(9000)}, false},
        {"eased", {lowPass(1000), lowPass(3000)}, {lowPass(200), lowPass(9000)}, true},
    };
    for (const Case& c : cases)
    {
        // Both blocks get the same rows, so any difference can only come from filtering two
        // channels in one call.
        TLMBiquadM<float> paired(2, 2, 512, 48000.0, c.eased), alone(2, 2, 512, 48000.0, c.eased);
        for (TLMBiquadM<float>* m : {&paired, &alone})
        {
            setRows(*m, 0, c.left);
            setRows(*m, 1, c.right);
        }
        unsigned seed = 100;
        // The sizes mix full, tiny and odd block lengths; the rows written before the 300-sample
        // block restart channel 0 in both blocks.
        for (unsigned n : {512u, 1u, 7u, 9u, 300u, 512u})
        {
            if (n == 300u) // new rows between blocks restart both filters
                for (TLMBiquadM<float>* m : {&paired, &alone})
                    setRows(*m, 0, c.right.empty() ? c.left : c.right);
            // Seeds advance on every call so each block and channel gets new noise; l1 and r1 are
            // the copies for the one-channel path.
            auto l = noise(n, seed++), r = noise(n, seed++), l1 = l, r1 = r;
            paired.processChannels(0, l.data(), 1, r.data(), n);
            alone.processChannel(0, l1.data(), n);
            alone.processChannel(1, r1.data(), n);
            ASSERT_EQ(l1, l) << c.what << ", block of " << n;
            ASSERT_EQ(r1, r) << c.what << ", block of " << n;
        }
    }
}

TEST(FilterBlocks, RunWithoutAllocatingOnceBuilt)
{
    TLMConv<float> conv(64);
    const auto h = noise(64, 1);
    conv.setH(h.data(), 64, false);
    const auto in = noise(600, 2);
    std::vector<float> out(600);
    TLMBiquadM<float> eased(2, 2, 128, 48000.0, true);
    TLMBiquadM<float> plain(2, 2, 128, 48000.0, false);
    TLMFR2FIR<double> design(nullptr, 64, false);
    std::vector<double> taps(64);
    auto block = noise(128, 3);
    auto right = noise(128, 4);
    std::vector<std::vector<Row>> rows;
    // The row sets are built before the scope, so their vectors fall outside the allocation count.
    for (int b = 0; b < 4; ++b)
        rows.push_back({lowPass(300.0 + 1000 * b), lowPass(2000)});

    // The test expects the allocation counter to be unchanged after everything in the audio-thread
    // scope runs, including row changes and a FIR design.
    const long before = tlm_test::audioThreadAllocations();
    {
        tlm_test::AudioThreadScope audio;
        conv.process(in.data(), out.data(), 10);  // direct
        conv.process(in.data(), out.data(), 500); // FFT
        for (int b = 0; b < 40; ++b)
        {
            // Every tenth block both channels get new rows, starting fades while the blocks
            // alternate between channels 0 and 1; b / 10 picks row sets 0 to 3.
            if (b % 10 == 0)
                for (unsigned c = 0; c < 2; ++c)
                    setRows(eased, c, rows[b / 10]);
            eased.processChannel(b % 2, block.data(), 128);
        }
        for (int b = 0; b < 4; ++b)
        {
            for (unsigned c = 0; c < 2; ++c)
                setRows(plain, c, rows[b]);
            plain.processChannels(0, block.data(), 1, right.data(), 128); // side by side
        }
        // The FIR design also runs inside the scope, on a magnitude rising from 1.0 to 1.31.
        for (unsigned k = 0; k < 32; ++k)
            design.mRe.data()[k] = 1.0 + k * 0.01;
        design.calc(taps.data(), false);
    }
    EXPECT_EQ(before, tlm_test::audioThreadAllocations());
}

} // namespace
