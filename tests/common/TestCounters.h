#pragma once
// Counts heap allocations and mutex locks for the tests that prove code
// real-time safe. Linking the counters into a test executable (the
// tlm_test_counters object library) replaces, for the whole process and any
// plug-in it loads:
// - in plain builds, malloc and its relatives, which operator new and aligned
//   arrays use too, so every heap allocation is seen once;
// - in address- and thread-sanitizer builds, where the sanitizer owns malloc,
//   only operator new and delete (C allocations are not seen there);
// - pthread_mutex_lock, which every std::mutex lock ends in, except in
//   thread-sanitizer builds, whose own lock interceptor must stay in place.
// Audio-thread counts see only the calls a thread makes inside an
// AudioThreadScope; processAllocations() sees every thread.

#include <cstddef>

namespace tlm_test
{

/** Marks the calling thread as the audio thread for the scope's lifetime.
    Scopes do not nest. */
class AudioThreadScope
{
public:
    AudioThreadScope();
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;
};

/** Heap allocations made inside an AudioThreadScope since the process started. */
long audioThreadAllocations();

/** Mutex locks taken inside an AudioThreadScope since the process started
    (always 0 where locksAreCounted() is false). */
long audioThreadLocks();

/** Distinct mutexes locked inside an AudioThreadScope since the process
    started; at most 16 are told apart. */
std::size_t audioThreadMutexCount();

/** Heap allocations made by every thread of the process so far. */
long processAllocations();

/** False where mutex locks are not counted (thread-sanitizer builds). */
bool locksAreCounted();

/** False where the C allocation functions (malloc, posix_memalign: aligned
    arrays) are not counted, only operator new (sanitizer builds). */
bool cAllocationsAreCounted();

} // namespace tlm_test
