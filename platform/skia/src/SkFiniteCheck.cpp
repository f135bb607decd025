/*
 * Holds one process-wide handler, swapped atomically, that report calls with the name of the
 * reporting call.
 */
#include "include/core/SkFiniteCheck.h"

#include <atomic>

namespace
{
std::atomic<SkFiniteCheck::Handler> installed{nullptr};
} // namespace

// Returns the previous handler so the caller can put it back later.
SkFiniteCheck::Handler SkFiniteCheck::setHandler(Handler handler) noexcept { return installed.exchange(handler); }

void SkFiniteCheck::report(const char* call) noexcept
{
    // When no handler is installed, the report is dropped.
    if (const Handler handler = installed.load()) handler(call);
}
