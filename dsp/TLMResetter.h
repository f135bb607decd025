#pragma once
// TLMResetter: the ordered list of closures that a DSP node's reset() runs
// first. Smoothed values append their "jump to the next destination"
// operation when they are built, so a reset makes them skip their glide.
//
// Closures are appended while the DSP is built (message thread, allocates);
// run() is called on the audio thread and does not allocate.

#include <functional>
#include <vector>

class TLMResetter
{
public:
    /** Appends a closure; it runs after every closure appended before it.
        Message thread, while the DSP is built; allocates. */
    void append(std::function<void()> closure);

    /** Runs every closure in the order appended. An empty closure throws
        std::bad_function_call. Audio thread; never allocates. */
    void run() const;

    /** Number of closures appended. */
    std::size_t size() const noexcept { return mClosures.size(); }

private:
    std::vector<std::function<void()>> mClosures;
};
