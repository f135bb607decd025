#pragma once
// The denormal guard: switches denormals-are-zero and flush-to-zero on for the
// calling thread for the guard's lifetime and restores the previous control
// word afterwards. The audio thread holds one around each block, the render
// thread around each frame's numeric work.

#include <cstdint>

class vTLM_dazftzSentry
{
public:
    /** Reads the calling thread's control word and, unless both bits 0x8040
        are already set, loads it with them set. Never allocates or locks. */
    vTLM_dazftzSentry() noexcept;

    /** Loads the word found at construction again, if construction changed it
        (changes made in between are then undone). */
    ~vTLM_dazftzSentry();

    vTLM_dazftzSentry(const vTLM_dazftzSentry&) = delete;
    vTLM_dazftzSentry& operator=(const vTLM_dazftzSentry&) = delete;

private:
    std::uint32_t mOldCSR;
    std::uint32_t mNewCSR;
};
