#include "EditorSession.h"

#include "FrameRecorder.h"
#include "PngFile.h"
#include "TestSignal.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
std::atomic<int> xErrors { 0 };
// Errors by request code and error (its code and name): X thread only.
std::map<std::tuple<int, int, std::string>, int> xErrorKinds;
std::atomic<bool> strictXErrors { false };

// The lines printed about the plug-in (parameters, sizes, pop-ups) since the
// last input began (its first step went out) or the window opened: what a
// wait for a printed line looks through.
std::vector<std::string> linesSinceInput;

// Prints one line (without its newline) and keeps it.
void say(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::printf("%s\n", line);
    linesSinceInput.emplace_back(line);
}

// The whole file, or nothing when it cannot be read.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The plug-in's toolkit asks for window-manager atoms that a bare Xvfb does
// not have; such errors must not end the host, unless it is strict. The
// name comes from the connection's own tables (an extension's errors are
// named by the library that speaks it), without a request to the server.
int countXError(Display* display, XErrorEvent* error)
{
    ++xErrors;
    char name[128] = {};
    XGetErrorText(display, error->error_code, name, sizeof name);
    ++xErrorKinds[{ error->request_code, error->error_code, name }];
    if (strictXErrors.load() && error->error_code != BadAtom)
    {
        std::fprintf(stderr, "tlm-vsthost: X error %s (request %d) ends the host\n", name, error->request_code);
        std::fflush(stdout);
        std::_Exit(3);
    }
    return 0;
}

// A DAW's audio thread: blocks of the signal (looped; silence without one)
// in real time until told to stop. What played before the window opened,
// `preroll` seconds of it, has gone through the plug-in at once when the
// constructor returns.
class AudioThread
{
public:
    AudioThread(VstPlugin& plugin, const TestSignal& signal, double preroll) : plugin_(plugin), signal_(signal)
    {
        for (double played = 0.0; played < preroll; played += plugin_.blockSize / plugin_.sampleRate)
            processBlock();
        thread_ = std::thread([this] { run(); });
    }
    ~AudioThread()
    {
        running_ = false;
        thread_.join();
    }
    int blocks() const { return blocks_.load(); }
    /** The longest time between two blocks in real time so far, in
        seconds: a busy machine can keep the thread from running, and the
        meters show that as a pause of the signal. */
    double longestGap() const { return longestGap_.load(); }

private:
    void run()
    {
        const auto period = std::chrono::duration<double>(plugin_.blockSize / plugin_.sampleRate);
        auto next = std::chrono::steady_clock::now();
        auto last = next;
        while (running_)
        {
            processBlock();
            ++blocks_;
            const auto now = std::chrono::steady_clock::now();
            longestGap_ = std::max(longestGap_.load(), std::chrono::duration<double>(now - last).count());
            last = now;
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    void processBlock()
    {
        for (size_t i = 0; i < inL_.size() && ! signal_.left.empty(); ++i, at_ = (at_ + 1) % signal_.left.size())
        {
            inL_[i] = signal_.left[at_];
            inR_[i] = signal_.right[at_];
        }
        float* in[] = { inL_.data(), inR_.data() };
        float* out[] = { outL_.data(), outR_.data() };
        plugin_.process(in, out, plugin_.blockSize);
    }

    VstPlugin& plugin_;
    const TestSignal& signal_;
    size_t at_ = 0; ///< the signal's next frame
    std::vector<float> inL_ = std::vector<float>(static_cast<size_t>(plugin_.blockSize)), inR_ = inL_, outL_ = inL_, outR_ = inL_;
    std::atomic<bool> running_ { true };
    std::atomic<int> blocks_ { 0 };
    std::atomic<double> longestGap_ { 0.0 };
    std::thread thread_;
};

void sendKey(Display* display, const std::string& name)
{
    const std::string shiftPrefix = "shift+";
    const bool shift = name.rfind(shiftPrefix, 0) == 0;
    const std::string keysym = shift ? name.substr(shiftPrefix.size()) : name;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (code == 0)
    {
        std::fprintf(stderr, "tlm-vsthost: no key \"%s\"\n", keysym.c_str());
        return;
    }
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
}

void sendInput(Display* display, Window window, const EditorOptions::Input& input)
{
    using Input = EditorOptions::Input;
    if (input.kind == Input::key)
    {
        sendKey(display, input.keyName);
    }
    else
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), input.x, input.y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        const auto button = static_cast<unsigned>(input.button);
        if (input.kind == Input::press)
            XTestFakeButtonEvent(display, button, True, CurrentTime);
        if (input.kind == Input::release)
            XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XFlush(display);
}

// A toolkit that reads its X connection only when the connection's socket
// turns readable leaves events that other calls on that connection (its
// render thread's) read into the client's queue waiting until the next event
// arrives: with no further input the last click of a run was then never
// handled. A user's mouse keeps sending events; the host sends the plug-in's
// windows (the children of its own) an event that means nothing to them.
void wakePlugin(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.message_type = XInternAtom(display, "TLM_VSTHOST_WAKE", False);
    wake.xclient.format = 32;
    for (unsigned i = 0; i < count; ++i)
    {
        wake.xclient.window = children[i];
        XSendEvent(display, children[i], False, NoEventMask, &wake);
    }
    if (children != nullptr)
        XFree(children);
    XFlush(display);
}

// The window's pixels as the screen shows them (opaque RGB), with the parts
// of the plug-in's pop-up menus that lie over it: read from the window alone,
// those parts come out black. The rectangle of `width` x `height` from
// window point (left, top); an empty image when X gives none.
PngImage snapshot(Display* display, Window window, int width, int height, int left = 0, int top = 0)
{
    PngImage image;
    int x = 0, y = 0;
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    XTranslateCoordinates(display, window, root, left, top, &x, &y, &child);
    // Only what lies on the screen can be read (X refuses the whole request
    // otherwise); the rest of a window larger than the screen reads black.
    XWindowAttributes screen {};
    XGetWindowAttributes(display, root, &screen);
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, screen.width), y1 = std::min(y + height, screen.height);
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0xFF000000u);
    if (x1 <= x0 || y1 <= y0)
        return image;
    XImage* shot = XGetImage(display, root, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return image;
    // A 24-bit screen's pixels are 32-bit words in this machine's byte order,
    // read straight from the rows: the host takes the window at every idle
    // call while it records frames, too often for a call per pixel.
    const bool words = shot->bits_per_pixel == 32 && shot->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst)
                       && shot->red_mask == 0xFF0000u && shot->green_mask == 0xFF00u && shot->blue_mask == 0xFFu;
    for (int row = 0; row < y1 - y0; ++row)
    {
        std::uint32_t* out = image.pixels.data() + static_cast<size_t>(row + y0 - y) * width + (x0 - x);
        if (words)
            std::memcpy(out, shot->data + static_cast<std::ptrdiff_t>(row) * shot->bytes_per_line, static_cast<size_t>(x1 - x0) * 4);
        for (int column = 0; column < x1 - x0; ++column)
            out[column] = 0xFF000000u | ((words ? out[column] : XGetPixel(shot, column, row)) & 0xFFFFFFu);
    }
    XDestroyImage(shot);
    return image;
}

// The pixels that differ between two pictures of one window, and the
// rectangle that holds them (empty when none differ).
struct PixelChange
{
    size_t count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
};

PixelChange changedPixels(const PngImage& a, const PngImage& b)
{
    PixelChange change;
    if (a.width != b.width || a.height != b.height)
    {
        change.count = a.pixels.size() + b.pixels.size();
        return change;
    }
    change.left = a.width;
    change.top = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixels[static_cast<size_t>(y) * a.width + x] != b.pixels[static_cast<size_t>(y) * a.width + x])
            {
                ++change.count;
                change.left = std::min(change.left, x);
                change.top = std::min(change.top, y);
                change.right = std::max(change.right, x);
                change.bottom = std::max(change.bottom, y);
            }
    return change;
}
} // namespace

namespace
{
// One plug-in's window during an opening.
struct OpenWindow
{
    VstPlugin* plugin = nullptr;
    Window window = 0;
    int width = 0;
    int height = 0;
    int idles = 0;       ///< idle calls so far in this opening
    int paintedAt = 0;   ///< idle calls until the window's centre left black; 0 while black
    double longestIdle = 0.0; ///< seconds the longest idle call took once the window showed its first frame
};

// The process's resident memory now and at its peak, in MB (0 where the
// system does not say).
std::pair<double, double> residentMemory()
{
    std::ifstream status("/proc/self/status");
    double now = 0.0, peak = 0.0;
    for (std::string line; std::getline(status, line);)
    {
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kilobytes) == 1)
            now = static_cast<double>(kilobytes) / 1024.0;
        else if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kilobytes) == 1)
            peak = static_cast<double>(kilobytes) / 1024.0;
    }
    return { now, peak };
}

// Seconds `call` took.
template <typename Call>
double timed(const Call& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// True once the centre pixel of the window is no longer the black it starts with.
bool painted(Display* display, const OpenWindow& open)
{
    if (open.width <= 0 || open.height <= 0)
        return false;
    XImage* pixel = XGetImage(display, open.window, open.width / 2, open.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (pixel == nullptr)
        return false;
    const bool lit = (XGetPixel(pixel, 0, 0) & 0xFFFFFFu) != 0;
    XDestroyImage(pixel);
    return lit;
}

// Prints the top-level windows other than the host's own that the plug-in
// shows and hides (its pop-up menus and tooltips), so that a run shows
// whether a menu opened and for how long it stayed.
void reportPopup(Display* display, const XEvent& event, const std::vector<OpenWindow>& windows)
{
    const Window root = DefaultRootWindow(display);
    const bool shown = event.type == MapNotify && event.xmap.event == root;
    const bool hidden = event.type == UnmapNotify && event.xunmap.event == root;
    const Window popup = shown ? event.xmap.window : event.xunmap.window;
    if (! (shown || hidden)
        || std::any_of(windows.begin(), windows.end(), [popup](const OpenWindow& open) { return open.window == popup; }))
        return;
    XWindowAttributes attributes {};
    if (hidden)
        say("Popup     hidden");
    else if (XGetWindowAttributes(display, popup, &attributes) != 0)
        say("Popup     shown %dx%d at %d,%d", attributes.width, attributes.height, attributes.x, attributes.y);
}

// Resizes the host window for every size the plug-in asked for since the
// last call, and prints the parameter changes it reported.
void followHostEvents(Display* display, OpenWindow& open)
{
    for (const auto& event : open.plugin->takeHostEvents())
        if (event.kind == VstPlugin::HostEvent::sizeWindow && event.index > 0 && event.value > 0.0f)
        {
            open.width = event.index;
            open.height = static_cast<int>(event.value);
            XResizeWindow(display, open.window, static_cast<unsigned>(open.width), static_cast<unsigned>(open.height));
            say("Size      window %dx%d (asked by the plug-in)", open.width, open.height);
        }
        else if (event.kind == VstPlugin::HostEvent::beginEdit)
            say("Gesture   begin %d", event.index);
        else if (event.kind == VstPlugin::HostEvent::endEdit)
            say("Gesture   end %d", event.index);
        else if (event.kind == VstPlugin::HostEvent::automate)
            say("Parameter %d = %.6f", event.index, event.value);
}

// The size of the first window inside `window` (the plug-in's own); 0x0
// when there is none.
std::pair<int, int> childSize(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XWindowAttributes attributes {};
    const bool found = XQueryTree(display, window, &root, &parent, &children, &count) != 0 && count > 0
                       && XGetWindowAttributes(display, children[0], &attributes) != 0;
    if (children != nullptr)
        XFree(children);
    return found ? std::make_pair(attributes.width, attributes.height) : std::make_pair(0, 0);
}

// Whether the state a wait waits for holds now. `files` holds each waited-for
// file's bytes from when the window opened.
bool holds(Display* display, const OpenWindow& open, const EditorOptions::Input& wait,
           const std::map<std::string, std::string>& files)
{
    using Input = EditorOptions::Input;
    if (wait.until == Input::printed)
        return std::any_of(linesSinceInput.begin(), linesSinceInput.end(),
                           [&wait](const std::string& line) { return line.rfind(wait.text, 0) == 0; });
    if (wait.until == Input::file)
    {
        const auto before = files.find(wait.text);
        return before == files.end() || fileBytes(wait.text) != before->second;
    }
    if (wait.x < 0 || wait.y < 0 || wait.x >= open.width || wait.y >= open.height)
        return false;
    const PngImage pixel = snapshot(display, open.window, 1, 1, wait.x, wait.y);
    if (pixel.pixels.empty())
        return false;
    constexpr int tolerance = 2; // per channel: rounding, not a colour still on its way (a fade)
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((pixel.pixels[0] >> shift) & 0xFFu) - static_cast<int>((wait.rgb >> shift) & 0xFFu)) > tolerance)
            return false;
    return true;
}

// How a wait reads in the run's output.
std::string describe(const EditorOptions::Input& wait)
{
    using Input = EditorOptions::Input;
    char text[64];
    if (wait.until == Input::pixel)
    {
        std::snprintf(text, sizeof text, "pixel %d,%d = %06X", wait.x, wait.y, static_cast<unsigned>(wait.rgb));
        return text;
    }
    return (wait.until == Input::printed ? "a line \"" : "a change of ") + wait.text + (wait.until == Input::printed ? "\"" : "");
}
} // namespace

namespace
{
// `window` and every window inside it.
std::vector<unsigned long> windowTree(Display* display, Window window)
{
    std::vector<unsigned long> tree { window };
    for (size_t i = 0; i < tree.size(); ++i)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, tree[i], &root, &parent, &children, &count) == 0)
            continue;
        tree.insert(tree.end(), children, children + count);
        if (children != nullptr)
            XFree(children);
    }
    return tree;
}

// Prints every recorded frame of `window` against the last non-uniform frame
// of its size in that stay at the size, and writes each that is not of one
// colour into `folder` (but one the same as the last written of its kind and
// size); so too the host's own pictures of the window (what the screen
// showed there after each idle call), as "Screen" lines among the frames in
// the order kept.
void reportFrames(Display* display, Window window, const FrameRecording& recording, const std::string& folder)
{
    const auto drawables = windowTree(display, window);
    using Frame = FrameRecording::Frame;
    // Pictures are told apart by whose they are (the screen's or the
    // plug-in's frames) and their size; a window that comes back to a size
    // settles there anew, so each stay at a size (the pictures of one kind
    // in a row at that size) is compared with its own last picture.
    using Kind = std::tuple<bool, int, int>;
    using Stay = std::tuple<bool, int, int, int>;
    const auto kind = [window](const Frame& frame) { return Kind { frame.drawable == window, frame.width, frame.height }; };
    std::map<bool, std::pair<Kind, int>> stays; // of each kind's owner: its size now, and how many stays it began
    const auto stay = [&](const Frame& frame) {
        const Kind k = kind(frame);
        auto& [size, count] = stays[std::get<0>(k)];
        if (count == 0 || size != k)
            size = k, ++count;
        return Stay { std::get<0>(k), std::get<1>(k), std::get<2>(k), count };
    };
    std::map<Stay, int> lastOfStay;
    int n = 0;
    recording.forEach(drawables, [&](const Frame& frame, const PngImage&) {
        ++n;
        const Stay at = stay(frame);
        if (! frame.uniform)
            lastOfStay[at] = n;
    });
    std::map<Stay, PngImage> settled;
    std::vector<Stay> stayOf; // of each picture, in order
    stays.clear();
    n = 0;
    recording.forEach(drawables, [&](const Frame& frame, const PngImage& picture) {
        ++n;
        stayOf.push_back(stay(frame));
        if (! frame.uniform && lastOfStay[stayOf.back()] == n)
            settled[stayOf.back()] = picture;
    });
    std::map<Kind, PngImage> written; // the last picture written of each kind and size
    int frames = 0, screens = 0;
    n = 0;
    recording.forEach(drawables, [&](const Frame& frame, const PngImage& picture) {
        const Stay& at = stayOf[static_cast<size_t>(n++)];
        const bool screen = frame.drawable == window;
        const int number = screen ? ++screens : ++frames;
        const char* label = screen ? "Screen   " : "Frame    ";
        if (frame.uniform)
        {
            say("%s %d %dx%d one colour %06X", label, number, frame.width, frame.height, static_cast<unsigned>(frame.colour & 0xFFFFFFu));
            return;
        }
        const size_t differing = changedPixels(picture, settled[at]).count;
        say("%s %d %dx%d %.2f %% differ", label, number, frame.width, frame.height,
            100.0 * static_cast<double>(differing) / static_cast<double>(picture.pixels.size()));
        // A still window shows the same picture many times over: it is
        // written once, and the next that differs is written again.
        PngImage& last = written[kind(frame)];
        if (last.pixels != picture.pixels)
        {
            writePng(folder + (screen ? "/screen-" : "/frame-") + std::to_string(number) + ".png", picture, true);
            last = picture;
        }
    });
    say("Frames    %d presented by window 1", frames);
    say("Screens   %d taken of window 1", screens);
}
} // namespace

int runEditorSession(const std::vector<VstPlugin*>& plugins, const EditorOptions& options)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "tlm-vsthost: no X display\n");
        return 1;
    }
    strictXErrors.store(options.strictXErrors);
    XSetErrorHandler(countXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    for (VstPlugin* plugin : plugins)
    {
        plugin->open();
        plugin->setSampleRate(48000.0);
        plugin->setBlockSize(512);
        for (const auto& set : options.sets)
            if (! plugin->setParameterNamed(set))
            {
                std::fprintf(stderr, "tlm-vsthost: cannot set \"%s\"\n", set.c_str());
                XCloseDisplay(display);
                return 2;
            }
        plugin->setActive(true);
        plugin->transport.playing = true;
    }

    // What the window changes through the first instance's parameters
    // (a preset chosen, a control moved) is printed at the end.
    std::vector<float> initial;
    for (int i = 0; i < plugins.front()->numParams(); ++i)
        initial.push_back(plugins.front()->getParameter(i));

    int frames = 0;
    bool captured = options.png.empty();
    bool timedOut = false;
    TestSignal signal;
    if (! options.signal.empty() && ! TestSignal::make(options.signal, 48000.0, 2.0, options.level, signal))
        std::fprintf(stderr, "tlm-vsthost: unknown signal %s, playing silence\n", options.signal.c_str());
    {
        std::vector<std::unique_ptr<AudioThread>> audio;
        for (VstPlugin* plugin : plugins)
            audio.push_back(std::make_unique<AudioThread>(*plugin, signal, options.preroll));
        for (int opening = 0; opening < options.openings; ++opening)
        {
            const bool last = opening + 1 == options.openings;
            if (last && ! options.frames.empty())
                FrameRecording::start();
            std::vector<OpenWindow> windows;
            int left = 0;
            for (VstPlugin* plugin : plugins)
            {
                OpenWindow open;
                open.plugin = plugin;
                open.window = XCreateSimpleWindow(display, DefaultRootWindow(display), left, 0, 640, 480, 0, 0, 0);
                XStoreName(display, open.window, "tlm-vsthost");
                XMapWindow(display, open.window);
                XSync(display, False);
                if (options.scale > 0.0f)
                    plugin->editorScale(options.scale);
                plugin->editorOpen(reinterpret_cast<void*>(open.window));
                // A plug-in may trap the errors of its own requests, but it
                // must give the host its handler back.
                if (XSetErrorHandler(countXError) != countXError)
                    say("X errors  the plug-in's window left a handler of its own in place of the host's");
                plugin->takeHostEvents();      // sizes asked while opening: the rectangle below holds them
                if (plugin->editorRect(open.width, open.height) && open.width > 0 && open.height > 0)
                    XResizeWindow(display, open.window, static_cast<unsigned>(open.width), static_cast<unsigned>(open.height));
                if (opening == 0)
                    std::printf("Editor    rectangle %dx%d\n", open.width, open.height);
                left += (open.width > 0 ? open.width : 640) + 10;
                windows.push_back(open);
            }
            XSync(display, False);

            // The last opening lasts until its last input has gone out and its
            // last wait has held, at least. The first window is taken once
            // 0.25 s before the end and again at the end; a late idle call
            // moves the end so that 0.2 s of idle calls always lie between the
            // two.
            double end = options.seconds;
            for (const auto& input : options.inputs)
                if (last)
                    end = std::max(end, input.at + 0.25);
            double compareAt = end - 0.25;
            // Nobody clicks a window before it shows: while the first window
            // has not painted, its inputs wait, and the rest of the run (its
            // later inputs and its end) moves back by the time they waited.
            // A wait for a state holds them back the same way.
            double inputDelay = 0.0;
            PngImage before;
            size_t nextInput = 0;
            double waitingSince = -1.0; // when the pending wait came due; -1 while none is pending
            std::vector<double> wakes; // when to wake the plug-in's connection after an input
            std::map<std::string, std::string> files; // each waited-for file as the window opened
            for (const auto& input : options.inputs)
                if (last && input.kind == EditorOptions::Input::wait && input.until == EditorOptions::Input::file)
                    files[input.text] = fileBytes(input.text);
            linesSinceInput.clear();
            const auto start = std::chrono::steady_clock::now();
            const auto tick = std::chrono::microseconds(16667);
            const auto since = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
            for (auto next = start; since() < end || (last && before.pixels.empty()); next += tick)
            {
                const double elapsed = since();
                while (last && nextInput < options.inputs.size() && options.inputs[nextInput].at + inputDelay <= elapsed)
                {
                    const auto& input = options.inputs[nextInput];
                    const bool isWait = input.kind == EditorOptions::Input::wait;
                    const bool held = input.kind != EditorOptions::Input::scale && windows.front().paintedAt == 0;
                    if (held || (isWait && ! holds(display, windows.front(), input, files)))
                    {
                        const double wait = elapsed - (input.at + inputDelay);
                        inputDelay += wait;
                        compareAt += wait;
                        end += wait;
                        if (isWait && ! held)
                        {
                            if (waitingSince < 0.0)
                                waitingSince = elapsed;
                            else if (elapsed - waitingSince > options.waitLimit)
                            {
                                say("Wait      timed out: %s", describe(input).c_str());
                                timedOut = true;
                                nextInput = options.inputs.size();
                                end = elapsed;
                                compareAt = elapsed;
                            }
                            // As a user's hand on the mouse would, while the window is watched.
                            if (wakes.empty())
                                wakes.push_back(elapsed + 0.25);
                        }
                        break;
                    }
                    ++nextInput;
                    if (isWait)
                        waitingSince = -1.0;
                    else if (input.kind == EditorOptions::Input::scale)
                    {
                        // A wait for a printed line after it looks at what
                        // this change brought (the sizes it asks for).
                        linesSinceInput.clear();
                        OpenWindow& open = windows.front();
                        const double took = timed([&] { open.plugin->editorScale(input.hostScale); });
                        // The plug-in's own window (the host window's
                        // child) as the X server has it once the call has
                        // returned, beside the rectangle the plug-in now
                        // reports: one left at its old size shows a part
                        // of the plug-in's picture until it follows.
                        int width = 0, height = 0;
                        open.plugin->editorRect(width, height);
                        const auto [ownWidth, ownHeight] = childSize(display, open.window);
                        say("Scale     %g: rectangle %dx%d, the plug-in's window %dx%d, the call took %.3f s",
                            static_cast<double>(input.hostScale), width, height, ownWidth, ownHeight, took);
                    }
                    else
                    {
                        if (input.first)
                            linesSinceInput.clear();
                        sendInput(display, windows.front().window, input);
                        wakes.push_back(elapsed + 0.1);
                        wakes.push_back(elapsed + 0.3);
                    }
                }
                const auto due = std::remove_if(wakes.begin(), wakes.end(), [elapsed](double at) { return at <= elapsed; });
                if (due != wakes.end())
                {
                    wakes.erase(due, wakes.end());
                    wakePlugin(display, windows.front().window);
                }
                for (auto& open : windows)
                {
                    const double took = timed([&] { open.plugin->editorIdle(); });
                    if (open.paintedAt > 0)
                        open.longestIdle = std::max(open.longestIdle, took);
                    ++open.idles;
                    followHostEvents(display, open);
                    if (open.paintedAt == 0 && painted(display, open))
                        open.paintedAt = open.idles;
                }
                // What the screen shows of the first window after each idle
                // call, kept among its frames (from before its first one on).
                if (last && ! options.frames.empty() && windows.front().width > 0 && windows.front().height > 0)
                    FrameRecording::keep(windows.front().window, [display, &open = windows.front()] {
                        return snapshot(display, open.window, open.width, open.height);
                    });
                while (XPending(display) > 0)
                {
                    XEvent event;
                    XNextEvent(display, &event);
                    reportPopup(display, event, windows);
                }
                // Nor is a window pictured before it shows: the last opening's
                // pictures and end wait for its first frame too.
                if (last && windows.front().paintedAt == 0 && ! timedOut && elapsed >= compareAt)
                {
                    if (elapsed > options.seconds + options.waitLimit)
                    {
                        say("Wait      timed out: the window's first frame");
                        timedOut = true;
                    }
                    else
                    {
                        end += elapsed - compareAt;
                        compareAt = elapsed;
                    }
                }
                if (last && before.pixels.empty() && elapsed >= compareAt && (windows.front().paintedAt > 0 || timedOut))
                {
                    before = snapshot(display, windows.front().window, windows.front().width, windows.front().height);
                    end = std::max(end, since() + 0.2);
                }
                ++frames;
                // An idle call that ran long (the plug-in's first one sets up its
                // GL context) delays the next tick, as a host's UI timer does; it
                // does not fire the ticks it missed in a burst.
                if (std::chrono::steady_clock::now() > next + tick)
                    next = std::chrono::steady_clock::now() - tick;
                std::this_thread::sleep_until(next + tick);
            }

            const OpenWindow& first = windows.front();
            if (last)
            {
                XSync(display, False);
                // A plug-in window left at another size than the host's
                // shows a part of its picture, or lies partly hidden.
                const auto [ownWidth, ownHeight] = childSize(display, first.window);
                std::printf("Window 1  %dx%d, the plug-in's window %dx%d\n", first.width, first.height, ownWidth, ownHeight);
                const PngImage after = snapshot(display, first.window, first.width > 0 ? first.width : 640,
                                                first.height > 0 ? first.height : 480);
                if (! before.pixels.empty())
                {
                    const PixelChange change = changedPixels(before, after);
                    std::printf("Window 1  %zu pixel(s) changed in its last 0.2 s", change.count);
                    if (change.right >= 0)
                        std::printf(", within x %d..%d, y %d..%d", change.left, change.right, change.top, change.bottom);
                    std::printf("\n");
                }
                if (! options.png.empty())
                    captured = ! after.pixels.empty() && writePng(options.png, after);
                if (! options.frames.empty())
                    reportFrames(display, first.window, FrameRecording::stop(), options.frames);
            }
            for (size_t i = 0; last && i < windows.size(); ++i)
                std::printf("Window %zu  painted after %d idle call(s), the longest idle call after that took %.3f s\n", i + 1,
                            windows[i].paintedAt, windows[i].longestIdle);
            for (auto& open : windows)
            {
                open.plugin->editorClose();
                XDestroyWindow(display, open.window);
            }
            XSync(display, True); // the closed windows' unmapping is no pop-up's
        }
        std::printf("Editor    opened %d time(s), %d idle calls, %d audio blocks, %d X error(s)\n", options.openings, frames,
                    audio.front()->blocks(), xErrors.load());
        for (const auto& [kind, count] : xErrorKinds)
            std::printf("X error   request %d, error %d %s: %d time(s)\n", std::get<0>(kind), std::get<1>(kind),
                        std::get<2>(kind).c_str(), count);
        std::printf("Audio     blocks at most %.3f s apart\n", audio.front()->longestGap());
        // What the process holds once every window has closed (the plug-ins
        // still loaded): what its heap still has in use (the allocator keeps
        // what was freed, so the resident memory barely falls), and the
        // most it was resident.
        const auto [resident, peak] = residentMemory();
        std::printf("Memory    %.1f MB of heap in use after the windows closed, %.1f MB resident, %.1f MB at most\n",
                    static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0), resident, peak);
    }
    for (int i = 0; i < static_cast<int>(initial.size()); ++i)
        if (const float now = plugins.front()->getParameter(i); now != initial[static_cast<size_t>(i)])
            std::printf("Parameter %d = %g (was %g)\n", i, now, initial[static_cast<size_t>(i)]);
    for (VstPlugin* plugin : plugins)
        plugin->setActive(false);
    XCloseDisplay(display);
    if (! captured)
    {
        std::fprintf(stderr, "tlm-vsthost: could not write %s\n", options.png.c_str());
        return 1;
    }
    return timedOut ? 1 : 0;
}
