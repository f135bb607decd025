#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <typename Signature, std::size_t Capacity>
class TLMInlineFunction;

/**
 * A copyable closure stored inside the object, never on the heap: the closure
 * queues copy closures into their slots on the audio thread, where a
 * std::function holding more than two pointers' worth of captures would
 * allocate. A closure larger than Capacity bytes does not compile.
 * Copying, assigning and calling never allocate, lock or throw (as long as
 * the stored closure's own copy does not).
 */
template <typename R, typename... Args, std::size_t Capacity>
class TLMInlineFunction<R (Args...), Capacity>
{
public:
    TLMInlineFunction() = default;

    template <typename F, typename = std::enable_if_t<! std::is_same_v<std::decay_t<F>, TLMInlineFunction>>>
    TLMInlineFunction (F&& f)
    {
        using Fn = std::decay_t<F>;
        static_assert (sizeof (Fn) <= Capacity, "closure too large for an inline closure slot");
        static_assert (alignof (Fn) <= alignof (std::max_align_t), "closure over-aligned for an inline closure slot");
        static_assert (std::is_copy_constructible_v<Fn>, "closures must be copyable");
        new (storage) Fn (std::forward<F> (f));
        ops = &opsFor<Fn>;
    }

    TLMInlineFunction (const TLMInlineFunction& other) { copyFrom (other); }

    TLMInlineFunction& operator= (const TLMInlineFunction& other)
    {
        if (this != &other)
        {
            reset();
            copyFrom (other);
        }
        return *this;
    }

    ~TLMInlineFunction() { reset(); }

    /** True when a closure is stored. */
    explicit operator bool() const noexcept { return ops != nullptr; }

    /** Calls the stored closure; the caller checks that there is one. */
    R operator() (Args... args) const { return ops->invoke (storage, std::forward<Args> (args)...); }

private:
    struct Ops
    {
        R (*invoke) (const void*, Args...);
        void (*copy) (void* to, const void* from);
        void (*destroy) (void*);
    };

    template <typename Fn>
    static constexpr Ops opsFor {
        [] (const void* f, Args... args) -> R { return (*static_cast<const Fn*> (f)) (std::forward<Args> (args)...); },
        [] (void* to, const void* from) { new (to) Fn (*static_cast<const Fn*> (from)); },
        [] (void* f) { static_cast<Fn*> (f)->~Fn(); },
    };

    void copyFrom (const TLMInlineFunction& other)
    {
        if (other.ops != nullptr)
            other.ops->copy (storage, other.storage);
        ops = other.ops;
    }

    void reset()
    {
        if (ops != nullptr)
            ops->destroy (storage);
        ops = nullptr;
    }

    alignas (std::max_align_t) unsigned char storage[Capacity];
    const Ops* ops = nullptr;
};
