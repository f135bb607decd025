/*
 * Counts heap allocations and mutex locks by replacing, at link time, either the C allocation
 * functions or, in sanitizer builds, operator new and delete, plus pthread_mutex_lock outside
 * thread-sanitizer builds. Each replacement bumps process-wide atomic counters before forwarding
 * to the real function. A thread-local flag, set and cleared by AudioThreadScope, decides whether
 * a call also counts toward the audio-thread totals and the record of distinct mutexes. The
 * tlm_test functions at the end only read these counters and the compile-time choices.
 */
#include "TestCounters.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

// Which sanitizer, if any, this file is built with (GCC defines the macros,
// clang answers __has_feature).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TLM_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define TLM_TEST_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TLM_TEST_ASAN)
// The GCC macros are used only when the clang check has not already set the flag.
#define TLM_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(TLM_TEST_TSAN)
#define TLM_TEST_TSAN 1
#endif

#if defined(TLM_TEST_ASAN) || defined(TLM_TEST_TSAN)
// Both sanitizers own malloc, so the C functions are replaced only in plain builds.
#define TLM_TEST_COUNT_C_ALLOCATIONS 0
#else
#define TLM_TEST_COUNT_C_ALLOCATIONS 1
#endif

#if defined(TLM_TEST_TSAN)
// The thread sanitizer intercepts pthread_mutex_lock itself, so this build leaves it alone.
#define TLM_TEST_COUNT_LOCKS 0
#else
#define TLM_TEST_COUNT_LOCKS 1
#endif

namespace
{
// Constant-initialised, so reading it needs no allocation and no lock even
// from inside malloc.
thread_local bool tAudioThread = false;

// Relaxed increments are enough: the counters are only totals read by tests and order no other
// data.
std::atomic<long> gProcessAllocations{0};
std::atomic<long> gAudioAllocations{0};
std::atomic<long> gAudioLocks{0};

// Only this many distinct mutexes are recorded; once the table is full, further new ones are
// dropped.
constexpr std::size_t kMaxMutexes = 16;
std::atomic<const void*> gMutexes[kMaxMutexes];
std::atomic<std::size_t> gMutexCount{0};

// This runs inside malloc, so it may neither allocate nor lock.
void countAllocation() noexcept
{
    gProcessAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tAudioThread)
        gAudioAllocations.fetch_add(1, std::memory_order_relaxed);
}

[[maybe_unused]] void rememberMutex(const void* mutex) noexcept
{
    // Scans the recorded slots, then appends. For example, with A and B recorded (n = 2), locking
    // A again returns at i = 0, while a new C takes slot 2 and the count becomes 3.
    const std::size_t n = gMutexCount.load();
    for (std::size_t i = 0; i < std::min(n, kMaxMutexes); ++i)
        if (gMutexes[i].load() == mutex)
            return;
    if (n < kMaxMutexes)
    {
        gMutexes[n].store(mutex);
        gMutexCount.store(n + 1);
    }
}
} // namespace

#if TLM_TEST_COUNT_C_ALLOCATIONS
// glibc's own allocator under the names it exports for interposers: every
// allocation of the process, operator new's included, passes through here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc(count, size);
}

// Counted on every call, including shrinking or a size of zero.
void* realloc(void* p, std::size_t size) noexcept
{
    countAllocation();
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    // The alignment must be a power of two and a multiple of the pointer size: 24 fails because 24
    // & 23 is 16, while 32 passes. The call is counted even when it fails.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    // On failure *out is left as it was.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p) noexcept
{
    __libc_free(p);
}
} // extern "C"
#else
// The sanitizer owns malloc: count at operator new instead.
namespace
{
// Size 0 becomes 1, so operator new still returns a distinct non-null pointer.
void* allocate(std::size_t size) noexcept
{
    countAllocation();
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    countAllocation();
    void* p = nullptr;
    // posix_memalign rejects alignments below the pointer size, so a request for 4 is raised to 8
    // on a 64-bit target.
    const std::size_t a = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    return posix_memalign(&p, a, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

// The throwing forms turn null into bad_alloc, while the nothrow forms return null as is.
template <typename Result>
Result* orThrow(Result* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size) { return orThrow(allocate(size)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size)); }
void* operator new(std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, a);
}
// Every form frees with std::free, because both allocators above take memory from malloc or
// posix_memalign.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#endif

#if TLM_TEST_COUNT_LOCKS
// Every std::mutex lock ends here; the real function is the next one in the
// lookup order.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    using Lock = int (*)(pthread_mutex_t*);
    // Looked up without a guarded static, whose initialisation might lock.
    static std::atomic<Lock> real{nullptr};
    // The first call resolves the next definition with dlsym. Threads racing on it each store the
    // same pointer.
    Lock next = real.load(std::memory_order_relaxed);
    if (next == nullptr)
    {
        next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        real.store(next, std::memory_order_relaxed);
    }
    // Every lock is forwarded, but only locks taken by the audio thread are counted and
    // remembered.
    if (tAudioThread)
    {
        gAudioLocks.fetch_add(1, std::memory_order_relaxed);
        rememberMutex(mutex);
    }
    return next(mutex);
}
#endif

namespace tlm_test
{
// The destructor clears the flag unconditionally, so an inner scope would end the outer one too.
AudioThreadScope::AudioThreadScope() { tAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { tAudioThread = false; }
long audioThreadAllocations() { return gAudioAllocations.load(); }
long audioThreadLocks() { return gAudioLocks.load(); }
std::size_t audioThreadMutexCount() { return gMutexCount.load(); }
long processAllocations() { return gProcessAllocations.load(); }
// These report which replacements were compiled, so tests can skip checks a build cannot make.
bool locksAreCounted() { return TLM_TEST_COUNT_LOCKS != 0; }
bool cAllocationsAreCounted() { return TLM_TEST_COUNT_C_ALLOCATIONS != 0; }
} // namespace tlm_test
