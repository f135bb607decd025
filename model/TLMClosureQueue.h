#pragma once

#include "MessageFifo.h"
#include "TLMAtomicFIFO.h"

#include <atomic>
#include <cstdint>

/**
 * One closure queue of the processor: a 100-slot ring of closures that run with
 * a `T*` (the editor or the processor), and the two flags of the attachment rule.
 *
 * An editor-bound queue (`pushOnlyWithEditor`) accepts pushes only while an
 * editor is attached; the editor sets and clears `editorAttached` itself.
 * Lock-free and allocation-free on both sides (see TLMAtomicFIFO); the flag is
 * a sequentially consistent atomic that any producer thread may read.
 */
template <typename T>
class TLMClosureQueue
{
public:
    using Message = typename MessageFifo<T* const>::InterThreadMessage;

    /** Slots of every queue of the processor: at most 99 closures wait. */
    static constexpr std::uint32_t capacity = 100;

    explicit TLMClosureQueue (bool onlyWithEditor) : pushOnlyWithEditor (onlyWithEditor) {}

    /** Producer: queues `closure` under the attachment rule. Returns false when
        the rule refuses it or the ring is full (the closure is dropped). */
    template <typename F>
    bool push (F&& closure)
    {
        if (pushOnlyWithEditor && ! editorAttached.load())
            return false;
        return fifo.Push (std::forward<F> (closure));
    }

    /** Producer: queues `closure` whether or not an editor is attached. */
    template <typename F>
    bool pushForced (F&& closure) { return fifo.Push (std::forward<F> (closure)); }

    /** Consumer: runs every pending closure with `owner`, in push order. */
    void drain (T* owner)
    {
        fifo.Drain ([owner] (const Message& m) { m (owner); });
    }

    /** Consumer: drops every pending closure unrun. */
    void discard() { fifo.Discard(); }

    /** True for the two editor-bound queues. */
    const bool pushOnlyWithEditor;
    /** Set while an editor is attached; written only by the editor. */
    std::atomic<bool> editorAttached { false };

private:
    TLMAtomicFIFO<Message> fifo { capacity };
};
