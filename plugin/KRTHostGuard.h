#pragma once

#include <array>
#include <atomic>
#include <mutex>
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
      ones into pieces of that size;
    - suspends, resumes and closes reach the wrapper one at a time, from
      whichever threads they come, and each waits until the blocks inside
      the wrapper have finished (blocks that start meanwhile pass their
      audio through), so that the wrapper never prepares, releases or goes
      away under a block. Made by a thread from inside a block it is running
      (a host's callback during processing), such a call returns at once and
      takes effect when that thread's outermost block ends: that block is
      processed as it began. Once a close has begun, nothing else reaches
      the wrapper (calls left to the ends of blocks are dropped, a second
      close returns at once), and the guard goes only once no block touches
      it;
    - a host thread that ends inside a block or inside one of these calls
      (pthread_exit or a cancellation from the host's callback) ends them as
      they end otherwise, and goes on ending;
    - blocks on more threads at once than kBlockThreads: those beyond pass
      their audio through, each thread in buffers of its own;
    - a block whose buffers are all present, none shared, and none an input
      of another channel goes to the wrapper as it is;
    - any other block runs through buffers of the guard's own, prepared at
      resume, in pieces of the prepared size: a missing input reads as
      silence, a missing output is discarded, and each present output
      receives its channel once the whole piece has been read (an output
      shared by several channels receives the last of them). One thread at a
      time uses those buffers: a block of another thread that needs them
      meanwhile passes its audio through;
    - a close with the editor open closes the editor first, as the host's
      effEditClose would, so that none of the editor's timers or repaints
      runs while the wrapper is torn down.
    Nothing on the audio thread allocates, locks or waits, except the calls a
    host made from inside a block, which run when that block ends.

    The effect stays the one the framework made (the host's callbacks still
    come from it); only its callbacks and its object field, which points at
    the guard, change. The guard deletes itself when the host closes the
    effect. */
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

    /** Puts a guard in front of `effect`, the effect that the framework's
        entry point returned, and returns it; returns null when `effect` is
        null or the guard cannot be made, as for an effect with more than
        kMaxPassedChannels inputs and outputs (the effect is then closed).
        The host's loading thread; allocates; never throws. */
    static AEffect* wrap (AEffect* effect) noexcept;

    KRTHostGuard (const KRTHostGuard&) = delete;
    KRTHostGuard& operator= (const KRTHostGuard&) = delete;

private:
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
        inside its own block; done in this order when the block ends. A run
        of suspends and resumes comes down to a suspend if there was one and
        a resume if the last call was one. */
    struct Deferred
    {
        bool suspend = false;
        bool resume = false;
        bool close = false;
    };

    /** A thread running blocks of this effect; only that thread reads or
        writes `depth` and `deferred` while it holds the slot. */
    struct BlockThread
    {
        std::atomic<std::thread::id> thread {}; ///< the holder; no thread when free
        int depth = 0;                          ///< its blocks, nested in one another
        Deferred deferred;
    };

    /** Threads that can run blocks of one effect at once. Hosts use one; a
        block on a thread beyond these passes its audio through, touching
        nothing of the guard's but its count. */
    static constexpr size_t kBlockThreads = 8;

    explicit KRTHostGuard (AEffect& effect);

    static KRTHostGuard& of (AEffect* effect) noexcept;
    static VstIntPtr dispatchCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                                       float opt);
    static void setParameterCallback (AEffect* effect, int index, float value);
    static float getParameterCallback (AEffect* effect, int index);
    static void processCallback (AEffect* effect, float** inputs, float** outputs, int frames);
    static void processDoubleCallback (AEffect* effect, double** inputs, double** outputs, int frames);

    /** The host's call. Throws only the forced unwind of a host thread that
        ends inside it. */
    VstIntPtr dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt);
    /** effMainsChanged: a resume (`on`) or a suspend, once no block is inside
        the wrapper and no other such call or close is under way; nothing
        once a close has begun. */
    VstIntPtr setMains (bool on);
    /** effClose: closes the wrapper and deletes the guard, or, from inside a
        block of the calling thread, leaves both to the end of that block; a
        second close returns at once. */
    VstIntPtr close();
    /** The close itself, by the one caller that began it (set `closing_`):
        waits for the calls left to the ends of blocks, stops blocks from
        reaching the wrapper, waits until none touches the guard, closes the
        wrapper and deletes the guard. */
    VstIntPtr finishClose();
    /** Stops letting blocks into the wrapper and waits until none is inside
        it; blocks that start meanwhile pass their audio through. */
    void stopBlocks() noexcept;
    /** The slot of the calling thread while it runs a block; else null. */
    BlockThread* ownBlockThread() noexcept;
    /** Takes the calling thread's slot for a block; null when none is free. */
    BlockThread* enterBlock() noexcept;
    /** Ends a block of the calling thread, which holds `self` (null: no
        slot), and stops counting it; at its outermost block, frees the slot
        first and makes the calls the thread deferred after, which may delete
        the guard. Throws only a forced unwind, as dispatch does. */
    void leaveBlock (BlockThread* self);
    /** One block of the host's. Throws only the forced unwind of a host
        thread that ends inside the block. */
    template <typename Sample>
    void process (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int), Sample** inputs,
                  Sample** outputs, int frames);
    template <typename Sample>
    bool wrapperCanTake (Sample* const* inputs, Sample* const* outputs) const noexcept;
    template <typename Sample>
    void processInPieces (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                          Sample* const* inputs, Sample* const* outputs, int frames);
    template <typename Sample>
    void passThrough (Sample* const* inputs, Sample* const* outputs, int frames) const noexcept;

    /** A copy of the effect as the framework made it: the wrapper's own
        callbacks, called with this copy, whose object field is the wrapper. */
    AEffect wrapped_;
    int numInputs_;
    int numOutputs_;
    /** The block size the host announced last; read at resume. */
    std::atomic<VstIntPtr> announcedBlockSize_ { 0 };
    /** The block size the processor and the guard's buffers are prepared
        for, set at resume. */
    int pieceFrames_ = 0;
    /** The wrapper has an editor open: opened and not closed since. */
    bool editorOpen_ = false;
    /** Blocks reach the wrapper: between a resume and the next suspend. */
    std::atomic<bool> resumed_ { false };
    /** Blocks running now, on any thread: the guard stays while any does. */
    std::atomic<int> blocksRunning_ { 0 };
    /** Blocks inside the wrapper now. */
    std::atomic<int> wrapperBlocks_ { 0 };
    /** Threads making the calls they deferred, their blocks over. */
    std::atomic<int> blockEndsRunning_ { 0 };
    /** A close has begun: no other call reaches the wrapper. */
    std::atomic<bool> closing_ { false };
    /** Held by a suspend, resume or close while it reaches the wrapper, so
        that they meet it one at a time. Recursive: the wrapper calls the
        host back from inside them, and a host may answer with another. */
    std::recursive_mutex lifecycle_;
    /** A thread runs a block through the guard's buffers. */
    std::atomic_flag piecesBusy_ = ATOMIC_FLAG_INIT;
    std::array<BlockThread, kBlockThreads> blockThreads_;
    Lanes<float> floatLanes_;
    Lanes<double> doubleLanes_;
};
