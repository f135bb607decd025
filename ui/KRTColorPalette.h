#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

/**
 * A fixed set of colour ids, each with a colour that any thread may read
 * while the message thread replaces it. The ids are sorted once at
 * construction and never change; every colour is one 32-bit ARGB atomic, so a
 * reader sees the old or the new colour, never a mix.
 */
class KRTColorPalette
{
public:
    using Entry = std::pair<int, juce::Colour>;

    /** The palette of the ids in `entries`, each with its colour; a later
        entry for the same id wins. Message thread; allocates. */
    explicit KRTColorPalette (const std::vector<Entry>& entries);

    /** True when `id` belongs to the palette. Any thread; no allocation. */
    bool contains (int id) const noexcept;

    /** The colour of `id`, or transparent black when the palette lacks it.
        Any thread; no lock, no allocation. */
    juce::Colour getColor (int id) const noexcept;

    /** Replaces the colour of `id` atomically; does nothing for an id that is
        not in the palette. Returns true when the stored colour changed.
        Message thread (writers are serialised by their owner). */
    bool setColor (int id, juce::Colour colour) noexcept;

    /** Every (id, colour) pair in ascending id order. Allocates. */
    std::vector<Entry> getAllColors() const;

private:
    int indexOf (int id) const noexcept;

    std::vector<int> ids;
    std::vector<std::atomic<std::uint32_t>> colours;
};
