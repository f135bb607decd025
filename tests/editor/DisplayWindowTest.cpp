// The display's children in the real window, on an X display (Xvfb with
// Mesa): a child's background reaches the window at its rectangle, in the
// main area and on the advanced pane, at interface sizes 100 % and 200 %
// (and after a change from one to the other), in both themes and on both
// drawing paths; a child redrawn every frame changes the window's pixels; a
// picture that holds still is not drawn again, yet a change shows at once
// and pixels the window lost come back; while a dialog shows, the display is
// neither prepared nor drawn.
// The window is read back from the X server, as a user would see it. With
// a sine at the target playing, the real display's readouts draw it.
#include "KRTAudioProcessorEditor.h"
#include "KRTPresetModal.h"

#include "display/KRTSketchAbstract.h"
#include "display/TLM0029KRTSketch.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "common/MessagePump.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

void ignoreXErrors(); // IgnoreXErrors.cpp

namespace
{
constexpr std::uint32_t mainColour = 0xFFF014A0;   // drawn in the main area
constexpr std::uint32_t paneColour = 0xFF14C85A;   // drawn on the advanced pane
constexpr std::int32_t mainRow = 1;                // (90, 0, 344, 272)
constexpr std::int32_t paneRow = 11;               // (600, 183, 270, 135), advanced pane
constexpr std::int32_t animatedRow = 3;            // (519, 4, 15, 15)

/** What a test changes in the swatches from the message thread. */
struct SwatchControls
{
    std::atomic<bool> paused { false };                 ///< the animated swatch keeps its colour
    std::atomic<std::uint32_t> mainColour { ::mainColour };  ///< the main swatch's colour
    bool openGLSteps = true;                            ///< the swatches draw in the OpenGL pass (set before they are made)
};

/** A child that fills its rectangle with one colour; an animated one
    changes its red part and asks to be redrawn on every frame, unless
    paused; the main one follows the colour the test sets. */
class SwatchSketch : public TLMSketch
{
public:
    SwatchSketch (std::int32_t row, std::uint32_t argb, bool animated, SwatchControls& controls)
        : TLMSketch (row), colour (argb), animated (animated), controls (controls)
    {
        hasOpenGLStep = controls.openGLSteps;
    }

    void prepareForDrawing (float) override
    {
        prepared.fetch_add (1);
        if (animated && ! controls.paused.load())
        {
            colour = (colour & 0xFF00FFFFu) | ((std::uint32_t) (++frames * 40 % 256) << 16);
            markForRedraw();
        }
        if (sketchId == mainRow && controls.mainColour.load() != colour)
        {
            colour = controls.mainColour.load();
            markForRedraw();
        }
    }

    void draw (GLDrawContext& context) override { glAreaBottom.store (context.sketchArea.getY()); }

    void updateSkiaBackground (SkCanvas* canvas) override
    {
        SkPaint paint;
        paint.setColor (colour);
        canvas->drawRect (SkRect::MakeWH (description->bounds.getWidth(), description->bounds.getHeight()), paint);
    }

    std::uint32_t colour;
    const bool animated;
    SwatchControls& controls;
    int frames = 0;
    std::atomic<int> prepared { 0 };            ///< frames that prepared the display
    std::atomic<float> glAreaBottom { -1.0f };  ///< where the OpenGL step was told it lies, units from the bottom
};

/** The real window with a display of three swatches in place of the
    product's: one still in the main area, one still on the pane, one
    redrawn every frame. */
class SwatchWindow : public KRTAudioProcessorEditor
{
public:
    explicit SwatchWindow (KRTAudioProcessor& processor) : KRTAudioProcessorEditor (processor) {}

    ~SwatchWindow() override
    {
        // The render thread stops before this part of the window goes.
        setVisible (false);
        removeFromDesktop();
    }

protected:
    std::shared_ptr<KRTSketchAbstract> makeDisplay (const TLMSketch::AudioParams&, std::shared_ptr<MeterMessaging>) override
    {
        TLMSketch::VisualParams visual;
        visual.gpuDrawing = getSketchHost().gpuDrawing;
        auto display = std::make_shared<KRTSketchAbstract> (visual);
        auto main = std::make_shared<SwatchSketch> (mainRow, mainColour, false, controls);
        auto pane = std::make_shared<SwatchSketch> (paneRow, paneColour, false, controls);
        auto animated = std::make_shared<SwatchSketch> (animatedRow, mainColour, true, controls);
        mainSwatch.store (main.get());
        paneSwatch.store (pane.get());
        animatedSwatch.store (animated.get());
        display->addSketch (main);
        display->addSketch (pane);
        display->addSketch (animated);
        return display;
    }

public:
    // Made once on the render thread (no audio settings arrive); the display
    // keeps them while the window lives.
    std::atomic<SwatchSketch*> mainSwatch { nullptr }, paneSwatch { nullptr }, animatedSwatch { nullptr };
    SwatchControls controls;
};

/** The window's pixels as the X server shows them, 0xRRGGBB. */
struct Shot
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at (float x, float y) const
    {
        const int ix = (int) x, iy = (int) y;
        if (ix < 0 || iy < 0 || ix >= width || iy >= height)
            return 0xFF000000u; // no such pixel: matches no colour
        return pixels[(size_t) (iy * width + ix)];
    }

    void save (const std::string& name) const
    {
        const char* folder = std::getenv ("TLM_DRAWING_PNG_DIR");
        if (folder == nullptr || pixels.empty())
            return;
        juce::Image image (juce::Image::RGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour (0xFF000000u | at ((float) x, (float) y)));
        juce::File file (juce::String (folder) + "/" + name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
};

Shot grab (juce::Component& window)
{
    Shot shot;
    auto* peer = window.getPeer();
    Display* display = XOpenDisplay (nullptr);
    if (peer == nullptr || display == nullptr)
        return shot;
    const auto handle = (::Window) (std::uintptr_t) peer->getNativeHandle();
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, handle, &attributes) != 0)
        if (XImage* image = XGetImage (display, handle, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            shot.width = attributes.width;
            shot.height = attributes.height;
            shot.pixels.resize ((size_t) (shot.width * shot.height));
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < shot.width; ++x)
                    shot.pixels[(size_t) (y * shot.width + x)] = (std::uint32_t) XGetPixel (image, x, y) & 0xFFFFFFu;
            XDestroyImage (image);
        }
    XCloseDisplay (display);
    return shot;
}

/** Runs the message loop until `ready` holds for a shot of `window` and
    returns the last shot. */
Shot waitFor (juce::Component& window, const std::function<bool (const Shot&)>& ready)
{
    Shot shot;
    pumpUntil ([&] {
        shot = grab (window);
        return ready (shot);
    });
    return shot;
}

struct WindowCase
{
    int percent;
    bool dark;
    bool gpuDrawing;
};

class DisplayWindow : public ::testing::TestWithParam<WindowCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    std::unique_ptr<SwatchWindow> window;

    void open (const WindowCase& c, bool openGLSteps = true)
    {
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
        KRTUserPrefs prefs;
        prefs.setUIScale (c.percent);
        prefs.darkMode.set (c.dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
        prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::On);
        prefs.setGPUAcceleration (c.gpuDrawing ? KRTUserPrefs::GPUAcceleration::Enabled : KRTUserPrefs::GPUAcceleration::Reduced);
        window = std::make_unique<SwatchWindow> (processor);
        window->controls.openGLSteps = openGLSteps;
        ignoreXErrors();
        window->addToDesktop (0);
        window->setVisible (true);
    }

    void TearDown() override
    {
        window.reset();
        dispatchPending();
    }
};

// Inside a rectangle (base units, a unit in from each edge) and just outside it.
bool fills (const Shot& shot, juce::Rectangle<float> r, float s, std::uint32_t rgb)
{
    for (const auto& p : { r.getTopLeft() + juce::Point<float> (1, 1), r.getBottomRight() - juce::Point<float> (1, 1), r.getCentre() })
        if (shot.at (p.x * s, p.y * s) != rgb)
            return false;
    return true;
}

bool touchesOutside (const Shot& shot, juce::Rectangle<float> r, float s, std::uint32_t rgb)
{
    const float cx = r.getCentreX(), cy = r.getCentreY();
    for (const auto& p : { juce::Point<float> (r.getX() - 1, cy), juce::Point<float> (r.getRight() + 1, cy),
                           juce::Point<float> (cx, r.getBottom() + 1) })
        if (shot.at (p.x * s, p.y * s) == rgb)
            return true;
    return false;
}

TEST_P (DisplayWindow, ChildrenAppearAtTheirRectanglesInTheMainAreaAndOnThePane)
{
    const WindowCase c = GetParam();
    open (c);
    if (window == nullptr)
        return;
    const float s = (float) c.percent / 100.0f;
    const auto& mainArea = QZ_Sketches.at (mainRow).bounds;
    const auto& paneArea = QZ_Sketches.at (paneRow).bounds;
    const std::uint32_t mainRGB = mainColour & 0xFFFFFFu, paneRGB = paneColour & 0xFFFFFFu;
    // The OpenGL steps run after the drawings they follow: wait for both.
    const auto glStepsRan = [&] {
        auto* main = window->mainSwatch.load();
        auto* pane = window->paneSwatch.load();
        return main != nullptr && pane != nullptr && main->glAreaBottom.load() >= 0.0f && pane->glAreaBottom.load() >= 0.0f;
    };
    const Shot shot = waitFor (*window, [&] (const Shot& now) {
        return fills (now, mainArea, s, mainRGB) && fills (now, paneArea, s, paneRGB) && glStepsRan();
    });
    shot.save (juce::String::formatted ("display-window-%d-%s-%s", c.percent, c.dark ? "dark" : "light", c.gpuDrawing ? "gpu" : "memory")
                   .toStdString());

    ASSERT_EQ (window->getGPUState(), 2) << "the window never drew";
    EXPECT_EQ (shot.width, (int) (870 * s));
    EXPECT_TRUE (fills (shot, mainArea, s, mainRGB)) << "the main child is missing or misplaced";
    EXPECT_TRUE (fills (shot, paneArea, s, paneRGB)) << "the pane's child is missing or misplaced";
    EXPECT_FALSE (touchesOutside (shot, mainArea, s, mainRGB)) << "the main child spills over its rectangle";
    EXPECT_FALSE (touchesOutside (shot, paneArea, s, paneRGB)) << "the pane's child spills over its rectangle";

    // The OpenGL step is told its rectangle from the bottom in base units:
    // 372 − 272 − 0 in the main area, 372 − 135 − 183 on the pane.
    ASSERT_NE (window->mainSwatch.load(), nullptr);
    EXPECT_EQ (window->mainSwatch.load()->glAreaBottom.load(), 100.0f);
    EXPECT_EQ (window->paneSwatch.load()->glAreaBottom.load(), 54.0f);

    // The child redrawn every frame changes only its red part.
    const auto centre = QZ_Sketches.at (animatedRow).bounds.getCentre() * s;
    const std::uint32_t before = shot.at (centre.x, centre.y);
    EXPECT_EQ (before & 0x00FFFFu, mainColour & 0x00FFFFu) << "the redrawn child is missing";
    const Shot later = waitFor (*window, [&] (const Shot& now) { return now.at (centre.x, centre.y) != before; });
    EXPECT_NE (later.at (centre.x, centre.y), before) << "the window kept the child's first picture";
    EXPECT_EQ (later.at (centre.x, centre.y) & 0x00FFFFu, mainColour & 0x00FFFFu);

    // Another size: the backings are made again at the new scale.
    const int percent = c.percent == 100 ? 200 : 100;
    const float t = (float) percent / 100.0f;
    window->setUIScale ((float) percent);
    const Shot resized = waitFor (*window, [&] (const Shot& now) {
        return now.width == (int) (870 * t) && fills (now, mainArea, t, mainRGB) && fills (now, paneArea, t, paneRGB);
    });
    EXPECT_EQ (resized.width, (int) (870 * t));
    EXPECT_TRUE (fills (resized, mainArea, t, mainRGB) && fills (resized, paneArea, t, paneRGB)) << "after resizing to " << percent;
    EXPECT_FALSE (touchesOutside (resized, mainArea, t, mainRGB) || touchesOutside (resized, paneArea, t, paneRGB))
        << "after resizing to " << percent;
}

INSTANTIATE_TEST_SUITE_P (Sizes, DisplayWindow,
                          ::testing::Values (WindowCase { 100, false, false }, WindowCase { 200, true, true }),
                          [] (const auto& info) {
                              return juce::String::formatted ("Size%d%s%s", info.param.percent, info.param.dark ? "Dark" : "Light",
                                                              info.param.gpuDrawing ? "Gpu" : "Memory")
                                  .toStdString();
                          });

/** Runs messages until `holds` is true after each of `frames` frames in a
    row; false when that never happened within the wait's bound. */
bool holdsForFrames (const KRTAudioProcessorEditor& window, int frames, const std::function<bool()>& holds)
{
    int seen = 0;
    auto last = window.getFramesCompleted();
    pumpUntil ([&] {
        const auto now = window.getFramesCompleted();
        if (now != last)
        {
            last = now;
            seen = holds() ? seen + 1 : 0;
        }
        return seen >= frames;
    });
    return seen >= frames;
}

/** Pixels that differ between two shots of one size outside `kept` (window pixels). */
int differencesOutside (const Shot& a, const Shot& b, juce::Rectangle<int> kept)
{
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (! kept.contains (x, y) && a.at ((float) x, (float) y) != b.at ((float) x, (float) y))
                ++count;
    return count;
}

class StillWindow : public DisplayWindow
{
};

// The window keeps its picture between frames: once nothing moves, frames
// draw nothing again; a change still shows, and nothing else moves with it;
// pixels the window lost (scribbled over by another client) come back whole
// with the next frames.
TEST_F (StillWindow, AStillPictureIsNotDrawnAgainYetChangesAndLostPixelsShow)
{
    open ({ 100, false, false }, false); // an OpenGL step is drawn again every frame
    if (window == nullptr)
        return;
    const auto& mainArea = QZ_Sketches.at (mainRow).bounds;
    const auto& paneArea = QZ_Sketches.at (paneRow).bounds;
    waitFor (*window, [&] (const Shot& now) { return fills (now, mainArea, 1.0f, mainColour & 0xFFFFFFu) && fills (now, paneArea, 1.0f, paneColour & 0xFFFFFFu); });

    window->controls.paused.store (true);
    ASSERT_TRUE (holdsForFrames (*window, 3, [&] { return window->getPixelsRedrawn() == 0; }))
        << "a still picture is drawn again every frame (" << window->getPixelsRedrawn() << " pixels)";
    const Shot still = grab (*window);
    ASSERT_TRUE (fills (still, mainArea, 1.0f, mainColour & 0xFFFFFFu));

    constexpr std::uint32_t blue = 0xFF2040E0;
    window->controls.mainColour.store (blue);
    const Shot changed = waitFor (*window, [&] (const Shot& now) { return fills (now, mainArea, 1.0f, blue & 0xFFFFFFu); });
    EXPECT_TRUE (fills (changed, mainArea, 1.0f, blue & 0xFFFFFFu)) << "the change never showed";
    EXPECT_EQ (differencesOutside (still, changed, mainArea.getSmallestIntegerContainer()), 0);
    ASSERT_TRUE (holdsForFrames (*window, 3, [&] { return window->getPixelsRedrawn() == 0; }));

    // Another client draws over the whole window, as a window above it
    // would on a server that keeps nothing.
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto handle = (::Window) (std::uintptr_t) window->getPeer()->getNativeHandle();
    GC gc = XCreateGC (display, handle, 0, nullptr);
    XSetSubwindowMode (display, gc, IncludeInferiors);
    XSetForeground (display, gc, 0x00FF00);
    XFillRectangle (display, handle, gc, 0, 0, (unsigned) changed.width, (unsigned) changed.height);
    XFreeGC (display, gc);
    XSync (display, False);
    XCloseDisplay (display);
    const Shot back = waitFor (*window, [&] (const Shot& now) { return now.pixels == changed.pixels; });
    EXPECT_EQ (differencesOutside (back, changed, {}), 0) << "the window kept pixels that were lost";
}

// "Create New Preset" over the window: the display is neither prepared nor
// drawn while it shows (the child redrawn every frame stops), and goes on
// once it closes.
TEST_F (StillWindow, TheDisplayIsNotDrawnUnderADialog)
{
    open ({ 100, false, false });
    if (window == nullptr)
        return;
    ASSERT_TRUE (holdsForFrames (*window, 3, [&] {
        auto* animated = window->animatedSwatch.load();
        return animated != nullptr && animated->prepared.load() > 0;
    })) << "the display never came";
    SwatchSketch& animated = *window->animatedSwatch.load();

    window->openModal (KRTModalStack::PresetDialog, KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
    ASSERT_TRUE (window->getModalViewer().showing.load());
    ASSERT_TRUE (holdsForFrames (*window, 2, [] { return true; })); // a frame begun before the dialog has ended
    const int before = animated.prepared.load();
    ASSERT_TRUE (holdsForFrames (*window, 5, [] { return true; }));
    EXPECT_EQ (animated.prepared.load(), before) << "the display was prepared under the dialog";

    window->closeModal();
    EXPECT_TRUE (holdsForFrames (*window, 2, [&] { return animated.prepared.load() > before; })) << "the display stayed stopped";
}

} // namespace

namespace
{
/** A child of the display that draws nothing and counts the frames the
    display prepares. */
class FrameCounter : public TLMSketch
{
public:
    FrameCounter() : TLMSketch (animatedRow) { hasSkiaBackground = false; }
    void prepareForDrawing (float) override { ++frames; }
    std::atomic<int> frames { 0 };
};

/** The real window, keeping the real display it builds so a test can read
    what its children drew after the window is gone, with a frame counter
    among its children. */
class MeterWindow : public KRTAudioProcessorEditor
{
public:
    explicit MeterWindow (KRTAudioProcessor& processor) : KRTAudioProcessorEditor (processor) {}

    ~MeterWindow() override
    {
        setVisible (false);
        removeFromDesktop();
    }

    std::shared_ptr<KRTSketchAbstract> makeDisplay (const TLMSketch::AudioParams& params, std::shared_ptr<MeterMessaging> channel) override
    {
        auto display = KRTAudioProcessorEditor::makeDisplay (params, channel);
        if (channel != nullptr)
        {
            const std::scoped_lock hold (lock);
            real = std::dynamic_pointer_cast<TLM0029KRTSketch> (display);
            display->addSketch (counter);
        }
        return display;
    }

    std::mutex lock;
    std::shared_ptr<TLM0029KRTSketch> real;  ///< the display built for the audio settings
    const std::shared_ptr<FrameCounter> counter = std::make_shared<FrameCounter>(); ///< frames of the real display
};
} // namespace

// A 1 kHz stereo sine at -23 dBFS peak, 48 kHz in 512-frame blocks at the
// pace of real time, reads -23 LUFS: once five seconds of it have gone
// through the plug-in and the window has drawn what they left, the three
// loudness readouts drew "-23.0" with the in-target swatch, and the sidebar
// drew "-23.00" (its default mode, the maximum true peak, in dBTP).
TEST (MeterWindowReadouts, SineAtTheTargetReadsItEverywhere)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
    KRTAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto window = std::make_unique<MeterWindow> (processor);
    ignoreXErrors();
    window->addToDesktop (0);
    window->setVisible (true);

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const double step = 2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0;
        const float amplitude = std::pow (10.0f, -23.0f / 20.0f);
        std::int64_t n = 0;
        auto next = std::chrono::steady_clock::now();
        while (playing.load())
        {
            for (int i = 0; i < 512; ++i, ++n)
                buffer.setSample (0, i, amplitude * (float) std::sin (step * (double) (n % 48000)));
            buffer.copyFrom (1, 0, buffer, 0, 0, 512);
            processor.processBlock (buffer, midi);
            ++blocks;
            next += std::chrono::microseconds (512 * 1000000 / 48000);
            std::this_thread::sleep_until (next);
        }
    });
    constexpr int fiveSeconds = 5 * 48000 / 512 + 1;
    const bool played = pumpUntil ([&] { return blocks.load() >= fiveSeconds; }, std::chrono::seconds (60));
    playing.store (false);
    audio.join();
    ASSERT_TRUE (played);
    // The frame after the next one starts once a whole frame has drawn
    // everything the audio left.
    const int framesBefore = window->counter->frames.load();
    const bool drawn = pumpUntil ([&] { return window->counter->frames.load() >= framesBefore + 2; });
    std::shared_ptr<TLM0029KRTSketch> display;
    {
        const std::scoped_lock hold (window->lock);
        display = window->real;
    }
    window.reset(); // the render thread stops: what the children drew stays
    dispatchPending();

    ASSERT_NE (display, nullptr) << "the audio settings never reached the window";
    ASSERT_TRUE (drawn) << "the window drew no frame after the audio";
    const auto& meters = display->loudnessMeters;
    int readouts = 0;
    for (const auto& text : meters->drawn.texts)
        readouts += text.text == "-23.0" ? 1 : 0;
    EXPECT_EQ (readouts, 3) << "momentary, short term and long term";
    for (const std::uint32_t swatch : meters->swatches)
        EXPECT_EQ (swatch & 0xFFFFFFu, 0x58BE86u) << std::hex << swatch;
    EXPECT_NE (display->sidebarMeter->drawn.find ("-23.00"), nullptr);
}
