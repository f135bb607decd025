#include "FrameRecorder.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>

struct FrameRecorderAccess
{
    static std::vector<FrameRecording::Kept>& frames(FrameRecording& recording) { return recording.frames_; }
};

namespace
{
// The real GLX and GL entry points, from the libGL the plug-in loaded.
struct GL
{
    void (*swapBuffers)(Display*, GLXDrawable) = nullptr;
    void (*getIntegerv)(GLenum, GLint*) = nullptr;
    void (*pixelStorei)(GLenum, GLint) = nullptr;
    void (*readBuffer)(GLenum) = nullptr;
    void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*bindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*bindBuffer)(GLenum, GLuint) = nullptr;

    static const GL& get()
    {
        static const GL gl;
        return gl;
    }

    bool canRead() const
    {
        return getIntegerv != nullptr && pixelStorei != nullptr && readBuffer != nullptr
               && readPixels != nullptr && bindFramebuffer != nullptr && bindBuffer != nullptr;
    }

private:
    GL()
    {
        // The GLX library the plug-in loaded (through libGL or straight):
        // this only finds it, and the GL functions through it.
        void* library = nullptr;
        for (const char* name : { "libGL.so.1", "libGLX.so.0" })
            if ((library = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) != nullptr)
                break;
        if (library == nullptr)
            return;
        swapBuffers = reinterpret_cast<decltype(swapBuffers)>(dlsym(library, "glXSwapBuffers"));
        const auto procAddress = reinterpret_cast<void* (*)(const GLubyte*)>(dlsym(library, "glXGetProcAddress"));
        if (procAddress == nullptr)
            return;
        const auto find = [procAddress](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(procAddress(reinterpret_cast<const GLubyte*>(name)));
        };
        find(getIntegerv, "glGetIntegerv");
        find(pixelStorei, "glPixelStorei");
        find(readBuffer, "glReadBuffer");
        find(readPixels, "glReadPixels");
        find(bindFramebuffer, "glBindFramebuffer");
        find(bindBuffer, "glBindBuffer");
    }
};

std::atomic<bool> recording { false };
std::mutex keeping;
FrameRecording kept;                 // under `keeping`
std::map<unsigned long, PngImage> lastPictures; // per drawable, under `keeping`

// How far the back buffer reaches along one axis from its corner, up to
// `limit` pixels: a read is clipped to the buffer and leaves the rest of its
// destination as it was (so Mesa does), so two reads into destinations
// filled differently agree exactly over the buffer.
int reach(const GL& gl, bool across, int limit)
{
    std::vector<std::uint32_t> a(static_cast<size_t>(limit), 0u), b(static_cast<size_t>(limit), ~0u);
    const GLsizei w = across ? limit : 1, h = across ? 1 : limit;
    gl.readPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, a.data());
    gl.readPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, b.data());
    int n = 0;
    while (n < limit && a[static_cast<size_t>(n)] == b[static_cast<size_t>(n)])
        ++n;
    return n;
}

// How much of window `drawable` can show from its top left: none while it
// or a window it lies in is unmapped (a swap into it shows nothing), else
// as much of it as lies inside the window that holds it.
bool visibleSize(Display* display, GLXDrawable drawable, unsigned& width, unsigned& height)
{
    XWindowAttributes own {}, holder {};
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XGetWindowAttributes(display, drawable, &own) == 0 || own.map_state != IsViewable
        || XQueryTree(display, drawable, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree(children);
    width = static_cast<unsigned>(own.width);
    height = static_cast<unsigned>(own.height);
    if (parent != root && XGetWindowAttributes(display, parent, &holder) != 0)
    {
        width = std::min(width, static_cast<unsigned>(std::max(0, holder.width - own.x)));
        height = std::min(height, static_cast<unsigned>(std::max(0, holder.height - own.y)));
    }
    return true;
}

// What the swap will show of the current context's back buffer: the buffer
// goes to the window's top left, and the window shows as much of it as it
// holds, and as lies inside the window that holds it (a buffer made for the
// size before a resize is smaller or larger than the window for that one
// frame). Opaque 0xFFRRGGBB, rows top first. Nothing for a window that is
// not shown. Leaves every GL state it touches as the plug-in had it.
bool readBackBuffer(const GL& gl, Display* display, GLXDrawable drawable, PngImage& image)
{
    unsigned int windowWidth = 0, windowHeight = 0;
    if (! visibleSize(display, drawable, windowWidth, windowHeight))
        return false;
    GLint framebuffer = 0, packBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, readBuffer = GL_BACK;
    gl.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    gl.getIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    gl.getIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl.getIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    gl.getIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    gl.getIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.getIntegerv(GL_READ_BUFFER, &readBuffer);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    gl.pixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.pixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.pixelStorei(GL_PACK_SKIP_ROWS, 0);
    gl.pixelStorei(GL_PACK_SKIP_PIXELS, 0);
    gl.readBuffer(GL_BACK);

    constexpr int limit = 16384;
    const int bufferWidth = reach(gl, true, limit), bufferHeight = reach(gl, false, limit);
    const int width = std::min(bufferWidth, static_cast<int>(windowWidth));
    const int height = std::min(bufferHeight, static_cast<int>(windowHeight));
    if (width > 0 && height > 0)
    {
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        // The window shows the buffer's top rows; GL counts rows from the bottom.
        gl.readPixels(0, bufferHeight - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, image.pixels.data());
    }

    gl.readBuffer(static_cast<GLenum>(readBuffer));
    gl.pixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl.pixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    gl.pixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    gl.pixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    if (width <= 0 || height <= 0)
        return false;

    const auto row = [&image](size_t y) { return image.pixels.begin() + static_cast<std::ptrdiff_t>(y * static_cast<size_t>(image.width)); };
    for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(row(top), row(top + 1), row(bottom));
    for (auto& pixel : image.pixels)
        pixel |= 0xFF000000u; // the screen shows no alpha
    return true;
}

// Keeps one picture of `drawable`; the caller holds `keeping`.
void keepPicture(unsigned long drawable, const PngImage& image)
{
    if (image.pixels.empty() || ! recording.load())
        return;
    FrameRecording::Kept frame;
    frame.frame.drawable = drawable;
    frame.frame.width = image.width;
    frame.frame.height = image.height;
    const std::uint32_t first = image.pixels.front();
    frame.frame.uniform = std::all_of(image.pixels.begin(), image.pixels.end(), [first](std::uint32_t p) { return p == first; });
    frame.frame.colour = frame.frame.uniform ? first : 0;
    if (! frame.frame.uniform)
    {
        PngImage& last = lastPictures[drawable];
        const bool sameSize = last.width == image.width && last.height == image.height;
        for (std::uint32_t i = 0; i < image.pixels.size(); ++i)
            if (! sameSize || last.pixels[i] != image.pixels[i])
                frame.changes.push_back({ i, image.pixels[i] });
        last = image;
    }
    FrameRecorderAccess::frames(kept).push_back(std::move(frame));
}
} // namespace

// The plug-in's swap binds here (the executable exports this symbol).
extern "C" __attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    const GL& gl = GL::get();
    thread_local PngImage image;
    const bool read = recording.load() && gl.canRead() && readBackBuffer(gl, display, drawable, image);
    if (gl.swapBuffers != nullptr)
        gl.swapBuffers(display, drawable);
    // Kept once the swap has returned (the software rasteriser's swap puts
    // the picture to the X server and waits for it): a picture the host
    // takes of the screen after this is kept after this frame.
    if (read)
    {
        const std::scoped_lock hold(keeping);
        keepPicture(drawable, image);
    }
}

void FrameRecording::keep(unsigned long window, const std::function<PngImage()>& take)
{
    if (! recording.load())
        return;
    const std::scoped_lock hold(keeping);
    keepPicture(window, take());
}

void FrameRecording::start()
{
    const std::scoped_lock hold(keeping);
    kept = {};
    lastPictures.clear();
    recording = true;
}

FrameRecording FrameRecording::stop()
{
    recording = false;
    const std::scoped_lock hold(keeping);
    lastPictures.clear();
    return std::exchange(kept, {});
}

void FrameRecording::forEach(const std::vector<unsigned long>& drawables,
                             const std::function<void(const Frame&, const PngImage& picture)>& visit) const
{
    std::map<unsigned long, PngImage> pictures;
    const PngImage none;
    for (const Kept& entry : frames_)
    {
        const Frame& frame = entry.frame;
        if (std::find(drawables.begin(), drawables.end(), frame.drawable) == drawables.end())
            continue;
        if (frame.uniform)
        {
            visit(frame, none);
            continue;
        }
        PngImage& picture = pictures[frame.drawable];
        if (picture.width != frame.width || picture.height != frame.height)
        {
            picture.width = frame.width;
            picture.height = frame.height;
            picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
        }
        for (const Change& change : entry.changes)
            picture.pixels[change.index] = change.rgb;
        visit(frame, picture);
    }
}
