#pragma once

/**
 * The host's tempo as the window keeps it: the value in beats per minute
 * with marks that say whether, and which way, it moved since the owner last
 * looked. It starts at 120 with its change mark set, so that a new display
 * is told a tempo before its first frame even when the host never sends one;
 * a tempo equal to the stored one changes nothing, so the display hears each
 * change once.
 *
 * Not thread-safe: the thread that owns it records and clears (the message
 * thread for the editor's copy, the render thread for the sketch host's).
 * Never allocates.
 */
struct KRTTempoRecord
{
    double value = 120.0;    ///< the tempo, beats per minute
    double previous = 120.0; ///< the tempo before the last change
    bool changed = true;     ///< a tempo arrived that the owner has not taken
    bool fresh = false;      ///< the next tempo is taken as is, with no direction
    bool rose = false;       ///< it went up since the marks were cleared
    bool fell = false;       ///< it went down since the marks were cleared

    /** Records the tempo of one audio block: while `fresh`, it becomes value
        and previous at once; a tempo equal to the value changes nothing; any
        other becomes the value, with `rose` or `fell` set by its direction
        (both kept until clearMarks). */
    void update (double tempo) noexcept
    {
        if (fresh)
        {
            value = previous = tempo;
            changed = true;
            fresh = false;
            return;
        }
        if (tempo == value)
            return;
        previous = value;
        value = tempo;
        rose = rose || tempo > previous;
        fell = fell || tempo < previous;
        changed = true;
    }

    /** Clears changed, rose and fell. */
    void clearMarks() noexcept { changed = rose = fell = false; }
};
