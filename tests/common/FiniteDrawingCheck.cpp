// Built into every test executable: geometry that is not finite reaching the
// drawing layer fails the running test, wherever it was made. The plug-in
// itself installs no handler; there such drawing is only skipped.
//
// The setter is referenced weakly, so executables that do not link the
// drawing layer build and run without it.
#include <gtest/gtest.h>

namespace SkFiniteCheck
{
using Handler = void (*)(const char* call);
Handler setHandler(Handler handler) noexcept __attribute__((weak));
} // namespace SkFiniteCheck

namespace
{
void failOnNonFiniteDrawing(const char* call)
{
    ADD_FAILURE() << "geometry that is not finite reached the drawing layer in " << call;
}

const bool nonFiniteDrawingFails =
    SkFiniteCheck::setHandler != nullptr && (SkFiniteCheck::setHandler(failOnNonFiniteDrawing), true);
} // namespace
