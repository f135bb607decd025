/*
 * Holds one process-wide handler: setHandler swaps it in atomically and returns the one it
 * replaced.
 */
#include "include/core/SkTextSizeProbe.h"

#include <atomic>

namespace
{
std::atomic<SkTextSizeProbe::Handler> installed{nullptr};
} // namespace

SkTextSizeProbe::Handler SkTextSizeProbe::setHandler(Handler handler) noexcept { return installed.exchange(handler); }

SkTextSizeProbe::Handler SkTextSizeProbe::handler() noexcept { return installed.load(); }
