#include "EditorSession.h"

#include "PngFile.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> xErrors { 0 };

// The plug-in's toolkit asks for window-manager atoms that a bare Xvfb does
// not have; such errors must not end the host.
int countXError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// A DAW's audio thread: blocks of silence in real time until told to stop.
class AudioThread
{
public:
    explicit AudioThread(VstPlugin& plugin) : plugin_(plugin), thread_([this] { run(); }) {}
    ~AudioThread()
    {
        running_ = false;
        thread_.join();
    }
    int blocks() const { return blocks_.load(); }

private:
    void run()
    {
        const int frames = plugin_.blockSize;
        std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
        float* in[] = { inL.data(), inR.data() };
        float* out[] = { outL.data(), outR.data() };
        const auto period = std::chrono::duration<double>(frames / plugin_.sampleRate);
        auto next = std::chrono::steady_clock::now();
        while (running_)
        {
            plugin_.process(in, out, frames);
            ++blocks_;
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    VstPlugin& plugin_;
    std::atomic<bool> running_ { true };
    std::atomic<int> blocks_ { 0 };
    std::thread thread_;
};

void sendInput(Display* display, Window window, const EditorOptions::Input& input)
{
    if (input.key != 0)
    {
        const char name[2] = { input.key, 0 };
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    else
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), input.x, input.y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XFlush(display);
}

bool capture(Display* display, Window window, int width, int height, const std::string& path)
{
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return false;
    PngImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | (XGetPixel(shot, x, y) & 0xFFFFFFu);
    XDestroyImage(shot);
    return writePng(path, image);
}
} // namespace

int runEditorSession(VstPlugin& plugin, const EditorOptions& options)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "tlm-vsthost: no X display\n");
        return 1;
    }
    XSetErrorHandler(countXError);

    plugin.open();
    plugin.setSampleRate(48000.0);
    plugin.setBlockSize(512);
    plugin.setActive(true);
    plugin.transport.playing = true;

    int frames = 0;
    bool captured = options.png.empty();
    {
        AudioThread audio(plugin);
        for (int opening = 0; opening < options.openings; ++opening)
        {
            int width = 0, height = 0;
            const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
            XStoreName(display, window, "tlm-vsthost");
            XMapWindow(display, window);
            XSync(display, False);

            plugin.editorOpen(reinterpret_cast<void*>(window));
            XSetErrorHandler(countXError); // the plug-in's toolkit may have put in its own
            if (plugin.editorRect(width, height) && width > 0 && height > 0)
                XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
            XSync(display, False);

            const bool last = opening + 1 == options.openings;
            size_t nextInput = 0;
            const auto start = std::chrono::steady_clock::now();
            const auto tick = std::chrono::microseconds(16667);
            for (auto next = start; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(options.seconds); next += tick)
            {
                const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                while (last && nextInput < options.inputs.size() && options.inputs[nextInput].at <= elapsed)
                    sendInput(display, window, options.inputs[nextInput++]);
                plugin.editorIdle();
                while (XPending(display) > 0)
                {
                    XEvent event;
                    XNextEvent(display, &event);
                }
                ++frames;
                std::this_thread::sleep_until(next + tick);
            }

            if (last && ! options.png.empty())
            {
                XSync(display, False);
                captured = capture(display, window, width > 0 ? width : 640, height > 0 ? height : 480, options.png);
            }
            plugin.editorClose();
            XDestroyWindow(display, window);
            XSync(display, False);
        }
        std::printf("Editor    opened %d time(s), %d idle calls, %d audio blocks, %d X error(s)\n", options.openings, frames,
                    audio.blocks(), xErrors.load());
    }
    plugin.setActive(false);
    XCloseDisplay(display);
    if (! captured)
    {
        std::fprintf(stderr, "tlm-vsthost: could not write %s\n", options.png.c_str());
        return 1;
    }
    return 0;
}
