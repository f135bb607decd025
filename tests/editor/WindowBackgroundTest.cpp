// What the X server itself shows in the window's native windows: the theme's
// background wherever it clears them (a window grown, uncovered). The
// framework connects to its X display once, from DISPLAY or a display of its
// own choosing when DISPLAY is unset; the background must be set on that
// display whatever DISPLAY names afterwards. The window is read back from
// the X server, as a user would see it, with the server held for a moment
// so that no frame lands between the clearing and the reading.
#include "KRTAudioProcessorEditor.h"

#include "common/MessagePump.h"
#include "common/TestDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>

void ignoreXErrors(); // IgnoreXErrors.cpp

namespace
{
// Has the X server clear `window` and the windows inside it (the GL window
// the framework puts in it) to their backgrounds; a window without one
// keeps what it showed.
void clearToBackgrounds (Display* display, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XClearArea (display, window, 0, 0, 0, 0, False);
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned i = 0; i < count; ++i)
        XClearArea (display, children[i], 0, 0, 0, 0, False);
    if (children != nullptr)
        XFree (children);
}

// The screen's pixel at (x, y) of `window` (0xRRGGBB); with `cleared`, just
// after the X server cleared the window to its backgrounds.
std::uint32_t shownAt (Display* display, ::Window window, int x, int y, bool cleared)
{
    XGrabServer (display);
    if (cleared)
        clearToBackgrounds (display, window);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    const ::Window root = DefaultRootWindow (display);
    XTranslateCoordinates (display, window, root, x, y, &rootX, &rootY, &child);
    std::uint32_t rgb = 0xFF000000u; // no pixel: matches no colour
    if (XImage* image = XGetImage (display, root, rootX, rootY, 1, 1, AllPlanes, ZPixmap))
    {
        rgb = (std::uint32_t) XGetPixel (image, 0, 0) & 0xFFFFFFu;
        XDestroyImage (image);
    }
    XUngrabServer (display);
    XSync (display, False);
    return rgb;
}

/** Names another display in DISPLAY for its life, then puts the old one back. */
class DisplayNamed
{
public:
    explicit DisplayNamed (const char* name) : before (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "")
    {
        setenv ("DISPLAY", name, 1);
    }
    ~DisplayNamed() { setenv ("DISPLAY", before.c_str(), 1); }
    DisplayNamed (const DisplayNamed&) = delete;
    DisplayNamed& operator= (const DisplayNamed&) = delete;

    const std::string before;
};
} // namespace

// The framework is on the test's display; then DISPLAY names none (as when
// it was unset and the framework chose a display of its own). The window
// still gets the theme's background: cleared by the X server, the panel's
// face at (40, 200) shows the light theme's wash.
TEST (WindowBackground, IsSetOnTheDisplayTheWindowIsOnWhateverDisplayNames)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
    const DisplayNamed none (kNoDisplay);
    Display* const display = XOpenDisplay (none.before.c_str());
    ASSERT_NE (display, nullptr) << none.before;

    KRTUserPrefs prefs;
    prefs.darkMode.set (KRTUserPrefs::DarkMode::Off);
    KRTAudioProcessor processor;
    auto window = std::make_unique<KRTAudioProcessorEditor> (processor);
    ignoreXErrors();
    window->addToDesktop (0);
    window->setVisible (true);
    const auto handle = (::Window) (std::uintptr_t) window->getPeer()->getNativeHandle();

    constexpr std::uint32_t panel = 0xFFFFFF, wash = 0xF7F7F7;
    EXPECT_TRUE (pumpUntil ([&] { return shownAt (display, handle, 40, 200, false) == panel; })) << "the window never showed its picture";
    std::uint32_t cleared = 0;
    pumpUntil ([&] { return (cleared = shownAt (display, handle, 40, 200, true)) == wash; });
    EXPECT_EQ (cleared, wash) << std::hex << "cleared to " << cleared << ": the X server has no background for the window";

    window->setVisible (false);
    window->removeFromDesktop();
    window.reset();
    dispatchPending();
    XCloseDisplay (display);
}
