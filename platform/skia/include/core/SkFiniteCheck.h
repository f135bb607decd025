#pragma once
// Not part of Skia's interface: the drawing layer's own report of geometry
// that is not finite. Such geometry never draws (see the library's notes on
// bad input); besides, when a handler is installed it is told of every call
// that got some. Test executables install one that fails the running test,
// so a NaN that reaches the drawing layer is found where it is made; the
// plug-in installs none and never stops for it.

namespace SkFiniteCheck
{
/// Told the name of the canvas call that got non-finite geometry. It may
/// run on any drawing thread; it must not throw.
using Handler = void (*)(const char* call);

/// Installs `handler` (null: none) and returns the one before. Any thread.
Handler setHandler(Handler handler) noexcept;

/// Tells the installed handler, if any, that `call` got non-finite
/// geometry. Any thread; never allocates.
void report(const char* call) noexcept;

/// For a test that feeds non-finite geometry on purpose: no handler while
/// it lives, the one before afterwards. Not for threads drawing meanwhile.
class Allow
{
public:
    Allow() noexcept : previous_(setHandler(nullptr)) {}
    ~Allow() { setHandler(previous_); }
    Allow(const Allow&) = delete;
    Allow& operator=(const Allow&) = delete;

private:
    Handler previous_;
};
} // namespace SkFiniteCheck
