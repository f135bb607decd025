/*
 * Keeps a separate call count for each thread, which only callsOfThisThread() reads or changes.
 */
#include "KRTCallsOfThisThread.h"

namespace
{
thread_local int calls = 0;
} // namespace

int& callsOfThisThread() noexcept
{
    // Returned by reference, so callers raise and lower the count in place.
    return calls;
}
