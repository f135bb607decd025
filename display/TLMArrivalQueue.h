#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/**
 * What a sketch's meter sink keeps for its next frame, oldest first, in a
 * store of fixed size. Frames can come seconds apart on a busy machine, or
 * not at all while a sketch is hidden: a full queue keeps every second
 * entry and from then on takes every second one that comes, until it is
 * cleared, so that the entries stay spread evenly over the time they came
 * in rather than bunched at its start. The newest entry always stays, in
 * the last place, even when it is not one the spacing would take.
 *
 * Render thread only; allocates only in the constructor.
 */
template <typename T>
class TLMArrivalQueue
{
public:
    /** Room enough for what a sketch takes up in a frame: seconds of
        blocks at any size before they are thinned. */
    static constexpr std::size_t frameCapacity = 512;

    /** Room for `capacity` entries (made even, at least 2). Allocates. */
    explicit TLMArrivalQueue (std::size_t capacity) : room (std::max<std::size_t> ((capacity + 1) / 2 * 2, 2))
    {
        entries.reserve (room);
    }

    /** Queues `entry` as the newest. Never allocates. */
    void push (const T& entry) noexcept
    {
        // Every kept entry but the newest lies on the spacing (the
        // `stride`-th of those that came), so halving keeps it even.
        if (newestOffSpacing)
            entries.pop_back();
        else if (entries.size() == room)
        {
            for (std::size_t i = 0; i < room / 2; ++i)
                entries[i] = entries[2 * i];
            entries.erase (entries.begin() + (std::ptrdiff_t) (room / 2), entries.end());
            stride *= 2;
        }
        entries.push_back (entry);
        newestOffSpacing = pushed % stride != 0;
        ++pushed;
    }

    /** Empties the queue and takes every entry again. */
    void clear() noexcept
    {
        entries.clear();
        pushed = 0;
        stride = 1;
        newestOffSpacing = false;
    }

    T* begin() noexcept { return entries.data(); }
    T* end() noexcept { return entries.data() + entries.size(); }
    const T* begin() const noexcept { return entries.data(); }
    const T* end() const noexcept { return entries.data() + entries.size(); }

private:
    const std::size_t room;
    std::vector<T> entries;
    std::size_t pushed = 0;   ///< entries pushed since the last clear
    std::size_t stride = 1;   ///< every stride-th of them is kept
    bool newestOffSpacing = false;
};
