#pragma once

#include <functional>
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
        std::function<void (T*)> message;

        InterThreadMessage() = default;

        /** Copies the closure. A closure of at most two doubles is stored inline,
            so copying it allocates nothing. */
        InterThreadMessage (const std::function<void (T*)>& m) : message (m) {}

        /** Calls the closure with `owner`; an empty message does nothing. */
        void operator() (T* owner) const
        {
            if (message)
                message (owner);
        }
    };
};
