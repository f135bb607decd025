#pragma once

#include "TLMInlineFunction.h"

#include <utility>

/** Message types of the closure queues between the processor and its editor. */
template <typename Owner>
struct MessageFifo;

template <typename T>
struct MessageFifo<T* const>
{
    /**
     * A closure that is later run with the object that drains its queue (the
     * editor or the processor). Default-constructed it is empty and running it
     * does nothing.
     */
    struct InterThreadMessage
    {
        /** Room for the largest closure the processor sends (the audio
            settings with a weak reference to the meter channel). */
        static constexpr std::size_t closureCapacity = 96;

        TLMInlineFunction<void (T*), closureCapacity> message;

        InterThreadMessage() = default;

        /** Stores a copy of the closure inside the message: building, copying
            and assigning messages never allocate. */
        template <typename F, typename = std::enable_if_t<! std::is_same_v<std::decay_t<F>, InterThreadMessage>>>
        InterThreadMessage (F&& closure) : message (std::forward<F> (closure)) {}

        /** Calls the closure with `owner`; an empty message does nothing. */
        void operator() (T* owner) const
        {
            if (message)
                message (owner);
        }
    };
};
