// The host's threads may go on calling the plug-in while the process exits.
// Its static objects, the framework's among them, are destroyed then in the
// reverse order of their making, and many are made on first use, long after
// the library was loaded. So that no call meets one that has gone, the
// guard's exit handler is registered again after every static object the
// plug-in's code registers for destruction: it runs before any of them goes.
//
// The link routes the plug-in's every registration (C++ static objects and
// atexit alike) here (-Wl,--wrap=__cxa_atexit, plugin/CMakeLists.txt). The
// handler acts once; its later runs return at once.
#include "KRTHostGuard.h"

extern "C" void* __dso_handle;

extern "C" int __real___cxa_atexit (void (*destroy) (void*), void* object, void* library);

extern "C" int __wrap___cxa_atexit (void (*destroy) (void*), void* object, void* library);

namespace
{
void stopCallsAtExit (void*)
{
    KRTHostGuard::stopCallsAtExit();
}
} // namespace

extern "C" int __wrap___cxa_atexit (void (*destroy) (void*), void* object, void* library)
{
    const int result = __real___cxa_atexit (destroy, object, library);
    __real___cxa_atexit (&stopCallsAtExit, nullptr, &__dso_handle);
    return result;
}
