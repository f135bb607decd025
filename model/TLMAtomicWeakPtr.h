#pragma once

#include <memory>

/**
 * A weak reference that one thread may replace while others lock it.
 *
 * The weak reference lives in an immutable box that is swapped with the
 * standard atomic shared-pointer operations (they take a brief internal lock),
 * so a reader never sees a half-written reference. Storing allocates the box
 * (message thread); locking allocates nothing.
 */
template <typename T>
class TLMAtomicWeakPtr
{
public:
    /** Replaces the reference. Allocates. */
    void store (std::weak_ptr<T> target)
    {
        std::atomic_store (&box, std::make_shared<const std::weak_ptr<T>> (std::move (target)));
    }

    /** A strong reference to the current target, or null when there is none. */
    std::shared_ptr<T> lock() const
    {
        const auto current = std::atomic_load (&box);
        return current != nullptr ? current->lock() : nullptr;
    }

private:
    std::shared_ptr<const std::weak_ptr<T>> box;
};
