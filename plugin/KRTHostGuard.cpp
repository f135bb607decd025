#include "KRTHostGuard.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

namespace
{
/** Takes one off a count when it goes out of scope, also when a host thread
    ends and its unwinding passes by. */
class CountDown
{
public:
    explicit CountDown (std::atomic<int>& count) noexcept : count_ (count) {}
    ~CountDown() { count_.fetch_sub (1); }
    CountDown (const CountDown&) = delete;
    CountDown& operator= (const CountDown&) = delete;

private:
    std::atomic<int>& count_;
};

/** Clears a flag when it goes out of scope: a thread's hold on something
    the guard lets one thread use at a time. */
struct Release
{
    std::atomic_flag& flag;
    ~Release() { flag.clear(); }
};

/** Moves a state on as it goes out of scope, also when a host thread ends
    and its unwinding passes by; unless the state moved elsewhere meanwhile. */
template <typename State>
struct MoveOnExit
{
    std::atomic<State>& state;
    State from;
    State to;
    ~MoveOnExit() { state.compare_exchange_strong (from, to); }
};

/** Whether the exception being handled is a host thread's forced unwind
    (pthread_exit, a cancellation), which carries no exception of C++'s: the
    reference that abi::__forced_unwind would bind is null. It must go on. */
bool endingThread() noexcept
{
    return ! std::current_exception();
}

/** Channel c of a host's channel table; a missing table has no channels. */
template <typename Sample>
Sample* channel (Sample* const* table, int c) noexcept
{
    return table != nullptr ? table[c] : nullptr;
}
} // namespace

template <typename Sample>
void KRTHostGuard::Lanes<Sample>::fitChannels (int numInputs, int numOutputs)
{
    outputs.resize (static_cast<size_t> (numOutputs));
    inputPointers.resize (static_cast<size_t> (numInputs));
    outputPointers.resize (static_cast<size_t> (numOutputs));
}

template <typename Sample>
void KRTHostGuard::Lanes<Sample>::fitFrames (int frames)
{
    // Zeroed at every resume: an output channel that the processor's layout
    // leaves unwritten comes out silent.
    for (size_t o = 0; o < outputs.size(); ++o)
    {
        outputs[o].assign (static_cast<size_t> (frames), Sample (0));
        outputPointers[o] = outputs[o].data();
    }
    silence.assign (static_cast<size_t> (frames), Sample (0));
}

void KRTHostGuard::ArrangementCopy::reserve (int speakers)
{
    const size_t bytes = offsetof (VstSpeakerArrangement, speakers) + static_cast<size_t> (speakers) * sizeof (VstSpeakerProperties);
    storage_.resize ((bytes + sizeof (std::max_align_t) - 1) / sizeof (std::max_align_t));
    room_ = speakers;
}

bool KRTHostGuard::ArrangementCopy::fits (const VstSpeakerArrangement* arrangement) const noexcept
{
    return arrangement == nullptr || arrangement->numChannels <= room_;
}

void KRTHostGuard::ArrangementCopy::keep (const VstSpeakerArrangement* arrangement) noexcept
{
    kept_ = arrangement != nullptr;
    if (kept_)
        std::memcpy (storage_.data(), arrangement,
                     offsetof (VstSpeakerArrangement, speakers)
                         + static_cast<size_t> (std::max (0, arrangement->numChannels)) * sizeof (VstSpeakerProperties));
}

VstSpeakerArrangement* KRTHostGuard::ArrangementCopy::get() noexcept
{
    return kept_ ? reinterpret_cast<VstSpeakerArrangement*> (storage_.data()) : nullptr;
}

KRTHostGuard::HeldBlocks::HeldBlocks (KRTHostGuard& g) noexcept : guard (g), before (g.stopBlocks())
{
}

KRTHostGuard::HeldBlocks::~HeldBlocks()
{
    // A host thread that ended with a suspend undone stored `suspended`
    // meanwhile: that stays.
    Blocks held = Blocks::held;
    guard.blocks_.compare_exchange_strong (held, next);
}

KRTHostGuard::KRTHostGuard (AEffect& effect)
    : wrapped_ (effect), numInputs_ (std::max (0, effect.numInputs)), numOutputs_ (std::max (0, effect.numOutputs))
{
    if (std::min (numInputs_, numOutputs_) > kMaxPassedChannels)
        throw std::length_error ("more channels than the guard passes through");
    floatLanes_.fitChannels (numInputs_, numOutputs_);
    doubleLanes_.fitChannels (numInputs_, numOutputs_);
    for (CallingThread& slot : callingThreads_)
    {
        slot.keptInput.reserve (numInputs_);
        slot.keptOutput.reserve (numOutputs_);
    }
}

AEffect* KRTHostGuard::wrap (AEffect* effect) noexcept
{
    if (effect == nullptr)
        return nullptr;
    KRTHostGuard* guard = nullptr;
    try
    {
        guard = new KRTHostGuard (*effect);
    }
    catch (...)
    {
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }
    // From here the effect's object is the guard, and each of the wrapper's
    // callbacks is reached through the guard's copy of the effect. The old
    // accumulating process call is not offered (the wrapper offers none).
    effect->object = guard;
    effect->dispatcher = &dispatchCallback;
    effect->setParameter = &setParameterCallback;
    effect->getParameter = &getParameterCallback;
    effect->process = nullptr;
    effect->processReplacing = effect->processReplacing != nullptr ? &processCallback : nullptr;
    effect->processDoubleReplacing = effect->processDoubleReplacing != nullptr ? &processDoubleCallback : nullptr;
    return effect;
}

KRTHostGuard& KRTHostGuard::of (AEffect* effect) noexcept
{
    return *static_cast<KRTHostGuard*> (effect->object);
}

VstIntPtr KRTHostGuard::dispatchCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                                          float opt)
{
    KRTHostGuard& guard = of (effect);
    if (opcode == effClose)
        return guard.close();
    // A call needs its slot for what the host calls from inside it.
    return guard.inside (true, [&] (CallingThread* self) { return guard.dispatch (*self, opcode, index, value, ptr, opt); });
}

void KRTHostGuard::setParameterCallback (AEffect* effect, int index, float value)
{
    KRTHostGuard& guard = of (effect);
    // The wrapper reports some changes to the host from inside, and the
    // host may answer with a call of its own: the call needs its slot.
    guard.inside (true, [&] (CallingThread*) {
        try
        {
            if (! guard.closing_.load())
                guard.wrapped_.setParameter (&guard.wrapped_, index, value);
        }
        catch (...)
        {
            if (endingThread())
                throw;
        }
        return 0;
    });
}

float KRTHostGuard::getParameterCallback (AEffect* effect, int index)
{
    KRTHostGuard& guard = of (effect);
    return guard.inside (true, [&] (CallingThread*) {
        try
        {
            return guard.closing_.load() ? 0.0f : guard.wrapped_.getParameter (&guard.wrapped_, index);
        }
        catch (...)
        {
            if (endingThread())
                throw;
            return 0.0f;
        }
    });
}

void KRTHostGuard::processCallback (AEffect* effect, float** inputs, float** outputs, int frames)
{
    KRTHostGuard& guard = of (effect);
    guard.process (guard.floatLanes_, guard.wrapped_.processReplacing, inputs, outputs, frames);
}

void KRTHostGuard::processDoubleCallback (AEffect* effect, double** inputs, double** outputs, int frames)
{
    KRTHostGuard& guard = of (effect);
    guard.process (guard.doubleLanes_, guard.wrapped_.processDoubleReplacing, inputs, outputs, frames);
}

template <typename Call>
auto KRTHostGuard::inside (bool waitsForSlot, Call&& call) -> decltype (call (nullptr))
{
    // Counted from before the guard is first touched until after it is last
    // touched: a close waits for the count.
    callsRunning_.fetch_add (1);
    CallingThread* const self = enter (waitsForSlot);
    decltype (call (nullptr)) result;
    try
    {
        result = call (self);
    }
    catch (...)
    {
        // Nothing else comes here: the host's callback ended the thread. The
        // call ends as any other, so that suspends and closes still find it
        // over, and the unwinding goes on, as it must.
        leaveAsTheThreadEnds (self);
        throw;
    }
    // May delete the guard: nothing of it is touched after.
    leave (self);
    return result;
}

VstIntPtr KRTHostGuard::dispatch (CallingThread& self, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    try
    {
        if (closing_.load())
            return 0;
        // The wrapper reads the block size only at resume, where the guard
        // gives it the size it prepares for.
        if (opcode == effSetBlockSize)
        {
            announcedBlockSize_.store (value);
            return 0;
        }
        if (opcode == effMainsChanged)
        {
            // From inside another call of this thread (the host's callback
            // while it processes or while the wrapper resumes), waiting for
            // the running blocks could wait for that call's own block, and
            // the wrapper would change under its own call: the call takes
            // effect when the outermost one ends.
            if (self.depth > 1)
            {
                self.deferred.suspend = self.deferred.suspend || value == 0;
                self.deferred.resume = value != 0;
                return 0;
            }
            return setMains (value != 0);
        }
        if (opcode == effSetSpeakerArrangement)
        {
            // The wrapper changes the buses that its blocks read: as a
            // resume, it waits for the running blocks, or, from inside
            // another call of this thread, takes effect when that ends. An
            // arrangement of more channels than the effect has is refused
            // there and then, as the wrapper would refuse it.
            auto* input = reinterpret_cast<VstSpeakerArrangement*> (value);
            auto* output = static_cast<VstSpeakerArrangement*> (ptr);
            if (self.depth == 1)
                return setArrangement (input, output);
            if (! self.keptInput.fits (input) || ! self.keptOutput.fits (output))
                return 0;
            self.keptInput.keep (input);
            self.keptOutput.keep (output);
            self.deferred.arrangement = true;
            return 1;
        }

        const VstIntPtr result = wrapped_.dispatcher (&wrapped_, opcode, index, value, ptr, opt);
        // The wrapper builds its editor to answer either, and keeps it until
        // effEditClose (or an effEditOpen that fails).
        if (opcode == effEditOpen)
            editorMade_.store (result != 0);
        else if (opcode == effEditGetRect && result != 0)
            editorMade_.store (true);
        else if (opcode == effEditClose)
            editorMade_.store (false);
        return result;
    }
    catch (...)
    {
        if (endingThread())
            throw;
        return 0;
    }
}

template <typename Change>
VstIntPtr KRTHostGuard::oneAtATime (Change&& change)
{
    try
    {
        const std::lock_guard<std::recursive_mutex> oneAtATime (lifecycle_);
        if (closing_.load())
            return 0;
        // What threads that ended asked for from inside comes first.
        if (leftSuspend_.exchange (false))
            changeMains (false);
        if (leftResume_.exchange (false))
            changeMains (true);
        return change();
    }
    catch (...)
    {
        if (endingThread())
            throw;
        return 0;
    }
}

VstIntPtr KRTHostGuard::setMains (bool on)
{
    return oneAtATime ([this, on] { return changeMains (on); });
}

VstIntPtr KRTHostGuard::changeMains (bool on)
{
    // A resume that fails (throws) leaves the guard suspended: audio passes
    // through until the next resume.
    HeldBlocks held (*this);
    if (on)
    {
        pieceFrames_ = static_cast<int> (std::clamp (announcedBlockSize_.load(), kMinBlockFrames, kMaxBlockFrames));
        wrapped_.dispatcher (&wrapped_, effSetBlockSize, 0, pieceFrames_, nullptr, 0.0f);
    }
    const VstIntPtr result = wrapped_.dispatcher (&wrapped_, effMainsChanged, 0, on ? 1 : 0, nullptr, 0.0f);
    if (on)
    {
        floatLanes_.fitFrames (pieceFrames_);
        doubleLanes_.fitFrames (pieceFrames_);
        held.next = Blocks::firstAhead;
    }
    return result;
}

VstIntPtr KRTHostGuard::setArrangement (VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    return oneAtATime ([this, input, output] {
        // A first block that went in has readied the wrapper already.
        HeldBlocks held (*this);
        held.next = held.before == Blocks::firstInside ? Blocks::running : held.before;
        return wrapped_.dispatcher (&wrapped_, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (input),
                                    output, 0.0f);
    });
}

VstIntPtr KRTHostGuard::close()
{
    // From inside another call or block of this thread, the close waits for
    // its outermost call to end. A second close (a host's mistake) leaves the
    // guard to the first.
    if (CallingThread* own = ownSlot())
    {
        own->deferred.close = true;
        return 1;
    }
    if (closing_.exchange (true))
        return 1;
    return finishClose();
}

VstIntPtr KRTHostGuard::finishClose()
{
    {
        // A suspend or resume under way ends first; those that come later
        // see the close begun and touch nothing.
        const std::lock_guard<std::recursive_mutex> oneAtATime (lifecycle_);
        stopBlocks();
    }
    // Every call and block of another thread ends: those under way finish,
    // those that come now pass their audio through or return at once.
    awaitNoCalls();
    VstIntPtr result = 0;
    try
    {
        // Closing the editor the way the host's effEditClose does keeps the
        // host's thread the framework's message thread while the editor's
        // window goes: a close with the editor open would otherwise hand the
        // message thread back to the framework before the window is gone,
        // and the window's repaint timer could fire under the teardown.
        // An editor built only to tell its size goes the same way: the
        // thread that asked for the size became the framework's message
        // thread, and the wrapper's teardown would wait for that thread to
        // run the framework's messages, which, ended or busy with the
        // host's work, it never does. Once the editor has gone, the
        // framework's own message thread takes over.
        if (editorMade_.exchange (false))
            wrapped_.dispatcher (&wrapped_, effEditClose, 0, 0, nullptr, 0.0f);
        // The wrapper deletes itself and its effect.
        result = wrapped_.dispatcher (&wrapped_, effClose, 0, 0, nullptr, 0.0f);
    }
    catch (...)
    {
        if (endingThread())
            throw;
    }
    // Calls the host made meanwhile, from the wrapper's callbacks or other
    // threads, returned at once; the last of them leaves the guard.
    awaitNoCalls();
    delete this;
    return result;
}

KRTHostGuard::Blocks KRTHostGuard::stopBlocks() noexcept
{
    // A block that looks after this store sees it and passes its audio
    // through, uncounted or counted only for that look; one that looked
    // before is counted and waited for. Both sides are sequentially
    // consistent, so no block can miss the store while its count stays
    // unseen here. Blocks that pass through are not waited for: a host
    // sending them without pause never holds a suspend up.
    const Blocks before = blocks_.exchange (Blocks::held);
    while (wrapperBlocks_.load() != 0)
        std::this_thread::yield();
    return before;
}

void KRTHostGuard::awaitNoCalls() const noexcept
{
    while (callsRunning_.load() != 0)
        std::this_thread::yield();
}

KRTHostGuard::CallingThread* KRTHostGuard::ownSlot() noexcept
{
    const std::thread::id self = std::this_thread::get_id();
    for (CallingThread& slot : callingThreads_)
        if (slot.thread.load() == self)
            return &slot;
    return nullptr;
}

KRTHostGuard::CallingThread* KRTHostGuard::enter (bool waitsForSlot) noexcept
{
    if (CallingThread* own = ownSlot())
    {
        ++own->depth;
        return own;
    }
    const std::thread::id self = std::this_thread::get_id();
    for (;;)
    {
        for (CallingThread& slot : callingThreads_)
        {
            std::thread::id none;
            if (slot.thread.compare_exchange_strong (none, self))
            {
                slot.depth = 1;
                slot.deferred = Deferred();
                return &slot;
            }
        }
        if (! waitsForSlot)
            return nullptr;
        std::this_thread::yield();
    }
}

void KRTHostGuard::leave (CallingThread* self)
{
    bool closeHere = false;
    if (self != nullptr && self->depth == 1)
    {
        try
        {
            // What the host asked for from inside, now that nothing of this
            // thread runs in the wrapper: its own doing, so these may wait
            // for other threads' blocks and allocate here. The slot stays
            // this thread's meanwhile, so that calls made from inside these
            // are deferred in turn, and made next. Each call leaves the set
            // as it is made: should the thread end inside one, the rest is
            // still there for leaveAsTheThreadEnds.
            for (Deferred& deferred = self->deferred;;)
            {
                if (std::exchange (deferred.suspend, false))
                    setMains (false);
                else if (std::exchange (deferred.arrangement, false))
                {
                    // Copied out first: a call made from inside this one
                    // keeps its own arrangement in the same room.
                    ArrangementCopy input = self->keptInput;
                    ArrangementCopy output = self->keptOutput;
                    setArrangement (input.get(), output.get());
                }
                else if (std::exchange (deferred.resume, false))
                    setMains (true);
                else if (std::exchange (deferred.close, false))
                    closeHere = ! closing_.exchange (true) || closeHere;
                else
                    break;
            }
        }
        catch (...)
        {
            leaveAsTheThreadEnds (self);
            throw;
        }
    }
    release (self);
    if (closeHere)
        finishClose();
}

void KRTHostGuard::leaveAsTheThreadEnds (CallingThread* self)
{
    bool closeHere = false;
    if (self != nullptr && self->depth == 1)
    {
        // The thread goes on ending here and must run no more of the host's
        // code (another end inside would abort the process): a suspend and
        // a resume go to the next such call. A suspend stops blocks from
        // reaching the wrapper at once, as the host meant. An arrangement is
        // dropped with the slot it was kept in. The close cannot wait for
        // another call, so it is made here.
        const Deferred deferred = std::exchange (self->deferred, Deferred());
        if (deferred.suspend)
        {
            leftSuspend_.store (true);
            if (! deferred.resume)
                blocks_.store (Blocks::suspended);
        }
        if (deferred.resume)
            leftResume_.store (true);
        closeHere = deferred.close && ! closing_.exchange (true);
    }
    release (self);
    if (closeHere)
        finishClose();
}

void KRTHostGuard::release (CallingThread* self) noexcept
{
    // The count goes last: once it is gone, a close on another thread may
    // delete the guard.
    if (self != nullptr && --self->depth == 0)
        self->thread.store (std::thread::id());
    callsRunning_.fetch_sub (1);
}

template <typename Sample>
void KRTHostGuard::process (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                            Sample** inputs, Sample** outputs, int frames)
{
    if (frames < 0)
        return;
    inside (false, [&] (CallingThread* self) {
        try
        {
            // A block that finds no way into the wrapper passes its audio
            // through uncounted, so that blocks sent without pause never
            // hold a suspend up.
            const auto mayGoIn = [] (Blocks blocks) { return blocks == Blocks::running || blocks == Blocks::firstAhead; };
            if (self == nullptr || ! mayGoIn (blocks_.load()))
            {
                passThrough (inputs, outputs, frames);
                return 0;
            }
            // Counted as inside the wrapper before it looks again: a call
            // that holds blocks back either sees the count, or the block
            // sees the blocks held.
            wrapperBlocks_.fetch_add (1);
            const CountDown insideWrapper (wrapperBlocks_);
            Blocks blocks = blocks_.load();
            if (blocks == Blocks::running)
                processInWrapper (lanes, wrapped, inputs, outputs, frames);
            else if (blocks == Blocks::firstAhead && blocks_.compare_exchange_strong (blocks, Blocks::firstInside))
            {
                // The wrapper readies itself in the first block after a
                // resume, unguarded: that block is one thread's, and other
                // threads' blocks pass through meanwhile. Then (also when
                // the host ends the thread inside) blocks go in, unless a
                // call holds them back meanwhile.
                const MoveOnExit<Blocks> end { blocks_, Blocks::firstInside, Blocks::running };
                processInWrapper (lanes, wrapped, inputs, outputs, frames);
            }
            else
                passThrough (inputs, outputs, frames);
        }
        catch (...)
        {
            if (endingThread())
                throw;
        }
        return 0;
    });
}

template <typename Sample>
void KRTHostGuard::processInWrapper (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                                     Sample** inputs, Sample** outputs, int frames)
{
    if (wrapperCanTake (inputs, outputs))
        wrapped (&wrapped_, inputs, outputs, frames);
    else if (! piecesBusy_.test_and_set())
    {
        // The guard's buffers are one thread's at a time.
        const Release release { piecesBusy_ };
        processInPieces (lanes, wrapped, inputs, outputs, frames);
    }
    else
        passThrough (inputs, outputs, frames);
}

template <typename Sample>
bool KRTHostGuard::wrapperCanTake (Sample* const* inputs, Sample* const* outputs) const noexcept
{
    // The wrapper copies each input into its output before processing in
    // place: an output that is another channel's input would be overwritten
    // before that channel is read.
    for (int i = 0; i < numInputs_; ++i)
        if (channel (inputs, i) == nullptr)
            return false;
    for (int o = 0; o < numOutputs_; ++o)
    {
        const Sample* out = channel (outputs, o);
        if (out == nullptr)
            return false;
        for (int p = 0; p < o; ++p)
            if (channel (outputs, p) == out)
                return false;
        for (int i = 0; i < numInputs_; ++i)
            if (i != o && channel (inputs, i) == out)
                return false;
    }
    return true;
}

template <typename Sample>
void KRTHostGuard::processInPieces (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                                    Sample* const* inputs, Sample* const* outputs, int frames)
{
    for (int done = 0; done < frames; done += pieceFrames_)
    {
        const int n = std::min (pieceFrames_, frames - done);
        for (int i = 0; i < numInputs_; ++i)
        {
            Sample* in = channel (inputs, i);
            lanes.inputPointers[static_cast<size_t> (i)] = in != nullptr ? in + done : lanes.silence.data();
        }
        wrapped (&wrapped_, lanes.inputPointers.data(), lanes.outputPointers.data(), n);
        // Written after the whole piece was read, so an output that is an
        // input of any channel loses nothing; a shared output receives the
        // last of its channels.
        for (int o = 0; o < numOutputs_; ++o)
            if (Sample* out = channel (outputs, o))
                std::copy_n (lanes.outputs[static_cast<size_t> (o)].data(), n, out + done);
    }
}

template <typename Sample>
void KRTHostGuard::passThrough (Sample* const* inputs, Sample* const* outputs, int frames) const noexcept
{
    // Frame by frame, every input that reaches an output read before any
    // output is written: any sharing between the host's buffers passes each
    // channel through intact. The frame lives on the calling thread's stack,
    // as threads pass audio through at once.
    const int passed = std::min (numInputs_, numOutputs_);
    std::array<Sample, kMaxPassedChannels> frame;
    for (int f = 0; f < frames; ++f)
    {
        for (int c = 0; c < passed; ++c)
        {
            const Sample* in = channel (inputs, c);
            frame[static_cast<size_t> (c)] = in != nullptr ? in[f] : Sample (0);
        }
        for (int o = 0; o < numOutputs_; ++o)
            if (Sample* out = channel (outputs, o))
                out[f] = o < passed ? frame[static_cast<size_t> (o)] : Sample (0);
    }
}
