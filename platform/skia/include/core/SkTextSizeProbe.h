#pragma once
// Not part of Skia's interface: the drawing layer's report of the size at
// which it draws text. When a handler is installed, every text run a canvas
// draws tells it its font size in device pixels (the font's size times the
// canvas transform's vertical scale). A test that pictures a window installs
// one to find text set too small to read; the plug-in installs none, and
// drawing then does no extra work.

namespace SkTextSizeProbe
{
/// Told the device size in pixels of one drawn text run. It may run on any
/// drawing thread, many times per frame; it must not throw.
using Handler = void (*)(float devicePixels);

/// Installs `handler` (null: none) and returns the one before. Any thread.
Handler setHandler(Handler handler) noexcept;

/// The installed handler, or null. Any thread; never allocates.
Handler handler() noexcept;
} // namespace SkTextSizeProbe
