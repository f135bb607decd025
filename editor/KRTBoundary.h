#pragma once

#include "os/Log.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

/** Writes "Quarvel window: <where> failed[: <what>]" to stderr, `what`
    escaped as the log escapes names. Never throws. */
inline void KRTLogBoundaryFailure (const char* where, const char* what) noexcept
{
    try
    {
        const auto detail = what != nullptr ? ": " + tlm::os::printable (what) : std::string();
        std::fprintf (stderr, "Quarvel window: %s failed%s\n", where, detail.c_str());
    }
    catch (...)
    {
    }
}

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
            KRTLogBoundaryFailure (where, e.what());
    }
    catch (...)
    {
        if (! logged.exchange (true))
            KRTLogBoundaryFailure (where, nullptr);
    }
    return false;
}
