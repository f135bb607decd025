#pragma once
// The message loop for tests that put windows on a display: they have no
// loop of their own, so they run the framework's messages until the state
// they need holds. A bound on the wait only ends a test that would hang; a
// test never waits a fixed time for a state.

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // JUCE's, for hosts without a loop of their own
}

/** Runs every message that is pending now (and those they post at once). */
inline void dispatchPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Runs messages until `done` holds; false when it still did not after
    `limit` (far beyond what a loaded machine needs). */
inline bool pumpUntil (const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds (30))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        dispatchPending();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}
