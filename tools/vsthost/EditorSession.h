#pragma once

#include "VstPlugin.h"

#include <cstdint>
#include <string>
#include <vector>

/** What `tlm-vsthost editor` does with the plug-in's window. */
struct EditorOptions
{
    struct Input
    {
        /** A button press, a pointer move or a release (a click is a move,
            a press and a release; a drag a press, moves and a release); a
            key; a host scale; a wait for a state of the window (the inputs
            after it are held until it holds, see `Wait`). */
        enum Kind { press, move, release, key, scale, wait } kind = move;
        /** What a wait waits for: the screen's pixel at (x, y) of the window
            within 2 steps per channel of `rgb`; a line the host printed,
            beginning with `text`, since the input before the wait began (or
            the window opened); the file at `text` holding other bytes than
            when the window opened (or appearing). */
        enum Wait { pixel, printed, file };
        double at = 0.0;   ///< seconds after the window opened
        int x = 0, y = 0;  ///< pointer position in window coordinates
        std::string keyName; ///< an X keysym name ("Tab", "Return", "minus", "a"); "shift+" prefix holds Shift
        float hostScale = 0.0f; ///< the host scale to announce
        int button = 1;         ///< the mouse button of a click, press or release (1 left, 3 right)
        bool first = true;      ///< the first step of what one option asked for (a click's move)
        Wait until = pixel;     ///< what a wait waits for
        std::uint32_t rgb = 0;  ///< the colour a pixel wait waits for, 0xRRGGBB
        std::string text;       ///< the line start or the file path a wait waits for
    };

    double seconds = 1.0;      ///< how long each opening lasts
    int openings = 1;          ///< open and close the window this many times
    std::vector<Input> inputs; ///< sent during the last opening
    std::string png;           ///< where to write the window at the end of the last opening
    float scale = 0.0f;        ///< host scale announced before each opening (when > 0)
    std::string signal;        ///< what the audio threads play ("noise", "sine"; silence when empty)
    double level = -12.0;      ///< the signal's level, dBFS (RMS for noise, peak for a sine)
    /** Seconds of the signal each plug-in plays at once before its audio
        thread starts and the window first opens: a host that was playing
        before its user opened the window. */
    double preroll = 0.0;
    /** Parameters set by their text before anything plays ("Name=text",
        as `tlm-vsthost run --set` takes them), in every instance. */
    std::vector<std::string> sets;
    double waitLimit = 30.0;   ///< seconds a wait may last before the run fails
    /** When set, every frame the first window presents in the last opening
        is kept, from its first, with what the screen shows of that window
        after each idle call, and judged at the end (see runEditorSession);
        the pictures that are not of one colour are written into this
        folder. */
    std::string frames;
    /** An X error that reaches the host's handler ends the host (status 3,
        naming the error), as Xlib's default handler and the common
        toolkits' end theirs. A `BadAtom` alone is let pass: the plug-in's
        toolkit asks for window-manager atoms that a bare X server has not,
        and a desktop always has. */
    bool strictXErrors = false;
};

/**
 * Opens the plug-ins' windows as a Linux host does, side by side: for each
 * plug-in a top-level X11 window whose id goes to effEditOpen, sized as
 * effEditGetRect reports and resized when the plug-in asks
 * (audioMasterSizeWindow, printed), effEditIdle about 60 times a second
 * while an audio thread per plug-in runs blocks in real time (after the
 * parameters `sets` names and the blocks of `preroll`), clicks, drags,
 * keys and scale announcements to the first plug-in, a count of the first
 * window's pixels that change within its last 0.2 s, the first window's size
 * at the end beside the size the plug-in's own window inside it has then
 * ("Window 1  WxH, the plug-in's window WxH"), the longest time between
 * two blocks of the first instance's audio ("Audio     blocks at most S s
 * apart"), the time each host scale call took (on its "Scale" line) and
 * each window's longest idle call after its first frame, the memory the
 * process holds once the windows closed ("Memory ..."), and a PNG of the
 * first window before it closes. The parameter changes the plug-in reports
 * (gesture begin, value, gesture end) are printed in the order they came,
 * with the other top-level windows the plug-in maps and unmaps (its pop-up
 * menus); the PNG is what the screen shows over the window, menus included.
 * After each input the plug-in's windows get an event that means nothing to
 * them, as a user's moving mouse would send, so that the input is handled
 * even when no other event follows it.
 * Inputs wait for the first window's first frame, and so do the last
 * opening's pictures and end; a wait holds the inputs after it (and moves
 * them and the end back by the time it took) until its state holds. One
 * that does not hold within `waitLimit` seconds is printed ("Wait      timed
 * out: ...") and ends the run, which then fails.
 * With `frames`, each frame the first window presented in the last opening
 * is printed in the order presented, one line each: "Frame     N WxH one
 * colour RRGGBB" for a frame of one colour, else "Frame     N WxH P % differ"
 * with the share of its pixels that differ from the last non-uniform frame
 * of its size before the window took another (the picture it settled on at
 * that size, that time: a window may come back to a size), and written as
 * frame-N.png into that folder unless it is the same as the last frame of
 * its size written there (a still window presents one picture many times).
 * So is what the screen showed of the window after each idle call of that
 * opening (taken from the X server as the PNG is), as "Screen    N ..."
 * lines among the frames, against the screen's last picture at its size,
 * that time, and written as screen-N.png: a frame printed before such a
 * line was on the screen when it was taken.
 * X errors are counted and reported (by request), never fatal.
 * Returns the process exit code: 2 when a parameter cannot be set.
 */
int runEditorSession(const std::vector<VstPlugin*>& plugins, const EditorOptions& options);
