#pragma once

#include "PngFile.h"

#include <cstdint>
#include <functional>
#include <vector>

/**
 * Every frame a plug-in's OpenGL windows present, taken where they present
 * it: the host defines glXSwapBuffers itself (the executable exports it, so
 * the plug-in's call binds to it), reads what the swap is about to show (the
 * back buffer, as much of it as the window holds and as lies inside the
 * window that holds it; nothing while the window is unmapped) and then swaps
 * through the real function. What is kept is thus the windows' own sequence of frames,
 * counted by their presents and not by any clock. While nothing records,
 * the swap goes straight through.
 *
 * The host may keep pictures of its own among them (what the screen shows
 * over its window, see `keep`): a frame is kept once its swap has returned.
 *
 * A frame of one colour is kept as that colour; any other as the pixels it
 * changed since the drawable's last such frame, so a still window costs
 * little to keep.
 */
class FrameRecording
{
public:
    /** One presented frame. */
    struct Frame
    {
        unsigned long drawable = 0;  ///< the X window it went to (or the host took it of)
        int width = 0, height = 0;   ///< pixels
        bool uniform = false;        ///< every pixel holds `colour`
        std::uint32_t colour = 0;    ///< 0xFFRRGGBB when uniform
    };

    /** Starts keeping every frame presented from now on, forgetting what an
        earlier recording kept. Any thread. */
    static void start();
    /** Stops keeping frames and hands over what was kept. Any thread; a
        frame being taken meanwhile is left out. */
    static FrameRecording stop();
    /** Takes a picture with `take` (the host's own, of what the screen shows
        over X window `window`) and keeps it as a frame of that window, in
        order with the frames presented: every frame kept before it was on
        the screen (its swap had returned) before the picture was taken.
        Calls nothing while no recording runs. Any thread; a swap that
        returns meanwhile waits to be kept. Allocates. */
    static void keep(unsigned long window, const std::function<PngImage()>& take);

    /** Calls `visit` for every kept frame presented to one of `drawables`,
        in the order they were presented, with its picture (opaque RGB, rows
        top first; empty for a uniform frame). Allocates. */
    void forEach(const std::vector<unsigned long>& drawables,
                 const std::function<void(const Frame&, const PngImage& picture)>& visit) const;

    /** What one frame changed against its drawable's last non-uniform frame
        (all of its pixels when there was none or it had another size). */
    struct Change
    {
        std::uint32_t index; ///< row-major pixel index, rows top first
        std::uint32_t rgb;   ///< 0xFFRRGGBB
    };

    /** A kept frame with its changes (for the recorder). */
    struct Kept
    {
        Frame frame;
        std::vector<Change> changes;
    };

private:
    friend struct FrameRecorderAccess;
    std::vector<Kept> frames_;
};
