#include "KRTHostGuard.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <thread>

namespace
{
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

KRTHostGuard::KRTHostGuard (AEffect& effect)
    : wrapped_ (effect), numInputs_ (std::max (0, effect.numInputs)), numOutputs_ (std::max (0, effect.numOutputs))
{
    if (std::min (numInputs_, numOutputs_) > kMaxPassedChannels)
        throw std::length_error ("more channels than the guard passes through");
    floatLanes_.fitChannels (numInputs_, numOutputs_);
    doubleLanes_.fitChannels (numInputs_, numOutputs_);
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
    return opcode == effClose ? guard.close() : guard.dispatch (opcode, index, value, ptr, opt);
}

void KRTHostGuard::setParameterCallback (AEffect* effect, int index, float value)
{
    KRTHostGuard& guard = of (effect);
    try
    {
        guard.wrapped_.setParameter (&guard.wrapped_, index, value);
    }
    catch (...)
    {
    }
}

float KRTHostGuard::getParameterCallback (AEffect* effect, int index)
{
    KRTHostGuard& guard = of (effect);
    try
    {
        return guard.wrapped_.getParameter (&guard.wrapped_, index);
    }
    catch (...)
    {
        return 0.0f;
    }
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

VstIntPtr KRTHostGuard::dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt) noexcept
{
    try
    {
        // The wrapper reads the block size only at resume, where the guard
        // gives it the size it prepares for.
        if (opcode == effSetBlockSize)
        {
            announcedBlockSize_ = value;
            return 0;
        }
        if (opcode == effMainsChanged || opcode == effClose)
        {
            // From inside a block of this thread (the host's callback while
            // it processes), waiting for the running blocks would wait for
            // that block: the call takes effect when the block ends. The
            // answer is the wrapper's to these calls.
            if (BlockThread* own = ownBlockThread())
            {
                own->deferred.suspend = own->deferred.suspend || (opcode == effMainsChanged && value == 0);
                own->deferred.resume = opcode == effMainsChanged ? value != 0 : own->deferred.resume;
                own->deferred.close = own->deferred.close || opcode == effClose;
                return opcode == effClose ? 1 : 0;
            }
            quiesce();
            // A close waits for the calls that other threads made from
            // inside their blocks too: they reach the wrapper first, and the
            // guard they run in is deleted after.
            if (opcode == effClose)
                while (blockEndsRunning_.load() != 0)
                    std::this_thread::yield();
        }
        // Closing the editor the way the host's effEditClose does keeps the
        // host's thread the framework's message thread while the editor's
        // window goes: a close with the editor open would otherwise hand the
        // message thread back to the framework before the window is gone,
        // and the window's repaint timer could fire under the teardown.
        if (opcode == effClose && editorOpen_)
        {
            wrapped_.dispatcher (&wrapped_, effEditClose, 0, 0, nullptr, 0.0f);
            editorOpen_ = false;
        }
        if (opcode == effMainsChanged && value != 0)
        {
            pieceFrames_ = static_cast<int> (std::clamp (announcedBlockSize_, kMinBlockFrames, kMaxBlockFrames));
            wrapped_.dispatcher (&wrapped_, effSetBlockSize, 0, pieceFrames_, nullptr, 0.0f);
        }

        const VstIntPtr result = wrapped_.dispatcher (&wrapped_, opcode, index, value, ptr, opt);

        if (opcode == effEditOpen)
            editorOpen_ = result != 0;
        else if (opcode == effEditClose)
            editorOpen_ = false;
        else if (opcode == effMainsChanged && value != 0)
        {
            floatLanes_.fitFrames (pieceFrames_);
            doubleLanes_.fitFrames (pieceFrames_);
            resumed_.store (true);
        }
        return result;
    }
    catch (...)
    {
        // A resume that failed here leaves the guard suspended: audio passes
        // through until the next resume.
        return 0;
    }
}

VstIntPtr KRTHostGuard::close() noexcept
{
    // From inside a block of this thread, dispatch leaves the close to the
    // block's end.
    if (ownBlockThread() != nullptr)
        return dispatch (effClose, 0, 0, nullptr, 0.0f);
    // The wrapper deletes itself and its effect.
    const VstIntPtr result = dispatch (effClose, 0, 0, nullptr, 0.0f);
    delete this;
    return result;
}

void KRTHostGuard::quiesce() noexcept
{
    // A block that starts after this store sees it and passes its audio
    // through; one that started before is counted and waited for. Both
    // sides are sequentially consistent, so no block can miss the store
    // while its count stays unseen here.
    resumed_.store (false);
    while (blocksRunning_.load() != 0)
        std::this_thread::yield();
}

KRTHostGuard::BlockThread* KRTHostGuard::ownBlockThread() noexcept
{
    const std::thread::id self = std::this_thread::get_id();
    for (BlockThread& slot : blockThreads_)
        if (slot.thread.load() == self)
            return &slot;
    return nullptr;
}

KRTHostGuard::BlockThread* KRTHostGuard::enterBlock() noexcept
{
    if (BlockThread* own = ownBlockThread())
    {
        ++own->depth;
        return own;
    }
    const std::thread::id self = std::this_thread::get_id();
    for (BlockThread& slot : blockThreads_)
    {
        std::thread::id none;
        if (slot.thread.compare_exchange_strong (none, self))
        {
            slot.depth = 1;
            slot.deferred = Deferred();
            return &slot;
        }
    }
    return nullptr;
}

void KRTHostGuard::leaveBlock (BlockThread* self) noexcept
{
    // The count goes last: once it is gone, a close on another thread may
    // delete the guard.
    if (self == nullptr || --self->depth > 0)
    {
        blocksRunning_.fetch_sub (1);
        return;
    }
    const Deferred deferred = self->deferred;
    self->thread.store (std::thread::id());
    if (! deferred.suspend && ! deferred.resume && ! deferred.close)
    {
        blocksRunning_.fetch_sub (1);
        return;
    }
    // What the host asked for from inside the block, now that it is over:
    // its own doing, so these may wait for other threads' blocks and
    // allocate here. They wait for blocks, so this one stops counting as
    // one first; a close on another thread waits for them as well, and can
    // see them once it sees this block's count gone.
    blockEndsRunning_.fetch_add (1);
    blocksRunning_.fetch_sub (1);
    if (deferred.suspend)
        dispatch (effMainsChanged, 0, 0, nullptr, 0.0f);
    if (deferred.resume)
        dispatch (effMainsChanged, 0, 1, nullptr, 0.0f);
    blockEndsRunning_.fetch_sub (1);
    if (deferred.close)
        close();
}

template <typename Sample>
void KRTHostGuard::process (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                            Sample** inputs, Sample** outputs, int frames)
{
    if (frames < 0)
        return;
    // Counted from before the guard is first touched until after it is last
    // touched: a close waits for the count.
    blocksRunning_.fetch_add (1);
    BlockThread* const self = enterBlock();
    try
    {
        if (self == nullptr || ! resumed_.load())
            passThrough (inputs, outputs, frames);
        else if (wrapperCanTake (inputs, outputs))
            wrapped (&wrapped_, inputs, outputs, frames);
        else
            processInPieces (lanes, wrapped, inputs, outputs, frames);
    }
    catch (...)
    {
        // The host's callback ended its thread (pthread_exit, a
        // cancellation): the unwinding carries no exception of C++'s (the
        // reference that abi::__forced_unwind would bind is null). The block
        // ends as any other, so that suspends and closes still find it over,
        // and the unwinding goes on, as it must.
        if (! std::current_exception())
        {
            leaveBlock (self);
            throw;
        }
    }
    // May delete the guard: nothing of it is touched after.
    leaveBlock (self);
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
