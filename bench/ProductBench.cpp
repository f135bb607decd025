// Throughput of the plug-in's block processing against libebur128 with all of
// its modes (momentary, short-term, integrated, loudness range, sample and
// true peak), on the same stereo signal in the same run.
//
// Product: TLM0029DSP inside its holder (TLMPublicDSP), as the plug-in runs it
// per host block: input copy, parameter hand-over, bypass fader, channel
// gains, both BS.1770 analysers, RMS, peak and windowed-RMS windows, balance,
// gain to target on the true-peak meter type, trim, long-term values with 8x
// (48 kHz) or 2x (192 kHz) true peak. With a display, every meter key is
// registered and drained between blocks (outside the timing, as the render
// thread would). libebur128 is fed the same blocks, interleaved, and asked for
// its values once at the end (asking for the short-term loudness costs it a
// pass over 3 s of samples, which a per-block display would not pay).
//
// Product and libebur128 runs alternate; each pair gives a ratio of
// throughputs and the median ratio is printed. Last, 32 instances of each
// share one thread, block by block in turn, and the real-time factor per
// instance is printed.

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029DSP.h"
#include "dsp/TLMPublicDSP.h"

#include <ebur128.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using Signal = std::vector<std::vector<float>>;
constexpr double kSeconds = 20.0;
constexpr int kRuns = 7;

/** Stereo noise whose level steps every 5 s, with a second of silence. */
Signal testSignal(double fs, double seconds)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    const auto frames = static_cast<size_t>(seconds * fs);
    const float levels[] = {0.6f, 0.1f, 0.3f, 0.05f};
    Signal s(2, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
    {
        const float level = i < size_t(fs) ? 0.0f : levels[(i / size_t(5 * fs)) % 4];
        s[0][i] = level * dist(rng);
        s[1][i] = level * 0.7f * dist(rng);
    }
    return s;
}

std::vector<float> interleave(const Signal& s)
{
    std::vector<float> out(s[0].size() * 2);
    for (size_t i = 0; i < s[0].size(); ++i)
    {
        out[2 * i] = s[0][i];
        out[2 * i + 1] = s[1][i];
    }
    return out;
}

/** Every key the product publishes, registered as the display does: audio
    records hold one host block. */
void attachDisplay(MeterMessaging& meters, unsigned block, float& sink)
{
    using namespace SharedMeterTypes;
    // The sinks only keep the compiler from dropping the work.
    auto keep = [&sink](float v) {
        if (std::isfinite(v))
            sink += v;
    };
    auto point = [keep](const MeterData& d) { keep(static_cast<const DataPoint<float>&>(d).mValue); };
    auto array = [keep](const MeterData& d) { keep(static_cast<const DataArray<float>&>(d).mValues.data()[0]); };
    auto audio = [keep](const MeterData& d) {
        keep(static_cast<float>(static_cast<const TLMAudioBufferMeter<float>&>(d).mFrames));
    };
    for (auto [id, sub] : {std::pair{1, 0}, {1, 1}, {3, 0}, {5, 2}, {6, 0}})
        meters.AddMeterSink<DataPoint<float>>(id, sub, point);
    for (auto [id, length] : {std::pair{2, 3}, {4, 4}, {8, 2}, {10, 3}, {12, 2}, {13, 18}})
        meters.AddMeterSink<DataArray<float>>(id, 0, array, length);
    meters.AddMeterSink<DataArray<float>>(5, 1, array, 2);
    meters.AddMeterSink<TLMAudioBufferMeter<float>>(5, 0, audio, 2u, block);
    meters.AddMeterSink<TLMAudioBufferMeter<float>>(11, 0, audio, 2u, block);
}

/** One plug-in instance as a host drives it. */
class Product
{
public:
    Product(double fs, unsigned block, bool display, float& sink)
        : mDsp(std::make_shared<TLM0029DSP>(block, fs, 2u, 2u, 0u)),
          mHolder(mDsp, std::vector<TLMAbstractDSP::KRTChannelType>(2), TLMAbstractDSP::KRTWrapperType::VST),
          mOut(2, std::vector<float>(block)),
          mDisplay(display),
          mSink(sink)
    {
        if (display)
            attachDisplay(*mDsp->mMeterMessaging, block, sink);
        mHolder.setParameter(TLM0029DSP::MeasurementWindow, 2.0f);
        mHolder.setParameter(TLM0029DSP::MeterType, 3.0f); // true peak
    }

    /** Block b of the signal, b * block frames in. */
    Clock::duration block(const Signal& in, size_t b, unsigned n)
    {
        const float* ip[] = {in[0].data() + b * n, in[1].data() + b * n};
        float* op[] = {mOut[0].data(), mOut[1].data()};
        mHolder.setParameter(TLM0029DSP::TrimGain, static_cast<float>((b / 200) % 7) - 3.0f);
        const auto t0 = Clock::now();
        mHolder.processBlock(ip, 2, op, n);
        const Clock::duration spent = Clock::now() - t0;
        if (mDisplay && b % 2 == 0)
            mDsp->mMeterMessaging->Drain();
        mSink += mOut[0][0];
        return spent;
    }

private:
    std::shared_ptr<TLM0029DSP> mDsp;
    TLMPublicDSP mHolder;
    Signal mOut;
    bool mDisplay;
    float& mSink;
};

/** libebur128 with every mode, fed as the product is. */
class Ebur128
{
public:
    Ebur128(double fs, double& sink)
        : mState(ebur128_init(2, static_cast<unsigned long>(fs),
                              EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                                  EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK)),
          mSink(sink)
    {
    }
    ~Ebur128()
    {
        finish();
        ebur128_destroy(&mState);
    }
    Ebur128(const Ebur128&) = delete;
    Ebur128& operator=(const Ebur128&) = delete;

    Clock::duration block(const std::vector<float>& interleaved, size_t b, unsigned n)
    {
        const auto t0 = Clock::now();
        ebur128_add_frames_float(mState, interleaved.data() + 2 * b * n, n);
        return Clock::now() - t0;
    }

    /** The long-term values, asked for once at the end. */
    Clock::duration finish()
    {
        if (mFinished)
            return {};
        mFinished = true;
        const auto t0 = Clock::now();
        double v = 0.0, sum = 0.0;
        if (ebur128_loudness_momentary(mState, &v) == EBUR128_SUCCESS && std::isfinite(v))
            sum += v;
        if (ebur128_loudness_shortterm(mState, &v) == EBUR128_SUCCESS && std::isfinite(v))
            sum += v;
        if (ebur128_loudness_global(mState, &v) == EBUR128_SUCCESS && std::isfinite(v))
            sum += v;
        if (ebur128_loudness_range(mState, &v) == EBUR128_SUCCESS && std::isfinite(v))
            sum += v;
        for (unsigned c = 0; c < 2; ++c)
        {
            if (ebur128_sample_peak(mState, c, &v) == EBUR128_SUCCESS)
                sum += v;
            if (ebur128_true_peak(mState, c, &v) == EBUR128_SUCCESS)
                sum += v;
        }
        const Clock::duration spent = Clock::now() - t0;
        mSink += sum;
        return spent;
    }

private:
    ebur128_state* mState;
    double& mSink;
    bool mFinished = false;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Sinks
{
    float product = 0.0f;
    double reference = 0.0;
};

double productRun(const Signal& in, double fs, unsigned block, bool display, Sinks& sinks)
{
    Product p(fs, block, display, sinks.product);
    Clock::duration spent{};
    const size_t blocks = in[0].size() / block;
    for (size_t b = 0; b < blocks; ++b)
        spent += p.block(in, b, block);
    return seconds(spent);
}

double referenceRun(const std::vector<float>& interleaved, double fs, unsigned block, Sinks& sinks)
{
    Ebur128 e(fs, sinks.reference);
    Clock::duration spent{};
    const size_t blocks = interleaved.size() / 2 / block;
    for (size_t b = 0; b < blocks; ++b)
        spent += e.block(interleaved, b, block);
    spent += e.finish();
    return seconds(spent);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/** Real-time factor per instance of `count` instances of each, run block by
    block in turn on this thread. */
void sharedThread(const Signal& in, double fs, unsigned block, unsigned count, Sinks& sinks)
{
    const std::vector<float> interleaved = interleave(in);
    const size_t blocks = in[0].size() / block;
    const double signalSeconds = double(blocks * block) / fs;

    std::vector<std::unique_ptr<Product>> products;
    std::vector<std::unique_ptr<Ebur128>> references;
    for (unsigned i = 0; i < count; ++i)
    {
        products.push_back(std::make_unique<Product>(fs, block, false, sinks.product));
        references.push_back(std::make_unique<Ebur128>(fs, sinks.reference));
    }
    Clock::duration product{}, reference{};
    for (size_t b = 0; b < blocks; ++b)
    {
        for (auto& p : products)
            product += p->block(in, b, block);
        for (auto& r : references)
            reference += r->block(interleaved, b, block);
    }
    for (auto& r : references)
        reference += r->finish();
    const double productRtf = signalSeconds * count / seconds(product);
    const double referenceRtf = signalSeconds * count / seconds(reference);
    std::printf("  %u instances on one thread, %6.0f Hz, %3u-frame blocks: product %7.1fx real time per instance,"
                " libebur128 %7.1fx, ratio %.2f\n",
                count, fs, block, productRtf, referenceRtf, productRtf / referenceRtf);
}

/** `product_bench profile FS BLOCK [SECONDS [display]]`: only the product,
    one configuration, for a profiler to watch. */
int profileOnly(int argc, char** argv)
{
    const double fs = argc > 2 ? std::atof(argv[2]) : 48000.0;
    const unsigned block = argc > 3 ? unsigned(std::atoi(argv[3])) : 512u;
    const double length = argc > 4 ? std::atof(argv[4]) : 60.0;
    const bool display = argc > 5 && std::strcmp(argv[5], "display") == 0;
    if (!(fs >= 8000.0) || block == 0 || !(length > 0.0))
    {
        std::fprintf(stderr, "usage: product_bench [profile FS BLOCK [SECONDS [display]]]\n");
        return 2;
    }
    // A short signal played over and over, so that making it does not crowd
    // the profile.
    const Signal in = testSignal(fs, std::min(length, 10.0));
    Sinks sinks;
    Product p(fs, block, display, sinks.product);
    const size_t blocks = in[0].size() / block;
    const auto rounds = static_cast<size_t>(std::ceil(length / 10.0));
    Clock::duration spent{};
    for (size_t r = 0; r < rounds; ++r)
        for (size_t b = 0; b < blocks; ++b)
            spent += p.block(in, b, block);
    const double played = double(rounds * blocks * block) / fs;
    std::printf("product %.1fx real time (checksum %g)\n", played / seconds(spent), double(sinks.product));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "profile") == 0)
        return profileOnly(argc, argv);
    std::printf("product block processing against libebur128 (M, S, I, LRA, sample and true peak), stereo, "
                "%g s of signal, %d alternating runs, median ratio of throughputs\n",
                kSeconds, kRuns);
    Sinks sinks;
    struct Config
    {
        double fs;
        unsigned block;
    };
    for (const Config c : {Config{48000.0, 512u}, Config{48000.0, 64u}, Config{192000.0, 512u}})
    {
        const Signal in = testSignal(c.fs, kSeconds);
        const std::vector<float> interleaved = interleave(in);
        for (bool display : {false, true})
        {
            std::vector<double> ratios, productTimes, referenceTimes;
            for (int run = 0; run < kRuns; ++run)
            {
                const double p = productRun(in, c.fs, c.block, display, sinks);
                const double r = referenceRun(interleaved, c.fs, c.block, sinks);
                productTimes.push_back(p);
                referenceTimes.push_back(r);
                ratios.push_back(r / p);
            }
            std::printf("  %6.0f Hz %3u-frame blocks, %-10s product %7.1fx real time, libebur128 %7.1fx;"
                        "  ratio product / libebur128: %.2f\n",
                        c.fs, c.block, display ? "display:" : "no display:", kSeconds / median(productTimes),
                        kSeconds / median(referenceTimes), median(ratios));
        }
    }
    sharedThread(testSignal(48000.0, 5.0), 48000.0, 512u, 32u, sinks);
    std::printf("  (checksums %g %g)\n", double(sinks.product), sinks.reference);
    return 0;
}
