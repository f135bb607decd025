#pragma once
// A host's callback that ends its own thread while the plug-in is inside a
// block: the thread's stack unwinds through the plug-in (glibc's forced
// unwind), which has to let it pass.

#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

/** Ends the calling thread: by a cancellation it acts on at once, or by
    pthread_exit. */
[[noreturn]] inline void endCallingThread (bool cancelled)
{
#if defined(__SANITIZE_ADDRESS__)
    // The cleanups that the unwinding runs call into the address sanitizer's
    // runtime, whose own check (GCC 12's, in sigaltstack) then reads stack
    // memory that frames still live here left poisoned, and reports an
    // overflow that is not there. The thread never returns into its stack:
    // all of it is unpoisoned first.
    pthread_attr_t attributes;
    if (pthread_getattr_np (pthread_self(), &attributes) == 0)
    {
        void* stack = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack (&attributes, &stack, &size) == 0)
            __asan_unpoison_memory_region (stack, size);
        pthread_attr_destroy (&attributes);
    }
#endif
    if (cancelled)
    {
        pthread_cancel (pthread_self());
        pthread_testcancel();
    }
    pthread_exit (nullptr);
}
