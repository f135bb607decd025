// Careless hosts: the built plug-in driven through its entry points and its
// dispatcher the way hosts that bend the interface's rules drive it:
// processing before the first resume and while suspended, twenty thousand
// suspend/resume cycles, a suspend from another thread while blocks run,
// suspends beside eight and beside thirty-two threads that send blocks
// without pause, the speaker arrangement changed (and read) from another
// thread or changed from inside a block, blocks far longer than announced,
// in-place, shared and missing channel buffers, double-precision calls,
// nonsense block sizes and sample rates, the accepted rates at their ends,
// infinities and NaNs on silenced channels, suspends, restarts and closes
// from the host's callback inside a block, a close from the main thread
// during the audio thread's last block, blocks and calls from other threads
// until a close returns, closes after worker threads asked for the editors'
// sizes of one or more instances (also from inside a block), editor calls
// from three threads at once, the content scale announced beside editor
// calls, the sample rate and precision set beside resumes, a host that
// exits with an instance open while a thread still calls it, helper
// processes it forks that exit beside its blocks, a host whose libraries
// used up the loader's static thread storage, a host thread that ends
// inside a block, more threads processing at once than the plug-in runs
// blocks on, and (in the build with an X server) closes with the editor
// still open, the editor closed from inside its own call, editor calls from
// inside blocks beside the window thread's, and another instance's editor
// asked from inside a block while the window thread restarts or closes that
// block's instance from its own editor call.
//
// Each case runs in a child process of its own, so that a crash fails that
// case alone and says where: the child reports every step and every failed
// check through a pipe, and the parent turns a signal, a timeout or a failed
// check into the case's failure. Where the plug-in processes, its output is
// compared sample for sample with a second instance that a careful host
// drives with the same audio through separate buffers; where it must not
// process (before the first resume, while suspended), the audio has to come
// out as it went in.

#include "VstPlugin.h"

#include "TLM0029ParameterConversions.h"
#include "common/HostThreadEnd.h"
#include "common/ThreadWaits.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Built a second time with an X server of its own for the cases that open
// the editor's window (the `gui` label), which are left out of the build
// without one.
#ifndef TLM_MISUSE_WITH_WINDOWS
#define TLM_MISUSE_WITH_WINDOWS 0
#endif
#if TLM_MISUSE_WITH_WINDOWS
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator interface (GCC installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
constexpr double kRate = 48000.0;
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
constexpr int kAnnouncedSizes[] = {64, 512};
constexpr int kBlockLengths[] = {1, 7, 4096, 65536};
/** A case that has not finished by then hangs: its child is killed and its
    last step reported. The slowest case takes about 6 s under the address
    sanitizer on two loaded cores. */
constexpr int kCaseTimeoutSeconds = 60;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------
// The child's side

/** What the child tells the parent: one line per step and per failed check.
    Lines are written at once, so the last step survives a crash. */
class Report
{
public:
    explicit Report(int fd) : fd_(fd) {}

    void step(const std::string& what)
    {
        lastStep_ = what;
        send("step " + what);
    }
    void fail(const std::string& what)
    {
        failed_ = true;
        send("FAIL " + what);
    }
    bool failed() const { return failed_; }
    const std::string& lastStep() const { return lastStep_; }

private:
    void send(std::string line)
    {
        for (char& c : line)
            if (c == '\n')
                c = ' ';
        line += '\n';
        for (size_t done = 0; done < line.size();)
        {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    int fd_;
    bool failed_ = false;
    std::string lastStep_;
};

template <typename Sample>
using Audio = std::array<std::vector<Sample>, 2>;

/** Finite test audio, different on the two channels: a sine and white noise,
    together below -6 dBFS. */
class Source
{
public:
    template <typename Sample>
    Audio<Sample> next(int frames)
    {
        Audio<Sample> audio;
        for (auto& channel : audio)
            channel.resize(static_cast<size_t>(frames));
        for (size_t i = 0; i < static_cast<size_t>(frames); ++i, ++position_)
        {
            const double sine = 0.25 * std::sin(2.0 * 3.14159265358979323846 * 997.0 * static_cast<double>(position_) / kRate);
            audio[0][i] = static_cast<Sample>(sine + 0.1 * noise());
            audio[1][i] = static_cast<Sample>(0.5 * sine - 0.2 * noise());
        }
        return audio;
    }

private:
    double noise()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

    std::uint32_t state_ = 0x2545F491u;
    std::uint64_t position_ = 0;
};

/** How a host hands over the channel buffers of one block. */
enum class Shape
{
    Separate,               ///< two inputs, two other outputs
    InPlace,                ///< outputs[c] == inputs[c]
    OutputsShared,          ///< outputs[1] == outputs[0]
    LeftOutputMissing,      ///< outputs[0] == null
    RightOutputMissing,     ///< outputs[1] == null
    OutputsOnSwappedInputs, ///< outputs[0] == inputs[1], outputs[1] == inputs[0]
    RightInputMissing,      ///< inputs[1] == null (reads as silence)
};

const char* shapeName(Shape shape)
{
    switch (shape)
    {
    case Shape::Separate: return "Separate";
    case Shape::InPlace: return "InPlace";
    case Shape::OutputsShared: return "OutputsShared";
    case Shape::LeftOutputMissing: return "LeftOutputMissing";
    case Shape::RightOutputMissing: return "RightOutputMissing";
    case Shape::OutputsOnSwappedInputs: return "OutputsOnSwappedInputs";
    case Shape::RightInputMissing: return "RightInputMissing";
    }
    return "?";
}

/** The buffers of one block in a given shape. Outputs start as NaN, so a
    sample the plug-in leaves unwritten shows as not finite. */
template <typename Sample>
struct Block
{
    Block(const Audio<Sample>& in, Shape shape) : heard(in)
    {
        const auto frames = in[0].size();
        const std::vector<Sample> unwritten(frames, std::numeric_limits<Sample>::quiet_NaN());
        storage = {in[0], in[1], unwritten, unwritten};
        Sample* a = storage[0].data();
        Sample* b = storage[1].data();
        Sample* c = storage[2].data();
        Sample* d = storage[3].data();
        inputs = {a, b};
        outputs = {c, d};
        switch (shape)
        {
        case Shape::Separate: break;
        case Shape::InPlace: outputs = {a, b}; break;
        case Shape::OutputsShared: outputs = {c, c}; break;
        case Shape::LeftOutputMissing: outputs = {nullptr, d}; break;
        case Shape::RightOutputMissing: outputs = {c, nullptr}; break;
        case Shape::OutputsOnSwappedInputs: outputs = {b, a}; break;
        case Shape::RightInputMissing:
            inputs = {a, nullptr};
            heard[1].assign(frames, Sample(0));
            break;
        }
    }

    std::array<std::vector<Sample>, 4> storage;
    std::array<Sample*, 2> inputs {};
    std::array<Sample*, 2> outputs {};
    /** The input as the plug-in should hear it (a missing channel is silence). */
    Audio<Sample> heard;
};

std::unique_ptr<VstPlugin> openPlugin(double rate, int blockSize, const std::string& entry = {})
{
    std::string error;
    auto plugin = VstPlugin::load(TLM_PLUGIN_SO, error, entry);
    if (plugin == nullptr)
        throw std::runtime_error("cannot load the plug-in: " + error);
    plugin->open();
    plugin->setSampleRate(rate);
    plugin->setBlockSize(blockSize);
    return plugin;
}

/** Sets a parameter by its value in its own unit, as a host automates it. */
void setRaw(VstPlugin& plugin, const char* name, float raw)
{
    const int index = plugin.findParam(name);
    if (index < 0)
        throw std::runtime_error(std::string("no parameter named ") + name);
    plugin.setParameter(index, TLM0029ParameterFloatValueToPercentage(static_cast<std::uint32_t>(index), raw));
}

/** A speaker arrangement of one bus as a host hands it over. */
class SpeakerArrangement
{
public:
    explicit SpeakerArrangement(int channels)
        : storage_(1 + (offsetof(VstSpeakerArrangement, speakers)
                        + static_cast<size_t>(std::max(channels, 0)) * sizeof(VstSpeakerProperties))
                           / sizeof(std::max_align_t))
    {
        get()->type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        get()->numChannels = channels;
    }

    VstSpeakerArrangement* get() { return reinterpret_cast<VstSpeakerArrangement*>(storage_.data()); }

private:
    std::vector<std::max_align_t> storage_;
};

/** Sets the main buses to `channels` in and out; returns whether the
    plug-in took the layout. */
bool setChannels(VstPlugin& plugin, int channels)
{
    SpeakerArrangement in(channels);
    SpeakerArrangement out(channels);
    return plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(in.get()), out.get()) != 0;
}

/** Opens an instance at the rate and announced size that processes audible
    work (+6 dB of trim), so that processed audio differs from its input. */
std::unique_ptr<VstPlugin> openGained(double rate, int blockSize, const std::string& entry = {})
{
    auto plugin = openPlugin(rate, blockSize, entry);
    setRaw(*plugin, "Trim Gain", 6.0f);
    return plugin;
}

void process(VstPlugin& plugin, Block<float>& block, int frames)
{
    plugin.process(block.inputs.data(), block.outputs.data(), frames);
}

void process(VstPlugin& plugin, Block<double>& block, int frames)
{
    AEffect& effect = plugin.effect();
    effect.processDoubleReplacing(&effect, block.inputs.data(), block.outputs.data(), frames);
}

template <typename Sample>
bool allFinite(const Sample* samples, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        if (!std::isfinite(samples[i]))
            return false;
    return true;
}

/** Index of the first sample where got and want differ, or -1. */
template <typename Sample>
long firstDifference(const Sample* got, const std::vector<Sample>& want)
{
    for (size_t i = 0; i < want.size(); ++i)
        if (!(got[i] == want[i]))
            return static_cast<long>(i);
    return -1;
}

/** Checks what the host reads back from a block's outputs: every written
    sample finite, and each channel equal to `want` (a shared buffer may hold
    either channel; a missing output holds nothing). */
template <typename Sample>
void expectOutputs(Report& report, const std::string& what, const Block<Sample>& block, const Audio<Sample>& want)
{
    for (size_t c = 0; c < 2; ++c)
    {
        const Sample* got = block.outputs[c];
        if (got == nullptr)
            continue;
        const std::string channel = what + (c == 0 ? ", left" : ", right");
        if (!allFinite(got, want[c].size()))
        {
            report.fail(channel + ": a sample is not finite");
            continue;
        }
        const bool shared = block.outputs[0] == block.outputs[1];
        if (shared && (firstDifference(got, want[0]) < 0 || firstDifference(got, want[1]) < 0))
            continue;
        const long at = firstDifference(got, want[c]);
        if (at >= 0)
        {
            std::ostringstream text;
            text.precision(9);
            text << channel << ": sample " << at << " is " << got[at] << ", expected " << want[c][static_cast<size_t>(at)];
            report.fail(text.str());
        }
    }
}

/** One block through a careless instance in the given shape and through a
    careful reference instance with separate buffers: the same output. */
template <typename Sample>
void expectAsReference(Report& report, VstPlugin& careless, VstPlugin& reference, Source& source, int frames,
                       Shape shape)
{
    const std::string what = std::to_string(frames) + " frames, " + shapeName(shape);
    report.step(what);
    Block<Sample> block(source.next<Sample>(frames), shape);
    process(careless, block, frames);
    Block<Sample> clean(block.heard, Shape::Separate);
    process(reference, clean, frames);
    const Audio<Sample> want {std::vector<Sample>(clean.outputs[0], clean.outputs[0] + frames),
                              std::vector<Sample>(clean.outputs[1], clean.outputs[1] + frames)};
    expectOutputs(report, what, block, want);
}

/** One block through an instance that must not process now: the audio
    comes out as it went in. */
template <typename Sample>
void expectPassedThrough(Report& report, VstPlugin& plugin, Source& source, int frames, Shape shape)
{
    const std::string what = std::to_string(frames) + " frames passed through, " + shapeName(shape);
    report.step(what);
    Block<Sample> block(source.next<Sample>(frames), shape);
    process(plugin, block, frames);
    expectOutputs(report, what, block, block.heard);
}

/** One block through a careless and a reference instance whose buses have
    `channels` channels: the outputs the plug-in writes (a mono layout
    leaves the right one to the host) come out alike. */
void expectWrittenAsReference(Report& report, VstPlugin& careless, VstPlugin& reference, Source& source, int channels)
{
    const std::string what = std::to_string(channels) + " channels";
    report.step(what);
    Block<float> block(source.next<float>(512), Shape::Separate);
    process(careless, block, 512);
    Block<float> clean(block.heard, Shape::Separate);
    process(reference, clean, 512);
    for (size_t c = 0; c < static_cast<size_t>(channels); ++c)
        if (firstDifference(block.outputs[c], std::vector<float>(clean.outputs[c], clean.outputs[c] + 512)) >= 0)
            report.fail(what + ", output " + std::to_string(c) + ": not as the reference");
}

/** One block that only has to come out finite. */
void expectFinite(Report& report, VstPlugin& plugin, Source& source, int frames, Shape shape)
{
    const std::string what = std::to_string(frames) + " frames, " + shapeName(shape);
    report.step(what);
    Block<float> block(source.next<float>(frames), shape);
    process(plugin, block, frames);
    for (size_t c = 0; c < 2; ++c)
        if (block.outputs[c] != nullptr && !allFinite(block.outputs[c], static_cast<size_t>(frames)))
            report.fail(what + (c == 0 ? ", left" : ", right") + ": a sample is not finite");
}

// ---------------------------------------------------------------------------
// The cases

/** Blocks of every length against an announced size, in one buffer shape. */
template <typename Sample>
void blocksInShape(Report& report, int announced, Shape shape)
{
    auto careless = openGained(kRate, announced);
    auto reference = openGained(kRate, announced);
    careless->setActive(true);
    reference->setActive(true);
    Source source;
    for (const int frames : kBlockLengths)
        expectAsReference<Sample>(report, *careless, *reference, source, frames, shape);
}

/** Resumes both instances; from there they process alike. */
void expectAlikeAfterResume(Report& report, VstPlugin& careless, VstPlugin& reference, Source& source)
{
    report.step("resume");
    careless.setActive(true);
    reference.setActive(true);
    for (const int frames : {512, 512, 4096})
        expectAsReference<float>(report, careless, reference, source, frames, Shape::Separate);
}

void processBeforeResume(Report& report)
{
    auto careless = openGained(kRate, 512);
    auto reference = openGained(kRate, 512);
    Source source;
    expectPassedThrough<float>(report, *careless, source, 512, Shape::Separate);
    expectPassedThrough<float>(report, *careless, source, 4096, Shape::OutputsShared);
    expectPassedThrough<float>(report, *careless, source, 7, Shape::OutputsOnSwappedInputs);
    expectAlikeAfterResume(report, *careless, *reference, source);
}

void processAfterSuspend(Report& report)
{
    auto careless = openGained(kRate, 512);
    auto reference = openGained(kRate, 512);
    careless->setActive(true);
    reference->setActive(true);
    Source source;
    for (int b = 0; b < 4; ++b)
        expectAsReference<float>(report, *careless, *reference, source, 512, Shape::Separate);
    report.step("suspend");
    careless->setActive(false);
    reference->setActive(false);
    for (const Shape shape : {Shape::Separate, Shape::OutputsShared, Shape::LeftOutputMissing,
                              Shape::OutputsOnSwappedInputs, Shape::RightInputMissing})
        for (const int frames : {512, 65536})
            expectPassedThrough<float>(report, *careless, source, frames, shape);
    expectPassedThrough<double>(report, *careless, source, 4096, Shape::OutputsShared);
    expectAlikeAfterResume(report, *careless, *reference, source);
}

/** Heap bytes the process has allocated and not freed. Under a sanitizer
    its own allocator serves every allocation, and the C library's arenas,
    which mallinfo2 reads, stay as they were: there the sanitizer's count is
    read instead, so the memory checks below check something in every
    build. */
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

void suspendResumeCycles(Report& report)
{
    constexpr int kCycles = 20000;
    constexpr int kSettled = 1000;
    // Allowance for the allocator's own bookkeeping; a leak of more than a
    // dozen bytes per cycle exceeds it over the cycles counted.
    constexpr std::size_t kGrowthAllowance = 256 * 1024;
    auto plugin = openGained(kRate, 512);
    Source source;
    Block<float> block(source.next<float>(64), Shape::Separate);
    std::size_t settledBytes = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        if (cycle % 1000 == 0)
            report.step("cycle " + std::to_string(cycle));
        if (cycle == kSettled)
            settledBytes = heapInUse();
        plugin->setActive(true);
        process(*plugin, block, 64);
        plugin->setActive(false);
    }
    const std::size_t heapBytes = heapInUse();
    const std::size_t grownBy = heapBytes > settledBytes ? heapBytes - settledBytes : 0;
    if (grownBy > kGrowthAllowance)
        report.fail("the heap grew by " + std::to_string(grownBy) + " bytes over "
                    + std::to_string(kCycles - kSettled) + " cycles");
    plugin->setActive(true);
    expectFinite(report, *plugin, source, 512, Shape::Separate);
}

/** A host whose UI thread makes `change(n)` for each n below `changes`,
    each followed by a block of the audio thread when `blockBetween` is set,
    while its audio thread keeps sending blocks. Every block comes out with
    its first `checkedOutputs` outputs finite. */
void changesWhileProcessing(Report& report, VstPlugin& plugin, int changes, bool blockBetween,
                            const std::function<void(int)>& change, size_t checkedOutputs)
{
    std::atomic<bool> stop {false};
    std::atomic<long> blocks {0};
    std::atomic<long> notFinite {0};
    std::thread audio([&] {
        Source source;
        Block<float> block(source.next<float>(512), Shape::Separate);
        while (!stop.load())
        {
            for (float* output : block.outputs)
                std::fill_n(output, 512, kNaN);
            process(plugin, block, 512);
            for (size_t c = 0; c < checkedOutputs; ++c)
                if (!allFinite(block.outputs[c], 512))
                {
                    notFinite.fetch_add(1);
                    break;
                }
            blocks.fetch_add(1);
        }
    });
    const auto awaitBlock = [&blocks] {
        const long seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    };
    awaitBlock();
    for (int n = 0; n < changes; ++n)
    {
        if (n % 500 == 0)
            report.step("change " + std::to_string(n));
        change(n);
        if (blockBetween)
            awaitBlock();
    }
    stop.store(true);
    audio.join();
    if (notFinite.load() != 0)
        report.fail(std::to_string(notFinite.load()) + " blocks came out with samples that are not finite");
}

/** A host that suspends and resumes on its own thread while its audio thread
    keeps sending blocks; each state lasts until the audio thread has sent a
    block in it. */
void suspendWhileProcessing(Report& report)
{
    constexpr int kToggles = 4000;
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    changesWhileProcessing(report, *plugin, kToggles, true, [&plugin](int n) { plugin->setActive(n % 2 != 0); }, 2);
}

/** Every length and buffer shape after the host announced a block size that
    means nothing. */
void nonsenseBlockSize(Report& report, int announced)
{
    auto plugin = openGained(kRate, announced);
    report.step("resume");
    plugin->setActive(true);
    Source source;
    for (const Shape shape : {Shape::Separate, Shape::OutputsShared, Shape::LeftOutputMissing})
        for (const int frames : kBlockLengths)
            expectFinite(report, *plugin, source, frames, shape);
}

/** What a host does from a callback the plug-in makes inside another call:
    its time-info callback while it processes a block, or its process-level
    callback while it resumes. */
enum class FromInside
{
    Suspend,          ///< suspends
    SuspendAndResume, ///< suspends and resumes, as a host restarting the plug-in
    Close,            ///< closes the instance
    MonoLayout,       ///< sets the buses to mono
    NegativeLayout,   ///< hands over buses of -1 channels
};

/** A host callback that makes `call` the first time it runs, and sets
    `called` then. */
std::function<void()> callOnce(VstPlugin& plugin, FromInside call, bool& called)
{
    return [&plugin, call, &called] {
        if (std::exchange(called, true))
            return;
        if (call == FromInside::Close)
        {
            plugin.close();
            return;
        }
        if (call == FromInside::MonoLayout)
        {
            if (!setChannels(plugin, 1))
                throw std::runtime_error("the mono layout was refused from inside");
            return;
        }
        if (call == FromInside::NegativeLayout)
        {
            if (setChannels(plugin, -1))
                throw std::runtime_error("a layout of -1 channels was taken from inside");
            return;
        }
        plugin.setActive(false);
        if (call == FromInside::SuspendAndResume)
            plugin.setActive(true);
    };
}

/** The host's call from inside a block returns, the block is processed as it
    began, and the call takes effect when the block ends: after a suspend the
    audio passes through, after a restart the instance processes as one that
    was restarted between blocks, after a close it is gone, after a change
    to mono it processes as one changed between blocks, and a layout of
    fewer than no channels is refused there and then, as between blocks. */
void callFromInsideBlock(Report& report, FromInside call)
{
    auto careless = openGained(kRate, 512);
    auto reference = openGained(kRate, 512);
    careless->setActive(true);
    reference->setActive(true);
    Source source;
    expectAsReference<float>(report, *careless, *reference, source, 2048, Shape::Separate);

    bool called = false;
    careless->duringGetTime = callOnce(*careless, call, called);
    report.step("the block the host calls from");
    expectAsReference<float>(report, *careless, *reference, source, 4096, Shape::OutputsShared);
    if (!called)
        report.fail("the plug-in never asked for the time info");
    careless->duringGetTime = nullptr;

    switch (call)
    {
    case FromInside::Suspend:
        expectPassedThrough<float>(report, *careless, source, 512, Shape::Separate);
        reference->setActive(false);
        expectAlikeAfterResume(report, *careless, *reference, source);
        break;
    case FromInside::SuspendAndResume:
        reference->setActive(false);
        reference->setActive(true);
        for (const int frames : {512, 4096})
            expectAsReference<float>(report, *careless, *reference, source, frames, Shape::Separate);
        break;
    case FromInside::Close:
        // Only the library is left to unload.
        report.step("unload");
        careless.reset();
        break;
    case FromInside::MonoLayout:
        setChannels(*reference, 1);
        for (int b = 0; b < 2; ++b)
            expectWrittenAsReference(report, *careless, *reference, source, 1);
        break;
    case FromInside::NegativeLayout:
        if (setChannels(*careless, -1))
            report.fail("a layout of -1 channels was taken between blocks");
        for (int b = 0; b < 2; ++b)
            expectAsReference<float>(report, *careless, *reference, source, 512, Shape::Separate);
        break;
    }
}

/** A host that closes the instance from its main thread while its audio
    thread is in its last block, in which the host's callback first resumed
    or suspended as `fromInside` says (in that order). The close waits for
    the block and for those calls, and the block comes out finite. A resume
    made from inside reaches the framework's wrapper when the block ends,
    and the wrapper asks the host for the process level there: then the
    close comes while the audio thread is in that resume. In rounds: a close
    that frees the instance under the audio thread's calls crashes in some
    of them. */
void closeDuringLastBlock(Report& report, const std::vector<bool>& fromInside)
{
    constexpr int kRounds = 20;
    const bool resumesAfterTheBlock = !fromInside.empty() && fromInside.back();
    const pid_t closer = ownThreadId();
    Source source;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string at = "round " + std::to_string(round);
        report.step(at + ": open");
        auto plugin = openGained(kRate, 512);
        plugin->setActive(true);
        std::atomic<bool> blockAsked {false};
        std::atomic<bool> inLastCall {false};
        std::atomic<bool> closing {false};
        std::atomic<bool> closed {false};
        std::atomic<bool> returnedUnderTheResume {false};
        plugin->duringGetTime = [&] {
            for (const bool active : fromInside)
                plugin->setActive(active);
            blockAsked.store(true);
            if (resumesAfterTheBlock)
                return;
            inLastCall.store(true);
            while (!closing.load())
                std::this_thread::yield();
        };
        // In the resume left to the block's end (the host's resume and the
        // first block asked before), the host answers once the close has
        // either returned (it did not wait for the resume) or waits for a
        // lock this thread holds (it waits for the resume, however long the
        // answer takes).
        plugin->duringGetProcessLevel = [&] {
            if (!blockAsked.load())
                return;
            inLastCall.store(true);
            const pid_t self = ownThreadId();
            while (!closed.load() && !waitsForAMutexOf(closer, self))
                std::this_thread::yield();
            if (closed.load())
                returnedUnderTheResume.store(true);
        };
        Block<float> block(source.next<float>(512), Shape::Separate);
        std::thread audio([&] { process(*plugin, block, 512); });
        while (!inLastCall.load())
            std::this_thread::yield();
        report.step(at + (resumesAfterTheBlock ? ": close during the resume after the block" : ": close during the block"));
        closing.store(true);
        plugin->close();
        closed.store(true);
        audio.join();
        if (returnedUnderTheResume.load())
            report.fail(at + ": the close returned while the plug-in still resumed on the audio thread");
        if (!allFinite(block.outputs[0], 512) || !allFinite(block.outputs[1], 512))
            report.fail(at + ": the last block came out with samples that are not finite");
        report.step(at + ": unload");
        plugin.reset();
    }
}

/** Set on the host thread whose block the host's callback ends. */
thread_local bool endsInsideItsBlock = false;

/** Runs a block on a thread of its own, marked `endsInsideItsBlock`, that
    the host's callback ends by pthread_exit or a cancellation: the thread
    has to end so, and the host to live on. */
void blockOnAnEndingThread(Report& report, VstPlugin& plugin, Source& source, bool cancelled)
{
    struct Ending
    {
        VstPlugin* plugin;
        Block<float> block;
    };
    Ending ending {&plugin, Block<float>(source.next<float>(512), Shape::Separate)};
    pthread_t thread;
    const auto runEndingBlock = [](void* argument) -> void* {
        Ending& ending = *static_cast<Ending*>(argument);
        endsInsideItsBlock = true;
        process(*ending.plugin, ending.block, 512);
        return argument; // not reached: the host's callback ends the thread
    };
    if (pthread_create(&thread, nullptr, runEndingBlock, &ending) != 0)
    {
        report.fail("no thread for the block");
        return;
    }
    void* result = nullptr;
    pthread_join(thread, &result);
    if (result != (cancelled ? PTHREAD_CANCELED : nullptr))
        report.fail("the thread did not end inside its block");
}

/** A host whose callback ends its thread inside a block, by pthread_exit or
    a cancellation: the thread ends and the host lives on; its main thread
    then suspends, resumes and processes as a careful host's would. */
void threadEndsInsideBlock(Report& report, bool cancelled)
{
    auto careless = openGained(kRate, 512);
    careless->setActive(true);
    Source source;
    careless->duringGetTime = [cancelled] {
        if (endsInsideItsBlock)
            endCallingThread(cancelled);
    };
    report.step("the block whose thread ends");
    blockOnAnEndingThread(report, *careless, source, cancelled);
    careless->duringGetTime = nullptr;

    report.step("suspend");
    careless->setActive(false);
    auto reference = openGained(kRate, 512);
    expectAlikeAfterResume(report, *careless, *reference, source);
}

/** A block restarts the plug-in from inside (its suspend and resume run as
    the block ends) while the host's UI thread suspends it: the two never
    meet inside the framework's wrapper, which frees and makes its channel
    tables at each. Then, with both done, a resume and a block work. */
void suspendBesideARestartFromInside(Report& report)
{
    constexpr int kRounds = 20;
    auto plugin = openGained(kRate, 512);
    Source source;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string at = "round " + std::to_string(round);
        plugin->setActive(true);
        std::atomic<bool> first {true};
        std::atomic<bool> inBlock {false};
        std::atomic<bool> go {false};
        plugin->duringGetTime = [&] {
            if (!first.exchange(false))
                return;
            plugin->setActive(false);
            plugin->setActive(true);
            inBlock.store(true);
            while (!go.load())
                std::this_thread::yield();
        };
        Block<float> block(source.next<float>(512), Shape::Separate);
        report.step(at + ": a block restarts from inside, the UI thread suspends");
        std::thread audio([&] { process(*plugin, block, 512); });
        while (!inBlock.load())
            std::this_thread::yield();
        std::thread ui([&] {
            go.store(true);
            plugin->setActive(false);
        });
        audio.join();
        ui.join();
        plugin->duringGetTime = nullptr;
        plugin->setActive(true);
        expectFinite(report, *plugin, source, 512, Shape::Separate);
        plugin->setActive(false);
    }
}

/** Three host threads suspend and resume without pause while another
    processes: each call waits only for blocks inside the wrapper (the others
    pass through meanwhile), and no two meet inside it. */
void stormOfSuspendsAndResumes(Report& report)
{
    constexpr int kTogglers = 3;
    constexpr int kToggles = 60;
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    Source source;
    std::atomic<bool> toggling {true};
    report.step("three threads toggle while one processes");
    std::thread audio([&] {
        Block<float> block(source.next<float>(64), Shape::Separate);
        while (toggling.load())
            process(*plugin, block, 64);
    });
    std::vector<std::thread> togglers;
    for (int t = 0; t < kTogglers; ++t)
        togglers.emplace_back([&] {
            for (int n = 0; n < kToggles; ++n)
                plugin->setActive(n % 2 == 0);
        });
    for (std::thread& thread : togglers)
        thread.join();
    toggling.store(false);
    audio.join();
    report.step("resume and process");
    plugin->setActive(true);
    expectFinite(report, *plugin, source, 512, Shape::Separate);
}

/** A block restarts the plug-in from inside (its suspend and resume run as
    the block ends), and the host's callback ends that thread: inside that
    resume, where the framework's wrapper asks the host for its process
    level, or (`endsInTheBlock`) in the block already and then wherever the
    callback runs on that thread, as a host that cancels its audio thread
    does; the ending thread must then run no more of the host's code, or the
    second end would abort the process. The thread ends, and the host's main
    thread then suspends, resumes and processes as a careful host's would. */
void threadEndsAfterARestartFromInside(Report& report, bool cancelled, bool endsInTheBlock)
{
    auto careless = openGained(kRate, 512);
    careless->setActive(true);
    Source source;
    // A first block, as a host's audio thread runs before it ends.
    expectFinite(report, *careless, source, 512, Shape::Separate);
    // The wrapper asks for the process level at the block's start too; only
    // the asking after the restart ends the thread.
    std::atomic<bool> restartAsked {false};
    careless->duringGetTime = [&careless, &restartAsked, cancelled, endsInTheBlock] {
        if (!endsInsideItsBlock)
            return;
        careless->setActive(false);
        careless->setActive(true);
        restartAsked.store(true);
        if (endsInTheBlock)
            endCallingThread(cancelled);
    };
    careless->duringGetProcessLevel = [cancelled, &restartAsked] {
        if (endsInsideItsBlock && restartAsked.load())
            endCallingThread(cancelled);
    };
    report.step(endsInTheBlock ? "the block that restarts and whose thread ends" : "the block whose resume ends its thread");
    blockOnAnEndingThread(report, *careless, source, cancelled);
    careless->duringGetTime = nullptr;
    careless->duringGetProcessLevel = nullptr;

    report.step("suspend");
    careless->setActive(false);
    auto reference = openGained(kRate, 512);
    expectAlikeAfterResume(report, *careless, *reference, source);
}

/** A host that answers the wrapper's question inside a resume with a
    suspend, a restart or a close on the same thread: each takes effect once
    the resume is over, so the wrapper is neither released nor deleted under
    its own call. Then the plug-in passes audio through, processes it, or is
    gone. */
void callFromInsideResume(Report& report, FromInside call)
{
    auto plugin = openGained(kRate, 512);
    Source source;
    bool answered = false;
    plugin->duringGetProcessLevel = callOnce(*plugin, call, answered);
    report.step("resume, answered from inside");
    plugin->setActive(true);
    if (!answered)
        report.fail("the wrapper never asked for the process level inside its resume");
    if (call == FromInside::Close)
        return;
    plugin->duringGetProcessLevel = nullptr;
    if (call == FromInside::Suspend)
        expectPassedThrough<float>(report, *plugin, source, 512, Shape::Separate);
    else
        expectFinite(report, *plugin, source, 512, Shape::Separate);
}

/** How a host's worker threads ask for the editors' sizes, as a plug-in
    scanner's or a loader's workers do. */
struct EditorSizes
{
    const char* name;
    int instances;
    bool workerEach; ///< a worker for each instance; else one asks for all
    bool workersEnd; ///< they end before the closes; else they live on, idle, until every instance is closed
    bool madeThere;  ///< each worker also makes its instance (then the first is closed on a worker too)
};

/** Workers ask for the editors' sizes of one or more instances, each twice,
    and the host's main thread then closes them. The framework builds an
    editor for each answer and takes the asking thread for its message
    thread, which, ended or busy with the host's work, never runs its
    messages: every close has to return all the same, and each answer is
    the same size again. */
void editorSizesFromWorkers(Report& report, const EditorSizes& sizes)
{
    std::vector<std::unique_ptr<VstPlugin>> plugins(static_cast<size_t>(sizes.instances));
    std::mutex mutex;
    std::condition_variable changed;
    int asked = 0;
    bool closed = false;
    std::vector<std::string> wrong;
    const auto ask = [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
        {
            if (sizes.madeThere)
                plugins[i] = openGained(kRate, 512);
            int width[2] {};
            int height[2] {};
            for (int time = 0; time < 2; ++time)
                if (!plugins[i]->editorRect(width[time], height[time]) || width[time] <= 0 || height[time] <= 0)
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    wrong.push_back("instance " + std::to_string(i) + " gave no size");
                }
            if (width[0] != width[1] || height[0] != height[1])
            {
                const std::lock_guard<std::mutex> lock(mutex);
                wrong.push_back("instance " + std::to_string(i) + " gave another size the second time");
            }
        }
        std::unique_lock<std::mutex> lock(mutex);
        asked += static_cast<int>(end - first);
        changed.notify_all();
        if (!sizes.workersEnd)
            changed.wait(lock, [&] { return closed; });
    };

    if (!sizes.madeThere)
        for (auto& plugin : plugins)
            plugin = openGained(kRate, 512);
    report.step("workers ask for the editors' sizes");
    std::vector<std::thread> workers;
    if (sizes.workerEach)
        for (size_t i = 0; i < plugins.size(); ++i)
        {
            workers.emplace_back(ask, i, i + 1);
            // Made one after the other, as a host's loader makes them.
            if (sizes.workersEnd)
                workers.back().join();
        }
    else
        workers.emplace_back(ask, 0, plugins.size());
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return asked == sizes.instances; });
    }
    for (const std::string& what : wrong)
        report.fail(what);

    Source source;
    for (auto& plugin : plugins)
    {
        plugin->setActive(true);
        expectFinite(report, *plugin, source, 512, Shape::Separate);
    }
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        report.step("suspend and close instance " + std::to_string(i));
        const auto close = [&plugin = *plugins[i]] {
            plugin.setActive(false);
            plugin.close();
        };
        if (sizes.madeThere && i == 0)
            std::thread(close).join();
        else
            close();
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        changed.notify_all();
    }
    for (std::thread& worker : workers)
        if (worker.joinable())
            worker.join();
    report.step("unload");
    plugins.clear();
}

/** A host's worker asks for the editor's size from inside a block (from
    the host's time-info callback) and ends; the host's main thread then
    closes another instance first. The size is answered, and both closes
    return: the framework takes the asking thread for its message thread,
    and an editor kept there would hold every instance's close up. */
void editorSizeFromInsideABlockOnAWorker(Report& report)
{
    auto asking = openGained(kRate, 512);
    auto other = openGained(kRate, 512);
    asking->setActive(true);
    bool asked = false;
    bool answered = false;
    asking->duringGetTime = [&] {
        if (std::exchange(asked, true))
            return;
        int width = 0;
        int height = 0;
        answered = asking->editorRect(width, height) && width > 0 && height > 0;
    };
    report.step("a worker's block asks for the editor's size");
    std::thread([&] {
        Source source;
        Block<float> block(source.next<float>(512), Shape::Separate);
        process(*asking, block, 512);
    }).join();
    asking->duringGetTime = nullptr;
    if (!asked)
        report.fail("the plug-in never asked for the time info");
    if (!answered)
        report.fail("the size was not answered");
    report.step("close the other instance");
    other->close();
    report.step("close the asking instance");
    asking->setActive(false);
    asking->close();
    report.step("unload");
    other.reset();
    asking.reset();
}

/** Three host threads (as a host's window thread and two workers of its
    scanner) make editor calls at once, each another of them at a time:
    asking for the size, idling, closing. The calls meet the editor one at
    a time: each size is answered, nothing breaks (nor, in the
    thread-sanitizer build, races), and the size is the same after. The
    threads do not read the sizes: an answer lies in the plug-in's memory,
    which the next thread's question writes. */
void editorCallsFromThreeThreads(Report& report)
{
    constexpr int kRounds = 4;
    constexpr int kCallsEach = 6;
    constexpr int kThreads = 3;
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    int width = 0;
    int height = 0;
    if (!plugin->editorRect(width, height))
        report.fail("the editor gave no size");
    std::atomic<int> unanswered {0};
    for (int round = 0; round < kRounds; ++round)
    {
        report.step("round " + std::to_string(round));
        std::atomic<int> ready {0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                for (int call = 0; call < kCallsEach; ++call)
                {
                    ERect* rect = nullptr;
                    switch ((call + t) % kThreads)
                    {
                    case 0:
                        if (plugin->dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
                            unanswered.fetch_add(1);
                        break;
                    case 1: plugin->editorIdle(); break;
                    default: plugin->editorClose(); break;
                    }
                }
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    if (unanswered.load() != 0)
        report.fail(std::to_string(unanswered.load()) + " sizes were not answered");
    int widthAfter = 0;
    int heightAfter = 0;
    if (!plugin->editorRect(widthAfter, heightAfter) || widthAfter != width || heightAfter != height)
        report.fail("the editor gave another size after");
    Source source;
    expectFinite(report, *plugin, source, 512, Shape::Separate);
}

/** A host's worker announces the window's content scale, again and again,
    while the host's main thread asks for the editor's size and idles it: the
    scale reaches the framework's editor one call at a time with the other
    editor calls. Each size is answered, and the size follows the last scale
    announced. */
void contentScaleBesideEditorCalls(Report& report)
{
    constexpr int kRounds = 30;
    auto plugin = openGained(kRate, 512);
    int width = 0;
    int height = 0;
    if (!plugin->editorRect(width, height))
        report.fail("the editor gave no size");
    std::atomic<int> unanswered {0};
    report.step("a worker announces scales while the main thread asks for sizes");
    std::atomic<bool> asking {true};
    std::thread worker([&] {
        for (int n = 0; asking.load(); ++n)
            plugin->editorScale(n % 2 == 0 ? 2.0f : 1.0f);
    });
    for (int round = 0; round < kRounds; ++round)
    {
        int w = 0;
        int h = 0;
        if (!plugin->editorRect(w, h))
            unanswered.fetch_add(1);
        plugin->editorIdle();
    }
    asking.store(false);
    worker.join();
    if (unanswered.load() != 0)
        report.fail(std::to_string(unanswered.load()) + " sizes were not answered");
    report.step("the size at scale 2");
    plugin->editorScale(2.0f);
    int widthAt2 = 0;
    int heightAt2 = 0;
    if (!plugin->editorRect(widthAt2, heightAt2) || widthAt2 != 2 * width || heightAt2 != 2 * height)
        report.fail("at scale 2 the editor is " + std::to_string(widthAt2) + "x" + std::to_string(heightAt2) + ", not twice "
                    + std::to_string(width) + "x" + std::to_string(height));
}

/** A host's worker sets the sample rate and the processing precision again
    and again while the host's main thread suspends and resumes: neither
    changes beside a resume, and the rate set last before the final resume
    is the one the plug-in runs at. The trim then glides down over a time,
    which takes another count of samples at each of the worker's rates: the
    output tells the rate. */
void sampleRateBesideResumes(Report& report)
{
    constexpr int kCycles = 40;
    auto careless = openGained(kRate, 512);
    report.step("a worker sets rates and precisions while the main thread restarts");
    std::atomic<bool> restarting {true};
    std::thread worker([&] {
        for (int n = 0; restarting.load(); ++n)
        {
            careless->setSampleRate(n % 2 == 0 ? 44100.0 : 96000.0);
            careless->dispatch(effSetProcessPrecision, 0, n % 3 == 0 ? kVstProcessPrecision64 : kVstProcessPrecision32);
        }
    });
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        careless->setActive(true);
        careless->setActive(false);
    }
    restarting.store(false);
    worker.join();
    careless->setSampleRate(kRate);
    careless->dispatch(effSetProcessPrecision, 0, kVstProcessPrecision32);
    auto reference = openGained(kRate, 512);
    Source source;
    expectAlikeAfterResume(report, *careless, *reference, source);
    report.step("glide the trim down");
    setRaw(*careless, "Trim Gain", 0.0f);
    setRaw(*reference, "Trim Gain", 0.0f);
    for (const int frames : {512, 4096})
        expectAsReference<float>(report, *careless, *reference, source, frames, Shape::Separate);
}

/** A host whose worker asks the editor's size, which builds the editor
    each time, while its main thread restarts the instance: each resume
    sets which choices the channel layout allows, which the editor being
    built reads. */
void editorSizesBesideResumes(Report& report)
{
    constexpr int kSizes = 3;
    auto careless = openGained(kRate, 512);
    report.step("a worker asks the editor's size while the main thread restarts");
    std::atomic<bool> asking {true};
    std::thread worker([&] {
        for (int n = 0; n < kSizes; ++n)
        {
            int width = 0;
            int height = 0;
            if (!careless->editorRect(width, height))
                report.fail("no editor size beside the restarts");
        }
        asking.store(false);
    });
    for (bool first = true; first || asking.load(); first = false)
    {
        careless->setActive(true);
        careless->setActive(false);
    }
    worker.join();
}

/** What a host's thread keeps calling an instance with while the host
    exits. */
enum class CallsAtExit
{
    Blocks,           ///< blocks without pause, as an audio thread
    Restarts,         ///< suspends and resumes, as an engine that restarts
    Idles,            ///< editor idles with no editor open, as a window thread
    EditorSizes,      ///< the editor's size, as a scanner's worker
    Parameters,       ///< parameter reads, texts and changes, as a window thread
    ArrangementReads, ///< speaker arrangement reads, as a routing view
};

/** Calls of one kind to `plugin`, without pause, for as long as the
    process lives; `made` counts them. */
void callUntilTheEnd(VstPlugin& plugin, CallsAtExit calls, std::atomic<long>& made)
{
    Source source;
    Block<float> block(source.next<float>(512), Shape::Separate);
    for (int n = 0;; ++n)
    {
        switch (calls)
        {
        case CallsAtExit::Blocks: process(plugin, block, 512); break;
        case CallsAtExit::Restarts: plugin.setActive(n % 2 == 0); break;
        case CallsAtExit::Idles: plugin.editorIdle(); break;
        case CallsAtExit::EditorSizes:
        {
            int width = 0;
            int height = 0;
            plugin.editorRect(width, height);
            break;
        }
        case CallsAtExit::Parameters:
            plugin.getParameter(n % plugin.numParams());
            plugin.paramDisplay(n % plugin.numParams());
            plugin.setParameter(0, static_cast<float>(n % 2));
            break;
        case CallsAtExit::ArrangementReads:
        {
            VstSpeakerArrangement* input = nullptr;
            VstSpeakerArrangement* output = nullptr;
            plugin.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output);
            break;
        }
        }
        made.fetch_add(1);
    }
}

/** A host that exits with an instance open while another of its threads
    still calls it: the plug-in's static objects go at the exit while the
    calls go on, and none of them reaches what has gone. The host's own
    handler at the exit, which runs after the plug-in's, lets its thread
    make a thousand more calls before the exit goes on. */
void hostExitsWithAnInstanceOpen(Report& report, CallsAtExit calls)
{
    static std::atomic<long> made {0};
    // Registered before the plug-in is loaded: runs after all of its
    // handlers and static destructors.
    std::atexit([] {
        const long before = made.load();
        while (made.load() < before + 1000)
            std::this_thread::yield();
    });
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    report.step("a thread calls the instance");
    std::thread([&plugin = *plugin, calls] { callUntilTheEnd(plugin, calls, made); }).detach();
    while (made.load() < 3)
        std::this_thread::yield();
    report.step("exit");
    std::exit(0);
}

/** A host that exits from inside a call of its own (its callback, inside
    a block of one instance) while other threads of its ask another
    instance's editor size, which builds the editor each time, one thread
    after the other: the build under way ends before the plug-in's static
    objects go, though the exiting thread's own call never does, and the
    sizes asked meanwhile build nothing. The host's own handler at the exit,
    which runs after the plug-in's, lets the asking threads make two more
    calls, then ends the process: the leak checker, which would look at the
    process next, stops the threads still calling to do so, and fails at
    that. */
void hostExitsFromInsideABlock(Report& report)
{
    constexpr int kAskingThreads = 16;
    static std::atomic<long> sizes {0};
    std::atexit([] {
        const long before = sizes.load();
        while (sizes.load() < before + 2)
            std::this_thread::yield();
        _exit(0);
    });
    auto exiting = openGained(kRate, 512);
    auto asked = openGained(kRate, 512);
    exiting->setActive(true);
    report.step("threads ask the other instance's editor size");
    for (int n = 0; n < kAskingThreads; ++n)
        std::thread([&asked = *asked] { callUntilTheEnd(asked, CallsAtExit::EditorSizes, sizes); }).detach();
    while (sizes.load() < kAskingThreads)
        std::this_thread::yield();
    report.step("exit from inside a block");
    exiting->duringGetTime = [] { std::exit(0); };
    Source source;
    Block<float> block(source.next<float>(512), Shape::Separate);
    process(*exiting, block, 512);
    report.fail("the block asked the host nothing");
}

/** A host that exits while another of its threads is inside a resume: the
    resume, under way as the exit begins, finishes before the plug-in's
    static objects go. The host's callback inside that resume holds it until
    another instance answers as the exit has it (0 for the interface
    version): the plug-in's exit handler has begun, and what was made after
    it is gone. */
void hostExitsDuringAResume(Report& report)
{
    static std::atomic<bool> resumed {false};
    std::atexit([] {
        while (!resumed.load())
            std::this_thread::yield();
    });
    auto restarted = openGained(kRate, 512);
    auto other = openGained(kRate, 512);
    // The first resume makes what later resumes at other rates read.
    restarted->setActive(true);
    restarted->setActive(false);
    std::atomic<bool> inside {false};
    restarted->duringGetProcessLevel = [&] {
        inside.store(true);
        while (other->dispatch(effGetVstVersion) != 0)
            std::this_thread::yield();
    };
    report.step("a thread resumes at another rate, and the host exits meanwhile");
    restarted->setSampleRate(44100.0);
    std::thread([&] {
        restarted->setActive(true);
        resumed.store(true);
    }).detach();
    while (!inside.load())
        std::this_thread::yield();
    std::exit(0);
}

/** A host that forks helper processes (a scanner, a crash handler, an exec
    that failed and falls back to exit) while its audio thread sends blocks
    without pause; each child ends at once with exit(). A child has the
    forking thread alone: its exit waits for no call of the parent's other
    threads, and each child ends within a second (waiting for them, it would
    take the plug-in's whole bound for calls at the exit, five seconds). The
    host's own handler at the exit, which runs after the plug-in's and its
    static objects' teardown, ends the child there. */
void forkedChildrenExit(Report& report)
{
    constexpr int kChildren = 5;
    constexpr auto kEachChild = std::chrono::seconds(1);
    constexpr auto kHung = std::chrono::seconds(30);
    // Registered before the plug-in is loaded: runs after all of its handlers.
    std::atexit([] { _exit(0); });
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    std::atomic<bool> sending {true};
    std::atomic<long> blocks {0};
    std::thread audio([&] {
        Source source;
        Block<float> block(source.next<float>(512), Shape::Separate);
        while (sending.load())
        {
            process(*plugin, block, 512);
            blocks.fetch_add(1);
        }
    });
    while (blocks.load() < 3)
        std::this_thread::yield();

    report.step("fork children that exit at once");
    struct Child
    {
        pid_t pid;
        std::chrono::steady_clock::time_point forked;
        int status;
        bool ended;
    };
    std::array<Child, kChildren> children {};
    for (Child& child : children)
    {
        child.forked = std::chrono::steady_clock::now();
        child.pid = fork();
        if (child.pid == 0)
            std::exit(0);
        if (child.pid < 0)
            report.fail("no child process");
    }
    for (int left = kChildren; left > 0;)
    {
        for (Child& child : children)
        {
            if (child.pid <= 0 || child.ended)
                continue;
            const bool hung = std::chrono::steady_clock::now() - child.forked > kHung;
            if (hung)
                kill(child.pid, SIGKILL);
            if (waitpid(child.pid, &child.status, hung ? 0 : WNOHANG) != child.pid)
                continue;
            child.ended = true;
            --left;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - child.forked);
            if (took > kEachChild)
                report.fail("a child took " + std::to_string(took.count()) + " ms to exit");
            if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0)
                report.fail("a child ended with status " + std::to_string(child.status));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sending.store(false);
    audio.join();
    Source source;
    expectFinite(report, *plugin, source, 512, Shape::Separate);
}

#if ! TLM_MISUSE_WITH_WINDOWS
template <typename T>
T readAt(std::ifstream& file, std::uint64_t offset)
{
    T value {};
    file.seekg(static_cast<std::streamoff>(offset));
    if (!file.read(reinterpret_cast<char*>(&value), sizeof value))
        throw std::runtime_error("the plug-in's file ends inside its headers");
    return value;
}

/** What a shared library's dynamic section asks of the loader. */
struct DynamicSection
{
    std::uint64_t flags = 0;          ///< DT_FLAGS
    std::vector<std::string> needed;  ///< DT_NEEDED, in order
};

/** Reads the dynamic section of the 64-bit ELF library at `path`. */
DynamicSection readDynamicSection(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const auto header = readAt<Elf64_Ehdr>(file, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error(path + " is no 64-bit ELF file");
    std::vector<Elf64_Phdr> segments;
    for (std::uint64_t i = 0; i < header.e_phnum; ++i)
        segments.push_back(readAt<Elf64_Phdr>(file, header.e_phoff + i * header.e_phentsize));
    // The section gives the names' table by the address it is loaded at.
    const auto placeInFile = [&](Elf64_Addr address) {
        for (const Elf64_Phdr& segment : segments)
            if (segment.p_type == PT_LOAD && address >= segment.p_vaddr && address < segment.p_vaddr + segment.p_filesz)
                return address - segment.p_vaddr + segment.p_offset;
        throw std::runtime_error("the dynamic section names an address outside the loaded segments");
    };
    DynamicSection dynamic;
    Elf64_Addr names = 0;
    std::vector<Elf64_Xword> neededNames;
    for (const Elf64_Phdr& segment : segments)
    {
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (std::uint64_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn))
        {
            const auto entry = readAt<Elf64_Dyn>(file, at);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag == DT_FLAGS)
                dynamic.flags = entry.d_un.d_val;
            else if (entry.d_tag == DT_NEEDED)
                neededNames.push_back(entry.d_un.d_val);
            else if (entry.d_tag == DT_STRTAB)
                names = entry.d_un.d_ptr;
        }
    }
    for (const Elf64_Xword name : neededNames)
    {
        file.seekg(static_cast<std::streamoff>(placeInFile(names) + name));
        std::string library;
        std::getline(file, library, '\0');
        dynamic.needed.push_back(library);
    }
    return dynamic;
}

/** Whether three blocks of 512 frames through an instance that gains what
    it processes (openGained) come out finite and processed, not as they
    went in. */
bool processes(VstPlugin& plugin)
{
    Source source;
    for (int b = 0; b < 3; ++b)
    {
        Block<float> block(source.next<float>(512), Shape::Separate);
        process(plugin, block, 512);
        for (size_t c = 0; c < 2; ++c)
            if (!allFinite(block.outputs[c], 512) || firstDifference(block.outputs[c], block.heard[c]) < 0)
                return false;
    }
    return true;
}

/** A host that has loaded many plug-ins, and with them libraries whose
    thread storage takes the loader's static reserve, until it has no room
    left (the plug-in's own libraries were there before). The plug-in asks
    the loader for none of it: it loads, processes on a thread the host had
    before it came and on one started after, and takes a parameter's value
    from a thread's first call. */
void loadsWithTheStaticThreadStorageUsedUp(Report& report)
{
    report.step("read the plug-in's dynamic section");
    const DynamicSection dynamic = readDynamicSection(TLM_PLUGIN_SO);
    if ((dynamic.flags & DF_STATIC_TLS) != 0)
        report.fail("the plug-in asks the loader for static thread storage (STATIC_TLS)");
    for (const std::string& library : dynamic.needed)
    {
        report.step("load " + library);
        if (dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr)
            report.fail(std::string("cannot load the plug-in's library: ") + dlerror());
    }
    // The fillers come largest first: each size loads until the reserve
    // refuses it, and the smaller ones fill what is left. The last refused,
    // the reserve has less room left than its 8 bytes.
    report.step("use up the static thread storage");
    bool lastRefused = false;
    std::istringstream fillers(TLM_STATIC_TLS_FILLERS);
    for (std::string filler; std::getline(fillers, filler, ':');)
    {
        lastRefused = dlopen(filler.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr;
        if (!lastRefused)
            continue;
        const std::string error = dlerror();
        if (error.find("static TLS") == std::string::npos)
            report.fail("a filler refused for another reason: " + error);
    }
    if (!lastRefused)
        report.fail("the static reserve still has room for the smallest filler");

    std::promise<VstPlugin*> loaded;
    bool processedOnTheEarlierThread = false;
    std::thread earlier([&, made = loaded.get_future()]() mutable {
        if (VstPlugin* plugin = made.get())
            processedOnTheEarlierThread = processes(*plugin);
    });
    report.step("load the plug-in");
    std::unique_ptr<VstPlugin> plugin;
    try
    {
        plugin = openGained(kRate, 512);
        plugin->setActive(true);
    }
    catch (const std::exception& e)
    {
        report.fail(e.what());
    }
    report.step("blocks on the thread that loaded it");
    if (plugin != nullptr && !processes(*plugin))
        report.fail("a block on the thread that loaded the plug-in is not processed");
    report.step("blocks on a thread started before it was loaded");
    loaded.set_value(plugin.get());
    earlier.join();
    if (plugin == nullptr)
        return;
    if (!processedOnTheEarlierThread)
        report.fail("a block on a thread started before the plug-in was loaded is not processed");
    report.step("blocks on a thread started after it was loaded");
    bool processedOnTheLaterThread = false;
    std::thread([&] { processedOnTheLaterThread = processes(*plugin); }).join();
    if (!processedOnTheLaterThread)
        report.fail("a block on a thread started after the plug-in was loaded is not processed");

    // Each thread's first call now makes the loader allocate the thread's
    // storage: a value that call carries reaches the plug-in all the same.
    report.step("a parameter set as the first call of a new thread");
    const int trim = plugin->findParam("Trim Gain");
    for (const float value : {0.75f, 0.25f})
    {
        std::thread([&] { plugin->setParameter(trim, value); }).join();
        const float setThere = plugin->getParameter(trim);
        plugin->setParameter(trim, value);
        const float setHere = plugin->getParameter(trim);
        if (setThere != setHere)
            report.fail("a new thread's first call sets " + std::to_string(value) + ": the parameter reads "
                        + std::to_string(setThere) + ", set by the thread that loaded the plug-in "
                        + std::to_string(setHere));
    }
}
#endif

/** Marks the host thread whose block waits inside while the plug-in closes. */
thread_local bool holdsItsBlock = false;

/** A host's UI thread closes the plug-in while its audio thread is in a
    block, and a third thread suspends, resumes, idles and reads a parameter
    meanwhile: those calls return without reaching the framework's wrapper,
    and the plug-in goes only once they have left it. */
void callsFromAnotherThreadDuringTheClose(Report& report)
{
    constexpr int kRounds = 10;
    Source source;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string at = "round " + std::to_string(round);
        report.step(at + ": open");
        auto plugin = openGained(kRate, 512);
        plugin->setActive(true);
        std::atomic<bool> inBlock {false};
        std::atomic<bool> go {false};
        plugin->duringGetTime = [&] {
            if (!holdsItsBlock)
                return;
            inBlock.store(true);
            while (!go.load())
                std::this_thread::yield();
        };
        Block<float> block(source.next<float>(512), Shape::Separate);
        std::thread audio([&] {
            holdsItsBlock = true;
            process(*plugin, block, 512);
        });
        while (!inBlock.load())
            std::this_thread::yield();
        report.step(at + ": close while the block waits");
        // The close begins long before the other thread is made, as a rule;
        // then that thread's first call waits for the close, which waits for
        // the block. Should it come first, the close waits for it instead.
        std::atomic<pid_t> closerId {0};
        std::thread closer([&] {
            closerId.store(ownThreadId());
            plugin->close();
        });
        report.step(at + ": another thread's calls during the close");
        std::atomic<pid_t> callerId {0};
        std::atomic<bool> callerDone {false};
        std::thread caller([&] {
            callerId.store(ownThreadId());
            plugin->setActive(false);
            plugin->setActive(true);
            plugin->dispatch(effEditIdle);
            AEffect& effect = plugin->effect();
            effect.getParameter(&effect, 0);
            callerDone.store(true);
        });
        const auto waits = [](const std::atomic<pid_t>& id) { return id.load() != 0 && waitsOnAFutex(id.load()); };
        while (!callerDone.load() && !waits(callerId) && !waits(closerId))
            std::this_thread::yield();
        go.store(true);
        audio.join();
        closer.join();
        caller.join();
        report.step(at + ": unload");
        plugin.reset();
    }
}

/** A host whose audio thread sends blocks, and whose UI thread idles the
    editor and reads parameters, until its main thread's close has
    returned: the calls that began before then find the effect they were
    given, and return. In rounds, as each close has a moment of its own.
    Calls after the close (a host's mistake) still find the effect: a block
    passes its audio through, a parameter reads 0. */
void callsUntilTheCloseReturns(Report& report)
{
    constexpr int kRounds = 10;
    Source source;
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string at = "round " + std::to_string(round);
        report.step(at + ": open");
        auto plugin = openGained(kRate, 512);
        plugin->setActive(true);
        std::atomic<bool> closeReturned {false};
        std::atomic<int> started {0};
        const Audio<float> audio = source.next<float>(512);
        std::thread audioThread([&] {
            Block<float> block(audio, Shape::Separate);
            started.fetch_add(1);
            while (!closeReturned.load())
                process(*plugin, block, 512);
        });
        std::thread ui([&] {
            started.fetch_add(1);
            AEffect& effect = plugin->effect();
            while (!closeReturned.load())
            {
                effect.dispatcher(&effect, effEditIdle, 0, 0, nullptr, 0.0f);
                effect.getParameter(&effect, 0);
            }
        });
        while (started.load() != 2)
            std::this_thread::yield();
        report.step(at + ": close while the others call");
        plugin->close();
        closeReturned.store(true);
        audioThread.join();
        ui.join();
        report.step(at + ": calls after the close");
        expectPassedThrough<float>(report, *plugin, source, 512, Shape::OutputsShared);
        if (plugin->getParameter(0) != 0.0f)
            report.fail(at + ": a parameter read after the close is not 0");
        report.step(at + ": unload");
        plugin.reset();
    }
}

/** Threads whose blocks the plug-in runs at once: more go through unprocessed. */
constexpr int kProcessingThreads = 8;

/** Two threads that pass their audio through at once, beside `heldBlocks`
    blocks of other threads that the host holds inside the plug-in (the
    host's callback keeps one; the framework's lock keeps the others waiting
    for it), or while suspended. Each thread's outputs are each other's
    input, so its audio comes through intact only if the plug-in reads both
    inputs of a frame before it writes either output, in memory of that
    thread's own. */
void threadsPassingThrough(Report& report, int heldBlocks, bool resumed)
{
    constexpr int kPassingThreads = 2;
    constexpr int kBlocks = 32;
    constexpr int kFrames = 65536;
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    Source source;
    expectFinite(report, *plugin, source, 512, Shape::Separate);
    if (!resumed)
        plugin->setActive(false);

    std::mutex mutex;
    std::condition_variable changed;
    int inCallback = 0;
    bool released = false;
    plugin->duringGetTime = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++inCallback;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    report.step("hold " + std::to_string(heldBlocks) + " blocks");
    std::vector<Block<float>> heldAudio;
    for (int h = 0; h < heldBlocks; ++h)
        heldAudio.emplace_back(source.next<float>(512), Shape::Separate);
    std::vector<pid_t> holderIds(static_cast<size_t>(heldBlocks));
    std::atomic<int> holdersStarted {0};
    std::vector<std::thread> holders;
    for (size_t h = 0; h < heldAudio.size(); ++h)
        holders.emplace_back([&, h] {
            holderIds[h] = gettid();
            holdersStarted.fetch_add(1);
            process(*plugin, heldAudio[h], 512);
        });
    while (holdersStarted.load() != heldBlocks)
        std::this_thread::yield();
    if (heldBlocks > 0)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return inCallback == 1; });
    }
    for (const pid_t tid : holderIds)
        while (!waitsOnAFutex(tid))
            std::this_thread::yield();

    report.step("pass through on " + std::to_string(kPassingThreads) + " more threads");
    std::vector<Audio<float>> passingAudio;
    for (int p = 0; p < kPassingThreads; ++p)
        passingAudio.push_back(source.next<float>(kFrames));
    // The threads start together, so that their blocks overlap.
    std::atomic<int> ready {0};
    std::vector<std::thread> passing;
    for (size_t p = 0; p < passingAudio.size(); ++p)
        passing.emplace_back([&, p, own = report]() mutable {
            ready.fetch_add(1);
            while (ready.load() != kPassingThreads)
                std::this_thread::yield();
            for (int b = 0; b < kBlocks; ++b)
            {
                Block<float> block(passingAudio[p], Shape::OutputsOnSwappedInputs);
                process(*plugin, block, kFrames);
                expectOutputs(own, "thread " + std::to_string(p) + ", block " + std::to_string(b), block, block.heard);
            }
        });
    for (std::thread& thread : passing)
        thread.join();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    for (std::thread& thread : holders)
        thread.join();
    plugin->duringGetTime = nullptr;
}

/** A host's UI thread switches the buses between mono and stereo without
    pause while its audio thread sends blocks: the layout never changes
    under a block. In rounds that each start mono from a resume, as a
    change from mono to stereo under the block crashes the processor until
    the wrapper has seen a stereo block since the resume. Then, on one
    thread between blocks, the switch works as it always did: as in a
    reference instance switched alike. */
void arrangementWhileProcessing(Report& report)
{
    constexpr int kRounds = 20;
    constexpr int kToggles = 200;
    auto plugin = openGained(kRate, 512);
    for (int round = 0; round < kRounds; ++round)
    {
        report.step("round " + std::to_string(round));
        plugin->setActive(false);
        setChannels(*plugin, 1);
        plugin->setActive(true);
        // A mono layout leaves the right output to the host.
        changesWhileProcessing(report, *plugin, kToggles, false, [&](int n) {
            if (!setChannels(*plugin, n % 2 == 0 ? 2 : 1))
                report.fail("change " + std::to_string(n) + ": the layout was refused");
        }, 1);
    }

    report.step("between blocks on one thread");
    plugin->setActive(false);
    setChannels(*plugin, 2);
    plugin->setActive(true);
    auto reference = openGained(kRate, 512);
    reference->setActive(true);
    Source source;
    for (const int channels : {1, 2})
    {
        setChannels(*plugin, channels);
        setChannels(*reference, channels);
        for (int b = 0; b < 2; ++b)
            expectWrittenAsReference(report, *plugin, *reference, source, channels);
    }
}

/** A host's worker reads the speaker arrangement without pause while its UI
    thread switches the buses between mono and stereo: each read finds a
    whole arrangement, never one the change is rewriting. The reads stay
    valid until the next read (this host's worker alone reads). */
void arrangementReadWhileChanged(Report& report)
{
    constexpr int kRounds = 10;
    constexpr int kToggles = 1000;
    for (int round = 0; round < kRounds; ++round)
    {
        report.step("round " + std::to_string(round));
        auto plugin = openGained(kRate, 512);
        std::atomic<bool> stop {false};
        std::atomic<long> wrong {0};
        std::atomic<long> answered {0};
        std::thread reader([&] {
            while (!stop.load())
            {
                VstSpeakerArrangement* in = nullptr;
                VstSpeakerArrangement* out = nullptr;
                if (plugin->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out) == 0)
                    continue;
                answered.fetch_add(1);
                for (const VstSpeakerArrangement* bus : {in, out})
                    if (bus == nullptr || bus->numChannels < 1 || bus->numChannels > 2)
                        wrong.fetch_add(1);
            }
        });
        // Until both have gone on long enough, however the two threads run.
        for (int toggle = 0; toggle < kToggles || answered.load() < kToggles; ++toggle)
            if (!setChannels(*plugin, toggle % 2 == 0 ? 1 : 2))
            {
                report.fail("change " + std::to_string(toggle) + ": the layout was refused");
                break;
            }
        stop.store(true);
        reader.join();
        if (wrong.load() != 0)
            report.fail(std::to_string(wrong.load()) + " reads found no whole arrangement");
    }
}

/** Two instances, each sending blocks on an audio thread of its own whose
    blocks read the other's speaker arrangement (from the host's time-info
    callback), while a worker reads both without pause and two UI threads
    suspend and resume one instance each. Every call returns: a suspend
    waits for the blocks inside, so a read inside one of them must never
    wait for a suspend; and no read runs beside another. The reads' answers
    are not looked at: the next read on any thread rewrites them. */
void arrangementReadsFromInsideBlocks(Report& report)
{
    constexpr int kCycles = 200;
    std::array<std::unique_ptr<VstPlugin>, 2> plugins {openGained(kRate, 512), openGained(kRate, 512)};
    std::atomic<long> unanswered {0};
    const auto read = [&](VstPlugin& plugin) {
        VstSpeakerArrangement* in = nullptr;
        VstSpeakerArrangement* out = nullptr;
        if (plugin.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out) == 0)
            unanswered.fetch_add(1);
    };
    plugins[0]->duringGetTime = [&] { read(*plugins[1]); };
    plugins[1]->duringGetTime = [&] { read(*plugins[0]); };
    std::atomic<bool> stop {false};
    std::vector<std::thread> threads;
    for (auto& plugin : plugins)
    {
        plugin->setActive(true);
        threads.emplace_back([&stop, &plugin = *plugin] {
            Source source;
            Block<float> block(source.next<float>(512), Shape::Separate);
            while (!stop.load())
                process(plugin, block, 512);
        });
    }
    threads.emplace_back([&] {
        while (!stop.load())
            for (auto& plugin : plugins)
                read(*plugin);
    });
    report.step("suspends and resumes beside the reads");
    std::vector<std::thread> switchers;
    for (auto& plugin : plugins)
        switchers.emplace_back([&plugin = *plugin] {
            for (int cycle = 0; cycle < kCycles; ++cycle)
            {
                plugin.setActive(false);
                plugin.setActive(true);
            }
        });
    for (std::thread& thread : switchers)
        thread.join();
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    if (unanswered.load() != 0)
        report.fail(std::to_string(unanswered.load()) + " reads were not answered");
    for (auto& plugin : plugins)
        plugin->duringGetTime = nullptr;
}

/** `senders` threads send long blocks without pause, as many as the
    plug-in runs blocks on or more, and the host's main thread suspends and
    resumes: each call returns, once the blocks inside the plug-in have
    ended, and the blocks sent while suspended pass their audio through.
    With more threads than the plug-in runs blocks on, the main thread's
    calls wait for a thread inside to leave, and blocks that come meanwhile
    do not take its place. */
void suspendBesideEndlessBlocks(Report& report, int senders)
{
    constexpr int kCycles = 3;
    constexpr int kFrames = 8192;
    auto plugin = openGained(kRate, kFrames);
    plugin->setActive(true);
    std::atomic<bool> stop {false};
    // Odd while suspended: from when the suspend has returned until the
    // resume begins. A block that starts and ends in one odd phase passes
    // its audio through.
    std::atomic<long> phase {0};
    std::atomic<long> wrongWhileSuspended {0};
    std::vector<std::atomic<long>> blocks(static_cast<size_t>(senders));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < blocks.size(); ++t)
        threads.emplace_back([&, t] {
            // One block's buffers, sent again and again: the thread spends
            // its time inside the plug-in, as an audio thread does.
            Source source;
            Block<float> block(source.next<float>(kFrames), Shape::Separate);
            while (!stop.load())
            {
                const long before = phase.load();
                process(*plugin, block, kFrames);
                const bool passes = before % 2 == 1 && phase.load() == before;
                if (passes && (firstDifference(block.outputs[0], block.heard[0]) >= 0
                               || firstDifference(block.outputs[1], block.heard[1]) >= 0))
                    wrongWhileSuspended.fetch_add(1);
                blocks[t].fetch_add(1);
            }
        });
    // Each state lasts until every thread has sent a whole block in it: two
    // blocks end, the second begun after the state.
    const auto awaitBlocks = [&blocks] {
        std::vector<long> seen;
        for (const auto& count : blocks)
            seen.push_back(count.load());
        for (size_t t = 0; t < blocks.size(); ++t)
            while (blocks[t].load() < seen[t] + 2)
                std::this_thread::yield();
    };
    awaitBlocks();
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        report.step("cycle " + std::to_string(cycle) + ": suspend");
        plugin->setActive(false);
        phase.fetch_add(1);
        awaitBlocks();
        report.step("cycle " + std::to_string(cycle) + ": resume");
        phase.fetch_add(1);
        plugin->setActive(true);
        awaitBlocks();
    }
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    if (wrongWhileSuspended.load() != 0)
        report.fail(std::to_string(wrongWhileSuspended.load()) + " blocks sent while suspended did not pass through");
}

/** What an instance's first resume adds to the heap. */
long resumeGrowth(VstPlugin& plugin)
{
    const std::size_t before = heapInUse();
    plugin.setActive(true);
    return static_cast<long>(heapInUse()) - static_cast<long>(before);
}

/** After announcing a block size, the instance is prepared as one that a
    careful host announced `prepared` to: the same memory (the processor's
    buffers grow with the size, by some 340 bytes a frame), and the same
    output for long and short blocks, processed and measured. */
void announcedBlockSize(Report& report, int announced, int prepared)
{
    // Far below what a hundred frames of the processor's buffers take, far
    // above what the allocator's bookkeeping and the framework's messages
    // vary by from one resume to the next.
    constexpr long kAllowance = 32 * 1024;
    // Resumed first, so that what the process sets up once is there before
    // the two resumes that are compared.
    auto first = openGained(kRate, prepared);
    first->setActive(true);
    auto reference = openGained(kRate, prepared);
    auto careless = openGained(kRate, announced);
    report.step("resume");
    const long want = resumeGrowth(*reference);
    const long got = resumeGrowth(*careless);
    if (std::abs(got - want) > kAllowance)
        report.fail("the resume after announcing a block size of " + std::to_string(announced) + " took "
                    + std::to_string(got) + " bytes of heap, after announcing " + std::to_string(prepared) + " "
                    + std::to_string(want));
    Source source;
    for (const int frames : {512, 4096, 32, 8192, 20000})
        for (const Shape shape : {Shape::Separate, Shape::OutputsShared})
            expectAsReference<float>(report, *careless, *reference, source, frames, shape);
}

/** Half a second of blocks at a sample rate: finite, and unchanged where the
    plug-in refuses the rate. */
void sampleRate(Report& report, double rate, bool accepted)
{
    constexpr int kBlockSize = 4096;
    auto plugin = openGained(rate, kBlockSize);
    report.step("resume");
    plugin->setActive(true);
    const double frames = 0.5 * (std::isfinite(rate) && rate > 0.0 ? rate : kRate);
    const int blocks = static_cast<int>(frames / kBlockSize) + 1;
    Source source;
    for (int b = 0; b < blocks; ++b)
    {
        const Shape shape = b % 2 == 0 ? Shape::Separate : Shape::OutputsShared;
        if (accepted)
            expectFinite(report, *plugin, source, kBlockSize, shape);
        else
            expectPassedThrough<float>(report, *plugin, source, kBlockSize, shape);
    }
}

/** A parameter setting that silences channels, and which ones. */
struct Silencing
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    bool leftSilenced;
    bool rightSilenced;
};

/** Infinities and NaNs on silenced channels: exact zeros come out of them,
    and the other channel stays finite. */
void nonFiniteOnSilencedChannels(Report& report, const Silencing& silencing)
{
    auto plugin = openPlugin(kRate, 512);
    for (const auto& [name, raw] : silencing.settings)
        setRaw(*plugin, name, raw);
    plugin->setActive(true);
    const bool silenced[2] = {silencing.leftSilenced, silencing.rightSilenced};
    const float bad[] = {kInfinity, -kInfinity, kNaN};
    bool reported[2] = {false, false}; // the first wrong sample of each channel
    Source source;
    for (int b = 0; b < 40; ++b)
    {
        const std::string what = "block " + std::to_string(b);
        report.step(what);
        Audio<float> in = source.next<float>(512);
        for (size_t c = 0; c < 2; ++c)
            if (silenced[c])
                for (size_t i = static_cast<size_t>(b % 3); i < 512; i += 5)
                    in[c][i] = bad[(i / 5 + c) % 3];
        Block<float> block(in, Shape::Separate);
        process(*plugin, block, 512);
        for (size_t c = 0; c < 2; ++c)
        {
            const float* out = block.outputs[c];
            for (size_t i = 0; i < 512 && !reported[c]; ++i)
            {
                if (silenced[c] ? out[i] != 0.0f : !std::isfinite(out[i]))
                {
                    std::ostringstream text;
                    text << what << (c == 0 ? ", left" : ", right") << (silenced[c] ? " (silenced)" : "")
                         << ": sample " << i << " is " << out[i] << " for input " << in[c][i];
                    report.fail(text.str());
                    reported[c] = true;
                }
            }
        }
    }
}

/** The instance a host gets through each exported entry point is as safe as
    through VSTPluginMain. */
void entryPoint(Report& report, const std::string& entry)
{
    auto careless = openGained(kRate, 512, entry);
    auto reference = openGained(kRate, 512);
    careless->setActive(true);
    reference->setActive(true);
    Source source;
    for (const Shape shape : {Shape::OutputsShared, Shape::LeftOutputMissing})
        expectAsReference<float>(report, *careless, *reference, source, 4096, shape);
}

#if TLM_MISUSE_WITH_WINDOWS
/** X errors are not this host's concern: the plug-in's toolkit asks for
    window-manager atoms that a bare X server does not have. */
int ignoreXError(Display*, XErrorEvent*) { return 0; }

/** The host's connection to the X server, which ignores X errors; null,
    after a failure reported, when there is no server. */
Display* openHostDisplay(Report& report)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        report.fail("no X display");
    else
        XSetErrorHandler(ignoreXError);
    return display;
}

/** A top-level window of the host's, shown, for the editor to open in. */
Window openHostWindow(Display* display, unsigned width, unsigned height)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

/** An instance, resumed, with its editor open in the host's `window`. */
std::unique_ptr<VstPlugin> openWithEditor(Report& report, Window window)
{
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    report.step("open the editor");
    if (!plugin->editorOpen(reinterpret_cast<void*>(window)))
        report.fail("the editor did not open");
    XSetErrorHandler(ignoreXError); // the plug-in's toolkit may have put in its own
    return plugin;
}

/** A host that opens the editor, idles it, then suspends, closes the
    instance and unloads the library without closing the editor, again and
    again. Each close comes when the timer of the window's frames is due, so
    that the framework's message thread, which the close hands back to the
    framework, runs it at once: under the teardown of the window, unless the
    window has gone first. (Threads that keep the processors busy make that
    race rarer here, not more frequent: the message thread then seldom runs
    beside the closing thread.) */
void closeWithEditorOpen(Report& report)
{
    // A teardown that races the window's timer crashes in a third to a half
    // of the rounds: twelve leave it about one chance in a hundred.
    constexpr int kRounds = 12;
    constexpr int kIdles = 3;
    // Two periods of the frame timer (60 Hz) since the last idle call.
    constexpr auto kUntilFrameDue = std::chrono::milliseconds(40);
    Display* display = openHostDisplay(report);
    if (display == nullptr)
        return;

    Source source;
    for (int round = 0; round < kRounds; ++round)
    {
        report.step("round " + std::to_string(round) + ": open the editor");
        const Window window = openHostWindow(display, 640, 480);
        auto plugin = openGained(kRate, 512);
        plugin->setActive(true);
        if (!plugin->editorOpen(reinterpret_cast<void*>(window)))
            report.fail("round " + std::to_string(round) + ": the editor did not open");
        XSetErrorHandler(ignoreXError); // the plug-in's toolkit may have put in its own
        for (int idle = 0; idle < kIdles; ++idle)
        {
            Block<float> block(source.next<float>(512), Shape::Separate);
            process(*plugin, block, 512);
            plugin->editorIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(kUntilFrameDue);
        report.step("round " + std::to_string(round) + ": close with the editor open");
        plugin.reset();
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    XCloseDisplay(display);
}

/** Clicks a toggle of the editor open in the host's `window` ("Momentary"
    of the Measurement Window), idling the editor between clicks, until
    `done` holds: a click the editor handles begins a gesture in its idle
    call, whose callback sets `done`. A click before the window shows is
    lost: the host clicks again. */
void clickTheToggleUntil(Display* display, Window window, VstPlugin& plugin, const bool& done)
{
    constexpr int kToggleX = 140;
    constexpr int kToggleY = 296;
    while (!done)
    {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), kToggleX, kToggleY, &x, &y, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        for (int idle = 0; idle < 10 && !done; ++idle)
        {
            plugin.editorIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

/** A host whose audio thread asks for the editor's size and idles it from
    inside its blocks (from the host's time-info callback) while its window
    thread opens, idles and closes the editor. The framework's editors are
    one thread's at a time: a block's call goes in while no other thread's
    editor call runs, and is refused meanwhile. Nothing breaks, the editor
    opens each round, and the blocks come out finite. */
void editorCallsFromInsideBlocks(Report& report)
{
    constexpr int kRounds = 6;
    constexpr int kIdles = 10;
    Display* display = openHostDisplay(report);
    if (display == nullptr)
        return;
    const Window window = openHostWindow(display, 800, 600);
    auto plugin = openGained(kRate, 512);
    plugin->setActive(true);
    std::atomic<long> blocksThatCalled {0};
    plugin->duringGetTime = [&] {
        ERect* rect = nullptr;
        plugin->dispatch(effEditGetRect, 0, 0, &rect);
        plugin->editorIdle();
        blocksThatCalled.fetch_add(1);
    };
    std::atomic<bool> stop {false};
    std::atomic<long> nonFinite {0};
    std::thread audio([&] {
        Source source;
        Block<float> block(source.next<float>(512), Shape::Separate);
        while (!stop.load())
        {
            process(*plugin, block, 512);
            for (const float* channel : block.outputs)
                if (!allFinite(channel, 512))
                    nonFinite.fetch_add(1);
        }
    });
    for (int round = 0; round < kRounds; ++round)
    {
        const std::string at = "round " + std::to_string(round);
        report.step(at + ": open the editor");
        const long before = blocksThatCalled.load();
        if (!plugin->editorOpen(reinterpret_cast<void*>(window)))
            report.fail(at + ": the editor did not open");
        XSetErrorHandler(ignoreXError); // the plug-in's toolkit may have put in its own
        for (int idle = 0; idle < kIdles; ++idle)
            plugin->editorIdle();
        // Blocks have called while the editor was open, however the threads ran.
        while (blocksThatCalled.load() < before + 2)
            plugin->editorIdle();
        report.step(at + ": close the editor");
        plugin->editorClose();
    }
    stop.store(true);
    audio.join();
    plugin->duringGetTime = nullptr;
    if (nonFinite.load() != 0)
        report.fail(std::to_string(nonFinite.load()) + " channels of blocks came out non-finite");
    report.step("close");
    plugin.reset();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

/** What a host's window thread makes of another instance from inside an
    editor's call. */
enum class OfTheOther
{
    Restart,
    Close,
};

/** A host whose window thread, while an instance's editor handles a click
    (the gesture's callback, inside the editor's idle call), restarts or
    closes another instance, whose audio thread asks for the first one's
    editor size from inside its block right then (once the close has begun,
    for a close). The restart or close waits for that block; the block's
    editor call must not wait for the editor call under way on the window
    thread: it is refused, the block ends and the restart or close goes
    on. */
void editorOfAnotherInstanceFromInsideABlock(Report& report, OfTheOther made)
{
    Display* display = openHostDisplay(report);
    if (display == nullptr)
        return;
    const Window window = openHostWindow(display, 800, 600);
    auto shown = openWithEditor(report, window);
    auto playing = openGained(kRate, 512);
    playing->setActive(true);

    // 0: nothing asked; 1: the window thread is in the gesture's callback;
    // 2: a block asks for the size from there on.
    std::atomic<int> phase {0};
    std::atomic<bool> stop {false};
    playing->duringGetTime = [&] {
        int expected = 1;
        if (!phase.compare_exchange_strong(expected, 2))
            return;
        // A close shows as it begins: the instance answers nothing more.
        if (made == OfTheOther::Close)
            while (playing->dispatch(effGetVstVersion) != 0)
                std::this_thread::yield();
        int width = 0;
        int height = 0;
        shown->editorRect(width, height);
    };
    std::thread audio([&] {
        Source source;
        Block<float> block(source.next<float>(512), Shape::Separate);
        while (!stop.load())
            process(*playing, block, 512);
    });
    bool done = false;
    shown->duringBeginEdit = [&] {
        if (std::exchange(done, true))
            return;
        phase.store(1);
        while (phase.load() != 2)
            std::this_thread::yield();
        if (made == OfTheOther::Close)
            playing->close();
        else
        {
            playing->setActive(false);
            playing->setActive(true);
        }
    };
    report.step("click until the editor begins a gesture, and restart or close the other instance there");
    clickTheToggleUntil(display, window, *shown, done);
    stop.store(true);
    audio.join();
    shown->duringBeginEdit = nullptr;
    playing->duringGetTime = nullptr;
    report.step("close");
    shown->editorClose();
    Source source;
    expectFinite(report, *playing, source, 512, Shape::Separate);
    shown.reset();
    playing.reset();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

/** Whether the host's window holds a window of the plug-in's. */
bool holdsAWindow(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree(children);
    return count != 0;
}

/** A host that closes the editor from inside the editor's own call: a click
    that the editor handles in effEditIdle begins a gesture, and the host
    answers the gesture's callback with effEditClose, as a host that closes
    a plug-in's window when its user touches another's. The close waits for
    the idle call to end, in which the click is still being handled: the
    window is there when the host's close returns, gone when the idle call
    returns, and the editor opens again. */
void editorCloseFromInsideItsCall(Report& report)
{
    Display* display = openHostDisplay(report);
    if (display == nullptr)
        return;
    const Window window = openHostWindow(display, 800, 600);
    auto plugin = openWithEditor(report, window);

    bool closed = false;
    bool heldAtTheClose = false;
    plugin->duringBeginEdit = [&] {
        if (std::exchange(closed, true))
            return;
        plugin->editorClose();
        heldAtTheClose = holdsAWindow(display, window);
    };
    report.step("click until the editor begins a gesture, and close it there");
    clickTheToggleUntil(display, window, *plugin, closed);
    plugin->duringBeginEdit = nullptr;
    if (!heldAtTheClose)
        report.fail("the editor went under its own call");
    if (holdsAWindow(display, window))
        report.fail("the editor stayed after the call it was closed from");

    report.step("open the editor again");
    if (!plugin->editorOpen(reinterpret_cast<void*>(window)))
        report.fail("the editor did not open again");
    XSetErrorHandler(ignoreXError);
    plugin->editorIdle();
    plugin->editorClose();
    plugin.reset();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
#endif

struct MisuseCase
{
    std::string name;
    std::function<void(Report&)> run;
    bool needsWindow = false; ///< opens the editor: needs an X server
};

void PrintTo(const MisuseCase& misuse, std::ostream* out) { *out << misuse.name; }

std::vector<MisuseCase> allCases()
{
    std::vector<MisuseCase> cases;
    cases.push_back({"ProcessBeforeResume", processBeforeResume});
    cases.push_back({"ProcessAfterSuspend", processAfterSuspend});
    cases.push_back({"SuspendResume20000Cycles", suspendResumeCycles});
    cases.push_back({"SuspendFromAnotherThreadWhileProcessing", suspendWhileProcessing});

    for (const int announced : kAnnouncedSizes)
        for (const Shape shape : {Shape::Separate, Shape::InPlace, Shape::OutputsShared, Shape::LeftOutputMissing,
                                  Shape::RightOutputMissing, Shape::OutputsOnSwappedInputs, Shape::RightInputMissing})
            cases.push_back({std::string("Blocks_Announced") + std::to_string(announced) + "_" + shapeName(shape),
                             [announced, shape](Report& r) { blocksInShape<float>(r, announced, shape); }});
    for (const Shape shape : {Shape::OutputsShared, Shape::LeftOutputMissing})
        cases.push_back({std::string("DoublePrecisionBlocks_Announced512_") + shapeName(shape),
                         [shape](Report& r) { blocksInShape<double>(r, 512, shape); }});

    const std::pair<const char*, int> sizes[] = {
        {"Zero", 0}, {"MinusOne", -1}, {"IntMin", INT_MIN}, {"IntMax", INT_MAX}};
    for (const auto& [name, size] : sizes)
        cases.push_back({std::string("NonsenseBlockSize_") + name,
                         [size = size](Report& r) { nonsenseBlockSize(r, size); }});

    const std::pair<const char*, FromInside> calls[] = {{"Suspend", FromInside::Suspend},
                                                         {"SuspendAndResume", FromInside::SuspendAndResume},
                                                         {"Close", FromInside::Close}};
    for (const auto& [name, call] : calls)
    {
        cases.push_back({std::string("FromInsideBlock_") + name,
                         [call = call](Report& r) { callFromInsideBlock(r, call); }});
        cases.push_back({std::string("FromInsideResume_") + name,
                         [call = call](Report& r) { callFromInsideResume(r, call); }});
    }
    cases.push_back({"FromInsideBlock_MonoLayout", [](Report& r) { callFromInsideBlock(r, FromInside::MonoLayout); }});
    cases.push_back({"FromInsideBlock_NegativeLayout",
                     [](Report& r) { callFromInsideBlock(r, FromInside::NegativeLayout); }});

    const std::pair<const char*, std::vector<bool>> lastBlocks[] = {
        {"NothingFromInside", {}}, {"SuspendFromInside", {false}}, {"RestartFromInside", {false, true}}};
    for (const auto& [name, fromInside] : lastBlocks)
        cases.push_back({std::string("CloseFromAnotherThreadDuringTheLastBlock_") + name,
                         [fromInside = fromInside](Report& r) { closeDuringLastBlock(r, fromInside); }});
    cases.push_back({"SuspendFromAnotherThreadBesideARestartFromInside",
                     [](Report& r) { suspendBesideARestartFromInside(r); }});
    cases.push_back({"StormOfSuspendsAndResumesFromThreeThreads", [](Report& r) { stormOfSuspendsAndResumes(r); }});
    cases.push_back({"ThreadEndsInsideACallLeftToItsBlocksEnd_PthreadExit",
                     [](Report& r) { threadEndsAfterARestartFromInside(r, false, false); }});
    cases.push_back({"ThreadEndsInsideACallLeftToItsBlocksEnd_Cancellation",
                     [](Report& r) { threadEndsAfterARestartFromInside(r, true, false); }});
    cases.push_back({"CallsFromAnotherThreadDuringTheClose", [](Report& r) { callsFromAnotherThreadDuringTheClose(r); }});
    cases.push_back({"CallsFromOtherThreadsUntilTheCloseReturns", [](Report& r) { callsUntilTheCloseReturns(r); }});
    const EditorSizes editorSizes[] = {{"OneInstance_WorkerEnds", 1, true, true, false},
                                       {"OneInstance_WorkerLivesOn", 1, true, false, false},
                                       {"TwoInstances_OneWorkerThatEnds", 2, false, true, false},
                                       {"TwoInstances_WorkersThatEnd", 2, true, true, false},
                                       {"TwoInstances_WorkersThatLiveOn", 2, true, false, false},
                                       {"ThreeInstances_MadeOnWorkersThatEnd", 3, true, true, true}};
    for (const EditorSizes& sizes : editorSizes)
        cases.push_back({std::string("EditorSizesFromWorkers_") + sizes.name,
                         [sizes](Report& r) { editorSizesFromWorkers(r, sizes); }});
    cases.push_back({"EditorSizeFromInsideABlockOnAWorkerThatEnds",
                     [](Report& r) { editorSizeFromInsideABlockOnAWorker(r); }});
    cases.push_back({"EditorCallsFromThreeThreadsAtOnce", [](Report& r) { editorCallsFromThreeThreads(r); }});
    cases.push_back({"ContentScaleFromAWorkerBesideEditorCalls", [](Report& r) { contentScaleBesideEditorCalls(r); }});
    cases.push_back({"SampleRateAndPrecisionFromAWorkerBesideResumes", [](Report& r) { sampleRateBesideResumes(r); }});
    cases.push_back({"EditorSizesFromAWorkerBesideResumes", [](Report& r) { editorSizesBesideResumes(r); }});
    const std::pair<const char*, CallsAtExit> exitCalls[] = {{"Blocks", CallsAtExit::Blocks},
                                                             {"Restarts", CallsAtExit::Restarts},
                                                             {"Idles", CallsAtExit::Idles},
                                                             {"EditorSizes", CallsAtExit::EditorSizes},
                                                             {"Parameters", CallsAtExit::Parameters},
                                                             {"ArrangementReads", CallsAtExit::ArrangementReads}};
    // The editors built for their size start the framework's timer thread,
    // which goes on through the exit and meets the framework's own lock
    // destroyed there: the thread sanitizer reports that race of the
    // framework's teardown, out of the plug-in's reach.
    for (const auto& [name, calls] : exitCalls)
    {
        if (calls == CallsAtExit::EditorSizes && kThreadSanitizer)
            continue;
        cases.push_back({std::string("HostExitsWithAnInstanceOpenBeside") + name,
                         [calls = calls](Report& r) { hostExitsWithAnInstanceOpen(r, calls); }});
    }
    cases.push_back({"HostExitsDuringAResume", [](Report& r) { hostExitsDuringAResume(r); }});
    cases.push_back({"ForkedChildrenExitBesideBlocks", [](Report& r) { forkedChildrenExit(r); }});
#if ! TLM_MISUSE_WITH_WINDOWS
    cases.push_back({"LoadsWithTheStaticThreadStorageUsedUp", [](Report& r) { loadsWithTheStaticThreadStorageUsedUp(r); }});
#endif
    if (!kThreadSanitizer)
        cases.push_back({"HostExitsFromInsideABlockBesideEditorSizes", [](Report& r) { hostExitsFromInsideABlock(r); }});
    cases.push_back({"ThreadEndsAfterARestartFromInside_PthreadExit",
                     [](Report& r) { threadEndsAfterARestartFromInside(r, false, true); }});
    cases.push_back({"ThreadEndsAfterARestartFromInside_Cancellation",
                     [](Report& r) { threadEndsAfterARestartFromInside(r, true, true); }});
    cases.push_back({"ThreadEndsInsideABlock_PthreadExit", [](Report& r) { threadEndsInsideBlock(r, false); }});
    cases.push_back({"ThreadEndsInsideABlock_Cancellation", [](Report& r) { threadEndsInsideBlock(r, true); }});
    cases.push_back({"ThreadsPassingThrough_NinthAndTenthBesideEightBlocks",
                     [](Report& r) { threadsPassingThrough(r, kProcessingThreads, true); }});
    cases.push_back({"ThreadsPassingThrough_TwoWhileSuspended", [](Report& r) { threadsPassingThrough(r, 0, false); }});
    cases.push_back({"SuspendBesideEightThreadsOfEndlessBlocks",
                     [](Report& r) { suspendBesideEndlessBlocks(r, kProcessingThreads); }});
    cases.push_back({"SuspendBesideThirtyTwoThreadsOfEndlessBlocks", [](Report& r) { suspendBesideEndlessBlocks(r, 32); }});
    cases.push_back({"SpeakerArrangementFromAnotherThreadWhileProcessing", [](Report& r) { arrangementWhileProcessing(r); }});
    cases.push_back({"SpeakerArrangementReadWhileAnotherThreadChangesIt", [](Report& r) { arrangementReadWhileChanged(r); }});
    cases.push_back({"SpeakerArrangementsReadFromInsideBlocksBesideSuspends",
                     [](Report& r) { arrangementReadsFromInsideBlocks(r); }});

    // The announced size within [512, 8192] is what the plug-in prepares for.
    struct Announcement
    {
        const char* name;
        int announced;
        int prepared;
    };
    const Announcement announcements[] = {{"Zero", 0, 512},
                                          {"One", 1, 512},
                                          {"MinusOne", -1, 512},
                                          {"IntMin", INT_MIN, 512},
                                          {"Small32", 32, 512},
                                          {"Usual1024", 1024, 1024},
                                          {"TwoToThe20", 1 << 20, 8192},
                                          {"IntMax", INT_MAX, 8192}};
    for (const Announcement& a : announcements)
        cases.push_back({std::string("AnnouncedBlockSize_") + a.name,
                         [a](Report& r) { announcedBlockSize(r, a.announced, a.prepared); }});

    // The plug-in measures from 8000 to 1536000 Hz and passes other rates through.
    struct Rate
    {
        const char* name;
        double rate;
        bool accepted;
    };
    const Rate rates[] = {{"Lowest8000", 8000.0, true},
                          {"Highest1536000", 1536000.0, true},
                          {"BelowLowest7999", 7999.0, false},
                          {"AboveHighest1536001", 1536001.0, false},
                          {"Zero", 0.0, false},
                          {"Negative", -48000.0, false},
                          {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
                          {"Infinite", std::numeric_limits<double>::infinity(), false}};
    for (const Rate& rate : rates)
        cases.push_back({std::string("SampleRate_") + rate.name,
                         [rate](Report& r) { sampleRate(r, rate.rate, rate.accepted); }});

    const Silencing silencings[] = {{"LeftMute", {{"Left Mute", 1.0f}}, true, false},
                                    {"RightSolo", {{"Right Solo", 1.0f}}, true, false},
                                    {"TrimAtItsFloor", {{"Trim Gain", -96.0f}}, true, true}};
    for (const Silencing& silencing : silencings)
        cases.push_back({std::string("NonFiniteOnSilencedChannels_") + silencing.name,
                         [silencing](Report& r) { nonFiniteOnSilencedChannels(r, silencing); }});

    for (const char* entry : {"VSTPluginMain", "main", "main_macho"})
        cases.push_back({std::string("EntryPoint_") + entry,
                         [entry = std::string(entry)](Report& r) { entryPoint(r, entry); }});
#if TLM_MISUSE_WITH_WINDOWS
    cases.push_back({"CloseWithEditorOpen", closeWithEditorOpen, true});
    cases.push_back({"EditorCloseFromInsideItsOwnCall", editorCloseFromInsideItsCall, true});
    cases.push_back({"EditorCallsFromInsideBlocksBesideTheWindowThread", editorCallsFromInsideBlocks, true});
    cases.push_back({"EditorOfAnotherInstanceFromInsideABlockWhileTheWindowThreadRestartsIt",
                     [](Report& r) { editorOfAnotherInstanceFromInsideABlock(r, OfTheOther::Restart); }, true});
    cases.push_back({"EditorOfAnotherInstanceFromInsideABlockWhileTheWindowThreadClosesIt",
                     [](Report& r) { editorOfAnotherInstanceFromInsideABlock(r, OfTheOther::Close); }, true});
#endif
    return cases;
}

/** The cases of this build: those that open the editor where it has an X
    server of its own, all others where it has none. */
std::vector<MisuseCase> executableCases()
{
    std::vector<MisuseCase> cases;
    for (MisuseCase& misuse : allCases())
        if (misuse.needsWindow == TLM_MISUSE_WITH_WINDOWS)
            cases.push_back(std::move(misuse));
    return cases;
}

// ---------------------------------------------------------------------------
// The parent's side

/** Runs `run` in a child process and returns what failed there: each failed
    check, an exception, a signal, an exit without a reason, and a child
    still running after `limit`, which is killed as hung. Each names the
    last step the child reported. */
std::vector<std::string> failuresInChild(const std::function<void(Report&)>& run, std::chrono::seconds limit)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {"no pipe to the host process"};
    const pid_t child = fork();
    if (child < 0)
        return {"no host process"};
    if (child == 0)
    {
        close(pipeEnds[0]);
        Report report(pipeEnds[1]);
        try
        {
            run(report);
        }
        catch (const std::exception& e)
        {
            report.fail(std::string("exception ") + e.what() + " during: " + report.lastStep());
        }
        _exit(report.failed() ? 1 : 0);
    }
    close(pipeEnds[1]);

    // The child's lines until it closes the pipe (it ended), or until its
    // time is out: then it hangs, and is killed with the one signal that it
    // cannot catch, block or be stuck handling.
    std::string text;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool hung = false;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable {pipeEnds[0], POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready == 0)
        {
            hung = true;
            kill(child, SIGKILL);
            break;
        }
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }

    std::vector<std::string> failures;
    std::string lastStep = "(before the first step)";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("step ", 0) == 0)
            lastStep = line.substr(5);
        else if (line.rfind("FAIL ", 0) == 0)
            failures.push_back(line.substr(5));
    }
    if (hung)
        failures.push_back("the host process hung: killed after " + std::to_string(limit.count()) + " s during: " + lastStep);
    else if (WIFSIGNALED(status))
        failures.push_back("the host process died of signal " + std::to_string(WTERMSIG(status)) + " ("
                           + strsignal(WTERMSIG(status)) + ") during: " + lastStep);
    else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && text.find("FAIL ") == std::string::npos))
        failures.push_back("the host process ended with status " + std::to_string(status) + " after: " + lastStep);
    return failures;
}

class HostMisuse : public ::testing::TestWithParam<MisuseCase>
{
};

TEST_P(HostMisuse, SurvivesWithFiniteSamples)
{
    for (const std::string& failure : failuresInChild(GetParam().run, std::chrono::seconds(kCaseTimeoutSeconds)))
        ADD_FAILURE() << failure;
}

#if ! TLM_MISUSE_WITH_WINDOWS
// A case that hangs, even with every signal blocked, is killed once its
// time is out, and the step it hung in is named (the harness is the same
// in both programs: checked in the one without windows).
TEST(HostMisuseChild, ThatHangsIsKilledAndItsLastStepNamed)
{
    const auto hang = [](Report& report) {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, nullptr);
        report.step("waiting for ever");
        for (;;)
            pause();
    };
    const auto failures = failuresInChild(hang, std::chrono::seconds(1));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "the host process hung: killed after 1 s during: waiting for ever");
}
#endif

INSTANTIATE_TEST_SUITE_P(Cases, HostMisuse, ::testing::ValuesIn(executableCases()),
                         [](const ::testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });
} // namespace
