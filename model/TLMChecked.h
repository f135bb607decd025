#pragma once

#include <stdexcept>
#include <utility>

/**
 * A value that may be absent.
 *
 * Used where "no value" is a legitimate state: a preset that stores no value
 * for a parameter, a link field that a parameter row does not have, the
 * scratch values of an audio block. Reading an absent value is an invariant
 * failure and throws std::runtime_error("TLMChecked: value not valid").
 * Any thread; reading and writing never allocate.
 */
template <typename T>
class TLMChecked
{
public:
    /** An absent value holding T{}. */
    TLMChecked() = default;

    /** A present value. */
    TLMChecked (T v) : value (std::move (v)), valid (true) {}

    /** An absent value that still carries `v` (for example an empty preset). */
    static TLMChecked invalid (T v = T{})
    {
        TLMChecked c (std::move (v));
        c.valid = false;
        return c;
    }

    /** True when a value is present. */
    bool isValid() const noexcept { return valid; }

    /** The value; throws std::runtime_error when it is absent. */
    const T& get() const
    {
        if (! valid)
            throw std::runtime_error ("TLMChecked: value not valid");
        return value;
    }

    /** Stores a value and marks it present. */
    void set (T v)
    {
        value = std::move (v);
        valid = true;
    }

private:
    T value {};
    bool valid = false;
};
