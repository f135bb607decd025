#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The interface names some opcodes that FST marks as reconstructed; they are
// the values the framework's wrapper uses too.
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/aeffectx.h>

/** Stands between a VST 2.4 host and the framework's VST2 wrapper, so that
    the wrapper only ever meets the calls it was written for.

    The wrapper keeps channel tables that exist only between a resume and a
    suspend, and copies a block through temporary buffers of the announced
    block size whenever the host's output buffers are missing or shared. Hosts
    do process before the first resume and after a suspend, send blocks longer
    than they announced, pass null, shared and in-place buffers, announce
    block sizes that mean nothing, call back into the effect from inside a
    block, and close the effect with its editor still open. The guard takes
    over the effect's callbacks and gives the wrapper only what is safe:
    - before the first resume and while suspended, no block reaches the
      wrapper: the audio passes through unchanged and nothing is measured;
    - the processor is prepared for the announced block size kept within
      [kMinBlockFrames, kMaxBlockFrames] (0, negative and larger sizes take
      the nearer bound), so that every announcement costs what a usual one
      does; the processor takes shorter blocks as they come and cuts longer
      ones into pieces of that size. The block size and the sample rate
      reach the wrapper only at resume, and a processing precision one at
      a time with suspends and resumes, so that none changes beside a
      resume;
    - suspends, resumes, speaker arrangements and closes reach the wrapper
      one at a time, from whichever threads they come, and each waits until
      the blocks inside the wrapper have finished (blocks that start
      meanwhile pass their audio through), so that the wrapper never
      prepares, releases, changes its buses or goes away under a block; an
      arrangement leaves blocks going where they went. Blocks that pass
      through are neither counted nor waited for. Made by a thread from
      inside another call of its own to the effect (a host's callback while
      it processes, or while the wrapper resumes), such a call returns at
      once and takes effect when that thread's outermost call ends (an
      arrangement of more channels than the effect has is refused then and
      there): the wrapper never goes or changes under a call of its own.
      Once a close has begun, nothing else reaches the wrapper (calls left
      to the ends of others are dropped, other calls return at once, blocks
      pass their audio through), and the guard goes only once no call or
      block that came before the close touches it;
    - a host thread that ends inside a block or inside one of these calls
      (pthread_exit or a cancellation from the host's callback) ends them as
      they end otherwise, and goes on ending. What it asked for from inside
      and had not yet made goes to the next suspend, resume or arrangement
      of any thread, made before it (a suspend stops blocks from reaching
      the wrapper at once), but for an arrangement, which is dropped, as is
      all of it once a close begins; a close it asked for is made as it
      ends;
    - blocks on more threads at once than kCallingThreads: those beyond pass
      their audio through, each thread in buffers of its own; other calls
      beyond them wait for a thread to leave, and while one waits, blocks of
      threads that are not inside pass their audio through too, so that
      blocks sent without pause never take every slot a leaving thread
      frees;
    - the first block after a resume, in which the wrapper readies itself
      unguarded, is one thread's: blocks of other threads meanwhile pass
      their audio through;
    - a block whose buffers are all present, none shared, and none an input
      of another channel goes to the wrapper as it is;
    - any other block runs through buffers of the guard's own, prepared at
      resume, in pieces of the prepared size: a missing input reads as
      silence, a missing output is discarded, and each present output
      receives its channel once the whole piece has been read (an output
      shared by several channels receives the last of them). One thread at a
      time uses those buffers: a block of another thread that needs them
      meanwhile passes its audio through;
    - an editor the wrapper builds only to tell its size goes again before
      the size is returned, so that it keeps no thread that asked for the
      size (a scanner's worker, which never runs the framework's messages)
      the framework's message thread, which the teardown of every instance
      waits for; a close with the editor open closes the editor first, as
      the host's effEditClose would, so that none of the editor's timers or
      repaints runs while the wrapper is torn down;
    - the host's calls that reach the framework's editors (effEditGetRect,
      effEditOpen, effEditIdle, effEditClose, the content scale), of every
      instance, meet them one at a time, whichever threads they come from,
      as the editors and the window state they share are one thread's. One
      made on a thread that is inside another call, of any instance (one
      being closed too), does not wait for them; an effEditClose made from
      inside another call of the same thread to the same instance returns
      at once and takes effect when that thread's outermost call ends, so
      that the editor never goes under a call of its own (the host's
      callback while the editor handles a click). An idle with no editor
      open returns at once;
    - at the process's exit, which the host may begin with instances open
      and threads still calling them, every instance is treated as closing
      before any static object the wrapper uses goes (stopCallsAtExit), and
      the calls already inside, of other threads than the exiting one, are
      waited for, at most kExitWait (a child the host forked has no other
      thread); the host's effects stay.
    Nothing on the audio thread allocates, locks or waits, except the calls a
    host made from inside a block, which run when that block ends, and calls
    other than blocks: one from a thread beyond kCallingThreads waits for a
    slot, an editor call made outside any other call for another thread's.

    The host holds an effect of the guard's own, a copy of the wrapper's
    with the guard's callbacks, which the wrapper's latency and flags are
    copied into as the wrapper changes them (its flags after effOpen and the
    editor's calls, its latency after a resume); the wrapper's calls of the
    host's callback come with it in place of the wrapper's own. The guard
    deletes itself when the host closes the effect, but the effect the host
    holds stays until the library is unloaded, so that a call that began
    before the close returned never meets freed memory: after the close, its
    dispatcher answers 0, parameters read 0, and blocks pass their audio
    through. */
class KRTHostGuard
{
public:
    /** Bounds of the block size the processor is prepared for, frames. Below
        the lower one the processor would cut a host's usual blocks into many
        short pieces (a host that announces 1 and sends 512); above the upper
        one a resume would take seconds and hundreds of megabytes, or fail. */
    static constexpr VstIntPtr kMinBlockFrames = 512;
    static constexpr VstIntPtr kMaxBlockFrames = 8192;

    /** Channels the guard passes through, at most: one frame of them lives
        on the stack of a thread that passes its audio through. */
    static constexpr int kMaxPassedChannels = 64;

    /** The framework's entry point: makes the wrapper's effect, which calls
        the host back through `hostCallback`. */
    using Entry = AEffect* (*) (audioMasterCallback hostCallback);

    /** Makes the framework's effect through `entry`, puts a guard in front
        of it and returns the effect the host is to hold, whose callbacks
        reach the wrapper through the guard, and through which the wrapper's
        calls of `hostCallback` come. Returns null when `entry` makes no
        effect or the guard cannot be made, as for an effect with more than
        kMaxPassedChannels inputs and outputs (the effect is then closed),
        and once the process's exit has begun.
        The host's loading thread; allocates; never throws. */
    static AEffect* wrap (audioMasterCallback hostCallback, Entry entry) noexcept;

    /** The process's exit: from here on every call and block of every
        effect finds it closed (blocks pass their audio through, calls
        answer 0, calls waiting inside the guard go no further) and no
        effect is made; waits, up to kExitWait, until no other thread has
        a call or block inside an effect, or an effect being made (in a
        child forked by the host, no other thread has). Nothing is closed
        or freed. To be registered so that it runs before any static
        object that the wrapper uses is destroyed; acts once. Never throws. */
    static void stopCallsAtExit() noexcept;

    KRTHostGuard (const KRTHostGuard&) = delete;
    KRTHostGuard& operator= (const KRTHostGuard&) = delete;

private:
    /** What the host holds: the effect it was given, and what a call through
        it needs after the guard has gone. Made with the guard, and kept
        until the library is unloaded, so that a call that began before the
        close returned, or one that came later, finds valid memory. */
    struct HostEffect
    {
        AEffect effect {};                            ///< the host's; its object is this
        audioMasterCallback hostCallback = nullptr;
        std::atomic<KRTHostGuard*> guard { nullptr }; ///< none once a close has begun
        /** Calls and blocks of the host's that found the guard, inside now,
            on any thread: counted before the guard is looked up again until
            it is let go. */
        std::atomic<int> calls { 0 };
        HostEffect* madeBefore = nullptr; ///< the one made before it, also kept
    };

    /** Counts one in for as long as it lives, also until a host thread that
        ends passes by in its unwinding. */
    class Counted
    {
    public:
        explicit Counted (std::atomic<int>& count) noexcept : count_ (count) { count_.fetch_add (1); }
        ~Counted() { count_.fetch_sub (1); }
        Counted (const Counted&) = delete;
        Counted& operator= (const Counted&) = delete;

    private:
        std::atomic<int>& count_;
    };

    /** Whether the exception being handled is a host thread's forced unwind
        (pthread_exit, a cancellation), which must go on. */
    static bool endingThread() noexcept;

    /** Every HostEffect made: freed as the library is unloaded, kept at the
        process's exit. */
    struct HostEffects
    {
        ~HostEffects();
        void keep (HostEffect& effect) noexcept;

        std::atomic<HostEffect*> last { nullptr };
    };
    static HostEffects hostEffects_;

    /** The process's exit has begun: every call and block finds no guard,
        and a call waiting inside the guard goes no further. */
    static std::atomic<bool> exiting_;
    /** How long the exit waits for the calls, blocks and makings already
        inside: long enough for an editor being built on a loaded machine,
        short enough for a host that holds a call inside until its exit
        ends, which it never does. */
    static constexpr std::chrono::seconds kExitWait { 5 };
    /** The host's effect being made on this thread, whose wrapper may call
        the host back before the guard knows the wrapper's effect. */
    static thread_local HostEffect* effectBeingMade_;

    /** Held by a host's editor call, of any instance, while it reaches the
        wrapper, and by a close while it closes the editor: the framework's
        editors, and the window state they share, are one thread's. Never
        taken twice on one thread (`holdsEditors_`); never waited for from
        inside another call, a block's, say. */
    static std::mutex editors_;
    static thread_local bool holdsEditors_;

    /** Holds `editors_` for as long as it lives, unless the calling thread
        holds it already: waiting for it if `waits`, else only if it is
        free; also until a host thread that ends passes by in its
        unwinding. */
    class EditorsHeld
    {
    public:
        explicit EditorsHeld (bool waits);
        ~EditorsHeld();
        EditorsHeld (const EditorsHeld&) = delete;
        EditorsHeld& operator= (const EditorsHeld&) = delete;

        /** Whether the calling thread holds `editors_` now. */
        bool editorsAreOurs() const noexcept { return ownedBefore_ || lock_.owns_lock(); }
        /** Whether it took `editors_` here: no editor call of the thread is
            under way outside. */
        bool tookThem() const noexcept { return lock_.owns_lock(); }

    private:
        std::unique_lock<std::mutex> lock_;
        bool ownedBefore_;
    };

    /** The guard's buffers for one sample type: sized for the effect's
        channels when the guard is made, and for the piece length at resume. */
    template <typename Sample>
    struct Lanes
    {
        void fitChannels (int numInputs, int numOutputs);
        void fitFrames (int frames);

        std::vector<std::vector<Sample>> outputs; ///< what the wrapper writes, one per output
        std::vector<Sample> silence;              ///< read in place of a missing input
        std::vector<Sample*> inputPointers;       ///< the piece's inputs for the wrapper
        std::vector<Sample*> outputPointers;      ///< the piece's outputs for the wrapper
    };

    /** The calls that wait for running blocks, as a thread made them from
        inside its own block, and an editor's close made from inside any
        call of its own; done in this order when the outermost call ends. A
        run of suspends and resumes comes down to a suspend if there was one
        and a resume if the last call was one; a run of arrangements, to the
        last. */
    struct Deferred
    {
        bool editorClose = false;
        bool suspend = false;
        bool arrangement = false; ///< kept in the slot's arrangement copies
        bool resume = false;
        bool close = false;
    };

    /** Room for one speaker arrangement of up to as many speakers as the
        effect has channels on one side, made with the guard: an arrangement
        a host hands over from inside another call is copied there, and made
        when that call ends. */
    class ArrangementCopy
    {
    public:
        void reserve (int speakers);
        /** Whether `arrangement` fits (null, for none, does; a count below
            zero does not). */
        bool fits (const VstSpeakerArrangement* arrangement) const noexcept;
        /** Copies `arrangement`, which fits (null: none). */
        void keep (const VstSpeakerArrangement* arrangement) noexcept;
        /** What was kept last; null when that was none. */
        VstSpeakerArrangement* get() noexcept;

    private:
        std::vector<std::max_align_t> storage_;
        int room_ = 0;
        bool kept_ = false;
    };

    /** A thread inside the effect: running blocks or making calls of the
        host's. Only that thread reads or writes `depth`, `deferred` and the
        kept arrangements while it holds the slot. */
    struct CallingThread
    {
        std::atomic<std::thread::id> thread {}; ///< the holder; no thread when free
        int depth = 0;                          ///< its blocks and calls, nested in one another
        Deferred deferred;
        ArrangementCopy keptInput;              ///< the deferred arrangement's input side
        ArrangementCopy keptOutput;             ///< and its output side
    };

    /** Where the host's blocks go. */
    enum class Blocks
    {
        suspended,   ///< before the first resume and after a suspend: they pass through
        held,        ///< a call changes the wrapper: they pass through
        firstAhead,  ///< resumed, no block in yet: the next goes in alone, others pass through
        firstInside, ///< the first block after a resume is in: others pass through
        running,     ///< they go in
    };

    /** Holds blocks back while a call changes the wrapper: from when it is
        made until it goes, blocks pass through, and none of those that came
        before is inside. Then blocks go where `next` says, unless a host
        thread that ended suspended them meanwhile. */
    class HeldBlocks
    {
    public:
        explicit HeldBlocks (KRTHostGuard& guard) noexcept;
        ~HeldBlocks();
        HeldBlocks (const HeldBlocks&) = delete;
        HeldBlocks& operator= (const HeldBlocks&) = delete;

        KRTHostGuard& guard;
        const Blocks before; ///< where blocks went until now
        Blocks next = Blocks::suspended;
    };

    /** Threads that can be inside one effect at once. Hosts use two or
        three; a block on a thread beyond these passes its audio through,
        touching nothing of the guard's that changes, and any other call
        waits for one to leave. */
    static constexpr size_t kCallingThreads = 8;

    KRTHostGuard (AEffect& wrapper, HostEffect& host);

    static HostEffect& of (AEffect* effect) noexcept;
    /** The wrapper's calls of the host's callback, with the host's effect in
        place of the wrapper's. */
    static VstIntPtr callHost (AEffect* wrapper, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    /** Runs `call` given the guard of the host's `effect`, null once it has
        gone, counted in the host's effect meanwhile. */
    template <typename Call>
    static auto through (AEffect* effect, Call&& call) -> decltype (call (nullptr));
    static VstIntPtr dispatchCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                                       float opt);
    static void setParameterCallback (AEffect* effect, int index, float value);
    static float getParameterCallback (AEffect* effect, int index);
    static void processCallback (AEffect* effect, float** inputs, float** outputs, int frames);
    static void processDoubleCallback (AEffect* effect, double** inputs, double** outputs, int frames);
    /** A block of the host's, through the guard's `lanes` to the wrapper's
        `wrapped` callback, or passed through once the guard has gone. */
    template <typename Sample>
    static void processThrough (AEffect* effect, Lanes<Sample> KRTHostGuard::*lanes,
                                void (*AEffect::*wrapped) (AEffect*, Sample**, Sample**, int), Sample** inputs,
                                Sample** outputs, int frames);

    /** Runs `call` (given the calling thread's slot, null when it has none)
        as one call or block of the host's, already counted: in the calling
        thread's slot, taken for it (waiting for one when `waitsForSlot`,
        as all but blocks do).
        At the thread's outermost call, makes the calls it deferred after,
        which may delete the guard. Throws only the forced unwind of a host
        thread that ends inside. */
    template <typename Call>
    auto inside (bool waitsForSlot, Call&& call) -> decltype (call (nullptr));
    /** The host's call, other than effClose. Throws only the forced unwind
        of a host thread that ends inside it. */
    VstIntPtr dispatch (CallingThread& self, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    /** Whether the host's call reaches the framework's editors: the editor
        calls and the content scale. */
    static bool reachesEditors (int opcode, int index, VstIntPtr value) noexcept;
    /** A call that reaches the editors, in dispatch: one at a time, under
        `editors_`, which one made on a thread inside another call, of any
        instance, takes only if it is free (else it returns 0) or has
        already; an editor built only to tell its size is closed again at
        once, unless an editor call of the thread is under way;
        effEditClose from inside another call of the thread to this
        instance waits for its outermost call's end; effEditIdle with no
        editor open returns 0. */
    VstIntPtr editorCall (CallingThread& self, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    /** Makes `change`, a call that changes the wrapper, once no other such
        call or close is under way, after the suspend and resume that ended
        threads left; nothing once a close has begun. Throws only a forced
        unwind. */
    template <typename Change>
    VstIntPtr oneAtATime (Change&& change);
    /** effMainsChanged: a resume (`on`) or a suspend, once no block is inside
        the wrapper, in oneAtATime. */
    VstIntPtr setMains (bool on);
    /** The suspend or resume itself, under `lifecycle_`. */
    VstIntPtr changeMains (bool on);
    /** effSetSpeakerArrangement, once no block is inside the wrapper, in
        oneAtATime; blocks then go where they went before. */
    VstIntPtr setArrangement (VstSpeakerArrangement* input, VstSpeakerArrangement* output);
    /** effClose: closes the wrapper and deletes the guard, or, from inside
        another call of the calling thread, leaves both to the end of its
        outermost call; a second close returns at once. */
    VstIntPtr close();
    /** A close, or the process's exit, has begun: no other call reaches the
        wrapper. */
    bool closing() const noexcept;
    /** Begins the close, once: true for the one caller that began it, which
        then makes it (finishClose). From then on calls find no guard. */
    bool beginClose() noexcept;
    /** The close itself, by the one caller that began it, on a thread with
        no call of its own inside: stops blocks from reaching the wrapper,
        waits until no call or block of another thread touches the guard,
        closes the wrapper and deletes the guard. */
    VstIntPtr finishClose();
    /** Stops letting blocks into the wrapper (held) and waits until none is
        inside it; blocks that start meanwhile pass their audio through.
        Returns where they went before. */
    Blocks stopBlocks() noexcept;
    /** Waits until no call or block of another thread runs: the closing
        thread's own call, through which it closes, is the one left. */
    void awaitNoOtherCalls() const noexcept;
    /** Copies into the host's effect `field` as the wrapper changed it in
        its own. */
    template <typename Field>
    void mirror (Field AEffect::*field) noexcept;
    /** The slot of the calling thread while it is inside; else null. */
    CallingThread* ownSlot() noexcept;
    /** Takes the calling thread's slot for one more call or block; null when
        none is free and `waitsForSlot` is not set. */
    CallingThread* enter (bool waitsForSlot) noexcept;
    /** Ends a call or block of the calling thread, which holds `self` (null:
        no slot); at its outermost, makes the calls it deferred first, then
        frees the slot and stops counting, and may delete the guard. Throws
        only a forced unwind. */
    void leave (CallingThread* self);
    /** As leave, for a thread that is ending: the calls it deferred are left
        to the next suspend, resume or close, but a close, made here. */
    void leaveAsTheThreadEnds (CallingThread* self);
    /** Frees the slot at the outermost call. */
    void release (CallingThread* self) noexcept;
    /** One block of the host's. */
    template <typename Sample>
    void process (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int), Sample** inputs,
                  Sample** outputs, int frames);
    /** A block that may reach the wrapper: as it is, in pieces through the
        guard's buffers, or passed through when another thread has those. */
    template <typename Sample>
    void processInWrapper (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                           Sample** inputs, Sample** outputs, int frames);
    template <typename Sample>
    bool wrapperCanTake (Sample* const* inputs, Sample* const* outputs) const noexcept;
    template <typename Sample>
    void processInPieces (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                          Sample* const* inputs, Sample* const* outputs, int frames);
    /** A block passed through from `numInputs` inputs to `numOutputs`
        outputs, at most kMaxPassedChannels of either. */
    template <typename Sample>
    static void passThrough (int numInputs, int numOutputs, Sample* const* inputs, Sample* const* outputs,
                             int frames) noexcept;

    /** The wrapper's own effect, through which the guard calls it. */
    AEffect& wrapper_;
    HostEffect& host_;
    int numInputs_;
    int numOutputs_;
    /** The block size the host announced last; read at resume. */
    std::atomic<VstIntPtr> announcedBlockSize_ { 0 };
    /** The sample rate the host set last, if any; given to the wrapper at
        resume. */
    std::atomic<std::optional<float>> announcedRate_ {};
    /** The block size the processor and the guard's buffers are prepared
        for, set at resume. */
    int pieceFrames_ = 0;
    /** The wrapper has built its editor, to open it (or to tell its size
        from inside another call), and not closed it since. */
    std::atomic<bool> editorMade_ { false };
    /** Where blocks go: changed by the calls that change the wrapper (under
        `lifecycle_`), by the first block after a resume, and by a host
        thread that ends with a suspend undone. */
    std::atomic<Blocks> blocks_ { Blocks::suspended };
    /** Blocks inside the wrapper now. */
    std::atomic<int> wrapperBlocks_ { 0 };
    /** A suspend and a resume that host threads asked for from inside and
        left undone as they ended; made by the next suspend, resume or
        arrangement. */
    std::atomic<bool> leftSuspend_ { false };
    std::atomic<bool> leftResume_ { false };
    /** Held by a suspend, resume, arrangement or close while it reaches the
        wrapper, so that they meet it one at a time. Never taken twice on one
        thread: such calls made from inside one are deferred. */
    std::mutex lifecycle_;
    /** Held while the wrapper reads or changes its speaker arrangement: it
        rewrites what it hands back on every read, and a change rewrites what
        a read reads. Only ever held for the wrapper's call, in which it
        calls nobody back, never while waiting for blocks, so a read made
        inside a block never waits on a call that waits for that block. */
    std::mutex arrangements_;
    /** Calls that wait for a slot now: blocks of threads without one pass
        their audio through meanwhile. */
    std::atomic<int> slotsAwaited_ { 0 };
    /** A thread runs a block through the guard's buffers. */
    std::atomic_flag piecesBusy_ = ATOMIC_FLAG_INIT;
    std::array<CallingThread, kCallingThreads> callingThreads_;
    Lanes<float> floatLanes_;
    Lanes<double> doubleLanes_;
};
