#pragma once

#include <atomic>
#include <cstdio>
#include <exception>

/**
 * Runs `body` as a callback of the host or the framework: an exception must
 * not cross into them (it would end the host's process), so it is caught
 * here, and the first one per `logged` flag is written to stderr. Returns
 * false when `body` threw. Any thread; allocates only what `body` does.
 */
template <typename Body>
bool KRTAtBoundary (std::atomic<bool>& logged, const char* where, Body&& body) noexcept
{
    try
    {
        body();
        return true;
    }
    catch (const std::exception& e)
    {
        if (! logged.exchange (true))
            std::fprintf (stderr, "Quarvel window: %s failed: %s\n", where, e.what());
    }
    catch (...)
    {
        if (! logged.exchange (true))
            std::fprintf (stderr, "Quarvel window: %s failed\n", where);
    }
    return false;
}
