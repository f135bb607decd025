#pragma once
// What another thread of this process is doing in the kernel, for tests that
// must know a thread waits before they let another go on.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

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

/** The calling thread's id, as the kernel names it. */
inline pid_t ownThreadId()
{
    return static_cast<pid_t> (syscall (SYS_gettid));
}
