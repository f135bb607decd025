#pragma once
// What another thread of this process is doing in the kernel, for tests that
// must know a thread waits before they let another go on.

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

/** Whether thread `tid` of this process waits in the kernel on a futex, as
    a thread does that waits for a lock another thread holds. */
inline bool waitsOnAFutex (pid_t tid)
{
    std::ifstream syscall ("/proc/self/task/" + std::to_string (tid) + "/syscall");
    long number = -1;
    return static_cast<bool> (syscall >> number) && number == SYS_futex;
}

/** Whether thread `waiter` of this process waits in the kernel for a mutex
    (a std::mutex or any pthread mutex) that thread `holder` holds: it waits
    on a futex, and the mutex around that futex names `holder` its owner.
    The owner is read through /proc/self/mem, so that a futex that is not a
    mutex's is read without a sanitizer taking the read for an overflow. */
inline bool waitsForAMutexOf (pid_t waiter, pid_t holder)
{
    std::ifstream syscall ("/proc/self/task/" + std::to_string (waiter) + "/syscall");
    long number = -1;
    std::uintptr_t futex = 0;
    if (! (syscall >> number) || number != SYS_futex || ! (syscall >> std::hex >> futex))
        return false;
    const int memory = open ("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return false;
    // glibc's mutex: the futex is its first word, the owner's thread id a
    // later one.
    int owner = 0;
    const auto at = static_cast<off_t> (futex + offsetof (pthread_mutex_t, __data.__owner));
    const bool read = pread (memory, &owner, sizeof owner, at) == static_cast<ssize_t> (sizeof owner);
    ::close (memory);
    return read && owner == holder;
}

/** The calling thread's id, as the kernel names it. */
inline pid_t ownThreadId()
{
    return static_cast<pid_t> (syscall (SYS_gettid));
}
