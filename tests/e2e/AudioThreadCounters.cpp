/*
 * Counts the heap allocations and mutex locks a thread makes while it is marked by an AudioScope.
 * A thread-local flag gates process-wide atomic counters. Interposed allocation functions and
 * pthread_mutex_lock bump those counters, then hand each call on to the real implementation. In
 * sanitizer builds, operator new and delete take over the allocation counting. Under the thread
 * sanitizer, locks go uncounted, and locksAreCounted reports that.
 */
#include "AudioThreadCounters.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

namespace
{
thread_local bool tAudio = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};
// Holds up to 16 distinct mutex addresses; audioMutexCount therefore never reports more than 16.
std::atomic<const void*> gMutexes[16];
std::atomic<std::size_t> gMutexCount{0};

void countAllocation() noexcept
{
    if (tAudio)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void rememberMutex(const void* m) noexcept
{
    const std::size_t n = gMutexCount.load();
    for (std::size_t i = 0; i < n && i < 16; ++i)
        if (gMutexes[i].load() == m)
            return;
    // Once all 16 slots are filled, further new addresses are dropped.
    if (n < 16)
    {
        gMutexes[n].store(m);
        gMutexCount.store(n + 1);
    }
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer owns malloc: count at operator new instead.
void* operator new(std::size_t size)
{
    countAllocation();
    // A zero-byte request becomes one byte, so each successful new returns a non-null pointer.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Array new goes through scalar new, so each array allocation counts once.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#else
// The C library's own allocator under the standard names, so that every
// allocation of the process (operator new included) passes through here.
extern "C" {
// The definitions below call these glibc entry points; calling malloc itself from malloc would
// recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    countAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    countAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
// Releases are not counted; only acquisitions are.
void free(void* p)
{
    __libc_free(p);
}
}
#endif

#if !defined(__SANITIZE_THREAD__)
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // Looked up without a guarded static, whose initialisation might lock.
    static std::atomic<Lock> real{nullptr};
    // Relaxed order is enough here: racing threads each look up the next symbol with dlsym and
    // store that result.
    Lock next = real.load(std::memory_order_relaxed);
    if (next == nullptr)
    {
        next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        real.store(next, std::memory_order_relaxed);
    }
    // The count happens before forwarding, so a lock that then blocks still counts.
    if (tAudio)
    {
        gLocks.fetch_add(1, std::memory_order_relaxed);
        rememberMutex(mutex);
    }
    return next(mutex);
}
#endif

namespace e2e
{
// Scopes do not nest: the first destructor to run clears the flag for its thread.
AudioScope::AudioScope() { tAudio = true; }
AudioScope::~AudioScope() { tAudio = false; }
long audioAllocations() { return gAllocations.load(); }
long audioLocks() { return gLocks.load(); }
std::size_t audioMutexCount() { return gMutexCount.load(); }
#if defined(__SANITIZE_THREAD__)
bool locksAreCounted() { return false; }
#else
bool locksAreCounted() { return true; }
#endif
} // namespace e2e
