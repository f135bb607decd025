#pragma once
// Counts heap allocations and mutex locks made by the calling thread while it
// plays the audio thread. The test executable replaces the global operator
// new and delete (and, outside sanitizer builds, the C allocation functions
// and pthread_mutex_lock) with counting versions; only calls made inside an
// AudioThreadScope count.

namespace tlm_test
{

/** Marks the calling thread as the audio thread for the scope's lifetime. */
class AudioThreadScope
{
public:
    AudioThreadScope();
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;
};

/** Allocations made inside an AudioThreadScope since the process started. */
long audioThreadAllocations();

/** Mutex locks taken inside an AudioThreadScope (always 0 in sanitizer
    builds, which do not count them). */
long audioThreadLocks();

/** True when this build counts mutex locks and C allocations (aligned
    arrays) as well. */
bool locksAreCounted();

} // namespace tlm_test
