#pragma once
// Counts heap allocations and mutex locks made by the thread that plays the
// audio thread, in the whole process: the test executable interposes malloc
// and its relatives (operator new in sanitizer builds, where the sanitizer
// owns malloc) and pthread_mutex_lock, so calls from the loaded plug-in are
// seen too. Only calls made inside an AudioScope count.

#include <cstddef>

namespace e2e
{
/** Marks the calling thread as the audio thread for the scope's lifetime. */
class AudioScope
{
public:
    AudioScope();
    ~AudioScope();
    AudioScope(const AudioScope&) = delete;
    AudioScope& operator=(const AudioScope&) = delete;
};

/** Heap allocations inside an AudioScope since the process started. */
long audioAllocations();

/** Mutex locks inside an AudioScope since the process started. */
long audioLocks();

/** Distinct mutexes locked inside an AudioScope (at most 16 are told apart). */
std::size_t audioMutexCount();

/** False where locks cannot be counted (thread sanitizer builds). */
bool locksAreCounted();
} // namespace e2e
