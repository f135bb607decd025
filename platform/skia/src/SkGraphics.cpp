#include "include/core/SkGraphics.h"

#include <cairo.h>
#include <dlfcn.h>

void SkGraphics::Init()
{
    static const bool pinned = [] {
        // RTLD_NOLOAD only finds a library that is already mapped;
        // RTLD_NODELETE then keeps it mapped after the last dlclose.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&cairo_create), &info) != 0 && info.dli_fname != nullptr)
            dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        dlopen("libpixman-1.so.0", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return true;
    }();
    (void)pinned;
}
