/*
 * Counts every heap allocation the test process makes, by replacing the global operator new forms
 * and, in builds without a sanitizer, malloc, calloc and realloc with versions that add one to a
 * shared atomic counter before getting memory. allocationCount reads that counter, so a test can
 * compare readings taken before and after a call. Every new form gets its memory from malloc or
 * aligned_alloc, so every delete form releases it with free.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{

// Atomic, so increments made from several threads at once are not lost.
std::atomic<long> allocations{0};

void* allocate(std::size_t size)
{
    ++allocations;
    // A zero-size request asks malloc for 1 byte, so operator new gets a real pointer instead of a
    // possible null that would throw.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++allocations;
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up:
    // 10 bytes at alignment 64 become (10 + 63) / 64 × 64 = 64.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

} // namespace

long tlm_test::allocationCount()
{
    return allocations.load();
}

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// Every allocation form above gets its memory from malloc or aligned_alloc, both released by free,
// so sized and aligned deletes all end here.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// glibc's own entry points, under the names it exports for interposers.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

// Forwards to glibc's __libc_malloc rather than to malloc, which would call this same function
// again.
extern "C" void* malloc(std::size_t size) noexcept
{
    ++allocations;
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    ++allocations;
    return __libc_calloc(count, size);
}

// Each realloc call counts as one, whatever the pointer and size.
extern "C" void* realloc(void* p, std::size_t size) noexcept
{
    ++allocations;
    return __libc_realloc(p, size);
}
#endif
