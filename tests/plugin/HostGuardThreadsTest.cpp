// The guard in front of a stand-in for the framework's wrapper, under hosts
// that run blocks on several threads: a close from another thread while the
// audio thread is in its last block, calls from other threads until a close
// returns, speaker arrangements changed while blocks run, a host thread that
// ends inside a block, and more threads passing audio through at once than
// the guard holds; and the effect the host holds, which is the guard's own.
// Run under the thread sanitizer, which reports any touch of memory that a
// close could free under it, and any memory two threads write at once.

#include "KRTHostGuard.h"
#include "common/HostThreadEnd.h"
#include "common/ThreadWaits.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int kChannels = 2;

/** The calls that change the stand-in's state, and its editor's idle,
    which changes nothing but calls the host back, as an editor's idle does
    for a click it handles. */
enum class Call
{
    Resume,
    Suspend,
    Arrangement,
    Close,
    EditorIdle,
};

std::ostream& operator<< (std::ostream& out, Call call)
{
    switch (call)
    {
    case Call::Resume: return out << "resume";
    case Call::Suspend: return out << "suspend";
    case Call::Arrangement: return out << "arrangement";
    case Call::Close: return out << "close";
    case Call::EditorIdle: return out << "editor idle";
    }
    return out;
}

/** The calls the stand-in saw, in order, kept by the test so that they
    outlive the stand-in's close. Relaxed atomics: the stand-in must not
    order the threads that call it, or the sanitizer would miss the races it
    is here to show. Read once the threads are joined. */
class Seen
{
public:
    void add (Call call)
    {
        const int n = count_.fetch_add (1, std::memory_order_relaxed);
        if (n < kCapacity)
            calls_[static_cast<size_t> (n)].store (call, std::memory_order_relaxed);
    }

    /** How many calls of `call` the stand-in saw, beyond the kept ones too. */
    int total() const { return count_.load(); }

    std::vector<Call> calls() const
    {
        std::vector<Call> calls;
        for (int n = 0; n < std::min (count_.load(), kCapacity); ++n)
            calls.push_back (calls_[static_cast<size_t> (n)].load());
        return calls;
    }

    /** A call or block met the wrapper while another call was inside it. */
    void overlap() { overlaps_.fetch_add (1, std::memory_order_relaxed); }
    int overlaps() const { return overlaps_.load(); }

    /** Calls and blocks inside the stand-in now. */
    std::atomic<int> callsInside { 0 };
    std::atomic<int> blocksInside { 0 };

private:
    static constexpr int kCapacity = 16;
    std::array<std::atomic<Call>, kCapacity> calls_ {};
    std::atomic<int> count_ { 0 };
    std::atomic<int> overlaps_ { 0 };
};

/** Stands in for the framework's wrapper: two inputs, two outputs, blocks
    that double their input, and effClose deleting it with its effect. As
    the wrapper does, it calls the host back with its own effect: for the
    time at the start of each block, and for the process level inside each
    resume, suspend, arrangement and close; the host's callback answers with
    `duringBlock`, given the host's effect, and with `duringCall`. A resume
    prepares state that blocks read, unguarded, as the wrapper's channel
    tables are, and an arrangement changes the buses that blocks read; calls
    and blocks that meet inside it count as overlaps. A resume sets its
    latency to kResumedLatency, and effOpen its editor flag. Its editor
    opens, tells its size and, idled, calls the host's `duringCall` with
    Call::EditorIdle. */
class StandInWrapper
{
public:
    using DuringBlock = std::function<void (AEffect& host)>;
    using DuringCall = std::function<void (Call call)>;

    static constexpr int kResumedLatency = 64;

    /** The guarded effect, as the plug-in's entry point returns it. */
    static AEffect* load (Seen& seen, DuringBlock duringBlock, DuringCall duringCall = {})
    {
        Making making { seen, std::move (duringBlock), std::move (duringCall), nullptr };
        beingMade = &making;
        AEffect* effect = KRTHostGuard::wrap (&hostCallback, &make);
        beingMade = nullptr;
        // The host's record of the effect, where hosts keep theirs; it goes
        // with the stand-in, after which nothing calls the host back.
        if (effect != nullptr)
            effect->resvd1 = reinterpret_cast<VstIntPtr> (&making.made->host_);
        return effect;
    }

private:
    /** What the host's callback answers with. */
    struct Host
    {
        DuringBlock duringBlock;
        DuringCall duringCall;
    };

    struct Making
    {
        Seen& seen;
        DuringBlock duringBlock;
        DuringCall duringCall;
        StandInWrapper* made;
    };
    static inline thread_local Making* beingMade = nullptr;

    static AEffect* make (audioMasterCallback hostCallback)
    {
        Making& making = *beingMade;
        Host host { std::move (making.duringBlock), std::move (making.duringCall) };
        making.made = new StandInWrapper (making.seen, std::move (host), hostCallback);
        return &making.made->effect_;
    }

    /** The host's side: answers through the record it keeps in its effect. */
    static VstIntPtr hostCallback (AEffect* effect, int opcode, int, VstIntPtr value, void*, float)
    {
        if (opcode == audioMasterVersion)
            return 2400;
        const auto* host = effect != nullptr ? reinterpret_cast<const Host*> (effect->resvd1) : nullptr;
        if (host == nullptr)
            return 0;
        if (opcode == audioMasterGetTime && host->duringBlock)
            host->duringBlock (*effect);
        else if (opcode == audioMasterGetCurrentProcessLevel && host->duringCall)
            host->duringCall (static_cast<Call> (value));
        return 0;
    }

    StandInWrapper (Seen& seen, Host host, audioMasterCallback hostCallback)
        : seen_ (seen), host_ (std::move (host)), hostCallback_ (hostCallback)
    {
        effect_.magic = kEffectMagic;
        effect_.object = this;
        effect_.dispatcher = &dispatch;
        effect_.setParameter = [] (AEffect*, int, float) {};
        effect_.getParameter = [] (AEffect*, int) { return 0.5f; };
        effect_.processReplacing = &process;
        effect_.numInputs = kChannels;
        effect_.numOutputs = kChannels;
    }

    static StandInWrapper& of (AEffect* effect) { return *static_cast<StandInWrapper*> (effect->object); }

    static VstIntPtr dispatch (AEffect* effect, int opcode, int, VstIntPtr value, void* ptr, float)
    {
        StandInWrapper& self = of (effect);
        if (opcode == effOpen)
            self.effect_.flags |= effFlagsHasEditor;
        if (opcode == effEditOpen)
            return 1;
        if (opcode == effEditGetRect)
        {
            *static_cast<ERect**> (ptr) = &self.editorRect_;
            return 1;
        }
        if (opcode == effEditIdle)
            self.hostCallback_ (&self.effect_, audioMasterGetCurrentProcessLevel, 0,
                                static_cast<VstIntPtr> (Call::EditorIdle), nullptr, 0.0f);
        if (opcode != effMainsChanged && opcode != effSetSpeakerArrangement && opcode != effClose)
            return 0;
        Seen& seen = self.seen_;
        const Call call = opcode == effClose                   ? Call::Close
                          : opcode == effSetSpeakerArrangement ? Call::Arrangement
                          : value != 0                         ? Call::Resume
                                                               : Call::Suspend;
        {
            const Inside inside (seen.callsInside);
            if (inside.others != 0 || seen.blocksInside.load() != 0)
                seen.overlap();
            seen.add (call);
            if (call == Call::Arrangement)
                self.buses_ = reinterpret_cast<const VstSpeakerArrangement*> (value)->numChannels;
            else if (call != Call::Close)
                self.prepared_.assign (call == Call::Resume ? 4u : 0u, 1.0f);
            if (call == Call::Resume)
                self.effect_.initialDelay = kResumedLatency;
            self.hostCallback_ (&self.effect_, audioMasterGetCurrentProcessLevel, 0, static_cast<VstIntPtr> (call),
                                nullptr, 0.0f);
            if (seen.blocksInside.load() != 0)
                seen.overlap();
        }
        if (call == Call::Close)
            delete &self;
        return call == Call::Arrangement ? 1 : 0;
    }

    static void process (AEffect* effect, float** inputs, float** outputs, int frames)
    {
        StandInWrapper& self = of (effect);
        Seen& seen = self.seen_;
        const Inside inside (seen.blocksInside);
        if (seen.callsInside.load() != 0 || self.prepared_.empty() || self.buses_ == 0)
            seen.overlap();
        self.hostCallback_ (&self.effect_, audioMasterGetTime, 0, 0, nullptr, 0.0f);
        for (int c = 0; c < kChannels; ++c)
            for (int i = 0; i < frames; ++i)
                outputs[c][i] = 2.0f * inputs[c][i];
    }

    /** Counts the caller inside the stand-in while it lives, also when the
        host's callback ends the thread inside. */
    struct Inside
    {
        explicit Inside (std::atomic<int>& count) : count_ (count), others (count.fetch_add (1)) {}
        ~Inside() { count_.fetch_sub (1); }
        std::atomic<int>& count_;
        const int others; ///< how many were inside already
    };

    AEffect effect_ {};
    Seen& seen_;
    Host host_;
    audioMasterCallback hostCallback_;
    std::vector<float> prepared_; ///< what a resume prepares for blocks
    int buses_ = kChannels;       ///< the channels an arrangement set
    ERect editorRect_ { 0, 0, 372, 600 };
};

/** A count that threads wait for: the test's own synchronisation, kept
    apart from what the guard does. */
class Count
{
public:
    void add()
    {
        const std::lock_guard<std::mutex> lock (mutex_);
        ++value_;
        changed_.notify_all();
    }

    void waitFor (int value)
    {
        std::unique_lock<std::mutex> lock (mutex_);
        changed_.wait (lock, [&] { return value_ >= value; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
};

void setActive (AEffect* effect, bool active)
{
    effect->dispatcher (effect, effMainsChanged, 0, active ? 1 : 0, nullptr, 0.0f);
}

/** Sets both buses to `channels` channels, at most kChannels. */
void setArrangement (AEffect* effect, int channels)
{
    constexpr size_t kBytes = offsetof (VstSpeakerArrangement, speakers) + kChannels * sizeof (VstSpeakerProperties);
    alignas (VstSpeakerArrangement) std::array<char, kBytes> bytes {};
    auto* arrangement = reinterpret_cast<VstSpeakerArrangement*> (bytes.data());
    arrangement->type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    arrangement->numChannels = channels;
    effect->dispatcher (effect, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (arrangement), arrangement,
                        0.0f);
}

void close (AEffect* effect)
{
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
}

/** Two channels of a block, each sample different from the others and from
    those of blocks made with another `seed`. */
struct Audio
{
    Audio (int frames, int seed)
    {
        for (size_t c = 0; c < kChannels; ++c)
            for (int i = 0; i < frames; ++i)
                channels[c].push_back (static_cast<float> (seed * 100000 + i) * (c == 0 ? 1.0f : -1.0f));
    }

    std::array<std::vector<float>, kChannels> channels;
};

/** One block with separate outputs; returns what came out. */
Audio processSeparately (AEffect* effect, const Audio& in)
{
    Audio input = in;
    Audio output = in;
    float* inputs[kChannels] = { input.channels[0].data(), input.channels[1].data() };
    float* outputs[kChannels] = { output.channels[0].data(), output.channels[1].data() };
    effect->processReplacing (effect, inputs, outputs, static_cast<int> (in.channels[0].size()));
    return output;
}

Audio doubled (Audio audio)
{
    for (auto& channel : audio.channels)
        for (float& sample : channel)
            sample *= 2.0f;
    return audio;
}

// ---------------------------------------------------------------------------

/** What the host calls from inside the block its audio thread is in when
    another thread closes the effect. */
struct LastBlock
{
    const char* name;
    std::vector<Call> fromInside;
};

void PrintTo (const LastBlock& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CloseDuringTheLastBlock : public ::testing::TestWithParam<LastBlock>
{
};

// The close waits for the block; the calls made from inside it reach the
// wrapper before the close does, or, when the close began first, not at all:
// the effect is going away. The guard is freed only once the audio thread no
// longer touches it. The sanitizer reports a touch after the close in every
// round; without it, a round fails only when the audio thread is preempted
// there.
TEST_P (CloseDuringTheLastBlock, WaitsForTheBlockAndTheCallsMadeInside)
{
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        Seen seen;
        Count inBlock;
        Count closing;
        AEffect* effect = StandInWrapper::load (seen, [&] (AEffect& host) {
            for (const Call call : GetParam().fromInside)
                host.dispatcher (&host, effMainsChanged, 0, call == Call::Resume ? 1 : 0, nullptr, 0.0f);
            inBlock.add();
            closing.waitFor (1);
        });
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        std::thread audio ([&] { processSeparately (effect, Audio (512, 1)); });
        inBlock.waitFor (1);
        closing.add();
        close (effect);
        audio.join();

        std::vector<Call> all { Call::Resume };
        all.insert (all.end(), GetParam().fromInside.begin(), GetParam().fromInside.end());
        all.push_back (Call::Close);
        const std::vector<Call> dropped { Call::Resume, Call::Close };
        EXPECT_TRUE (seen.calls() == all || seen.calls() == dropped) << "round " << round;
        EXPECT_EQ (seen.overlaps(), 0) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P (HostGuard, CloseDuringTheLastBlock,
                          ::testing::Values (LastBlock { "NothingFromInside", {} },
                                             LastBlock { "SuspendFromInside", { Call::Suspend } },
                                             LastBlock { "RestartFromInside", { Call::Suspend, Call::Resume } }),
                          [] (const auto& info) { return std::string (info.param.name); });

// ---------------------------------------------------------------------------

/** How the host's callback ends its thread inside a block. */
struct ThreadEnd
{
    const char* name;
    bool suspendsFirst; ///< suspends from inside the block before the thread ends
    bool cancelled;     ///< by a cancellation; else by pthread_exit
};

void PrintTo (const ThreadEnd& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class ThreadEndingInsideABlock : public ::testing::TestWithParam<ThreadEnd>
{
};

/** Set on the threads whose blocks the host's callback ends. */
thread_local bool endsInsideItsBlock = false;

/** Counts, as a thread ends, that its unwinding has passed the guard. */
struct EndOfThread
{
    Count* ended = nullptr;
    ~EndOfThread()
    {
        if (ended != nullptr)
            ended->add();
    }
};
thread_local EndOfThread endOfThread;

// The end passes through the guard (swallowing a forced unwind aborts the
// process), and the block ends as any other: its slot and its count are
// released, and a suspend made from inside takes effect. Suspends and the
// close then return, and the blocks of other threads reach the wrapper. The
// ended threads are joined at the end only, so that none of them leaves its
// identity to a later one; with more rounds than the guard has slots, a slot
// kept by each ended thread would leave the main thread's blocks none.
TEST_P (ThreadEndingInsideABlock, LeavesTheEffectUsable)
{
    constexpr int kRounds = 12;
    const ThreadEnd end = GetParam();
    Seen seen;
    AEffect* effect = StandInWrapper::load (seen, [end] (AEffect& host) {
        if (! endsInsideItsBlock)
            return;
        if (end.suspendsFirst)
            host.dispatcher (&host, effMainsChanged, 0, 0, nullptr, 0.0f);
        endCallingThread (end.cancelled);
    });
    ASSERT_NE (effect, nullptr);

    struct Ending
    {
        AEffect* effect;
        Count* ended;
    };
    const auto runEndingBlock = [] (void* argument) -> void* {
        const Ending& ending = *static_cast<Ending*> (argument);
        endOfThread.ended = ending.ended;
        endsInsideItsBlock = true;
        processSeparately (ending.effect, Audio (256, 2));
        return argument; // not reached: the block ends the thread
    };
    Count ended;
    Ending ending { effect, &ended };
    std::vector<pthread_t> threads;
    const Audio audio (256, 1);
    for (int round = 0; round < kRounds; ++round)
    {
        setActive (effect, true);
        pthread_t thread;
        ASSERT_EQ (pthread_create (&thread, nullptr, runEndingBlock, &ending), 0);
        threads.push_back (thread);
        ended.waitFor (round + 1);

        const Audio want = end.suspendsFirst ? audio : doubled (audio);
        EXPECT_EQ (processSeparately (effect, audio).channels, want.channels) << "round " << round;
        setActive (effect, false);
    }
    close (effect);
    for (const pthread_t thread : threads)
    {
        void* result = &ending;
        EXPECT_EQ (pthread_join (thread, &result), 0);
        EXPECT_EQ (result, end.cancelled ? PTHREAD_CANCELED : nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (HostGuard, ThreadEndingInsideABlock,
                          ::testing::Values (ThreadEnd { "PthreadExit", false, false },
                                             ThreadEnd { "Cancellation", false, true },
                                             ThreadEnd { "SuspendThenPthreadExit", true, false }),
                          [] (const auto& info) { return std::string (info.param.name); });
// ---------------------------------------------------------------------------

/** Threads passing their audio through the guard at the same time. */
struct Crowd
{
    const char* name;
    int heldBlocks; ///< blocks of other threads that the wrapper holds meanwhile
    bool resumed;
};

void PrintTo (const Crowd& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class ThreadsPassingThrough : public ::testing::TestWithParam<Crowd>
{
};

// Each thread hands over outputs that are each other's input (the left
// output is the right input and the right output the left input), so a
// channel comes through intact only if both inputs of a frame are read
// before either output is written. Beside eight blocks in the wrapper (as
// many threads as the guard holds), the ninth and tenth threads have no slot;
// while suspended, every thread passes through.
TEST_P (ThreadsPassingThrough, KeepEachThreadsAudioApart)
{
    constexpr int kPassingThreads = 2;
    constexpr int kBlocks = 8;
    constexpr int kFrames = 4096;
    const Crowd crowd = GetParam();
    Seen seen;
    Count held;
    Count released;
    std::atomic<bool> holding { false };
    AEffect* effect = StandInWrapper::load (seen, [&] (AEffect&) {
        if (! holding.load())
            return;
        held.add();
        released.waitFor (1);
    });
    ASSERT_NE (effect, nullptr);
    setActive (effect, crowd.resumed);
    // The first block after a resume is one thread's: it goes first.
    processSeparately (effect, Audio (64, 0));
    holding.store (true);

    std::vector<std::thread> holders;
    for (int h = 0; h < crowd.heldBlocks; ++h)
        holders.emplace_back ([&] { processSeparately (effect, Audio (64, 0)); });
    held.waitFor (crowd.heldBlocks);

    std::array<long, kPassingThreads> wrong {};
    std::vector<std::thread> passing;
    for (int p = 0; p < kPassingThreads; ++p)
        passing.emplace_back ([&, p] {
            for (int b = 0; b < kBlocks; ++b)
            {
                const Audio in (kFrames, 1 + p * kBlocks + b);
                Audio buffers = in;
                float* inputs[kChannels] = { buffers.channels[0].data(), buffers.channels[1].data() };
                float* outputs[kChannels] = { inputs[1], inputs[0] };
                effect->processReplacing (effect, inputs, outputs, kFrames);
                for (size_t c = 0; c < kChannels; ++c)
                    for (int i = 0; i < kFrames; ++i)
                        wrong[static_cast<size_t> (p)] += outputs[c][i] != in.channels[c][static_cast<size_t> (i)];
            }
        });
    for (std::thread& thread : passing)
        thread.join();
    released.add();
    for (std::thread& thread : holders)
        thread.join();
    close (effect);

    for (int p = 0; p < kPassingThreads; ++p)
        EXPECT_EQ (wrong[static_cast<size_t> (p)], 0) << "samples that thread " << p << " got wrong";
}

INSTANTIATE_TEST_SUITE_P (HostGuard, ThreadsPassingThrough,
                          ::testing::Values (Crowd { "NinthAndTenthBesideEightBlocks", 8, true },
                                             Crowd { "TwoWhileSuspended", 0, false }),
                          [] (const auto& info) { return std::string (info.param.name); });
// ---------------------------------------------------------------------------
// Suspends, resumes and closes from several threads at once, some made from
// inside blocks and carried out as those blocks end: the wrapper meets them
// one at a time, never beside a block, and exactly one close. The stand-in
// counts the calls and blocks that meet inside it; the sanitizer also sees
// any two that touch its state unordered.

/** Marks the threads whose blocks make calls from inside in these tests. */
thread_local bool callsFromInside = false;

/** Runs a block of `effect` on a thread of its own, marked
    `callsFromInside`, which the host's callbacks end; returns what the
    thread ended with: PTHREAD_CANCELED or null, or the effect when the
    block returned. */
void* blockOnAnEndingThread (AEffect* effect)
{
    pthread_t thread;
    if (pthread_create (&thread, nullptr, [] (void* argument) -> void* {
            callsFromInside = true;
            processSeparately (static_cast<AEffect*> (argument), Audio (256, 2));
            return argument;
        }, effect) != 0)
        return effect;
    void* result = effect;
    pthread_join (thread, &result);
    return result;
}

/** A block on a thread of its own, marked `callsFromInside`, which the
    stand-in's block callback holds inside the wrapper until release(). */
class HeldBlock
{
public:
    /** From the stand-in's block callback on the block's thread: stays there
        until release(). */
    void holdHere()
    {
        inside_.add();
        released_.waitFor (1);
    }

    /** Starts the block and returns once it is held. */
    void start (AEffect* effect, int frames = 512)
    {
        thread_ = std::thread ([effect, frames] {
            callsFromInside = true;
            processSeparately (effect, Audio (frames, 1));
        });
        inside_.waitFor (1);
    }

    void release() { released_.add(); }

    /** Waits until the block has ended. */
    void join() { thread_.join(); }

private:
    Count inside_;
    Count released_;
    std::thread thread_;
};

/** Returns once a block comes out as it went in: a close has begun (blocks
    no longer reach the wrapper). Past the first block after a resume, which
    is one thread's: other threads' blocks pass through beside it too. */
void awaitCloseBegun (AEffect* effect)
{
    const Audio probe (64, 3);
    while (processSeparately (effect, probe).channels != probe.channels)
        std::this_thread::yield();
}

// A block restarts the effect from inside (a suspend and a resume, made
// when it ends); meanwhile the host's UI thread suspends it.
TEST (HostGuardCalls, ASuspendWaitsForTheCallsABlockLeftToItsEnd)
{
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        Seen seen;
        HeldBlock held;
        AEffect* effect = StandInWrapper::load (seen, [&] (AEffect& host) {
            if (! callsFromInside)
                return;
            setActive (&host, false);
            setActive (&host, true);
            held.holdHere();
        });
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        held.start (effect);
        std::thread ui ([&] {
            held.release();
            setActive (effect, false);
        });
        held.join();
        ui.join();
        close (effect);
        EXPECT_EQ (seen.overlaps(), 0) << "round " << round;
    }
}

// Three threads suspend and resume without pause while two others process:
// every call waits only for the blocks inside the wrapper, so none waits for
// ever, and none meets another.
TEST (HostGuardCalls, StormsOfSuspendsAndResumesMeetTheWrapperOneAtATime)
{
    constexpr int kTogglers = 3;
    constexpr int kToggles = 100;
    Seen seen;
    AEffect* effect = StandInWrapper::load (seen, {});
    ASSERT_NE (effect, nullptr);
    setActive (effect, true);
    std::atomic<bool> toggling { true };
    std::vector<std::thread> audio;
    for (int t = 0; t < 2; ++t)
        audio.emplace_back ([&, t] {
            Audio in (64, t);
            Audio out = in;
            float* inputs[kChannels] = { in.channels[0].data(), in.channels[1].data() };
            float* outputs[kChannels] = { out.channels[0].data(), out.channels[1].data() };
            while (toggling.load())
                effect->processReplacing (effect, inputs, outputs, 64);
        });
    std::vector<std::thread> togglers;
    for (int t = 0; t < kTogglers; ++t)
        togglers.emplace_back ([&] {
            for (int n = 0; n < kToggles; ++n)
                setActive (effect, n % 2 == 0);
        });
    for (std::thread& thread : togglers)
        thread.join();
    toggling.store (false);
    for (std::thread& thread : audio)
        thread.join();
    close (effect);
    EXPECT_EQ (seen.overlaps(), 0);
}

// A host's UI thread changes the speaker arrangement while its audio thread
// sends blocks: the wrapper meets each change with no block inside, as it
// meets a resume, and blocks go on as they went between the changes.
TEST (HostGuardCalls, ArrangementsFromAnotherThreadMeetNoBlock)
{
    constexpr int kChanges = 200;
    Seen seen;
    AEffect* effect = StandInWrapper::load (seen, {});
    ASSERT_NE (effect, nullptr);
    setActive (effect, true);
    std::atomic<bool> sending { true };
    std::atomic<long> blocks { 0 };
    std::thread sender ([&] {
        const Audio audio (64, 1);
        while (sending.load())
        {
            processSeparately (effect, audio);
            blocks.fetch_add (1);
        }
    });
    for (int n = 0; n < kChanges; ++n)
        setArrangement (effect, n % 2 == 0 ? 1 : 2);
    const long sent = blocks.load();
    while (blocks.load() < sent + 2)
        std::this_thread::yield();
    sending.store (false);
    sender.join();
    // Blocks go in again once the changes are over.
    const Audio audio (64, 2);
    EXPECT_EQ (processSeparately (effect, audio).channels, doubled (audio).channels);
    close (effect);
    EXPECT_EQ (seen.total(), kChanges + 2);
    EXPECT_EQ (seen.overlaps(), 0);
}

// A block restarts the effect from inside while another thread closes it and
// a third keeps processing until the wrapper is closing: once the close has
// begun, the calls left to the block's end are dropped, so none lets blocks
// into the wrapper again under the close.
TEST (HostGuardCalls, NoBlockEntersTheWrapperOnceACloseBegan)
{
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round)
    {
        Seen seen;
        HeldBlock last;
        Count stopped;
        std::atomic<bool> sending { true };
        AEffect* effect = StandInWrapper::load (
            seen,
            [&] (AEffect& host) {
                if (! callsFromInside)
                    return;
                setActive (&host, false);
                setActive (&host, true);
                last.holdHere();
            },
            [&] (Call call) {
                // The other audio thread stops once the wrapper closes, and
                // its last block ends before the guard goes.
                if (call == Call::Close)
                {
                    sending.store (false);
                    stopped.waitFor (1);
                }
            });
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        processSeparately (effect, Audio (64, 0)); // past the first block, which is one thread's
        std::thread other ([&] {
            while (sending.load())
                processSeparately (effect, Audio (64, 2));
            stopped.add();
        });
        last.start (effect);
        std::thread closer ([&] {
            last.release();
            close (effect);
        });
        last.join();
        closer.join();
        other.join();
        EXPECT_EQ (seen.overlaps(), 0) << "round " << round;
    }
}

// The host closes the effect from inside a block and, while that block still
// runs, from another thread (a host's mistake, but both while the effect is
// there): the wrapper is closed once, and the guard freed once.
TEST (HostGuardCalls, TwoClosesCloseTheWrapperOnce)
{
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        Seen seen;
        HeldBlock held;
        AEffect* effect = StandInWrapper::load (seen, [&] (AEffect& host) {
            if (! callsFromInside)
                return;
            close (&host);
            held.holdHere();
        });
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        processSeparately (effect, Audio (64, 0)); // past the first block, which is one thread's
        held.start (effect);
        std::thread ui ([&] { close (effect); });
        // Only once the second close has begun does the first block end.
        awaitCloseBegun (effect);
        held.release();
        held.join();
        ui.join();
        EXPECT_EQ (seen.calls(), (std::vector<Call> { Call::Resume, Call::Close })) << "round " << round;
        EXPECT_EQ (seen.overlaps(), 0) << "round " << round;
    }
}

// The wrapper calls the host back inside a resume the block left to its end,
// and the host's callback ends that thread there: the thread goes, and later
// resumes, blocks and the close still work.
TEST (HostGuardCalls, AThreadEndingInsideACallLeftToItsBlocksEnd)
{
    constexpr int kRounds = 12;
    for (const bool cancelled : { false, true })
    {
        SCOPED_TRACE (cancelled ? "cancelled" : "pthread_exit");
        Seen seen;
        AEffect* effect = StandInWrapper::load (
            seen,
            [] (AEffect& host) {
                if (! callsFromInside)
                    return;
                setActive (&host, false);
                setActive (&host, true);
            },
            [cancelled] (Call call) {
                if (callsFromInside && call == Call::Resume)
                    endCallingThread (cancelled);
            });
        ASSERT_NE (effect, nullptr);
        const Audio audio (256, 1);
        for (int round = 0; round < kRounds; ++round)
        {
            setActive (effect, true);
            EXPECT_EQ (blockOnAnEndingThread (effect), cancelled ? PTHREAD_CANCELED : nullptr);

            setActive (effect, true);
            EXPECT_EQ (processSeparately (effect, audio).channels, doubled (audio).channels) << "round " << round;
            setActive (effect, false);

            // A host thread that resumes the effect itself and ends inside.
            pthread_t thread;
            void* result = effect;
            ASSERT_EQ (pthread_create (&thread, nullptr, [] (void* argument) -> void* {
                callsFromInside = true;
                setActive (static_cast<AEffect*> (argument), true);
                return nullptr; // not reached
            }, effect), 0);
            EXPECT_EQ (pthread_join (thread, &result), 0);
            EXPECT_EQ (result, cancelled ? PTHREAD_CANCELED : nullptr);
        }
        close (effect);
        EXPECT_EQ (seen.overlaps(), 0);
    }
}

// ---------------------------------------------------------------------------
// The effect the host holds is the guard's own: the wrapper's calls of the
// host come with it, it shows what the wrapper changes in its own, and it
// stays after the close.

// The host's effect is the one the wrapper's callbacks bring; it shows the
// wrapper's editor flag once the wrapper has opened, and its latency once it
// has resumed.
TEST (HostGuardEffect, IsTheHostsOwnAndShowsWhatTheWrapperChanges)
{
    Seen seen;
    AEffect* brought = nullptr;
    AEffect* effect = StandInWrapper::load (seen, [&] (AEffect& host) { brought = &host; });
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->magic, kEffectMagic);
    EXPECT_EQ (effect->numInputs, kChannels);
    EXPECT_EQ (effect->numOutputs, kChannels);
    EXPECT_EQ (effect->flags & effFlagsHasEditor, 0);
    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    EXPECT_NE (effect->flags & effFlagsHasEditor, 0);
    EXPECT_EQ (effect->initialDelay, 0);
    setActive (effect, true);
    EXPECT_EQ (effect->initialDelay, StandInWrapper::kResumedLatency);
    processSeparately (effect, Audio (64, 1));
    EXPECT_EQ (brought, effect);
    close (effect);
}

// A host that calls after its close has returned (its mistake) still finds
// the effect it holds: its dispatcher answers 0, parameters read 0, blocks
// pass their audio through.
TEST (HostGuardEffect, AnswersCallsAfterTheClose)
{
    Seen seen;
    AEffect* effect = StandInWrapper::load (seen, {});
    ASSERT_NE (effect, nullptr);
    setActive (effect, true);
    close (effect);
    EXPECT_EQ (effect->dispatcher (effect, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ (effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f), 0);
    effect->setParameter (effect, 0, 0.5f);
    EXPECT_EQ (effect->getParameter (effect, 0), 0.0f);
    const Audio audio (64, 1);
    EXPECT_EQ (processSeparately (effect, audio).channels, audio.channels);
    EXPECT_EQ (seen.calls(), (std::vector<Call> { Call::Resume, Call::Close }));
}

// A host's audio thread sends blocks, and its UI thread idles the effect and
// reads a parameter, until its main thread's close has returned: the calls
// that began before find valid memory (the sanitizer reports any read of
// the freed wrapper's or guard's), and the wrapper meets none of them once
// it closes.
TEST (HostGuardEffect, CallsUntilTheCloseReturnsFindValidMemory)
{
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        Seen seen;
        AEffect* effect = StandInWrapper::load (seen, {});
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        std::atomic<bool> closeReturned { false };
        Count started;
        std::thread audio ([&] {
            const Audio in (64, 1);
            started.add();
            while (! closeReturned.load())
                processSeparately (effect, in);
        });
        std::thread ui ([&] {
            started.add();
            while (! closeReturned.load())
            {
                effect->dispatcher (effect, effEditIdle, 0, 0, nullptr, 0.0f);
                effect->getParameter (effect, 0);
            }
        });
        started.waitFor (2);
        close (effect);
        closeReturned.store (true);
        audio.join();
        ui.join();
        EXPECT_EQ (seen.overlaps(), 0) << "round " << round;
    }
}

// ---------------------------------------------------------------------------
// Calls a host makes while another of its calls is under way: from inside
// the wrapper's own call on the same thread, and from another thread while
// the effect closes.

/** The calls a host makes from the wrapper's callback inside a resume. */
struct InsideResume
{
    const char* name;
    std::vector<Call> fromInside;
    std::vector<Call> seen; ///< what the wrapper sees, the host's first resume included
    bool closed;
};

void PrintTo (const InsideResume& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class CallsFromInsideAResume : public ::testing::TestWithParam<InsideResume>
{
};

// The wrapper asks the host for its process level while it resumes, and the
// host answers with a suspend, a restart or a close on the same thread:
// each reaches the wrapper once its resume is over, never inside it (where
// the wrapper would be torn down or released under its own call).
TEST_P (CallsFromInsideAResume, ReachTheWrapperAfterIt)
{
    const InsideResume c = GetParam();
    Seen seen;
    bool answered = false;
    AEffect* effect = nullptr;
    effect = StandInWrapper::load (seen, {}, [&] (Call call) {
        if (call != Call::Resume || std::exchange (answered, true))
            return;
        for (const Call made : c.fromInside)
            if (made == Call::Close)
                close (effect);
            else if (made == Call::Arrangement)
                setArrangement (effect, 1);
            else
                setActive (effect, made == Call::Resume);
    });
    ASSERT_NE (effect, nullptr);
    setActive (effect, true);
    if (! c.closed)
    {
        const Audio audio (64, 1);
        // Resumed when the last resume or suspend the wrapper saw was a resume.
        const auto last = std::find_if (c.seen.rbegin(), c.seen.rend(),
                                        [] (Call call) { return call == Call::Resume || call == Call::Suspend; });
        const bool resumed = *last == Call::Resume;
        EXPECT_EQ (processSeparately (effect, audio).channels, (resumed ? doubled (audio) : audio).channels);
        close (effect);
    }
    std::vector<Call> all = c.seen;
    if (! c.closed)
        all.push_back (Call::Close);
    EXPECT_EQ (seen.calls(), all);
    EXPECT_EQ (seen.overlaps(), 0);
}

INSTANTIATE_TEST_SUITE_P (
    HostGuard, CallsFromInsideAResume,
    ::testing::Values (
        InsideResume { "Suspend", { Call::Suspend }, { Call::Resume, Call::Suspend }, false },
        InsideResume { "Restart", { Call::Suspend, Call::Resume }, { Call::Resume, Call::Suspend, Call::Resume }, false },
        InsideResume { "Close", { Call::Close }, { Call::Resume, Call::Close }, true },
        InsideResume { "SuspendThenClose", { Call::Suspend, Call::Close }, { Call::Resume, Call::Suspend, Call::Close }, true },
        InsideResume { "Arrangement", { Call::Arrangement }, { Call::Resume, Call::Arrangement }, false },
        InsideResume { "RestartAroundAnArrangement",
                       { Call::Suspend, Call::Arrangement, Call::Resume },
                       { Call::Resume, Call::Suspend, Call::Arrangement, Call::Resume },
                       false }),
    [] (const auto& info) { return std::string (info.param.name); });

/** When another thread calls while the effect closes. */
enum class DuringClose
{
    WhileItWaitsForTheLastBlock,
    InsideTheWrappersClose,
};

class CallsDuringAClose : public ::testing::TestWithParam<DuringClose>
{
};

// A host's UI thread closes the effect while another of its threads
// suspends, resumes and idles it: those calls reach nothing, and the guard
// goes only once they have left it (the sanitizer reports a touch of the
// freed guard, as when the other thread waited on a lock the close held).
// The other thread calls while the close waits for the audio thread's last
// block, or from inside the wrapper's close; it is let go once it has
// returned or waits for a lock.
TEST_P (CallsDuringAClose, LeaveBeforeTheGuardGoes)
{
    constexpr int kRounds = 10;
    const bool insideClose = GetParam() == DuringClose::InsideTheWrappersClose;
    for (int round = 0; round < kRounds; ++round)
    {
        Seen seen;
        HeldBlock held;
        std::atomic<pid_t> callerId { 0 };
        std::atomic<bool> callerDone { false };
        std::thread caller;
        AEffect* effect = nullptr;
        const auto callAndWait = [&] {
            caller = std::thread ([&] {
                callerId.store (ownThreadId());
                setActive (effect, false);
                setActive (effect, true);
                effect->dispatcher (effect, effEditIdle, 0, 0, nullptr, 0.0f);
                callerDone.store (true);
            });
            while (! callerDone.load() && (callerId.load() == 0 || ! waitsOnAFutex (callerId.load())))
                std::this_thread::yield();
        };
        effect = StandInWrapper::load (
            seen,
            [&] (AEffect&) {
                if (callsFromInside)
                    held.holdHere();
            },
            [&] (Call call) {
                if (call == Call::Close && insideClose)
                    callAndWait();
            });
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        processSeparately (effect, Audio (64, 0)); // past the first block, which is one thread's
        if (insideClose)
            close (effect);
        else
        {
            held.start (effect);
            std::thread closer ([&] { close (effect); });
            awaitCloseBegun (effect);
            callAndWait();
            held.release();
            held.join();
            closer.join();
        }
        caller.join();
        EXPECT_EQ (seen.calls(), (std::vector<Call> { Call::Resume, Call::Close })) << "round " << round;
        EXPECT_EQ (seen.overlaps(), 0) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P (HostGuard, CallsDuringAClose,
                          ::testing::Values (DuringClose::WhileItWaitsForTheLastBlock,
                                             DuringClose::InsideTheWrappersClose),
                          [] (const auto& info) {
                              return std::string (info.param == DuringClose::InsideTheWrappersClose
                                                      ? "InsideTheWrappersClose"
                                                      : "WhileItWaitsForTheLastBlock");
                          });

class FromInsideAnEditorCall : public ::testing::TestWithParam<Call>
{
};

// A host's window thread idles one effect's editor and, from inside that
// call (the host's answer to a click the editor handles), closes or
// suspends another effect. That one's block, held inside the wrapper until
// the close or suspend has begun, then asks for the first effect's editor
// size from its own callback. The editors are the window thread's
// meanwhile, and the block, which the close or suspend waits for, must not
// wait for them: its call is refused, the block ends, and the close or
// suspend goes on.
TEST_P (FromInsideAnEditorCall, ABlockOfTheOtherEffectAsksForTheEditorsSize)
{
    const Call made = GetParam();
    Seen shownSeen;
    Seen playingSeen;
    HeldBlock held;
    AEffect* shown = nullptr;
    std::atomic<VstIntPtr> sizeAnswered { -1 };
    AEffect* playing = StandInWrapper::load (playingSeen, [&] (AEffect&) {
        if (! callsFromInside)
            return;
        held.holdHere();
        ERect* rect = nullptr;
        sizeAnswered.store (shown->dispatcher (shown, effEditGetRect, 0, 0, &rect, 0.0f));
    });
    ASSERT_NE (playing, nullptr);
    shown = StandInWrapper::load (shownSeen, {}, [&] (Call call) {
        if (call != Call::EditorIdle)
            return;
        if (made == Call::Close)
            close (playing);
        else
            setActive (playing, false);
    });
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (shown->dispatcher (shown, effEditOpen, 0, 0, nullptr, 0.0f), 1);
    setActive (playing, true);
    processSeparately (playing, Audio (64, 0)); // past the first block, which is one thread's
    held.start (playing);
    std::thread window ([&] { shown->dispatcher (shown, effEditIdle, 0, 0, nullptr, 0.0f); });
    awaitCloseBegun (playing); // a suspend, too, lets blocks pass through from its start
    held.release();
    held.join();
    window.join();
    EXPECT_EQ (sizeAnswered.load(), 0);
    close (shown);
    if (made != Call::Close)
        close (playing);
    std::vector<Call> seen { Call::Resume, made };
    if (made != Call::Close)
        seen.push_back (Call::Close);
    EXPECT_EQ (playingSeen.calls(), seen);
    EXPECT_EQ (playingSeen.overlaps(), 0);
}

INSTANTIATE_TEST_SUITE_P (HostGuard, FromInsideAnEditorCall, ::testing::Values (Call::Close, Call::Suspend),
                          [] (const auto& info) { return std::string (info.param == Call::Close ? "Close" : "Suspend"); });

// A block restarts the effect from inside and its thread ends there; the
// host's callback ends the thread again wherever it runs on it (as a host
// cancelling its audio thread would): the thread must run no more of the
// host's code as it ends, or the second end aborts the process. The restart
// it asked for is made by the host's next call, from another thread.
TEST (HostGuardCalls, AThreadEndingAfterARestartFromInsideLeavesItToTheNextCall)
{
    for (const bool cancelled : { false, true })
    {
        SCOPED_TRACE (cancelled ? "cancelled" : "pthread_exit");
        Seen seen;
        AEffect* effect = StandInWrapper::load (
            seen,
            [cancelled] (AEffect& host) {
                if (! callsFromInside)
                    return;
                setActive (&host, false);
                setActive (&host, true);
                endCallingThread (cancelled);
            },
            [cancelled] (Call) {
                if (callsFromInside)
                    endCallingThread (cancelled);
            });
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        EXPECT_EQ (blockOnAnEndingThread (effect), cancelled ? PTHREAD_CANCELED : nullptr);

        setActive (effect, true);
        const Audio audio (256, 1);
        EXPECT_EQ (processSeparately (effect, audio).channels, doubled (audio).channels);
        close (effect);
        EXPECT_EQ (seen.calls(),
                   (std::vector<Call> { Call::Resume, Call::Suspend, Call::Resume, Call::Resume, Call::Close }));
        EXPECT_EQ (seen.overlaps(), 0);
    }
}

// A block suspends and closes the effect from inside; the wrapper asks the
// host for its process level in the suspend made at the block's end, and
// the host's callback ends the thread there. The close the block asked for
// is still made as the thread ends: nothing else would make it.
TEST (HostGuardCalls, AThreadEndingInsideASuspendLeftToItsBlocksEndStillCloses)
{
    for (const bool cancelled : { false, true })
    {
        SCOPED_TRACE (cancelled ? "cancelled" : "pthread_exit");
        Seen seen;
        AEffect* effect = StandInWrapper::load (
            seen,
            [] (AEffect& host) {
                if (! callsFromInside)
                    return;
                setActive (&host, false);
                close (&host);
            },
            [cancelled] (Call call) {
                if (callsFromInside && call == Call::Suspend)
                    endCallingThread (cancelled);
            });
        ASSERT_NE (effect, nullptr);
        setActive (effect, true);
        EXPECT_EQ (blockOnAnEndingThread (effect), cancelled ? PTHREAD_CANCELED : nullptr);
        EXPECT_EQ (seen.calls(), (std::vector<Call> { Call::Resume, Call::Suspend, Call::Close }));
        EXPECT_EQ (seen.overlaps(), 0);
    }
}

// The wrapper readies itself in the first block after a resume, unguarded:
// while one thread's first block is inside, another thread's block passes
// its audio through; the next reaches the wrapper.
TEST (HostGuardCalls, TheFirstBlockAfterAResumeIsOneThreads)
{
    Seen seen;
    HeldBlock first;
    AEffect* effect = StandInWrapper::load (seen, [&] (AEffect&) {
        if (callsFromInside)
            first.holdHere();
    });
    ASSERT_NE (effect, nullptr);
    setActive (effect, true);
    first.start (effect, 64);
    const Audio audio (64, 2);
    EXPECT_EQ (processSeparately (effect, audio).channels, audio.channels);
    first.release();
    first.join();
    EXPECT_EQ (processSeparately (effect, audio).channels, doubled (audio).channels);
    close (effect);
    EXPECT_EQ (seen.overlaps(), 0);
}
} // namespace
