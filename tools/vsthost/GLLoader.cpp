/*
 * Stands in for glXGetProcAddress, so the plug-in's OpenGL loader gets two host functions: a
 * glBlitFramebuffer that can first sleep, and a glCheckFramebufferStatus that can report failure.
 * Every other name goes to the real loader in the GLX library already loaded. GLLoader::slowFrames
 * and failFramebuffers set two atomics that these functions read on each call, so a change takes
 * effect at the plug-in's next call.
 */
#include "GLLoader.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <thread>

namespace
{
// Seconds a blit into the default framebuffer sleeps first; 0 means no sleep.
std::atomic<double> wait { 0.0 };
std::atomic<bool> framebuffersFail { false };

using ProcAddress = void (*(*)(const GLubyte*))();
using Blit = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
using GetIntegerv = void (*)(GLenum, GLint*);
using CheckFramebuffer = GLenum (*)(GLenum);

// The real loader, in the GLX library the plug-in loaded.
ProcAddress realLoader()
{
    // RTLD_NOLOAD only finds a library already in the process, trying libGLX first; resolved once,
    // and null when neither is loaded.
    static const ProcAddress loader = [] {
        for (const char* name : { "libGLX.so.0", "libGL.so.1" })
            if (void* library = dlopen(name, RTLD_LAZY | RTLD_NOLOAD))
                if (void* found = dlsym(library, "glXGetProcAddress"))
                    return reinterpret_cast<ProcAddress>(found);
        return ProcAddress {};
    }();
    return loader;
}

template <typename Function>
Function real(const char* name)
{
    const ProcAddress loader = realLoader();
    return loader != nullptr ? reinterpret_cast<Function>(loader(reinterpret_cast<const GLubyte*>(name))) : nullptr;
}

void slowBlit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1, GLbitfield mask, GLenum filter)
{
    static const Blit blit = real<Blit>("glBlitFramebuffer");
    static const GetIntegerv getIntegerv = real<GetIntegerv>("glGetIntegerv");
    if (const double seconds = wait.load(); seconds > 0.0 && getIntegerv != nullptr)
    {
        GLint target = -1;
        getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        // Only a blit into framebuffer 0, the window's own, is slowed; blits between offscreen
        // framebuffers run at once.
        if (target == 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    if (blit != nullptr)
        blit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

GLenum checkFramebuffer(GLenum target)
{
    static const CheckFramebuffer check = real<CheckFramebuffer>("glCheckFramebufferStatus");
    // While failing, the real check is never called.
    if (framebuffersFail.load())
        return GL_FRAMEBUFFER_UNSUPPORTED;
    return check != nullptr ? check(target) : GL_FRAMEBUFFER_UNSUPPORTED;
}

void (*lookUp(const GLubyte* name))()
{
    const char* const wanted = reinterpret_cast<const char*>(name);
    // A null name skips both overrides and goes to the real loader.
    if (wanted != nullptr && std::strcmp(wanted, "glBlitFramebuffer") == 0)
        return reinterpret_cast<void (*)()>(&slowBlit);
    if (wanted != nullptr && std::strcmp(wanted, "glCheckFramebufferStatus") == 0)
        return reinterpret_cast<void (*)()>(&checkFramebuffer);
    const ProcAddress loader = realLoader();
    return loader != nullptr ? loader(name) : nullptr;
}
} // namespace

// A negative or zero value turns the slowing off.
void GLLoader::slowFrames(double seconds) { wait.store(seconds > 0.0 ? seconds : 0.0); }
void GLLoader::failFramebuffers(bool failing) { framebuffersFail.store(failing); }

// The plug-in's OpenGL loader binds here (the executable exports these).
extern "C" __attribute__((visibility("default"))) void (*glXGetProcAddress(const GLubyte* name))() { return lookUp(name); }
extern "C" __attribute__((visibility("default"))) void (*glXGetProcAddressARB(const GLubyte* name))() { return lookUp(name); }
