#include "AudioThreadGuard.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool tAudioThread = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};

void* allocate(std::size_t size)
{
    if (tAudioThread)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (tAudioThread)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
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

#if defined(__SANITIZE_THREAD__)
#define TLM_COUNT_LOCKS 0
#else
#define TLM_COUNT_LOCKS 1
// Every std::mutex lock ends here; the real function is the next one in the
// lookup order.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // Looked up without a guarded static, whose initialisation might lock.
    static std::atomic<Lock> real{nullptr};
    Lock next = real.load(std::memory_order_relaxed);
    if (next == nullptr)
    {
        next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        real.store(next, std::memory_order_relaxed);
    }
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
bool locksAreCounted() { return TLM_COUNT_LOCKS != 0; }
} // namespace tlm_test
