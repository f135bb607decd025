#pragma once

#include "MessageFifo.h"
#include "TLMAtomicFIFO.h"

#include <atomic>
#include <cstdint>
#include <exception>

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

    /** Consumer: runs every pending closure with `owner`, in push order;
        returns how many ran (capacity - 1 means the ring was full, so a
        push may have been dropped). A closure that throws is still taken
        off the ring and the rest run; the first exception is thrown again
        once the drain is over. */
    std::uint32_t drain (T* owner)
    {
        std::uint32_t ran = 0;
        std::exception_ptr failure;
        fifo.Drain ([owner, &ran, &failure] (const Message& m) {
            ++ran;
            try
            {
                m (owner);
            }
            catch (...)
            {
                if (failure == nullptr)
                    failure = std::current_exception();
            }
        });
        if (failure != nullptr)
            std::rethrow_exception (failure);
        return ran;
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
