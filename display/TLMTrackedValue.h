#pragma once

/**
 * A meter value that remembers whether it changed since the drawing last
 * took it, so a readout repaints only for a real change. `T` is a float, a
 * pair of floats or an array of floats; equality is the type's own (element
 * by element), so a NaN anywhere always counts as a change and never sticks:
 * the next value replaces it. Increase and decrease are the type's `<`
 * (lexicographic for pairs and arrays).
 *
 * Plain data of the render thread: no locks, no allocation.
 */
template <typename T>
struct TLMTrackedValue
{
    /** Starts at `initial` (previous too), changed set, first clear: the
        first drawing shows the initial value. */
    explicit TLMTrackedValue (const T& initial) : value (initial), previous (initial) {}

    /** Takes `v`. While first is set, value and previous both become `v`;
        otherwise a `v` different from value moves value to previous and
        or-s the direction into increased and decreased. Either way a change
        sets changed; an equal value changes nothing. */
    void set (const T& v)
    {
        if (first)
        {
            value = previous = v;
            changed = true;
            first = false;
            return;
        }
        if (v == value)
            return;
        previous = value;
        value = v;
        increased = increased || previous < value;
        decreased = decreased || value < previous;
        changed = true;
    }

    /** The drawing took the value: previous becomes value, the change flags
        clear (first keeps its state). */
    void settle()
    {
        previous = value;
        changed = increased = decreased = false;
    }

    T value;
    T previous;
    bool changed = true;
    bool first = false;
    bool increased = false;
    bool decreased = false;
};
