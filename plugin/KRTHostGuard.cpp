#include "KRTHostGuard.h"

#include "KRTCallsOfThisThread.h"

// The guard's state: where the host's blocks go (`blocks_`), whether the
// guard is there at all (the host's effect names it until a close begins),
// and whether the process's exit has begun (`exiting_`).
//
// state        entered by                        a block               a call
// -----------  --------------------------------  --------------------  --------------------------
// suspended    the start; a suspend; a thread    passes through,       as listed below
//              that ends with a suspend left     uncounted
// held         a suspend, resume or arrangement  passes through,       as listed below, after
//              until it has reached the          uncounted             the one under way
//              wrapper; a close, for good
// firstAhead   a resume                          the first to come     as listed below
//                                                goes in alone
//                                                (firstInside)
// firstInside  the first block after a resume    passes through,       as listed below
//                                                uncounted
// running      the end of that first block; an   goes in, counted      as listed below
//              arrangement made in firstInside   (`wrapperBlocks_`):
//              or running                        as it is, or in
//                                                pieces through the
//                                                guard's buffers, one
//                                                thread at a time
// closing      a close: the guard is taken from  passes through,       returns 0 at once
//              the host's effect; it waits for   uncounted
//              the calls that found it, closes
//              the editor and the wrapper
// closed       the close's end: the guard        passes through        returns 0
//              deletes itself
// exiting      the process's exit, from every    passes through,       returns 0 at once; one
//              state of every instance: it       uncounted             waiting inside the guard
//              waits, at most kExitWait, for                           (for a slot, `lifecycle_`
//              the calls, blocks and makings                           or `editors_`) goes no
//              that other threads have inside                          further; no effect is made
//              (a forked child has none), and
//              closes nothing
//
// A call, in the states above closing:
// - a suspend, resume or arrangement takes `lifecycle_`, holds blocks
//   (held), waits until no block is inside, calls the wrapper and lets
//   blocks go on;
// - a precision takes `lifecycle_` and goes to the wrapper; from inside
//   another call of the same thread to the same instance it is refused;
// - the block size and the sample rate are kept for the next resume;
// - an arrangement's read takes `arrangements_` and goes to the wrapper;
// - a close begins closing;
// - an idle with no editor open returns 0; any other call that reaches the
//   editors takes `editors_` and goes to the wrapper, but on a thread
//   inside another call, of any instance (one being closed too), takes it
//   only if it is free, and returns 0 otherwise;
// - any other call goes to the wrapper.
//
// A resume lets blocks go on to firstAhead, a suspend to suspended, an
// arrangement to where they went before (running for firstInside), unless a
// thread that ended with a suspend left stored suspended meanwhile. In every
// state a block of a thread that finds no free slot, or a call waiting for
// one (`slotsAwaited_`), passes through uncounted. A call that changes the
// wrapper or the editor (an editor's close, suspend, resume, arrangement,
// close), made from inside another call of the same thread (a slot's depth
// above 1), is kept in the slot and made, in that order, as the outermost
// call ends; a thread that ends instead leaves its suspend and resume to
// the next such call (`leftSuspend_`, `leftResume_`), drops its
// arrangement and editor's close and makes its close. So no thread takes
// `lifecycle_` while it holds it; nor `editors_`, which a call made on a
// thread inside another call, of any instance, takes only if it is free,
// and not at all when its thread holds it: no thread waits for `editors_`
// inside a call that a suspend, resume or close of another thread, holding
// `editors_` in its editor call, may wait for. `arrangements_` is held
// only for the wrapper's read or change of the arrangement, which calls
// nobody back, never while blocks are waited for.

#include <pthread.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

namespace
{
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

/** The host's calls and blocks inside the plug-in now, of every instance
    and on every thread, and the effects being made. */
std::atomic<int> callsInside { 0 };
/** Counts a call, block or making of the calling thread in callsInside and
    in callsOfThisThread() (of every instance; a slot's `depth` counts its
    calls of one instance) for as long as it lives, also until a host thread
    that ends passes by in its unwinding. */
struct CallOfThisThread
{
    CallOfThisThread() noexcept { ++callsOfThisThread(); callsInside.fetch_add (1); }
    ~CallOfThisThread() { --callsOfThisThread(); callsInside.fetch_sub (1); }
};

// A child that the host forks (a scanner, a crash handler) has the forking
// thread alone: the calls that the parent's other threads had inside never
// end there, and its exit must not wait for them.
__attribute__ ((constructor)) void countOnlyTheForkingThreadInAChild()
{
    pthread_atfork (nullptr, nullptr, [] { callsInside.store (callsOfThisThread()); });
}
} // namespace

thread_local KRTHostGuard::HostEffect* KRTHostGuard::effectBeingMade_ = nullptr;
std::mutex KRTHostGuard::editors_;
thread_local bool KRTHostGuard::holdsEditors_ = false;

KRTHostGuard::EditorsHeld::EditorsHeld (bool waits) : lock_ (editors_, std::defer_lock), ownedBefore_ (holdsEditors_)
{
    if (ownedBefore_)
        return;
    if (waits)
        lock_.lock();
    else if (! lock_.try_lock())
        return;
    holdsEditors_ = true;
}

KRTHostGuard::EditorsHeld::~EditorsHeld()
{
    if (lock_.owns_lock())
        holdsEditors_ = false;
}

bool KRTHostGuard::endingThread() noexcept
{
    // A host thread's forced unwind (pthread_exit, a cancellation) carries
    // no exception of C++'s: the reference that abi::__forced_unwind would
    // bind is null.
    return ! std::current_exception();
}

void KRTHostGuard::ArrangementCopy::reserve (int speakers)
{
    const size_t bytes = offsetof (VstSpeakerArrangement, speakers)
                         + static_cast<size_t> (speakers) * sizeof (VstSpeakerProperties);
    storage_.resize ((bytes + sizeof (std::max_align_t) - 1) / sizeof (std::max_align_t));
    room_ = speakers;
}

bool KRTHostGuard::ArrangementCopy::fits (const VstSpeakerArrangement* arrangement) const noexcept
{
    return arrangement == nullptr || (arrangement->numChannels >= 0 && arrangement->numChannels <= room_);
}

void KRTHostGuard::ArrangementCopy::keep (const VstSpeakerArrangement* arrangement) noexcept
{
    kept_ = arrangement != nullptr;
    if (! kept_)
        return;
    const auto speakers = static_cast<size_t> (std::max (0, arrangement->numChannels));
    std::memcpy (storage_.data(), arrangement,
                 offsetof (VstSpeakerArrangement, speakers) + speakers * sizeof (VstSpeakerProperties));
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

KRTHostGuard::HostEffects KRTHostGuard::hostEffects_;
std::atomic<bool> KRTHostGuard::exiting_ { false };

namespace
{
// Set as the library is unloaded (dlclose), before its static objects are
// destroyed. At the process's exit they are destroyed first, and this runs
// last.
bool libraryUnloading = false;
__attribute__ ((destructor)) void noteLibraryUnloading()
{
    libraryUnloading = true;
}
} // namespace

KRTHostGuard::HostEffects::~HostEffects()
{
    // Unloaded, the library has no caller left. At the process's exit the
    // host's threads may still call its effects: they stay.
    if (! libraryUnloading)
        return;
    for (HostEffect* effect = last.load(); effect != nullptr;)
        delete std::exchange (effect, effect->madeBefore);
}

void KRTHostGuard::HostEffects::keep (HostEffect& effect) noexcept
{
    effect.madeBefore = last.load();
    while (! last.compare_exchange_weak (effect.madeBefore, &effect))
    {
    }
}

KRTHostGuard::KRTHostGuard (AEffect& wrapper, HostEffect& host)
    : wrapper_ (wrapper),
      host_ (host),
      numInputs_ (std::max (0, wrapper.numInputs)),
      numOutputs_ (std::max (0, wrapper.numOutputs))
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

AEffect* KRTHostGuard::wrap (audioMasterCallback hostCallback, Entry entry) noexcept
{
    // Once the process's exit has begun, what the wrapper is made of may
    // be gone. Counted first, as a call is, so that the exit either waits
    // for this or is seen here.
    const CallOfThisThread making;
    if (exiting_.load())
        return nullptr;
    HostEffect* host = nullptr;
    AEffect* wrapper = nullptr;
    try
    {
        host = new HostEffect();
        host->hostCallback = hostCallback;
        effectBeingMade_ = host;
        wrapper = entry (&callHost);
        effectBeingMade_ = nullptr;
        if (wrapper == nullptr)
        {
            delete host;
            return nullptr;
        }
        host->guard.store (new KRTHostGuard (*wrapper, *host));
    }
    catch (...)
    {
        effectBeingMade_ = nullptr;
        if (wrapper != nullptr)
            wrapper->dispatcher (wrapper, effClose, 0, 0, nullptr, 0.0f);
        delete host;
        return nullptr;
    }
    // The host's effect starts as a copy of the wrapper's, with the guard's
    // callbacks. The old accumulating process call is not offered (the
    // wrapper offers none).
    AEffect& effect = host->effect;
    effect = *wrapper;
    effect.object = host;
    effect.dispatcher = &dispatchCallback;
    effect.setParameter = &setParameterCallback;
    effect.getParameter = &getParameterCallback;
    effect.process = nullptr;
    effect.processReplacing = wrapper->processReplacing != nullptr ? &processCallback : nullptr;
    effect.processDoubleReplacing = wrapper->processDoubleReplacing != nullptr ? &processDoubleCallback : nullptr;
    hostEffects_.keep (*host);
    // From here the wrapper's calls of the host's callback, on any thread,
    // find the host's effect through a field of the wrapper's own effect
    // that the wrapper leaves to hosts, and that no host sees now.
    __atomic_store_n (&wrapper->resvd2, reinterpret_cast<VstIntPtr> (host), __ATOMIC_RELEASE);
    return &effect;
}

KRTHostGuard::HostEffect& KRTHostGuard::of (AEffect* effect) noexcept
{
    return *static_cast<HostEffect*> (effect->object);
}

VstIntPtr KRTHostGuard::callHost (AEffect* wrapper, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    auto* host = wrapper != nullptr
                     ? reinterpret_cast<HostEffect*> (__atomic_load_n (&wrapper->resvd2, __ATOMIC_ACQUIRE))
                     : nullptr;
    if (host != nullptr)
        return host->hostCallback (&host->effect, opcode, index, value, ptr, opt);
    // While the wrapper is made, on the thread that makes it, the host has
    // no effect yet: it gets the call as the wrapper makes it. Elsewhere
    // before the host has the effect, there is no one to tell.
    if (effectBeingMade_ != nullptr)
        return effectBeingMade_->hostCallback (wrapper, opcode, index, value, ptr, opt);
    return 0;
}

template <typename Call>
auto KRTHostGuard::through (AEffect* effect, Call&& call) -> decltype (call (nullptr))
{
    // A close takes the guard away first, then waits for the count before
    // it deletes the guard: a call is counted before it looks up the guard
    // again and until it lets go. Calls that find the guard gone at first
    // are not counted, so that calls made without pause never hold a close
    // up. The process's exit, once it has begun, is every instance's close.
    HostEffect& host = of (effect);
    if (host.guard.load() == nullptr || exiting_.load())
        return call (nullptr);
    const Counted counted (host.calls);
    // Counted again as the thread's and the process's: the exit waits for
    // the calls of other threads, and an editor call asks whether its
    // thread is inside another call, of any instance.
    const CallOfThisThread ofThisThread;
    return call (exiting_.load() ? nullptr : host.guard.load());
}

void KRTHostGuard::stopCallsAtExit() noexcept
{
    // The host's threads may go on calling while the process exits, but
    // what the wrapper uses is destroyed after this: from here on nothing
    // goes in (the calls that wait inside the guard included), and the
    // calls already inside may end first, unless one waits for something
    // the exit never gives back. A host that exits from inside a call of
    // its own (the host's callback) never lets that call end: it is not
    // waited for.
    if (exiting_.exchange (true))
        return;
    const auto until = std::chrono::steady_clock::now() + kExitWait;
    while (callsInside.load() > callsOfThisThread() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

VstIntPtr KRTHostGuard::dispatchCallback (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                                          float opt)
{
    return through (effect, [&] (KRTHostGuard* guard) -> VstIntPtr {
        if (guard == nullptr)
            return 0;
        if (opcode == effClose)
            return guard->close();
        // A call needs its slot for what the host calls from inside it.
        return guard->inside (
            true, [&] (CallingThread* self) { return guard->dispatch (*self, opcode, index, value, ptr, opt); });
    });
}

void KRTHostGuard::setParameterCallback (AEffect* effect, int index, float value)
{
    through (effect, [&] (KRTHostGuard* guard) {
        if (guard == nullptr)
            return 0;
        // The wrapper reports some changes to the host from inside, and the
        // host may answer with a call of its own: the call needs its slot.
        return guard->inside (true, [&] (CallingThread*) {
            try
            {
                if (! guard->closing())
                    guard->wrapper_.setParameter (&guard->wrapper_, index, value);
            }
            catch (...)
            {
                if (endingThread())
                    throw;
            }
            return 0;
        });
    });
}

float KRTHostGuard::getParameterCallback (AEffect* effect, int index)
{
    return through (effect, [&] (KRTHostGuard* guard) {
        if (guard == nullptr)
            return 0.0f;
        return guard->inside (true, [&] (CallingThread*) {
            try
            {
                return guard->closing() ? 0.0f : guard->wrapper_.getParameter (&guard->wrapper_, index);
            }
            catch (...)
            {
                if (endingThread())
                    throw;
                return 0.0f;
            }
        });
    });
}

void KRTHostGuard::processCallback (AEffect* effect, float** inputs, float** outputs, int frames)
{
    processThrough (effect, &KRTHostGuard::floatLanes_, &AEffect::processReplacing, inputs, outputs, frames);
}

void KRTHostGuard::processDoubleCallback (AEffect* effect, double** inputs, double** outputs, int frames)
{
    processThrough (effect, &KRTHostGuard::doubleLanes_, &AEffect::processDoubleReplacing, inputs, outputs, frames);
}

template <typename Sample>
void KRTHostGuard::processThrough (AEffect* effect, Lanes<Sample> KRTHostGuard::*lanes,
                                   void (*AEffect::*wrapped) (AEffect*, Sample**, Sample**, int), Sample** inputs,
                                   Sample** outputs, int frames)
{
    through (effect, [&] (KRTHostGuard* guard) {
        if (guard == nullptr)
            passThrough (effect->numInputs, effect->numOutputs, inputs, outputs, frames);
        else
            guard->process (guard->*lanes, guard->wrapper_.*wrapped, inputs, outputs, frames);
        return 0;
    });
}

template <typename Call>
auto KRTHostGuard::inside (bool waitsForSlot, Call&& call) -> decltype (call (nullptr))
{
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
        if (closing())
            return 0;
        // The wrapper reads the block size and the sample rate only at
        // resume: the guard gives them to it there, so that they never
        // change beside a resume on another thread.
        if (opcode == effSetBlockSize)
        {
            announcedBlockSize_.store (value);
            return 0;
        }
        if (opcode == effSetSampleRate)
        {
            announcedRate_.store (opt);
            return 0;
        }
        // The wrapper takes a precision only while it does not process,
        // which a resume or suspend changes: one at a time with those. From
        // inside another call of this thread to this instance it is
        // refused, whether the wrapper processes or not: inside a resume the
        // thread holds `lifecycle_`, inside a block the wrapper processes.
        if (opcode == effSetProcessPrecision)
        {
            if (self.depth > 1)
                return 0;
            return oneAtATime ([&] { return wrapper_.dispatcher (&wrapper_, opcode, index, value, ptr, opt); });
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
            // arrangement of more channels than the effect has, or of fewer
            // than none, is refused there and then, as the wrapper would
            // refuse it.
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

        // A read waits for another thread's read or change under way.
        if (opcode == effGetSpeakerArrangement)
        {
            const std::lock_guard<std::mutex> oneAtATime (arrangements_);
            return wrapper_.dispatcher (&wrapper_, opcode, index, value, ptr, opt);
        }

        if (reachesEditors (opcode, index, value))
            return editorCall (self, opcode, index, value, ptr, opt);

        const VstIntPtr result = wrapper_.dispatcher (&wrapper_, opcode, index, value, ptr, opt);
        // The wrapper sets its editor flag as it opens.
        if (opcode == effOpen)
            mirror (&AEffect::flags);
        return result;
    }
    catch (...)
    {
        if (endingThread())
            throw;
        return 0;
    }
}

VstIntPtr KRTHostGuard::editorCall (CallingThread& self, int opcode, int index, VstIntPtr value, void* ptr,
                                     float opt)
{
    // From inside another call of this thread to this instance (the host's
    // callback while the editor, in effEditIdle, tells it of a change a
    // click made), the editor's close would free the editor under a call of
    // its own: it takes effect when the outermost call ends.
    if (opcode == effEditClose && self.depth > 1)
    {
        self.deferred.editorClose = true;
        return 0;
    }
    // With no editor open, the framework's own message thread runs its
    // messages: its idle would only stop and restart that thread.
    if (opcode == effEditIdle && ! editorMade_.load())
        return 0;
    // The framework's editors, and the window state they share, are one
    // thread's: the host's editor calls, of every instance, meet them one
    // at a time, whichever threads they come from. One made on a thread
    // that is inside another call, of any instance (one being closed
    // too), does not wait: inside an editor call the editors are this
    // thread's already, and a block's call, or any call a suspend or a
    // close may wait for, could hold up the call under way on another
    // thread; while that runs, it is refused. (The slot's depth counts
    // this thread's calls of this instance; callsOfThisThread(), of all.)
    const EditorsHeld held (callsOfThisThread() == 1);
    if (! held.editorsAreOurs() || closing())
        return 0;
    const bool madeBefore = editorMade_.load();
    const VstIntPtr result = wrapper_.dispatcher (&wrapper_, opcode, index, value, ptr, opt);
    // The wrapper sets its editor flag as it builds its editor.
    if (opcode == effEditGetRect || opcode == effEditOpen)
        mirror (&AEffect::flags);
    // The wrapper builds its editor to answer either, and keeps it until
    // effEditClose (or an effEditOpen that fails). An editor it built only
    // to tell its size goes again at once: it holds the framework's message
    // thread to the asking thread, which, ended or busy with the host's
    // work (a scanner's worker), never runs the framework's messages, and
    // the teardown of this or any other instance, which waits for that
    // thread, would never end. The size stays where the host was given it
    // (the wrapper's, not the editor's), and the next size or opening
    // builds the editor again. From inside an editor call of this thread
    // the editor may be under way in that call: it stays.
    if (opcode == effEditGetRect && result != 0 && ! madeBefore && held.tookThem())
        wrapper_.dispatcher (&wrapper_, effEditClose, 0, 0, nullptr, 0.0f);
    else if (opcode == effEditOpen)
        editorMade_.store (result != 0);
    else if (opcode == effEditGetRect && result != 0)
        editorMade_.store (true);
    else if (opcode == effEditClose)
        editorMade_.store (false);
    return result;
}

bool KRTHostGuard::reachesEditors (int opcode, int index, VstIntPtr value) noexcept
{
    // The wrapper hands the host's content scale to its editor at once.
    constexpr int kContentScaleIndex = ('P' << 24) | ('r' << 16) | ('e' << 8) | 'S';
    constexpr VstIntPtr kContentScaleValue = ('A' << 24) | ('e' << 16) | ('C' << 8) | 's';
    return opcode == effEditGetRect || opcode == effEditOpen || opcode == effEditClose || opcode == effEditIdle
           || (opcode == effVendorSpecific && index == kContentScaleIndex && value == kContentScaleValue);
}

template <typename Change>
VstIntPtr KRTHostGuard::oneAtATime (Change&& change)
{
    try
    {
        const std::lock_guard<std::mutex> oneAtATime (lifecycle_);
        if (closing())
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
        if (const auto rate = announcedRate_.load())
            wrapper_.dispatcher (&wrapper_, effSetSampleRate, 0, 0, nullptr, *rate);
        pieceFrames_ = static_cast<int> (std::clamp (announcedBlockSize_.load(), kMinBlockFrames, kMaxBlockFrames));
        wrapper_.dispatcher (&wrapper_, effSetBlockSize, 0, pieceFrames_, nullptr, 0.0f);
    }
    const VstIntPtr result = wrapper_.dispatcher (&wrapper_, effMainsChanged, 0, on ? 1 : 0, nullptr, 0.0f);
    // The wrapper tells the processor's latency at resume.
    mirror (&AEffect::initialDelay);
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
        const std::lock_guard<std::mutex> arrangements (arrangements_);
        return wrapper_.dispatcher (&wrapper_, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (input),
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
    if (! beginClose())
        return 1;
    return finishClose();
}

VstIntPtr KRTHostGuard::finishClose()
{
    {
        // A suspend, resume or arrangement under way ends first; those that
        // come later see the close begun and touch nothing.
        const std::lock_guard<std::mutex> oneAtATime (lifecycle_);
        stopBlocks();
    }
    // Every call and block of another thread that found the guard ends: those
    // under way finish, those that come now find the guard gone, and pass
    // their audio through or return at once, as calls the host makes from
    // the wrapper's callbacks below do.
    awaitNoOtherCalls();
    VstIntPtr result = 0;
    try
    {
        // Closing the editor the way the host's effEditClose does keeps the
        // host's thread the framework's message thread while the editor's
        // window goes: a close with the editor open would otherwise hand the
        // message thread back to the framework before the window is gone,
        // and the window's repaint timer could fire under the teardown.
        // Once the last instance's editor has gone, the framework's own
        // message thread takes over.
        if (editorMade_.exchange (false))
        {
            const EditorsHeld held (true);
            wrapper_.dispatcher (&wrapper_, effEditClose, 0, 0, nullptr, 0.0f);
        }
        // The wrapper deletes itself and its effect.
        result = wrapper_.dispatcher (&wrapper_, effClose, 0, 0, nullptr, 0.0f);
    }
    catch (...)
    {
        if (endingThread())
            throw;
    }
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

bool KRTHostGuard::closing() const noexcept
{
    return host_.guard.load() == nullptr || exiting_.load();
}

bool KRTHostGuard::beginClose() noexcept
{
    KRTHostGuard* self = this;
    return host_.guard.compare_exchange_strong (self, nullptr);
}

void KRTHostGuard::awaitNoOtherCalls() const noexcept
{
    while (host_.calls.load() != 1)
        std::this_thread::yield();
}

template <typename Field>
void KRTHostGuard::mirror (Field AEffect::*field) noexcept
{
    // Stored atomically: host threads may read the effect meanwhile.
    Field* const hosts = &(host_.effect.*field);
    const Field now = wrapper_.*field;
    if (__atomic_load_n (hosts, __ATOMIC_RELAXED) != now)
        __atomic_store_n (hosts, now, __ATOMIC_RELAXED);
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
    // While a call waits for a slot, a block passes its audio through
    // rather than take the slot a leaving thread frees: blocks that threads
    // beyond the slots send without pause would otherwise take every one,
    // and hold the call up for seconds.
    if (! waitsForSlot && slotsAwaited_.load() != 0)
        return nullptr;
    const std::thread::id self = std::this_thread::get_id();
    bool awaits = false;
    for (;;)
    {
        for (CallingThread& slot : callingThreads_)
        {
            std::thread::id none;
            if (slot.thread.compare_exchange_strong (none, self))
            {
                if (awaits)
                    slotsAwaited_.fetch_sub (1);
                slot.depth = 1;
                slot.deferred = Deferred();
                return &slot;
            }
        }
        if (! waitsForSlot)
            return nullptr;
        if (! std::exchange (awaits, true))
            slotsAwaited_.fetch_add (1);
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
                if (std::exchange (deferred.editorClose, false))
                    dispatch (*self, effEditClose, 0, 0, nullptr, 0.0f);
                else if (std::exchange (deferred.suspend, false))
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
                    closeHere = beginClose() || closeHere;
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
        // dropped with the slot it was kept in, and an editor's close, the
        // editor staying for the host's next effEditClose or the close. The
        // close cannot wait for another call, so it is made here.
        const Deferred deferred = std::exchange (self->deferred, Deferred());
        if (deferred.suspend)
        {
            leftSuspend_.store (true);
            if (! deferred.resume)
                blocks_.store (Blocks::suspended);
        }
        if (deferred.resume)
            leftResume_.store (true);
        closeHere = deferred.close && beginClose();
    }
    release (self);
    if (closeHere)
        finishClose();
}

void KRTHostGuard::release (CallingThread* self) noexcept
{
    if (self != nullptr && --self->depth == 0)
        self->thread.store (std::thread::id());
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
            const Blocks first = blocks_.load();
            if (self == nullptr || (first != Blocks::running && first != Blocks::firstAhead))
            {
                passThrough (numInputs_, numOutputs_, inputs, outputs, frames);
                return 0;
            }
            // Counted as inside the wrapper before it looks again: a call
            // that holds blocks back either sees the count, or the block
            // sees the blocks held.
            const Counted insideWrapper (wrapperBlocks_);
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
                passThrough (numInputs_, numOutputs_, inputs, outputs, frames);
        }
        catch (...)
        {
            if (endingThread())
                throw;
        }
        return 0;
    });
}
