#pragma once

#include <memory>

/**
 * One shared pointer that one thread replaces while others take references.
 * Reads and writes go through the standard atomic shared-pointer operations
 * (a brief internal lock chosen by the address; no wait on the other thread's
 * work). The object a store replaces is released after that lock is dropped,
 * on the storing thread, unless a reader still holds it.
 */
template <typename T>
class TLMAtomicSharedPtr
{
public:
    /** Replaces the pointer. Any thread. */
    void store (std::shared_ptr<T> value)
    {
        auto old = std::atomic_exchange (&pointer, std::move (value));
    }

    /** A new reference to the current object, or null. Any thread; no allocation. */
    std::shared_ptr<T> load() const { return std::atomic_load (&pointer); }

private:
    std::shared_ptr<T> pointer;
};
