/*
 * Replaces the global allocation operators, and outside sanitizer builds also the C allocation
 * functions and pthread_mutex_lock, with versions that bump process-wide atomic counters while the
 * calling thread's thread-local audio flag is set. AudioThreadScope sets and clears that flag, and
 * the tlm_test accessors read the counters. operator new goes through malloc or posix_memalign.
 * Where those are replaced, the count happens there and operator new skips its own count, so one
 * allocation is never counted twice. Every delete form frees with std::free, which matches both
 * allocation paths.
 */
#include "AudioThreadGuard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

// Sanitizer builds bring their own allocator and lock interceptors: there only
// operator new and delete are replaced and locks are not counted. Other
// builds also replace the C allocation functions (which aligned arrays use)
// and pthread_mutex_lock.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TLM_REPLACE_C_FUNCTIONS 0
#else
#define TLM_REPLACE_C_FUNCTIONS 1
#endif

namespace
{
// Thread-local, so allocations made on other threads never count.
thread_local bool tAudioThread = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};

void countAllocation()
{
    if (tAudioThread)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size)
{
    if (!TLM_REPLACE_C_FUNCTIONS)
        countAllocation();
    // Size 0 is raised to 1 so operator new returns a distinct non-null pointer, and a null result
    // becomes std::bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (!TLM_REPLACE_C_FUNCTIONS)
        countAllocation();
    void* p = nullptr;
    // posix_memalign rejects alignments smaller than a pointer, so smaller requests such as 4 are
    // raised to sizeof(void*).
    const std::size_t a = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (posix_memalign(&p, a, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if TLM_REPLACE_C_FUNCTIONS
// glibc's own entry points, under the names it exports for interposers.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

// After counting, this forwards to glibc's own malloc rather than back into this replacement; the
// other C replacements below work the same way.
extern "C" void* malloc(std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size) noexcept
{
    countAllocation();
    return __libc_realloc(p, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    // The alignment must be a power of two and a multiple of sizeof(void*). For example, 24 fails
    // the power-of-two test and returns EINVAL without writing to out.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

// Every std::mutex lock ends here; the real function is the next one in the
// lookup order.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // Looked up without a guarded static, whose initialisation might lock.
    static std::atomic<Lock> real{nullptr};
    // Relaxed ordering is enough, because racing threads each look up and store the same next
    // symbol.
    Lock next = real.load(std::memory_order_relaxed);
    if (next == nullptr)
    {
        next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        real.store(next, std::memory_order_relaxed);
    }
    // The lock is counted before forwarding, so a lock that blocks still counts once.
    if (tAudioThread)
        gLocks.fetch_add(1, std::memory_order_relaxed);
    return next(mutex);
}
#endif

namespace tlm_test
{
AudioThreadScope::AudioThreadScope() { tAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { tAudioThread = false; }
long audioThreadAllocations() { return gAllocations.load(); }
long audioThreadLocks() { return gLocks.load(); }
bool locksAreCounted() { return TLM_REPLACE_C_FUNCTIONS != 0; }
} // namespace tlm_test
