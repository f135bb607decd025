// The plug-in's audio path through our VST2 host: loudness and true-peak
// correction with the Apply triggers on EBU Tech 3341 signals, checked with
// the independent reference meter of the loudness tests, and on bass at
// every session rate, checked with libebur128; channel operations and
// bypass; and the audio thread's freedom from heap and locks.

#include "common/TestCounters.h"
#include "VstPlugin.h"

#include "loudness/ReferenceMeter.h"
#include "TLM0029ParameterConversions.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Signal = std::vector<std::vector<double>>;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** One section of a stepped stereo sine: peak level in dBFS and duration. */
struct Section
{
    double dbfs;
    double seconds;
};

/** A stereo sine of freq Hz through the sections (phase continuous). With
    fadeSeconds > 0 it starts and ends with raised-cosine fades of that
    length, so that no switching transient rises above the sine's own peak. */
Signal steppedSine(double freq, const std::vector<Section>& sections, double phaseDeg = 0.0,
                   double fadeSeconds = 0.0)
{
    Signal s(2);
    double t = 0.0;
    for (const Section& section : sections)
    {
        const double gain = std::pow(10.0, section.dbfs / 20.0);
        const auto frames = static_cast<size_t>(std::llround(section.seconds * kRate));
        for (size_t i = 0; i < frames; ++i, t += 1.0)
        {
            const double v = gain * std::sin(2.0 * kPi * freq * t / kRate + phaseDeg * kPi / 180.0);
            s[0].push_back(v);
            s[1].push_back(v);
        }
    }
    const auto fade = static_cast<size_t>(fadeSeconds * kRate);
    for (size_t i = 0; i < fade && 2 * i < s[0].size(); ++i)
    {
        const double g = 0.5 - 0.5 * std::cos(kPi * (i + 0.5) / fade);
        for (auto& channel : s)
        {
            channel[i] *= g;
            channel[channel.size() - 1 - i] *= g;
        }
    }
    return s;
}

/** Stereo pink noise low-passed at 30 Hz, seconds long at fs, the same
    spectrum at every rate: white noise through one-pole low-passes at corners
    from 1 Hz to 256 Hz an octave apart, each band weighted by the inverse of
    its corner so that their sum falls 3 dB per octave in between, then a
    fourth-order Butterworth low-pass at 30 Hz (two sections). */
Signal lowPassedPinkNoise(double fs, double seconds)
{
    constexpr int kBands = 9;
    double pole[kBands], weight[kBands];
    for (int k = 0; k < kBands; ++k)
    {
        const double corner = std::ldexp(1.0, k);
        pole[k] = 1.0 - std::exp(-2.0 * kPi * corner / fs);
        weight[k] = std::sqrt(fs / corner);
    }
    struct Section
    {
        double b0, b1, a1, a2; // b2 = b0
    } sections[2];
    for (int k = 0; k < 2; ++k)
    {
        const double q = k == 0 ? 0.5411961001461970 : 1.3065629648763766;
        const double w = 2.0 * kPi * 30.0 / fs, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
        sections[k] = {(1.0 - c) / 2.0 / (1.0 + alpha), (1.0 - c) / (1.0 + alpha), -2.0 * c / (1.0 + alpha),
                       (1.0 - alpha) / (1.0 + alpha)};
    }
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    Signal s(2, std::vector<double>(static_cast<size_t>(std::llround(seconds * fs))));
    for (auto& channel : s)
    {
        double bands[kBands] = {}, x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
        for (double& out : channel)
        {
            double v = 0.0;
            for (int k = 0; k < kBands; ++k)
            {
                bands[k] += pole[k] * (weight[k] * white(rng) - bands[k]);
                v += bands[k];
            }
            for (int k = 0; k < 2; ++k)
            {
                const Section& f = sections[k];
                const double y = f.b0 * (v + x2[k]) + f.b1 * x1[k] - f.a1 * y1[k] - f.a2 * y2[k];
                x2[k] = x1[k];
                x1[k] = v;
                y2[k] = y1[k];
                y1[k] = y;
                v = y;
            }
            out = v;
        }
    }
    return s;
}

/** Integrated loudness of a stereo signal as libebur128, an independent
    implementation of the standard, reads it in double precision. */
double ebur128Integrated(const Signal& s, double fs)
{
    ebur128_state* state = ebur128_init(2, static_cast<unsigned long>(fs), EBUR128_MODE_I);
    bool added = state != nullptr;
    double frames[2 * 1024];
    for (size_t start = 0; added && start < s[0].size(); start += 1024)
    {
        const size_t n = std::min<size_t>(1024, s[0].size() - start);
        for (size_t i = 0; i < n; ++i)
        {
            frames[2 * i] = s[0][start + i];
            frames[2 * i + 1] = s[1][start + i];
        }
        added = ebur128_add_frames_double(state, frames, n) == EBUR128_SUCCESS;
    }
    double loudness = NAN;
    if (!added || ebur128_loudness_global(state, &loudness) != EBUR128_SUCCESS)
        ADD_FAILURE() << "libebur128 did not measure";
    ebur128_destroy(&state);
    return loudness;
}

/** The plug-in, loaded and running at fs (48 kHz unless given) in blocks
    of 512. */
class Session
{
public:
    explicit Session(double fs = kRate)
    {
        std::string error;
        plugin = VstPlugin::load(TLM_PLUGIN_SO, error);
        if (plugin == nullptr)
            throw std::runtime_error(error);
        plugin->open();
        plugin->setSampleRate(fs);
        plugin->setBlockSize(kBlock);
        plugin->setActive(true);
    }

    int index(const std::string& name)
    {
        const int i = plugin->findParam(name);
        EXPECT_GE(i, 0) << name;
        return i;
    }

    /** Sets a parameter by its raw value (in its own unit). */
    void set(const std::string& name, float raw)
    {
        const int i = index(name);
        plugin->setParameter(i, TLM0029ParameterFloatValueToPercentage(static_cast<std::uint32_t>(i), raw));
    }

    /** A parameter's raw value. */
    float get(const std::string& name)
    {
        const int i = index(name);
        return TLM0029PercentageToRawParameterFloatValue(static_cast<std::uint32_t>(i), plugin->getParameter(i));
    }

    /** Runs the signal through the plug-in; returns the output. */
    Signal run(const Signal& in)
    {
        const size_t frames = in[0].size();
        Signal out(2, std::vector<double>(frames));
        std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
        float* inputs[] = {inL.data(), inR.data()};
        float* outputs[] = {outL.data(), outR.data()};
        for (size_t start = 0; start < frames; start += kBlock)
        {
            const int n = static_cast<int>(std::min<size_t>(kBlock, frames - start));
            for (int i = 0; i < n; ++i)
            {
                inL[i] = static_cast<float>(in[0][start + i]);
                inR[i] = static_cast<float>(in[1][start + i]);
            }
            plugin->process(inputs, outputs, n);
            for (int i = 0; i < n; ++i)
            {
                out[0][start + i] = outL[i];
                out[1][start + i] = outR[i];
            }
        }
        return out;
    }

    /** A trigger pressed for one block and released, as a host automates it. */
    void pulse(const std::string& name)
    {
        plugin->setParameter(index(name), 1.0f);
        run(Signal(2, std::vector<double>(kBlock)));
        plugin->setParameter(index(name), 0.0f);
    }

    std::unique_ptr<VstPlugin> plugin;
};

// The gain to target is floored to the trim's 0.1 dB grid (a correction
// never overshoots its target), so a true-peak trim lies up to 0.1 dB below
// the exact gain; the product's and the reference's true peaks differ by a
// few thousandths of a dB on top of that.
constexpr double kMeasurementAgreement = 0.01;
} // namespace

TEST(AudioPath, ApplyLongTermBringsTech3341SignalsToTheTarget)
{
    const struct
    {
        const char* name;
        std::vector<Section> sections;
    } cases[] = {
        {"case 1", {{-23, 20}}},
        {"case 2", {{-33, 20}}},
        {"case 3", {{-36, 10}, {-23, 60}, {-36, 10}}},
        {"case 4", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}},
        {"case 5", {{-26, 20}, {-20, 20.1}, {-26, 20}}},
    };
    for (const auto& c : cases)
    {
        const Signal s = steppedSine(1000.0, c.sections);
        const double integrated = reference::measure(s, kRate).integrated;

        Session session;
        session.set("Target LUFS", -23.0f);
        session.set("Measurement Window", 2.0f); // Long Term
        session.run(s);
        session.pulse("Apply Long Term");
        const float trim = session.get("Trim Gain");
        EXPECT_NEAR(trim, -23.0 - integrated, 0.1) << c.name;

        // Once the trim has glided there, the output measures at the target.
        if (c.sections.size() == 1)
        {
            session.run(s);
            const double out = reference::measure(session.run(s), kRate).integrated;
            EXPECT_NEAR(out, integrated + trim, 1e-3) << c.name;
            EXPECT_NEAR(out, -23.0, 0.1) << c.name;
        }
    }
}

TEST(AudioPath, ApplyLongTermOffersTheExactGainOnBassAtSessionRates)
{
    // Pink noise low-passed at 30 Hz, brought to -30 LUFS as libebur128
    // reads it: with a target of -23 LUFS, Apply Long Term offers +7.0 dB at
    // every rate from 44.1 to 192 kHz (the weighting's high-pass once
    // drifted on such bass at high rates: +6.8 dB at 192 kHz).
    for (double fs : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0})
    {
        Signal s = lowPassedPinkNoise(fs, 5.0);
        const double gain = std::pow(10.0, (-30.0 - ebur128Integrated(s, fs)) / 20.0);
        for (auto& channel : s)
            for (double& v : channel)
                v *= gain;

        Session session(fs);
        session.set("Target LUFS", -23.0f);
        session.set("Measurement Window", 2.0f); // Long Term
        session.run(s);
        session.pulse("Apply Long Term");
        EXPECT_NEAR(session.get("Trim Gain"), 7.0f, 0.01f) << fs;
    }
}

TEST(AudioPath, ApplyLongTermOnTruePeakWithQuarterRatePhases)
{
    for (double phase : {0.0, 45.0, 60.0, 67.5, 88.2})
    {
        const Signal s = steppedSine(kRate / 4.0, {{-6.0, 1.0}}, phase, 0.05);
        const double truePeak = reference::toDb(reference::truePeak(s));

        Session session;
        session.set("Meter Type", 3.0f); // True Peak
        session.set("Target True Peak", -1.0f);
        session.set("Measurement Window", 2.0f);
        session.run(s);
        session.pulse("Apply Long Term");
        const float trim = session.get("Trim Gain");
        EXPECT_LE(trim, -1.0 - truePeak + kMeasurementAgreement) << phase;
        EXPECT_GE(trim, -1.0 - truePeak - 0.1 - kMeasurementAgreement) << phase;

        session.run(s);
        const double out = reference::toDb(reference::truePeak(session.run(s)));
        EXPECT_NEAR(out, truePeak + trim, 1e-3) << phase;
        EXPECT_LE(out, -1.0 + kMeasurementAgreement) << phase;
        EXPECT_GE(out, -1.0 - 0.1 - kMeasurementAgreement) << phase;
    }
}

TEST(AudioPath, ChannelOperationsAndBypass)
{
    Session session;
    session.set("Trim Up Glide Time", 10.0f); // Off: every change is immediate
    session.set("Trim Down Glide Time", 10.0f);
    const Signal tone = {std::vector<double>(4096, 0.5), std::vector<double>(4096, 0.25)};

    auto last = [&](const Signal& out) { return std::make_pair(out[0].back(), out[1].back()); };
    EXPECT_EQ(last(session.run(tone)), std::make_pair(0.5, 0.25));

    session.set("Left Polarity", 1.0f);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(-0.5, 0.25));
    session.set("Mono Sum", 1.0f);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(-0.125, -0.125));
    session.set("Mono Sum", 0.0f);
    session.set("Left Polarity", 0.0f);
    session.set("Right Solo", 1.0f);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(0.0, 0.25));
    session.set("Right Mute", 1.0f);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(0.0, 0.0));
    session.set("Right Mute", 0.0f);
    session.set("Right Solo", 0.0f);
    session.set("Trim Gain", -96.0f);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(0.0, 0.0));

    // Host bypass fades to the dry signal; switching back fades to the
    // processed one.
    session.plugin->setBypass(true);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(0.5, 0.25));
    session.plugin->setBypass(false);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(0.0, 0.0));
    // So does "Master On/Off".
    session.set("Master On/Off", 0.0f);
    EXPECT_EQ(last(session.run(tone)), std::make_pair(0.5, 0.25));
}

TEST(AudioPath, AudioThreadTakesNoHeapAndNoLockWhileAutomated)
{
    Session session;
    const Signal tone = steppedSine(997.0, {{-18.0, 4.0}});
    session.run(tone); // warm-up: every window fills once

    const char* automated[] = {"Trim Gain", "Left Trim", "Right Trim", "Mono Sum", "Left Polarity", "Right Solo",
                               "Meter Type", "Measurement Window", "Target LUFS", "Reset Meters"};
    std::vector<int> indices;
    for (const char* name : automated)
        indices.push_back(session.index(name));

    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    const long allocations = tlm_test::audioThreadAllocations();
    const long locks = tlm_test::audioThreadLocks();
    const int blocks = 600;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            inL[i] = static_cast<float>(tone[0][(static_cast<size_t>(b) * kBlock + i) % tone[0].size()]);
            inR[i] = inL[i];
        }
        // Host automation between blocks, a different parameter each time.
        const int which = indices[static_cast<size_t>(b) % indices.size()];
        session.plugin->setParameter(which, static_cast<float>((b * 37) % 101) / 100.0f);
        if (b % 50 == 0)
            session.plugin->setParameter(session.index("Apply Long Term"), (b / 50) % 2 == 0 ? 1.0f : 0.0f);

        tlm_test::AudioThreadScope audio;
        session.plugin->process(inputs, outputs, kBlock);
    }
    EXPECT_EQ(tlm_test::audioThreadAllocations() - allocations, 0);
    if (tlm_test::locksAreCounted())
    {
        // The framework's VST2 wrapper holds the processor's callback lock
        // around every block (uncontended: only suspending the plug-in takes
        // it too); the plug-in's own code takes none.
        EXPECT_EQ(tlm_test::audioThreadLocks() - locks, blocks);
        EXPECT_EQ(tlm_test::audioThreadMutexCount(), 1u);
    }
}

TEST(AudioPath, ANewAudioThreadTakesNoHeapFromItsFirstBlock)
{
    // Hosts start their audio threads as they please, and a thread's first
    // block meets whatever the plug-in keeps per thread for the first time.
    Session session;
    session.run(steppedSine(997.0, {{-18.0, 1.0}}));
    std::vector<float> inL(kBlock, 0.25f), inR(kBlock, -0.25f), outL(kBlock), outR(kBlock);
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    const long allocations = tlm_test::audioThreadAllocations();
    std::thread audio([&] {
        tlm_test::AudioThreadScope scope;
        for (int b = 0; b < 4; ++b)
            session.plugin->process(inputs, outputs, kBlock);
    });
    audio.join();
    EXPECT_EQ(tlm_test::audioThreadAllocations() - allocations, 0);
}

TEST(AudioPath, AudioThreadTakesNoHeapAndNoLockFromCarelessHosts)
{
    // Blocks four times longer than announced in every buffer shape that
    // cannot go to the framework's wrapper as it is, then blocks while
    // suspended: the plug-in's own buffers carry them all.
    constexpr int kLong = 4 * kBlock;
    Session session;
    session.run(steppedSine(997.0, {{-18.0, 1.0}}));

    std::vector<float> a(kLong, 0.25f), b(kLong, -0.25f), c(kLong), d(kLong);
    struct Shape
    {
        float* inputs[2];
        float* outputs[2];
    };
    Shape shapes[] = {{{a.data(), b.data()}, {c.data(), c.data()}},
                      {{a.data(), b.data()}, {nullptr, d.data()}},
                      {{a.data(), nullptr}, {c.data(), d.data()}},
                      {{a.data(), b.data()}, {b.data(), a.data()}}};
    const long allocations = tlm_test::audioThreadAllocations();
    const long locks = tlm_test::audioThreadLocks();
    // Earlier tests of this process may have counted their own sessions' locks.
    const std::size_t mutexes = tlm_test::audioThreadMutexCount();
    for (Shape& shape : shapes)
    {
        tlm_test::AudioThreadScope audio;
        session.plugin->process(shape.inputs, shape.outputs, kLong);
    }
    session.plugin->setActive(false);
    for (Shape& shape : shapes)
    {
        tlm_test::AudioThreadScope audio;
        session.plugin->process(shape.inputs, shape.outputs, kLong);
    }
    EXPECT_EQ(tlm_test::audioThreadAllocations() - allocations, 0);
    if (tlm_test::locksAreCounted())
    {
        // The wrapper's callback lock once per piece of the announced
        // length; none while suspended, when no block reaches the wrapper.
        const long pieces = static_cast<long>(std::size(shapes)) * (kLong / kBlock);
        EXPECT_EQ(tlm_test::audioThreadLocks() - locks, pieces);
        EXPECT_LE(tlm_test::audioThreadMutexCount() - mutexes, 1u);
    }
}
