// Every thread the plug-in starts runs with SIGPIPE blocked.
//
// A write to a pipe or socket whose reader has gone raises SIGPIPE on the
// writing thread, and its default action ends the whole process, which is the
// host. The framework's message thread opens the X connection and writes to
// its own message socket; an X server that drops a connection it has just
// accepted (Xvfb does so when it resets after its last client left) killed the
// host there. With SIGPIPE blocked such a write fails with EPIPE, which Xlib
// and the framework handle, and the signal stays pending on the thread that
// wrote until that thread ends. The host's own threads and its SIGPIPE action
// are left as they are.
//
// The link routes every pthread_create of the plug-in's code (the framework's
// threads included) here (-Wl,--wrap=pthread_create, plugin/CMakeLists.txt).
// A new thread starts with its creator's signal mask, so the creator blocks
// SIGPIPE only for the moment of the call, and threads that those threads
// start in turn inherit the block. std::thread creates its threads inside the
// C++ runtime, not here: those keep their creator's mask.
#include <pthread.h>
#include <signal.h>

extern "C" int __real_pthread_create (pthread_t* thread, const pthread_attr_t* attributes,
                                      void* (*start) (void*), void* argument);

extern "C" int __wrap_pthread_create (pthread_t* thread, const pthread_attr_t* attributes,
                                      void* (*start) (void*), void* argument);

extern "C" int __wrap_pthread_create (pthread_t* thread, const pthread_attr_t* attributes,
                                      void* (*start) (void*), void* argument)
{
    sigset_t brokenPipe, creatorMask;
    sigemptyset (&brokenPipe);
    sigaddset (&brokenPipe, SIGPIPE);
    const bool blocked = pthread_sigmask (SIG_BLOCK, &brokenPipe, &creatorMask) == 0;
    const int result = __real_pthread_create (thread, attributes, start, argument);
    if (blocked)
        pthread_sigmask (SIG_SETMASK, &creatorMask, nullptr);
    return result;
}
