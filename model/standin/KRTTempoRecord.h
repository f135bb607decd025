#pragma once

// Stand-in for the editor's change-tracked tempo until the editor shell
// exists. Replace with the real editor's record.

/** A change-tracked tempo in beats per minute: 120 and changed until the
    owner first clears the marks, so the display is told a tempo before its
    first frame even when the host never sends one. The thread that owns it
    clears the marks. */
struct KRTTempoRecord
{
    double value = 120.0;
    double previous = 120.0;
    bool changed = true;
    bool fresh = false;
    bool rose = false;
    bool fell = false;

    /** The tempo message body: while `fresh`, a tempo is taken as is; an equal tempo
        changes nothing; another one becomes the value, with rose or fell set
        by its direction (sticky until clearMarks). */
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
