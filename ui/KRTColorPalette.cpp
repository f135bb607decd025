/*
 * Maps each id, by binary search over the sorted and deduplicated ids, to its slot in a parallel
 * vector of ARGB atomics. The constructor builds both vectors once and then writes the colours
 * through `setColor`.
 */
#include "KRTColorPalette.h"

#include <algorithm>

KRTColorPalette::KRTColorPalette (const std::vector<Entry>& entries)
{
    ids.reserve (entries.size());
    for (const auto& entry : entries)
        ids.push_back (entry.first);
    std::sort (ids.begin(), ids.end());
    // A repeated id keeps one slot: entries for ids 4, 2, 4 give ids {2, 4}.
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());

    colours = std::vector<std::atomic<std::uint32_t>> (ids.size());
    for (auto& colour : colours)
        colour.store (0);
    // The colours are written in entry order after zeroing, so the last colour given for a
    // repeated id is the one kept.
    for (const auto& entry : entries)
        setColor (entry.first, entry.second);
}

int KRTColorPalette::indexOf (int id) const noexcept
{
    const auto found = std::lower_bound (ids.begin(), ids.end(), id);
    if (found == ids.end() || *found != id)
        return -1;
    // The position in `ids` is also the index into `colours`.
    return (int) (found - ids.begin());
}

bool KRTColorPalette::contains (int id) const noexcept
{
    return indexOf (id) >= 0;
}

juce::Colour KRTColorPalette::getColor (int id) const noexcept
{
    const int index = indexOf (id);
    return juce::Colour (index < 0 ? 0u : colours[(size_t) index].load());
}

bool KRTColorPalette::setColor (int id, juce::Colour colour) noexcept
{
    const int index = indexOf (id);
    if (index < 0)
        return false;
    // Returns true only when the new ARGB differs from the value swapped out.
    return colours[(size_t) index].exchange (colour.getARGB()) != colour.getARGB();
}

std::vector<KRTColorPalette::Entry> KRTColorPalette::getAllColors() const
{
    std::vector<Entry> all;
    all.reserve (ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        all.emplace_back (ids[i], juce::Colour (colours[i].load()));
    return all;
}
