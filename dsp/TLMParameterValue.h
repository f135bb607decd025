#pragma once
// TLMParameterValue<T>: a value that remembers how it changed during the
// current audio block. The DSP keeps one per host parameter (T = float, raw
// coerced values) and one each for the transport's play state and the meter
// channel's live flag (T = bool).
//
// Audio thread only; never allocates or locks.

template <typename T>
class TLMParameterValue
{
public:
    /** Starts at v with previous = v, marked changed (so the first block sees
        every slot as changed) and with neither direction flag set. */
    explicit TLMParameterValue(T v) noexcept;

    /** Assignment rule: a value equal to the current one (ordered equality, so
        a NaN on either side never counts as equal) changes nothing. Otherwise
        previous takes the old value, value takes x, changed is set, and
        increased or decreased is set when x is above or below the old value.
        The direction flags are sticky until endBlock(). */
    void assign(T x) noexcept;

    /** End of block: previous = value and all three flags cleared. */
    void endBlock() noexcept
    {
        mPrevious = mValue;
        mChanged = false;
        mIncreased = false;
        mDecreased = false;
    }

    T mValue;            ///< current value
    T mPrevious;         ///< value before the last change in this block; equals mValue after endBlock()
    bool mChanged;       ///< some assignment in this block changed the value
    bool mIncreased;     ///< some assignment in this block raised the value
    bool mDecreased;     ///< some assignment in this block lowered the value
};

extern template class TLMParameterValue<float>;
extern template class TLMParameterValue<bool>;
