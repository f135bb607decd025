// The readings at 44.1 and 48 kHz do not move by a bit unless someone means
// them to. For one fixed programme at each rate this test pins, to the bit:
// - everything the product publishes, block after block: every meter key as
//   a display receives it (the loudness values rounded to 0.1 LU, the RMS,
//   peak and true-peak values, the balance, the summary table, the output
//   the goniometer draws) and the gain to target and balance correction the
//   Apply triggers read;
// - the unrounded readings of both loudness analysers behind them after
//   every block, where a change in the last bit of the weighting or of a
//   window's sum shows at once (the rounded values move only when one
//   crosses a tenth).
// The agreement tests hold the readings within hundredths of a LU of the
// references; this one notices a reordered sum or a filter moved to another
// precision.
//
// The kernel sets do not share all these bits, and nothing promises they
// would: the SSE4.1 and AVX sets publish the same values, but their
// unrounded loudness readings differ in the last bits; the sets with FMA
// (which agree with each other in everything) differ from both in those and
// in the true peak. Each set is pinned on its own, and the test runs every
// set this processor can run, one after another in one process.
//
// The programme is made from integers (no library function), so that it is
// the same on every machine; the product's own readings go through the C
// library's log10 (and its weighting design through sin and cos), so the
// pins are those of Debian 12's C library. After a deliberate change of the readings the
// failure message prints the digests to paste here.

#include "ProductRig.h"

#include "vector/TLMCPUDetect.h"
#include "vector/vTLM.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

using namespace product_test;

// Named, not anonymous: this file shares a unity build with the other
// product tests, which have helpers of the same names.
namespace pinned_readings
{
constexpr unsigned kBlock = 512;

/** Stereo programme of 12 s: a tone over noise with the left channel louder
    (0-4 s), the same 24 dB down (4-7 s), a quarter-rate tone whose samples
    fall 45 degrees off its crests, so that the true peak lies 3 dB above the
    sample peak and over 0 dBTP (7-9 s), then noise below the absolute gate
    (9-12 s). The tone is two parabolas per period (sine-like, from a 32-bit
    phase), the noise a 32-bit xorshift. */
Signal programme(double fs)
{
    const size_t frames = static_cast<size_t>(12.0 * fs);
    Signal s(2, std::vector<float>(frames));
    std::uint32_t state = 0x9E3779B9u;
    auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(static_cast<std::int32_t>(state)) * 0x1p-31f;
    };
    const auto step = static_cast<std::uint32_t>(997ull * (1ull << 32) / static_cast<std::uint64_t>(fs));
    std::uint32_t phase = 0;
    for (size_t i = 0; i < frames; ++i, phase += step)
    {
        const float p = static_cast<float>(static_cast<std::int32_t>(phase)) * 0x1p-31f; // [-1, 1)
        const float tone = 4.0f * p * (1.0f - std::fabs(p));
        const float n0 = noise(), n1 = noise();
        const double t = static_cast<double>(i) / fs;
        if (t < 4.0)
        {
            s[0][i] = 0.25f * tone + 0.1f * n0;
            s[1][i] = 0.12f * tone + 0.05f * n1;
        }
        else if (t < 7.0)
        {
            s[0][i] = 0.0158f * tone + 0.0063f * n0;
            s[1][i] = 0.0076f * tone + 0.0032f * n1;
        }
        else if (t < 9.0)
        {
            const float crest = (i / 2) % 2 == 0 ? 0.85f : -0.85f;
            s[0][i] = crest;
            s[1][i] = 0.5f * crest + 0.05f * n1;
        }
        else
        {
            s[0][i] = 1.0e-5f * n0;
            s[1][i] = 1.0e-5f * n1;
        }
    }
    return s;
}

/** FNV-1a over the bits of what it is given, in order. */
struct Digest
{
    std::uint64_t value = 0xcbf29ce484222325ull;

    void bytes(const void* data, size_t size)
    {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ b[i]) * 0x100000001b3ull;
    }
    void key(int id, int sub)
    {
        const std::int32_t k[] = {id, sub};
        bytes(k, sizeof k);
    }
    void floats(const float* v, size_t n) { bytes(v, n * sizeof(float)); }
};

struct Digests
{
    std::uint64_t published = 0; ///< every value the product published, in order
    std::uint64_t readings = 0;  ///< both analysers' unrounded readings after every block
};

/** Runs the programme in 512-frame blocks, with every key a display
    registers drained after every block; the trim glides down from 6 s, so
    that the two analysers part (the long-term one weights the trimmed
    block). */
Digests publishAll(double fs)
{
    using namespace SharedMeterTypes;
    Rig rig(kBlock, fs);
    Digest published, readings;
    MeterMessaging& meters = *rig.dsp->mMeterMessaging;
    for (auto [id, sub] : {std::pair{1, 0}, {1, 1}, {3, 0}, {5, 2}, {6, 0}})
        meters.AddMeterSink<DataPoint<float>>(id, sub, [&published, id = id, sub = sub](const MeterData& d) {
            published.key(id, sub);
            published.floats(&static_cast<const DataPoint<float>&>(d).mValue, 1);
        });
    for (auto [id, sub, length] :
         {std::tuple{2, 0, 3}, {4, 0, 4}, {5, 1, 2}, {8, 0, 2}, {10, 0, 3}, {12, 0, 2}, {13, 0, 18}})
        meters.AddMeterSink<DataArray<float>>(
            id, sub,
            [&published, id = id, sub = sub](const MeterData& d) {
                const auto& a = static_cast<const DataArray<float>&>(d);
                published.key(id, sub);
                published.floats(a.mValues.data(), a.mCount);
            },
            length);
    for (int id : {5, 11})
        meters.AddMeterSink<TLMAudioBufferMeter<float>>(
            id, 0,
            [&published, id](const MeterData& d) {
                const auto& m = static_cast<const TLMAudioBufferMeter<float>&>(d);
                published.key(id, 0);
                for (unsigned c = 0; c < m.mBuffer->mNumChannels; ++c)
                    published.floats(m.mBuffer->mChannels[c], m.mFrames);
            },
            2u, kBlock);

    rig.set(P::MeasurementWindow, 2.0f); // long term: the gain to target of the integrated loudness
    rig.set(P::BalanceWindow, 1.0f);
    rig.set(P::AdvPage, 1.0f); // the summary table goes out too
    unsigned blocks = 0;
    rig.afterBlock = [&] {
        meters.Drain();
        for (const TLMBS1770::Analyzer<float>* a : {&rig.dsp->mAnalyzerShortTerm, &rig.dsp->mAnalyzerLongTerm})
            for (int type = 0; type < TLMBS1770::AllTypes; ++type)
            {
                const double raw = a->rawValue(static_cast<TLMBS1770::AnalysisTypes>(type));
                readings.bytes(&raw, sizeof raw);
            }
        if (++blocks == static_cast<unsigned>(6.0 * fs) / kBlock)
            rig.set(P::TrimGain, -3.0f);
    };
    rig.run(programme(fs));
    TLM0029DSP::GainToTarget::Record gain{};
    TLM0029DSP::BalanceCorrection::Record balance{};
    EXPECT_TRUE(rig.dsp->mGainToTarget.read(gain));
    EXPECT_TRUE(rig.dsp->mBalanceCorrection.read(balance));
    published.floats(gain.data(), gain.size());
    published.floats(balance.data(), balance.size());
    return {published.value, readings.value};
}

struct KernelSet
{
    const char* name;
    int level;
    bool fma;
};

constexpr KernelSet kKernelSets[] = {
    {"sse41", 5, false}, {"avx", 7, false}, {"avxfma", 7, true}, {"avx2fma", 8, true}, {"avx512f", 9, true}};

struct Pinned
{
    double fs;
    const char* set;
    Digests digests;
};

// The pinned runs.
constexpr Pinned kPinned[] = {
    {44100.0, "sse41", {0x54cd7b6c43450ef0ull, 0xf81aa3bc71c9d142ull}},
    {44100.0, "avx", {0x54cd7b6c43450ef0ull, 0x9039d79e0e5ca954ull}},
    {44100.0, "avxfma", {0xdad19a51350193ceull, 0x3985cfb81b664aa0ull}},
    {44100.0, "avx2fma", {0xdad19a51350193ceull, 0x3985cfb81b664aa0ull}},
    {44100.0, "avx512f", {0xdad19a51350193ceull, 0x3985cfb81b664aa0ull}},
    {48000.0, "sse41", {0xc87c7cefe4deff27ull, 0x9768ec2e0e8af1a1ull}},
    {48000.0, "avx", {0xc87c7cefe4deff27ull, 0x798d85c310dfba75ull}},
    {48000.0, "avxfma", {0x1729dc6a4a8bdcb9ull, 0x74021dca9289d349ull}},
    {48000.0, "avx2fma", {0x1729dc6a4a8bdcb9ull, 0x74021dca9289d349ull}},
    {48000.0, "avx512f", {0x1729dc6a4a8bdcb9ull, 0x74021dca9289d349ull}},
};

std::string hex(std::uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(v));
    return text;
}
} // namespace pinned_readings

TEST(ProductPinnedReadings, EveryValuePublishedAt44And48kHzKeepsItsBits)
{
    using namespace pinned_readings;
    const bool fmaHere = TLMCPUDetect::hasFMA(TLMCPUDetect::processor());
    int runs = 0;
    for (const Pinned& pinned : kPinned)
    {
        const KernelSet* set = nullptr;
        for (const KernelSet& s : kKernelSets)
            if (std::strcmp(s.name, pinned.set) == 0)
                set = &s;
        ASSERT_NE(set, nullptr) << pinned.set;
        if ((set->fma && !fmaHere) || !vTLM_vSSETestInit(set->level, set->fma))
        {
            std::printf("%s: this processor cannot run it\n", set->name);
            continue;
        }
        const Digests now = publishAll(pinned.fs);
        ++runs;
        EXPECT_TRUE(now.published == pinned.digests.published && now.readings == pinned.digests.readings)
            << static_cast<int>(pinned.fs) << " Hz with the " << set->name << " kernels: "
            << (now.published != pinned.digests.published ? "published values changed; " : "")
            << (now.readings != pinned.digests.readings ? "unrounded readings changed; " : "") << "now {"
            << hex(now.published) << ", " << hex(now.readings) << "}";
    }
    vTLM_wrapperReset();
    EXPECT_GT(runs, 0);
}
