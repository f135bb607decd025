#pragma once

#include <atomic>
#include <cstdint>

/**
 * Keeps the X window of a GL context from showing a frame drawn for a size
 * it no longer has, without either thread waiting for the other.
 *
 * The window's buffers take its size as a frame begins (the context is made
 * current), and the swap after the frame puts them into the window at
 * whatever size it has by then: a frame underway while the window is resized
 * would show its picture in a corner of the new size, or beside a black
 * strip. So the message thread hides the window (unmaps it: what a swap puts
 * into it then is lost) as it starts a resize, and the render thread, right
 * before each swap, shows it again only when no resize began or ended since
 * the previous frame's swap: the buffers were then sized after the last
 * resize. Both hold the toolkit's display lock (as the toolkit holds it for
 * its swaps), so no resize starts between that check and the swap unless
 * it hides the window first. While hidden, the window's parent shows its
 * own background.
 *
 * The window is the one current on the render thread when the context is
 * made. A resize the toolkit makes by itself, outside a `Resize` (a new
 * display scale), is not covered.
 */
class TLMGLWindowGate
{
public:
    /** `toolkitDisplay`: the toolkit's connection to the X server (an Xlib
        `Display*`, the one its GL contexts are made on); null makes every
        call do nothing. */
    explicit TLMGLWindowGate (void* toolkitDisplay) noexcept : display (toolkitDisplay) {}

    TLMGLWindowGate (const TLMGLWindowGate&) = delete;
    TLMGLWindowGate& operator= (const TLMGLWindowGate&) = delete;

    /** A resize of the window being made: made before the window is
        resized, it hides the window; it ends once the resize requests went
        out (the toolkit's, through the same connection). Message thread;
        each end takes the display lock, neither waits for a frame. */
    class Resize
    {
    public:
        explicit Resize (TLMGLWindowGate& resized) noexcept : gate (resized) { gate.beginResize(); }
        ~Resize() { gate.endResize(); }
        Resize (const Resize&) = delete;
        Resize& operator= (const Resize&) = delete;

    private:
        TLMGLWindowGate& gate;
    };

    /** A context was made: its current drawable is the window from now on
        (mapped, as the toolkit made it). Render thread, context current;
        takes the display lock. */
    void contextCreated() noexcept;
    /** The context goes, and its window with it. Any thread; takes the
        display lock. */
    void contextClosing() noexcept;

    /** Right before the frame's swap, once its drawing has finished: shows
        the window when nothing resized it since the previous frame's check,
        hides it otherwise. Render thread; takes the display lock. */
    void beforeSwap() noexcept;

    /** True while the window is hidden (any thread; for tests). */
    bool isHidden() const noexcept { return hidden.load(); }

private:
    void beginResize() noexcept;
    void endResize() noexcept;

    void* const display;
    /** Odd while a resize is being made; counted up at its start and end. */
    std::atomic<std::uint32_t> resizes { 0 };
    /** `resizes` at the last frame's check (render thread). */
    std::uint32_t checked = 0;
    /** The window (0 while no context has one) and whether it is unmapped:
        changed under the display lock. */
    unsigned long window = 0;
    std::atomic<bool> hidden { false };
};
