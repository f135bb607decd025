#pragma once

namespace TLMSwapNow
{
/** Swaps the current GL context's buffers at once, as the toolkit does after
    each frame: the window shows the back buffer as the last frame left it,
    and the context takes the window's size anew before it next draws (the
    software rasteriser takes it only after a swap). Render thread, with the
    context current; false when no context is current. */
bool swap();
} // namespace TLMSwapNow
