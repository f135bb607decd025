// The plug-in's window as a Linux host shows it: our host opens it under X
// (an Xvfb of the test process's own) at the size effEditGetRect reports,
// idles it at 60 Hz while audio runs, announces host scales and follows the
// sizes the plug-in asks for, and writes a PNG. Opening and closing it many
// times must leak no GL object and crash nothing; two instances run side by
// side. Every run waits for the state its next input needs (a panel shown, a
// field focused, a value reported, a file written), never for a time: what
// the host waits for is the state's pixel, line or file, and a state that
// never comes fails the run.
#include "PngFile.h"
#include "common/TestDisplay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace
{
struct HostRun
{
    int status = -1;
    std::string output;
};

// Each run reads its preferences from a folder of its own: the window's size
// and pane come from them, and other tests store theirs in the shared one.
HostRun host(const std::string& arguments, const std::string& environment = {})
{
    HostRun run;
    char folder[] = "/tmp/tlm-e2e-config-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return run;
    const std::string command = "XDG_CONFIG_HOME=" + std::string(folder) + " " + environment + " " + std::string(TLM_VSTHOST)
                                + " editor " + TLM_PLUGIN_SO + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe != nullptr)
    {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            run.output += buffer;
        run.status = pclose(pipe);
    }
    std::filesystem::remove_all(folder);
    return run;
}

// Colours 0xRRGGBB (any bits above ignored) no channel of which differs by
// more than `tolerance`.
bool sameColour(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

::testing::AssertionResult near(const PngImage& image, int x, int y, uint32_t expected, int tolerance = 2)
{
    const uint32_t actual = image.at(x, y);
    if (! sameColour(actual, expected, tolerance))
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") " << std::hex << actual << " != " << expected;
    return ::testing::AssertionSuccess();
}

// The pixels of the first window that changed in its last 0.2 s; -1 when not reported.
long changedPixels(const std::string& output)
{
    const std::string key = "Window 1  ";
    for (auto at = output.find(key); at != std::string::npos; at = output.find(key, at + 1))
    {
        const char* text = output.c_str() + at + key.size();
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && std::string(end).rfind(" pixel(s) changed", 0) == 0)
            return n;
    }
    return -1;
}

// The idle calls window `n` took to show its first frame; -1 when not reported.
int paintedAfter(const std::string& output, int n)
{
    const std::string key = "Window " + std::to_string(n) + "  painted after ";
    const auto at = output.find(key);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + key.size());
}

// The window without OpenGL, drawn at `scale`: the theme's `background` with
// one line of text across its middle, and nothing else.
::testing::AssertionResult theLineAlone(const PngImage& image, uint32_t background, double scale)
{
    size_t text = 0, elsewhere = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (! sameColour(image.at(x, y), background))
                ++(std::abs(y - image.height / 2) < image.height / 10 ? text : elsewhere);
    if (text <= static_cast<size_t>(300 * scale * scale))
        return ::testing::AssertionFailure() << "no line of text across the middle";
    if (elsewhere > 0)
        return ::testing::AssertionFailure() << "more than the line and the background: " << elsewhere << " pixels";
    return ::testing::AssertionSuccess();
}

// The X errors that reached the host's handler from the toolkit's GLX
// requests, as the host names them ("" when none), and whether the plug-in
// left a handler of its own in place of the host's.
std::string glxErrors(const std::string& output)
{
    std::string errors;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if ((line.rfind("X error   ", 0) == 0 && line.find("GLX") != std::string::npos) || line.rfind("X errors  ", 0) == 0)
            errors += line + "\n";
    return errors;
}

// Colours of the background drawings: a panel's face, the sidebar (plain at
// (570, 290), between its buttons), the banner.
constexpr uint32_t kPanel = 0xFFFFFF, kSidebar = 0x694D80, kBanner = 0x4F3960;
constexpr uint32_t kDarkPanel = 0x242226, kDarkSidebar = 0x3E2F4B;
// A panel's face behind the dimming of an open dialog.
constexpr uint32_t kDialogDim = 0x5C476C;
// The toolbar's presets button, and in the open browser its save button and
// then the save dialog's name field.
const std::string kPresetsButton = "267,335", kSaveButton = "12,12", kNameField = "350,95";

// Waits of the host (times given after one count from it): until the
// window's pixel at (x, y) shows `rgb` (looked for from `after` seconds on),
// until the host printed a line that begins with `line` after the last input
// began, until the file at `path` changed.
std::string untilPixel(int x, int y, uint32_t rgb, double after = 0.0)
{
    char wait[64];
    std::snprintf(wait, sizeof wait, " --wait-pixel %d,%d=%06X@%g", x, y, static_cast<unsigned>(rgb), after);
    return wait;
}
std::string untilPrinted(const std::string& line) { return " --wait-printed \"" + line + "\"@0"; }
std::string untilChanged(const std::string& path) { return " --wait-file " + path + "@0"; }

// States the runs wait for: the preset browser over the main area (its first
// section's header), the save dialog over the window (its name field's
// face), that field with the keyboard focus (its border turns white).
const std::string kBrowserShown = untilPixel(530, 34, 0xD7D7D7);
const std::string kDialogShown = untilPixel(350, 95, 0x4F3960);
const std::string kNameFieldFocused = untilPixel(350, 86, 0xFFFFFF);
// A pop-up menu (or submenu) shown since the last input began (the runs that
// wait for one turn tooltips off: a tooltip is a pop-up too). A menu takes a
// button's release as a choice only 0.25 s after it opened: a click on it
// comes 0.5 s after the wait.
const std::string kMenuShown = untilPrinted("Popup     shown");
const std::string kNoTooltips = "{\"Tooltips\": 0}";

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display";
        char folder[] = "/tmp/tlm-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        scratch = folder;
    }
    void TearDown() override
    {
        if (! scratch.empty())
            std::filesystem::remove_all(scratch);
    }

    // A file of this test's own, in a folder no other run shares.
    std::string file(const std::string& name) const { return scratch + "/" + name; }

    // A preference folder for the host's environment: the maker-wide and the
    // product's store.
    std::string preferences(const std::string& name, const std::string& makerWide, const std::string& product) const
    {
        const std::string config = file(name);
        mkdir(config.c_str(), 0700);
        mkdir((config + "/Tallowmere").c_str(), 0700);
        std::ofstream(config + "/Tallowmere/com.tallowmere.json") << makerWide << "\n";
        std::ofstream(config + "/Tallowmere/com.tallowmere.0029.json") << product << "\n";
        return config;
    }

    std::string scratch;
};
} // namespace

// The host ends on any X error that reaches its handler but the toolkit's
// missing window-manager atoms (as Xlib's default handler and the common
// toolkits' end theirs): usable OpenGL brings none.
TEST_F(EditorWindow, OpensAtItsRectangleFollowsTheHostScaleAndRunsTwice)
{
    const std::string png = file("window.png");
    // The picture waits for the window drawn at the new scale.
    const HostRun run = host("--x-errors strict --instances 2 --seconds 1 --scale-at 2@0.6" + untilPrinted("Size      window 1200x744")
                             + untilPixel(80, 400, kPanel) + untilPixel(1140, 580, kSidebar) + " --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Editor    rectangle 600x372"), std::string::npos) << run.output;
    for (int window : { 1, 2 })
        EXPECT_GT(paintedAfter(run.output, window), 0) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("left after closing"), std::string::npos) << run.output;
    EXPECT_EQ(glxErrors(run.output), "") << run.output;

    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    EXPECT_EQ(image.width, 1200);
    EXPECT_EQ(image.height, 744);
    // Base points (40, 200), (570, 290) and (597, 369) at scale 2.
    EXPECT_TRUE(near(image, 80, 400, kPanel));
    EXPECT_TRUE(near(image, 1140, 580, kSidebar));
    EXPECT_TRUE(near(image, 1194, 738, kBanner));
}

// Whenever a call that changes the host scale returns, the plug-in's own
// window (the one inside the host's) already has the size the plug-in then
// reports: raised, lowered, lowered and raised back within one idle call, and
// to a fractional scale. A window that took it only later, once the
// toolkit's queue was next sent, would show the top left of the picture at
// the new size meanwhile, cut off.
TEST_F(EditorWindow, ItsOwnWindowHasTheNewSizeWhenAHostScaleCallReturns)
{
    const HostRun run = host("--seconds 0.3" + untilPixel(40, 200, kPanel) + " --scale-at 2@0" + untilPrinted("Size      window 1200x744")
                             + " --scale-at 1@0 --scale-at 2@0" + untilPrinted("Size      window 1200x744") + " --scale-at 1.5@0"
                             + untilPrinted("Size      window 900x558") + " --scale-at 1@0" + untilPrinted("Size      window 600x372"));
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream in(run.output);
    int calls = 0;
    for (std::string line; std::getline(in, line);)
    {
        double scale = 0.0;
        int width = 0, height = 0, ownWidth = 0, ownHeight = 0;
        if (std::sscanf(line.c_str(), "Scale %lf: rectangle %dx%d, the plug-in's window %dx%d", &scale, &width, &height, &ownWidth,
                        &ownHeight)
            != 5)
            continue;
        ++calls;
        EXPECT_EQ(std::make_pair(ownWidth, ownHeight), std::make_pair(width, height)) << line;
    }
    EXPECT_EQ(calls, 5) << run.output;
}

// A host scale raised, and later lowered, each after the window has stood
// still for longer than the toolkit keeps the buffer it paints its own
// window with (3 s unused): the repaint that the resize brings makes that
// buffer anew, and as it does the toolkit puts its own record of the
// window's size back on the window. The plug-in's window keeps the new size
// all the same: raised, the whole picture shows at it, down to the bottom
// right corner; lowered, it does not stay larger than the host's window
// around it. Four seconds is a least stillness: a slower machine only
// makes it longer.
TEST_F(EditorWindow, ItsOwnWindowKeepsTheSizeOfAHostScaleAnnouncedAfterItStoodStill)
{
    const HostRun run = host("--seconds 0.3" + untilPixel(40, 200, kPanel) + " --scale-at 2@4" + untilPrinted("Size      window 1200x744")
                             + untilPixel(80, 400, kPanel) + untilPixel(1194, 738, kBanner) + " --scale-at 1@4"
                             + untilPrinted("Size      window 600x372") + untilPixel(40, 200, kPanel));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Window 1  600x372, the plug-in's window 600x372\n"), std::string::npos) << run.output;
}

// At scales whose window sizes with the pane closed and open round apart
// (a fractional host scale, an interface size such as 124 %), the pane
// closed, the window draws its picture: each run waits until the bottom
// banner shows, and a window that only ever showed its background fails.
TEST_F(EditorWindow, DrawsAtScalesWhoseSizesRoundApart)
{
    const auto banner = [](double scale) { return untilPixel(static_cast<int>(50 * scale), static_cast<int>(366 * scale), kBanner); };
    struct Case
    {
        std::string product;
        std::string run;
    };
    const Case cases[] = {
        { "{}", "--scale 1.25" + banner(1.25) + " --scale-at 1.75@0" + banner(1.75) + " --scale-at 2.25@0" + banner(2.25) },
        { "{\"UIScale\": 124}", banner(1.24) },
    };
    for (const Case& c : cases)
    {
        const std::string config = preferences("sizes", "{\"DarkMode\": 0}", c.product);
        const HostRun run = host("--seconds 0.3 --wait-limit 15 " + c.run, "XDG_CONFIG_HOME=" + config);
        EXPECT_EQ(run.status, 0) << c.run << "\n" << run.output;
    }
}

// A window larger than the screen (a large host scale on a small display):
// the host sees its first frame, pictures what the screen shows of it and
// ends, instead of waiting for ever for a picture X cannot give whole.
TEST_F(EditorWindow, LargerThanTheScreenIsPicturedWhereItShows)
{
    const std::string png = file("large.png");
    const HostRun run = host("--scale 4 --seconds 0.5" + untilPixel(160, 800, kPanel) + " --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Editor    rectangle 2400x1488"), std::string::npos) << run.output;
    EXPECT_GT(paintedAfter(run.output, 1), 0) << run.output;
    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    EXPECT_EQ(image.width, 2400);
    EXPECT_TRUE(near(image, 160, 800, kPanel));
}

TEST_F(EditorWindow, FollowsTheDarkPreference)
{
    const std::string config = preferences("dark", "{\"DarkMode\": 1}", "{}");
    const std::string png = file("dark.png");
    const HostRun run = host("--seconds 0.5" + untilPixel(570, 290, kDarkSidebar) + " --png " + png, "XDG_CONFIG_HOME=" + config);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GT(paintedAfter(run.output, 1), 0) << run.output;
    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_EQ(image.width, 600);
    EXPECT_TRUE(near(image, 40, 200, kDarkPanel));
    EXPECT_TRUE(near(image, 570, 290, kDarkSidebar));
}

TEST_F(EditorWindow, OpensAndClosesTwentyTimesWithoutLeakingGLObjects)
{
    const HostRun run = host("--open 20 --seconds 0.1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("opened 20 time(s)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("left after closing"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
}

namespace
{
// The host's lines; the pop-up lines only when asked for: a tooltip shown or
// hidden between a click's press and release puts its line inside the
// click's gesture.
std::vector<std::string> linesOf(const std::string& output, bool popups = false)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (popups || line.rfind("Popup ", 0) != 0)
            lines.push_back(line);
    return lines;
}

// The position of `wanted` at or after `from`, or -1.
int find(const std::vector<std::string>& lines, const std::string& wanted, int from)
{
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)] == wanted)
            return i;
    return -1;
}
} // namespace

// Clicks, a drag and keys through the X server, as a user gives them: each
// change reaches the host inside its gesture (begin, values, end), and Tab
// and Shift-Tab move the keyboard focus in the window's tab order. Each
// step waits for the host to report the one before; keys go to the window
// once the first click has given it the keyboard focus.
TEST_F(EditorWindow, ClicksDragsAndKeysChangeHostParametersInsideGestures)
{
    const HostRun run = host("--seconds 0.5"
                             " --click 140,296@0" + untilPrinted("Gesture   end 10") +       // "Momentary" of the Measurement Window toggle
                             " --drag 45,131,45,191@0" + untilPrinted("Gesture   end 1") +    // the Target LUFS thumb, 60 px down
                             " --key Tab@0 --type 1@0.1 --key Return@0.2"                      // Tab: Time Direction (the other targets are hidden)
                             + untilPrinted("Gesture   end 8") +
                             " --key shift+Tab@0 --type -20@0.1 --key Return@0.3"              // back to Target LUFS
                             + untilPrinted("Gesture   end 1") +
                             " --click 493,94@0" + untilPrinted("Gesture   end 9") +         // the Trim Gain thumb
                             " --type -6@0 --key Return@0.2" + untilPrinted("Gesture   end 9")); // typed
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = linesOf(run.output);

    const int toggle = find(lines, "Gesture   begin 10", 0);
    ASSERT_GE(toggle, 0) << run.output;
    EXPECT_EQ(lines[static_cast<size_t>(toggle) + 1], "Parameter 10 = 0.000000") << run.output;
    EXPECT_EQ(lines[static_cast<size_t>(toggle) + 2], "Gesture   end 10") << run.output;

    const int dragBegin = find(lines, "Gesture   begin 1", toggle);
    const int dragEnd = find(lines, "Gesture   end 1", dragBegin);
    ASSERT_GE(dragBegin, 0) << run.output;
    ASSERT_GE(dragEnd, dragBegin + 3) << "several values while dragging\n" << run.output;
    for (int i = dragBegin + 1; i < dragEnd; ++i)
        EXPECT_EQ(lines[static_cast<size_t>(i)].rfind("Parameter 1 = ", 0), 0u) << lines[static_cast<size_t>(i)];

    int tabbed = -1;
    for (int i = dragEnd; i < static_cast<int>(lines.size()) && tabbed < 0; ++i)
        if (lines[static_cast<size_t>(i)].rfind("Parameter 8 = ", 0) == 0)
            tabbed = i;
    EXPECT_GT(tabbed, dragEnd) << "the keys reached Time Direction after Tab\n" << run.output;

    const int typed = find(lines, "Parameter 1 = 0.583333", dragEnd);
    ASSERT_GT(typed, tabbed) << "Shift-Tab went back to Target LUFS, which took -20\n" << run.output;
    EXPECT_EQ(lines[static_cast<size_t>(typed) - 1], "Gesture   begin 1");
    EXPECT_EQ(lines[static_cast<size_t>(typed) + 1], "Gesture   end 1");

    const int trim = find(lines, "Parameter 9 = 0.583125", typed);
    ASSERT_GT(trim, typed) << "-6 dB typed into Trim Gain\n" << run.output;
    EXPECT_EQ(lines[static_cast<size_t>(trim) - 1], "Gesture   begin 9");
    EXPECT_EQ(lines[static_cast<size_t>(trim) + 1], "Gesture   end 9");
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
}

// With the pane open the display image, its multisampled framebuffer and
// the resolve are made and composited: the pane's background sits where the
// main layout's ends, and closing the window frees all of it.
TEST_F(EditorWindow, PaneOpenDrawsThroughTheDisplayImageAndLeaksNothing)
{
    const std::string config = preferences("pane", "{\"DarkMode\": 0}", "{\"AlwaysOpenAdvPane\": 1}");
    const std::string png = file("pane.png");
    const HostRun run = host("--open 3 --seconds 0.8" + untilPixel(700, 200, kPanel) + " --png " + png, "XDG_CONFIG_HOME=" + config);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Editor    rectangle 870x372"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("left after closing"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_EQ(image.width, 870);
    EXPECT_TRUE(near(image, 570, 290, kSidebar));
    EXPECT_TRUE(near(image, 700, 200, kPanel));
    EXPECT_TRUE(near(image, 700, 365, kBanner));
}

namespace
{
// One line of the host's frame report (--frames), in the order kept: a frame
// the window presented, or what the screen showed of it after an idle call.
struct ShownFrame
{
    bool screen = false;    ///< the host's picture of the screen, not a presented frame
    int number = 0;         ///< counted among the frames, or among the pictures of the screen
    int width = 0, height = 0;
    bool uniform = false;   ///< one colour throughout
    uint32_t colour = 0;    ///< that colour, 0xRRGGBB
    double differing = 0.0; ///< percent of its pixels unlike the picture its size settled on
};

std::vector<ShownFrame> shownFrames(const std::string& output)
{
    std::vector<ShownFrame> frames;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        ShownFrame frame;
        char label[8] = {};
        unsigned colour = 0;
        if (std::sscanf(line.c_str(), "%7s %d %dx%d one colour %x", label, &frame.number, &frame.width, &frame.height, &colour) == 5)
        {
            frame.uniform = true;
            frame.colour = colour;
        }
        else if (std::sscanf(line.c_str(), "%7s %d %dx%d %lf %% differ", label, &frame.number, &frame.width, &frame.height, &frame.differing)
                 != 5)
            continue;
        frame.screen = std::string(label) == "Screen";
        if (frame.screen || std::string(label) == "Frame")
            frames.push_back(frame);
    }
    return frames;
}

// The longest time in seconds between two blocks of the host's audio
// thread that the run printed ("Audio     blocks at most S s apart").
double longestAudioGap(const std::string& output)
{
    std::istringstream in(output);
    double gap = 0.0;
    for (std::string line; std::getline(in, line);)
        std::sscanf(line.c_str(), "Audio blocks at most %lf s apart", &gap);
    return gap;
}

// The longest a host call to the window may take: the window never waits
// for a frame, however slow.
constexpr double kLongestCall = 0.5;

// What is wrong with the host calls to the plug-in's window in a run given
// the inputs `run` ("" when nothing): each must return within
// `kLongestCall`, as the host timed it, and each must have been timed.
// Those are every host scale call the run announced ("--scale-at", each
// printed as "Scale ..., the call took S s") and the first window's longest
// idle call once it had shown its first frame ("Window 1  painted after
// ..., the longest idle call after that took S s"; the pane's opening and
// closing, a click's work, are made inside idle calls). A timing missing,
// or printed in other words, is wrong: a bound that read nothing would hold
// for any host.
std::string callsOverBound(const std::string& run, const std::string& output)
{
    int announced = 0;
    for (auto at = run.find("--scale-at "); at != std::string::npos; at = run.find("--scale-at ", at + 1))
        ++announced;
    std::ostringstream wrong;
    int scaleCalls = 0, idleTimings = 0;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        double took = 0.0;
        const auto scale = line.find(", the call took ");
        const auto idle = line.find("the longest idle call after that took ");
        if (line.rfind("Scale ", 0) == 0 && scale != std::string::npos
            && std::sscanf(line.c_str() + scale, ", the call took %lf s", &took) == 1)
            ++scaleCalls;
        else if (line.rfind("Window 1  painted after ", 0) == 0 && idle != std::string::npos
                 && std::sscanf(line.c_str() + idle, "the longest idle call after that took %lf s", &took) == 1)
            ++idleTimings;
        else
            continue;
        if (took > kLongestCall)
            wrong << "a host call waited: " << line << "\n";
    }
    if (scaleCalls != announced)
        wrong << scaleCalls << " scale call(s) timed of " << announced << " announced\n";
    if (idleTimings != 1)
        wrong << idleTimings << " timing(s) of the first window's idle calls, not one\n";
    return wrong.str();
}

// The themes' backgrounds.
constexpr uint32_t kWash = 0xF7F7F7, kDarkWash = 0x1A1A1A;

// A steady sine in the history's range: 1 kHz at -18 dBFS peak reads
// -18 LUFS, 5 dB above the default target. The host plays 3 s of it before
// the window opens, so both the momentary and the short-term window have
// filled when the history takes its first value, and the history spans its
// shortest time range: 2.5 s after the window opened, both curves lie flat
// across its whole width, and from then on they scroll into pictures the
// same as before.
const std::string kSteadySine = "--signal sine --level -18 --preroll 3 --set \"Time Range=2.5s\" ";
// Where the history shows the sine at scale 1: the gain scale's 5 units per
// dB above the target line (y 131 at -23 LUFS, the default 48 dB range).
constexpr int kSineY = 106;
// The short-term curve's fill, over the history's face (light, dark).
constexpr uint32_t kHistoryFill = 0xD2CAD9, kDarkHistoryFill = 0x524C58;

// A wait until the history at host scale `scale` is whole: its last column,
// just below the curves, shows the short-term curve's fill.
std::string untilHistoryWhole(double scale, bool dark)
{
    return untilPixel(static_cast<int>(433 * scale), static_cast<int>(110 * scale), dark ? kDarkHistoryFill : kHistoryFill);
}

// A rectangle of a picture's pixels, [left, right) x [top, bottom).
struct Box
{
    int left = 0, top = 0, right = 0, bottom = 0;

    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    size_t pixels() const { return static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top); }
};

// The loudness history and its histogram (sketch rows 1 and 2: x 90 to 448
// and y 0 to 272 in window units) in a picture of the window `height` pixels
// high: the window is 372 units high at every width, and the history keeps
// its place when the pane opens beside it.
Box historyBox(int height)
{
    const double scale = height / 372.0;
    return { static_cast<int>(90 * scale), 0, static_cast<int>(std::ceil(448 * scale)), static_cast<int>(std::ceil(272 * scale)) };
}

struct FramesCase
{
    std::string name;
    std::string makerWide;        ///< maker-wide preferences
    std::string product;          ///< the product's preferences
    std::string run;              ///< the host's inputs and waits
    uint32_t background;          ///< the theme's background
    std::vector<std::pair<int, int>> sizes; ///< the window's sizes, in the order it takes them
    /** The window only changes size at its scale: once it showed a
        picture, neither a frame nor the screen is the background alone. */
    bool keepsPicture = false;
    /** Each round goes to a size and back at once: the window may present
        no frame at the size between, and ends at the last. */
    bool thereAndBackAtOnce = false;
    /** `kSteadySine` plays (the run waits until the history is whole): the
        history is judged apart from the rest of each picture. */
    bool sine = true;
    /** The run's frames are slow: every host call to the window (the scale
        calls, the idle calls in which the pane opens and closes) returns
        within `kLongestCall` all the same. */
    bool callsBounded = false;

    friend void PrintTo(const FramesCase& c, std::ostream* out) { *out << c.name; }
};

class WindowFrames : public EditorWindow, public ::testing::WithParamInterface<FramesCase>
{
};

const std::string kPaneKeptOpen = "{\"AlwaysOpenAdvPane\": 1}";

// Percent of a picture's pixels that may differ from the known-good one: the
// meters move while quiet noise plays. While the sine plays, the history
// is judged apart: percent of its box's pixels that may differ from its
// whole picture (the last of the curves' rise from the floor may leave the
// far end a frame after the picture found whole: 0.1 % seen on a busy
// machine), well below what the two curves moved by a pixel across the
// history's width change (about 0.7 %).
constexpr double kDiffering = 2.0;
constexpr double kHistoryDiffering = 0.3;
// The history sinks when no value came for a quarter of a second. A busy
// machine that keeps the host's audio thread from running about that long
// pauses the signal, and the history rightly shows the pause: such a run
// cannot judge the history (the rest of its pictures it still judges).
constexpr double kAudioPauseShown = 0.2;
// A run whose audio paused is made again, this many times in all at most.
constexpr int kRunsForTheHistory = 3;

// A fault that shows in some runs only is tried this many times in a run:
// a change of size there and back, each from the whole picture it left.
constexpr int kRounds = 8;

// The host's inputs for `kRounds` changes: `there` (with its waits), then,
// but after the last, `back`.
std::string rounds(const std::string& there, const std::string& back)
{
    std::string run;
    for (int round = 1; round <= kRounds; ++round)
        run += there + (round < kRounds ? back : "");
    return run;
}

// The sizes the window takes in `rounds` such rounds, from `from`.
std::vector<std::pair<int, int>> sizesOfRounds(std::pair<int, int> from, std::pair<int, int> to, int rounds = kRounds)
{
    std::vector<std::pair<int, int>> sizes;
    for (int round = 0; round < rounds; ++round)
    {
        sizes.push_back(from);
        sizes.push_back(to);
    }
    return sizes;
}

// The sidebar's pane button, and its face while the pointer rests on it with
// the pane closed (light, dark).
const std::string kPaneButton = "569,248", kPaneButtonAt200 = "1138,496";
constexpr uint32_t kClosedPaneButton = 0x5E4573, kDarkClosedPaneButton = 0x382A43;

// A host scale lowered to 1 and raised back to 2 `gap` seconds later (0:
// within one idle call), in `kRounds` rounds, each waiting for the window
// at 2 again: `atTwo` is that wait.
std::string downAndBack(double gap, const std::string& atTwo)
{
    std::string run;
    for (int round = 0; round < kRounds; ++round)
        run += " --scale-at 1@0 --scale-at 2@" + std::to_string(gap) + atTwo;
    return run;
}

bool isBlack(uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0; }

// The size of the top-left part of `picture` that black leaves: the rows
// above the black ones that fill it to the bottom and, within those rows,
// the columns left of the black ones that fill them to the right.
std::pair<int, int> cornerInsideBlack(const PngImage& picture)
{
    const auto allBlack = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (! isBlack(picture.at(x, y)))
                    return false;
        return true;
    };
    int height = picture.height;
    while (height > 0 && allBlack(0, height - 1, picture.width, height))
        --height;
    int width = picture.width;
    while (width > 0 && allBlack(width - 1, 0, width, height))
        --width;
    return { width, height };
}

// A `width` x `height` picture of `fill` with the top-left `cornerWidth` x
// `cornerHeight` of `source` in its top-left corner.
PngImage withCornerOf(const PngImage& source, int cornerWidth, int cornerHeight, int width, int height, uint32_t fill)
{
    PngImage picture { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), fill) };
    for (int y = 0; y < cornerHeight; ++y)
        for (int x = 0; x < cornerWidth; ++x)
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = source.at(x, y);
    return picture;
}

// How many pixels of `picture` inside `box` (outside it, when not `inside`)
// are unlike `good` at the same place (unlike `background` right of a
// narrower `good`); the count stops within a row of reaching `enough`.
size_t unlike(const PngImage& picture, const PngImage& good, uint32_t background, const Box& box, bool inside, size_t enough)
{
    size_t differing = 0;
    const Box rows = inside ? box : Box { 0, 0, picture.width, picture.height };
    for (int y = rows.top; y < rows.bottom && differing < enough; ++y)
        for (int x = rows.left; x < rows.right; ++x)
            if (box.holds(x, y) == inside)
                differing += sameColour(picture.at(x, y), x < good.width ? good.at(x, y) : background) ? 0 : 1;
    return differing;
}

// What is wrong with a picture the window presented or the screen showed
// that is not of one colour ("" when nothing). It holds no black pixel
// (neither theme draws pure black: black is what X leaves where nothing was
// drawn), and but for `allowed` % of its pixels it is a whole known-good
// picture: one of its size, or, the window grown around the picture it kept
// (the pane opened), one of its height (the height follows the scale alone,
// the width the pane too) and a smaller width at its left with the theme's
// `background` beside it. A part of a larger picture is none of these. With
// `historyApart`, the history's box (`historyBox`) is left to
// `wrongHistoryIn`: the share counts the pixels outside it.
std::string wrongIn(const PngImage& picture, uint32_t background, const std::vector<const PngImage*>& goodPictures,
                    double allowed, bool historyApart = false)
{
    size_t black = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            black += isBlack(picture.at(x, y)) ? 1 : 0;
    if (black > 0)
        return std::to_string(black) + " black pixels";
    const Box apart = historyApart ? historyBox(picture.height) : Box {};
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) - apart.pixels();
    size_t nearest = pixels;
    for (const PngImage* known : goodPictures)
        if (known->height == picture.height && known->width <= picture.width)
            nearest = std::min(nearest, unlike(picture, *known, background, apart, false, nearest));
    const double percent = 100.0 * static_cast<double>(nearest) / static_cast<double>(pixels);
    if (percent <= allowed)
        return "";
    std::ostringstream what;
    what << std::fixed << std::setprecision(1) << percent << " % off the nearest whole known-good picture of its height";
    return what.str();
}

// What is wrong with the history's box in a picture ("" when nothing): but
// for `allowed` % of its pixels, it is the box of one of the pictures of
// its height whose history was whole (`wholeHistories`, at least one).
std::string wrongHistoryIn(const PngImage& picture, const std::vector<const PngImage*>& wholeHistories, double allowed)
{
    const Box box = historyBox(picture.height);
    size_t nearest = box.pixels();
    const PngImage* nearestWhole = nullptr;
    for (const PngImage* whole : wholeHistories)
        if (whole->height == picture.height)
            if (const size_t differing = unlike(picture, *whole, 0, box, true, nearest); differing < nearest || nearestWhole == nullptr)
                nearest = differing, nearestWhole = whole;
    const double percent = 100.0 * static_cast<double>(nearest) / static_cast<double>(box.pixels());
    if (percent <= allowed)
        return "";
    // Where it differs, for the reader.
    Box where { box.right, box.bottom, box.left, box.top };
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (! sameColour(picture.at(x, y), nearestWhole->at(x, y)))
                where = { std::min(where.left, x), std::min(where.top, y), std::max(where.right, x), std::max(where.bottom, y) };
    std::ostringstream what;
    what << std::fixed << std::setprecision(1) << "the history " << percent << " % off its whole picture, within x " << where.left
         << ".." << where.right << ", y " << where.top << ".." << where.bottom;
    return what.str();
}

// What keeps the history in a picture of the window from being whole while
// `kSteadySine` plays ("" when nothing): in every column of its width inside
// the panel's border, the row that stands out most from the history's empty
// top is the sine's (both curves lie flat there, none cut short), and the
// histogram's most saturated row lies within a band of it (its band is the
// fullest). Rows within one unit and a pixel of it count as the sine's.
std::string historyNotWhole(const PngImage& picture)
{
    const double scale = picture.height / 372.0;
    const auto at = [scale](double units) { return static_cast<int>(std::lround(units * scale)); };
    const auto channel = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
    // The row of `column` in which `measure` is largest, from the empty top down to the time axis.
    const auto mostIn = [&](int column, const auto& measure) {
        int row = 0, most = -1;
        for (int y = at(34); y < at(262); ++y)
            if (const int m = measure(picture.at(column, y)); m > most)
                most = m, row = y;
        return row;
    };
    const int sine = at(kSineY), near = 1 + static_cast<int>(std::ceil(scale));
    int off = 0, firstOff = 0, rowThere = 0;
    for (int x = at(95); x < at(434); ++x)
    {
        const uint32_t top = picture.at(x, at(34));
        const int row = mostIn(x, [&](uint32_t pixel) {
            int distance = 0;
            for (int shift = 0; shift < 24; shift += 8)
                distance += std::abs(channel(pixel, shift) - channel(top, shift));
            return distance;
        });
        if (std::abs(row - sine) > near && off++ == 0)
            firstOff = x, rowThere = row;
    }
    std::ostringstream what;
    if (off > 0)
        what << off << " of the history's columns without the curves at row " << sine << " (column " << firstOff << ": row "
             << rowThere << ")";
    else if (const int band = mostIn(at(441), [&](uint32_t pixel) {
                 const int r = channel(pixel, 16), g = channel(pixel, 8), b = channel(pixel, 0);
                 return std::max({ r, g, b }) - std::min({ r, g, b });
             });
             std::abs(band - sine) > at(10))
        what << "the histogram's fullest band at row " << band << ", not " << sine;
    return what.str();
}

// What is wrong with a picture the host took of the screen over its window
// that is not of one colour ("" when nothing). While a host scale change has
// reached the plug-in's window and not yet the host's, the host's black
// window surrounds the plug-in's: black rows fill the picture to the bottom
// below one of the heights the window takes at its `sizes`, and black
// columns fill the rows above them to the right. That top-left part is then
// the plug-in's window, and it is judged as a whole picture is: the theme's
// `background` alone, or what `wrong` finds right. Any other picture is
// judged whole, by `wrong`.
template <typename Judge>
std::string wrongOnScreen(const PngImage& capture, uint32_t background, const std::vector<std::pair<int, int>>& sizes, const Judge& wrong)
{
    const auto [width, height] = cornerInsideBlack(capture);
    const bool insideTheHosts = height < capture.height
                                && std::any_of(sizes.begin(), sizes.end(), [&](const auto& size) { return size.second == height; });
    if (! insideTheHosts)
        return wrong(capture);
    const PngImage plugIns = withCornerOf(capture, width, height, width, height, 0);
    if (std::all_of(plugIns.pixels.begin(), plugIns.pixels.end(), [&](uint32_t pixel) { return ((pixel ^ background) & 0xFFFFFFu) == 0; }))
        return "";
    const std::string what = wrong(plugIns);
    return what.empty() ? "" : "its top-left " + std::to_string(width) + "x" + std::to_string(height) + ": " + what;
}
// What is wrong with the pictures of one run of case `c` ("" when nothing):
// the frames and screen pictures the host's `output` lists, written into
// the folder `frames`. The history is judged with `judgeHistory` alone (a
// run whose audio did not pause); otherwise its box is left out of every
// picture, and the rest judged as in any run.
std::string wrongPictures(const FramesCase& c, const std::string& output, const std::string& frames, bool judgeHistory)
{
    const auto shown = shownFrames(output);

    // The file holding each picture: its own, or the last one of its kind
    // and size the host wrote (it writes a picture the same as that once).
    std::vector<std::string> files;
    std::map<std::tuple<bool, int, int>, std::string> lastWritten;
    for (const ShownFrame& frame : shown)
    {
        const std::string own = frames + (frame.screen ? "/screen-" : "/frame-") + std::to_string(frame.number) + ".png";
        std::string& last = lastWritten[{ frame.screen, frame.width, frame.height }];
        if (! frame.uniform && std::filesystem::exists(own))
            last = own;
        files.push_back(frame.uniform ? std::string() : last);
    }

    // The known-good pictures: of each size, the last frame of the first
    // stay there, and the last frame presented at that size that was found
    // whole (with noise playing, the nearest in time).
    std::map<std::pair<int, int>, PngImage> goodPictures, lastWhole;
    {
        std::map<std::pair<int, int>, std::string> good;
        std::set<std::pair<int, int>> left;
        std::pair<int, int> staying { 0, 0 };
        for (size_t i = 0; i < shown.size(); ++i)
        {
            const ShownFrame& frame = shown[i];
            if (frame.screen)
                continue;
            const std::pair<int, int> size { frame.width, frame.height };
            if (size != staying)
            {
                left.insert(staying);
                staying = size;
            }
            if (! frame.uniform && left.count(size) == 0)
                good[size] = files[i];
        }
        for (const auto& [size, path] : good)
            if (! readPng(path, goodPictures[size]))
                return "cannot read " + path + "\n";
    }

    std::ostringstream wrong, wrongScreens, blank;
    const auto report = [&](const ShownFrame& frame, const std::string& what) {
        (frame.screen ? wrongScreens : wrong) << " " << frame.number << " (" << frame.width << "x" << frame.height << ": " << what << ")";
    };
    // While the sine plays, the history's own known-good pictures: of each
    // height, the first frame presented at it whose history is whole. From
    // the first of them on, the history of every picture is judged against
    // the one of its height; a picture that comes before its height has one
    // waits for it, and is wrong when none comes.
    std::map<int, PngImage> wholeHistories;
    std::vector<std::pair<ShownFrame, PngImage>> waiting;
    std::string notWhole; // what kept the history of the last frame looked at from being whole
    const auto wrongHistory = [&](const PngImage& whole) {
        return wrongHistoryIn(whole, { &wholeHistories.at(whole.height) }, kHistoryDiffering);
    };
    size_t size = 0;
    std::vector<const ShownFrame*> presented, screens;
    bool pictureShown = false, plugInOnScreen = false;
    std::string loaded;
    PngImage picture;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const ShownFrame& frame = shown[i];
        if (! frame.screen)
        {
            presented.push_back(&frame);
            while (size < c.sizes.size() && std::make_pair(frame.width, frame.height) != c.sizes[size])
                ++size;
            if (size == c.sizes.size())
                return "frame " + std::to_string(frame.number) + " is " + std::to_string(frame.width) + "x" + std::to_string(frame.height)
                       + ", a size the window does not take then\n";
        }
        else if (presented.empty() || (! plugInOnScreen && frame.uniform && frame.colour == 0))
            continue; // the host's black window before the plug-in's first shows
        else
        {
            plugInOnScreen = true;
            screens.push_back(&frame);
        }
        if (c.keepsPicture && pictureShown && frame.uniform)
            blank << " " << (frame.screen ? "screen " : "frame ") << frame.number;
        pictureShown = pictureShown || ! frame.uniform;

        std::string what;
        if (frame.uniform)
            what = frame.colour == c.background ? "" : "one colour, not the background";
        else
        {
            if (files[i] != loaded && ! readPng(files[i], picture))
                return "cannot read " + files[i] + "\n";
            loaded = files[i];
            if (judgeHistory && ! frame.screen && wholeHistories.count(frame.height) == 0
                && (notWhole = historyNotWhole(picture)).empty())
            {
                wholeHistories[frame.height] = picture;
                for (auto at = waiting.begin(); at != waiting.end();)
                {
                    if (at->second.height != frame.height)
                    {
                        ++at;
                        continue;
                    }
                    if (const std::string late = wrongHistory(at->second); ! late.empty())
                        report(at->first, late);
                    at = waiting.erase(at);
                }
            }
            std::vector<const PngImage*> known;
            for (const auto* pictures : { &goodPictures, &lastWhole })
                for (const auto& [size, good] : *pictures)
                    known.push_back(&good);
            const auto judge = [&](const PngImage& whole) {
                std::string wrongThere = wrongIn(whole, c.background, known, kDiffering, c.sine);
                if (! wrongThere.empty() || wholeHistories.empty())
                    return wrongThere;
                if (wholeHistories.count(whole.height) == 0)
                {
                    waiting.emplace_back(frame, whole);
                    return wrongThere;
                }
                return wrongHistory(whole);
            };
            if (frame.screen)
                what = wrongOnScreen(picture, c.background, c.sizes, judge);
            else if ((what = judge(picture)).empty())
                lastWhole[{ frame.width, frame.height }] = picture;
        }
        if (! what.empty())
            report(frame, what);
    }
    std::ostringstream faults;
    if (judgeHistory && wholeHistories.empty())
        faults << "the history was never whole; in the last frame, " << notWhole << "\n";
    for (const auto& [frame, whole] : waiting)
    {
        const std::string why = historyNotWhole(whole);
        report(frame, "no frame of its height showed the history whole" + (why.empty() ? "" : "; here " + why));
    }
    if (presented.empty())
        return faults.str() + "no frame presented\n";
    if (! wrong.str().empty())
        faults << "frames neither the background nor a known-good picture:" << wrong.str() << "\n";
    const std::pair<int, int> last { presented.back()->width, presented.back()->height };
    if (c.thereAndBackAtOnce ? last != c.sizes.back() : size + 1 != c.sizes.size())
        faults << "the window ended at another size\n";
    if (presented.back()->uniform)
        faults << "the window never settled on a picture\n";
    if (! wrongScreens.str().empty())
        faults << "the screen showed neither the background nor a known-good picture:" << wrongScreens.str() << "\n";
    if (screens.empty() || screens.back()->uniform)
        faults << "the screen never showed the settled picture\n";
    if (! blank.str().empty())
        faults << "the picture went, the background alone showed:" << blank.str() << "\n";
    return faults.str();
}

// Makes the runs of case `c` and says what is wrong with them ("" when
// nothing). `makeRun` makes one, writing its pictures into the folder
// `frames` (made anew for each run). Every run's pictures are judged: a
// wrong one fails the case whatever the runs after it show. A run whose
// audio a busy machine paused leaves its history unjudged (the history
// rightly shows the pause) and is made again, up to `kRunsForTheHistory`
// runs in all; when every run paused, the history was judged in none, and
// that fails too. A run whose calls are bounded must have timed every call
// it bounds within the bound.
std::string wrongRuns(const FramesCase& c, const std::string& frames, const std::function<HostRun()>& makeRun)
{
    std::string pauses;
    for (int attempt = 1; attempt <= kRunsForTheHistory; ++attempt)
    {
        std::filesystem::remove_all(frames);
        mkdir(frames.c_str(), 0700);
        const HostRun run = makeRun();
        if (run.status != 0)
            return "run " + std::to_string(attempt) + ": the host ended with status " + std::to_string(run.status) + "\n"
                   + run.output;
        const double audioGap = longestAudioGap(run.output);
        const bool paused = c.sine && audioGap >= kAudioPauseShown;
        const std::string what = wrongPictures(c, run.output, frames, c.sine && ! paused)
                                 + (c.callsBounded ? callsOverBound(c.run, run.output) : "");
        if (! what.empty())
            return "run " + std::to_string(attempt) + (paused ? " (its audio paused)" : "") + ": " + what + run.output;
        if (! paused)
            return "";
        pauses += " " + std::to_string(audioGap);
        std::cout << "The host's audio paused for " << audioGap << " s: the history shows the pause; the run is made again\n";
    }
    return "the host's audio paused for" + pauses + " s in " + std::to_string(kRunsForTheHistory)
           + " runs: the history shows the pause, and could be judged in no run\n";
}
} // namespace

// No frame shows a wrong layout, and neither does the screen. From the
// window's very first frame, each one it presents (the host takes every
// buffer its GL context swaps) is either the theme's background alone or,
// but for a few of its pixels, a whole known-good picture of its size: the
// last frame of the window's first stay at that size, when the run had
// waited there for the state it shows (each run settles at every size it
// takes before it goes back and forth). So is every picture the host takes
// of the screen after each idle call, from the window's first frame on,
// whatever was presented before: the frames may be right while the screen
// is not (a frame for the old size swapped after the window grew, or a
// whole frame cut down by the host shrinking its own window around the
// plug-in's and growing it again). Both may also show a whole known-good
// picture at the same scale kept in place, the background where the window
// grew; never a part of a picture, a picture of another scale, nor black.
// While a host scale change has reached the plug-in's window and not yet
// the host's, the host's black window surrounds the plug-in's, below it at
// another scale's height and beside it: the part of the screen's picture
// above and left of that black is the plug-in's window, judged as a whole
// picture of the screen is (so a part of the larger picture in the plug-in's
// window still at the smaller size is wrong there too). The pictures of the
// screen not judged show the host's own window alone: black until the X
// server first shows the plug-in's (its first frame may come first).
// Opened at a host scale of 2 with the pane kept open (no artwork at scale
// 1, no captions of all pages at once), a host scale change while open (no
// old picture in a corner) and the pane opened by a click (no bare area
// where the pane comes). A host scale lowered right after the window's
// first whole picture at 2, with the pane closed and open, and lowered and
// raised back (within one idle call, and 20 ms apart; in both themes, with
// a sine and with noise): no frame drawn for the old scale reaches the
// window once that is smaller (its top left corner would show), nor one
// drawn for the smaller window once it is back, nor does the host's window,
// shrunk and grown again around the plug-in's, leave a part of the picture.
// The pane opened and closed by clicks at 100 % and 200 %: the picture
// stays on the screen while the window grows or narrows around it, never
// the background alone (as when the X server cleared the resized window)
// and no black beside it. A fault that shows in some runs only is tried in
// several rounds. Each run lasts until the window shows its last size's
// pane or history. Where noise is named, noise below the history's range
// moves the readouts and the trim meter's input level by a fraction of a
// percent of the pixels, far less than a part of a picture or one of
// another scale differs. Every other run plays a steady sine in the
// history's range, so the readouts hold still, and waits until the
// history is whole before it changes the window. The history's box is then
// judged apart from the rest of each picture, since the history scrolls:
// a history still growing draws new parts of its curves into every later
// picture, while flat curves across its whole width scroll into the same
// picture. Of each height, the first frame presented whose history is
// whole (both curves at the sine's row in every column, the histogram's
// band beside them) holds the history's known-good picture; from the first
// of those on, the history of every picture, presented or on the screen,
// is that of its height but for a few pixels, so a history missing, cut
// short, misplaced or drawn for another scale is wrong. A run whose audio a
// busy machine paused (the history rightly shows the pause) has every
// picture judged all the same, but for the history, and is made again: a
// wrong picture in any run fails the case, and so does a case whose every
// run paused.
TEST_P(WindowFrames, EachIsWholeOrTheThemeBackgroundAlone)
{
    const FramesCase& c = GetParam();
    const std::string config = preferences(c.name, c.makerWide, c.product);
    const std::string frames = file("frames");
    EXPECT_EQ(wrongRuns(c, frames,
                        [&] { return host((c.sine ? kSteadySine : "") + c.run + " --frames " + frames, "XDG_CONFIG_HOME=" + config); }),
              "");
}

// A host scale lowered right after the window's first picture at 2, while
// the history still grows, and in the rounds after the first once it is
// whole.
FramesCase loweredRightAfterItsFirstPicture()
{
    const std::string there = " --scale-at 1@0" + untilPrinted("Size      window 600x372") + untilPixel(40, 200, kPanel);
    const std::string back = " --scale-at 2@0" + untilPrinted("Size      window 1200x744") + untilPixel(80, 400, kPanel);
    return { "HostScaleLoweredRightAfterItsFirstPicture", "{\"DarkMode\": 0}", "{}",
             "--seconds 0.3 --scale 2" + untilPixel(80, 400, kPanel) + there + back + untilHistoryWhole(2, false) + rounds(there, back),
             kWash, sizesOfRounds({ 1200, 744 }, { 600, 372 }, kRounds + 1) };
}

// Every frame that puts a picture on the screen made a second slower by the
// host (each copy into the window waits that long), as on a machine busy
// enough: the host scale raised and lowered, then the pane opened and
// closed by clicks, each while such a frame is being drawn. No host call
// waits for it (the scale calls and the idle calls that open and close the
// pane return within the bound), and neither a frame nor the screen shows
// a picture drawn for another size.
FramesCase slowFrames()
{
    FramesCase c { "SlowFramesWhileTheScaleChangesAndThePaneOpens", "{\"DarkMode\": 0}", "{}",
                   "--slow-frames 1 --seconds 0.3" + untilHistoryWhole(1, false) + " --scale-at 2@0.3"
                       + untilPrinted("Size      window 1200x744") + untilHistoryWhole(2, false) + " --scale-at 1@0.3"
                       + untilPrinted("Size      window 600x372") + untilHistoryWhole(1, false) + " --click " + kPaneButton + "@0.3"
                       + untilPrinted("Size      window 870x372") + untilPixel(700, 200, kPanel) + " --click " + kPaneButton + "@0.3"
                       + untilPrinted("Size      window 600x372") + untilPixel(560, 240, kClosedPaneButton),
                   kWash, { { 600, 372 }, { 1200, 744 }, { 600, 372 }, { 870, 372 }, { 600, 372 } } };
    c.callsBounded = true;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, WindowFrames,
    ::testing::Values(
        FramesCase { "OpenedAtScale2WithThePaneDark", "{\"DarkMode\": 1}", kPaneKeptOpen,
                     "--seconds 0.3 --scale 2" + untilHistoryWhole(2, true) + untilPixel(1400, 400, kDarkPanel),
                     kDarkWash, { { 1740, 744 } } },
        FramesCase { "OpenedAtScale2WithThePaneLight", "{\"DarkMode\": 0}", kPaneKeptOpen,
                     "--seconds 0.3 --scale 2" + untilHistoryWhole(2, false) + untilPixel(1400, 400, kPanel), kWash,
                     { { 1740, 744 } } },
        FramesCase { "HostScaleChangedWhileOpen", "{\"DarkMode\": 1}", kPaneKeptOpen,
                     "--seconds 0.3" + untilHistoryWhole(1, true) + " --scale-at 2@0" + untilPrinted("Size      window 1740x744")
                         + untilHistoryWhole(2, true),
                     kDarkWash, { { 870, 372 }, { 1740, 744 } } },
        loweredRightAfterItsFirstPicture(),
        FramesCase { "HostScaleLoweredWithThePaneOpen", "{\"DarkMode\": 1}", kPaneKeptOpen,
                     "--seconds 0.3 --scale 2" + untilPixel(1400, 400, kDarkPanel) + untilHistoryWhole(2, true)
                         + rounds(" --scale-at 1.5@0" + untilPrinted("Size      window 1305x558") + untilPixel(1050, 300, kDarkPanel),
                                  " --scale-at 2@0" + untilPrinted("Size      window 1740x744") + untilPixel(1400, 400, kDarkPanel))
                         + untilHistoryWhole(1.5, true),
                     kDarkWash, sizesOfRounds({ 1740, 744 }, { 1305, 558 }) },
        FramesCase { "PaneOpenedByAClick", "{\"DarkMode\": 0}", "{}",
                     "--seconds 0.3" + untilHistoryWhole(1, false)
                         + rounds(" --click " + kPaneButton + "@0" + untilPrinted("Size      window 870x372") + untilPixel(700, 200, kPanel),
                                  " --click " + kPaneButton + "@0" + untilPrinted("Size      window 600x372")
                                      + untilPixel(560, 240, kClosedPaneButton)),
                     kWash, sizesOfRounds({ 600, 372 }, { 870, 372 }), true },
        FramesCase { "PaneOpenedByAClickAt200Dark", "{\"DarkMode\": 1}", "{}",
                     "--seconds 0.3 --scale 2" + untilHistoryWhole(2, true)
                         + rounds(" --click " + kPaneButtonAt200 + "@0" + untilPrinted("Size      window 1740x744")
                                      + untilPixel(1400, 400, kDarkPanel),
                                  " --click " + kPaneButtonAt200 + "@0" + untilPrinted("Size      window 1200x744")
                                      + untilPixel(1120, 480, kDarkClosedPaneButton)),
                     kDarkWash, sizesOfRounds({ 1200, 744 }, { 1740, 744 }), true },
        FramesCase { "HostScaleDownAndBackAtOnceWithThePaneDark", "{\"DarkMode\": 1}", kPaneKeptOpen,
                     "--seconds 0.3" + untilPixel(700, 200, kDarkPanel) + untilHistoryWhole(1, true) + " --scale-at 2@0"
                         + untilPrinted("Size      window 1740x744")
                         + untilPixel(1400, 400, kDarkPanel)
                         + downAndBack(0.016, untilPrinted("Size      window 1740x744") + untilPixel(1400, 400, kDarkPanel)),
                     kDarkWash, sizesOfRounds({ 870, 372 }, { 1740, 744 }, kRounds + 1), false, true },
        slowFrames()),
    [](const auto& info) { return info.param.name; });

// The host scale lowered and raised back within one idle call and 20 ms
// apart, in both themes, with the sine and with noise.
std::vector<FramesCase> downAndBackCases()
{
    std::vector<FramesCase> cases;
    for (const bool dark : { false, true })
        for (const bool noise : { false, true })
            for (const double gap : { 0.0, 0.02 })
            {
                const uint32_t panel = dark ? kDarkPanel : kPanel;
                const std::string atTwo = untilPrinted("Size      window 1200x744") + untilPixel(80, 400, panel);
                cases.push_back({ std::string(gap == 0.0 ? "InOneIdleCall" : "TwentyMsApart") + (dark ? "Dark" : "Light")
                                      + (noise ? "WithNoise" : "WithASine"),
                                  dark ? "{\"DarkMode\": 1}" : "{\"DarkMode\": 0}", "{}",
                                  (noise ? "--signal noise --level -60 " : "") + std::string("--seconds 0.3") + untilPixel(40, 200, panel)
                                      + (noise ? "" : untilHistoryWhole(1, dark)) + " --scale-at 2@0" + atTwo + downAndBack(gap, atTwo),
                                  dark ? kDarkWash : kWash, sizesOfRounds({ 600, 372 }, { 1200, 744 }, kRounds + 1), false, true,
                                  ! noise });
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(HostScaleDownAndBack, WindowFrames, ::testing::ValuesIn(downAndBackCases()),
                         [](const auto& info) { return info.param.name; });

// The judge of one picture of the screen, on small made-up pictures taken
// by a window that is 24x16 at one scale and 12x8 at the other: a
// known-good large picture (a gradient) and a known-good small one (the
// same gradient at half the scale, so that no part of the large picture is
// like it). Inside the host's black window the plug-in's window is judged as
// a whole picture is: the small picture, also with the background beside
// it, or the background alone is right; a part of the large picture, or a
// black pixel among the plug-in's, is wrong.
TEST(ScreenPicture, ThePlugInsWindowInsideTheHostsBlackIsJudgedAsAWholePicture)
{
    constexpr uint32_t kBlack = 0xFF000000u, kBackground = 0xFFF7F7F7u;
    const auto gradient = [](int width, int height, int step) {
        PngImage picture { width, height, {} };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.pixels.push_back(0xFF000080u | static_cast<uint32_t>(0x40 + 6 * step * x) << 16
                                         | static_cast<uint32_t>(0x40 + 8 * step * y) << 8);
        return picture;
    };
    const PngImage large = gradient(24, 16, 1), small = gradient(12, 8, 2);
    const std::vector<std::pair<int, int>> sizes { { 24, 16 }, { 12, 8 } };
    const auto insideBlack = [](const PngImage& part, int width, int height) { return withCornerOf(part, width, height, 24, 16, kBlack); };
    PngImage smallWithABlackPixel = small;
    smallWithABlackPixel.pixels[3 * 12 + 5] = kBlack;

    struct Case
    {
        const char* name;
        PngImage screen;
        bool right;
    };
    const Case cases[] = {
        { "the small picture", insideBlack(small, 12, 8), true },
        { "a part of the large picture at the small size", insideBlack(large, 12, 8), false },
        { "the background alone at the small size", insideBlack(withCornerOf(small, 0, 0, 12, 8, kBackground), 12, 8), true },
        { "the small picture with the background beside it", insideBlack(withCornerOf(small, 12, 8, 16, 8, kBackground), 16, 8), true },
        { "the large picture's top rows as wide as the host's window", insideBlack(large, 24, 8), false },
        { "the small picture with a black pixel", insideBlack(smallWithABlackPixel, 12, 8), false },
        { "the whole large picture", large, true },
    };
    for (const Case& c : cases)
    {
        const std::string what
            = wrongOnScreen(c.screen, kBackground, sizes, [&](const PngImage& whole) { return wrongIn(whole, kBackground, { &large, &small }, 2.0); });
        EXPECT_EQ(what.empty(), c.right) << c.name << ": " << what;
    }
}

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu, kCurve = 0xFF694D80u, kBand = 0xFFF1A839u;

// A made-up picture of the window while the sine plays, at `scale`: a white
// face with the history's curves as one line from x `from` to `to` around
// row `line`, and the histogram's band around row `band` (units).
PngImage madeUpWindow(double scale, double from, double to, double line, double band)
{
    const int width = static_cast<int>(600 * scale), height = static_cast<int>(372 * scale);
    PngImage picture { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), kWhite) };
    const auto paint = [&](double x0, double y0, double x1, double y1, uint32_t colour) {
        for (int y = static_cast<int>(y0 * scale); y < static_cast<int>(y1 * scale); ++y)
            for (int x = static_cast<int>(x0 * scale); x < static_cast<int>(x1 * scale); ++x)
                picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
    };
    paint(from, line - 1, to, line + 1, kCurve);
    paint(434, band - 3, 448, band + 3, kBand);
    return picture;
}
} // namespace

// The judge of the history while the sine plays, on made-up pictures of the
// window: a white face with both curves as one line at the sine's row across
// the history and the histogram's band beside it is whole at scales 1 and
// 2; a line cut short, one drawn for the other scale, or the band elsewhere
// is not. A picture whose history alone differs from a whole one is right
// to the judge of the rest; to the history's, it is right when a few pixels
// differ, and wrong when the curve moved by a pixel or was cut short.
TEST(HistoryPicture, IsWholeWithFlatCurvesAtTheSinesLoudnessAcrossItsWidth)
{
    struct Case
    {
        const char* name;
        PngImage picture;
        bool whole;
    };
    const Case cases[] = {
        { "at scale 1", madeUpWindow(1, 90, 434, kSineY, kSineY), true },
        { "at scale 2", madeUpWindow(2, 90, 434, kSineY, kSineY), true },
        { "cut short at half its width", madeUpWindow(1, 90, 262, kSineY, kSineY), false },
        { "drawn for scale 1 at scale 2", madeUpWindow(2, 45, 217, kSineY / 2.0, kSineY), false },
        { "with its band elsewhere", madeUpWindow(1, 90, 434, kSineY, 200), false },
    };
    for (const Case& c : cases)
    {
        const std::string what = historyNotWhole(c.picture);
        EXPECT_EQ(what.empty(), c.whole) << c.name << ": " << what;
    }

    const PngImage whole = cases[0].picture, cutShort = cases[2].picture;
    EXPECT_NE(wrongIn(cutShort, kWhite, { &whole }, 0.0), "") << "the pictures differ";
    EXPECT_EQ(wrongIn(cutShort, kWhite, { &whole }, 0.0, true), "") << "in the history alone";

    // Against the whole history of its scale, the history's judge lets a
    // few differing pixels pass (the far end of a curve a frame later) and
    // fails a curve moved by a pixel across the width, or cut short.
    for (const double scale : { 1.0, 2.0 })
    {
        const PngImage good = madeUpWindow(scale, 90, 434, kSineY, kSineY);
        PngImage fewPixels = good;
        for (int i = 0; i < 6; ++i)
            fewPixels.pixels[static_cast<size_t>((40 + i) * good.width + 200)] = kCurve;
        PngImage onePixelDown = good;
        for (int y = onePixelDown.height - 1; y > 0; --y)
            for (int x = static_cast<int>(90 * scale); x < static_cast<int>(434 * scale); ++x)
                onePixelDown.pixels[static_cast<size_t>(y * good.width + x)] = good.pixels[static_cast<size_t>((y - 1) * good.width + x)];
        struct Judged
        {
            const char* name;
            PngImage picture;
            bool right;
        };
        const Judged judged[] = { { "the same", good, true },
                                  { "six pixels apart", fewPixels, true },
                                  { "the curve a pixel lower", onePixelDown, false },
                                  { "the curve cut short", scale == 1.0 ? cutShort : madeUpWindow(scale, 90, 262, kSineY, kSineY), false } };
        for (const Judged& j : judged)
        {
            const std::string what = wrongHistoryIn(j.picture, { &good }, kHistoryDiffering);
            EXPECT_EQ(what.empty(), j.right) << j.name << " at scale " << scale << ": " << what;
        }
    }
}

// The judge of a case's runs, on made-up runs of a window that stays at
// 600x372 while the sine plays, each frame presented and then shown on the
// screen. A clean run passes. A wrong frame (black, as where nothing was
// drawn) fails the case in a run whose audio paused, though the run made after it
// is clean; a case whose every run paused fails, since none judged its
// history.
TEST(FramesRuns, EveryRunsPicturesAreJudgedAndOneRunMustJudgeTheHistory)
{
    char folder[] = "/tmp/tlm-e2e-runs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string frames = std::string(folder) + "/frames";
    const PngImage whole = madeUpWindow(1, 90, 434, kSineY, kSineY);
    struct Run
    {
        std::vector<const PngImage*> pictures; ///< null: a frame all black
        double audioGap;                       ///< the longest time between two audio blocks, s
    };
    const Run clean { { &whole, &whole }, 0.01 }, pausedClean { { &whole, &whole }, 0.5 }, pausedWrong { { &whole, nullptr, &whole }, 0.5 };
    struct Case
    {
        const char* name;
        std::vector<Run> runs;
        std::string fault; ///< in what the judge says ("" when it says nothing)
    };
    const Case cases[] = {
        { "a clean run", { clean }, "" },
        { "a wrong frame in a paused run, a clean run after it", { pausedWrong, clean },
          "run 1 (its audio paused): frames neither the background nor a known-good picture: 2 (600x372: one colour" },
        { "every run paused", { pausedClean, pausedClean, pausedClean }, "could be judged in no run" },
    };
    FramesCase c { "MadeUp", "{}", "{}", "", 0xF7F7F7, { { 600, 372 } } };
    for (const Case& each : cases)
    {
        size_t made = 0;
        const auto makeRun = [&] {
            HostRun run { 0, {} };
            const Run& next = each.runs.at(std::min(made++, each.runs.size() - 1));
            int number = 0;
            for (const PngImage* picture : next.pictures)
            {
                const std::string n = std::to_string(++number);
                const std::string shown = picture != nullptr ? " 600x372 0.0 % differ\n" : " 600x372 one colour 000000\n";
                run.output += "Frame     " + n + shown + "Screen    " + n + shown;
                if (picture != nullptr)
                    for (const char* kind : { "/frame-", "/screen-" })
                        writePng(frames + kind + n + ".png", *picture, true);
            }
            run.output += "Audio     blocks at most " + std::to_string(next.audioGap) + " s apart\n";
            return run;
        };
        const std::string what = wrongRuns(c, frames, makeRun);
        if (each.fault.empty())
            EXPECT_EQ(what, "") << each.name;
        else
            EXPECT_NE(what.find(each.fault), std::string::npos) << each.name << ": " << what;
    }
    std::filesystem::remove_all(folder);
}

// The bound on host calls, on made-up host output for a run that announces
// two host scales: it holds when both scale calls and the first window's
// idle calls were timed within it, and fails when a call took longer, and
// when a timing is missing or printed in other words.
TEST(HostCalls, TheBoundReadsEveryCallItBounds)
{
    const std::string run = "--seconds 0.3 --scale-at 2@0 --scale-at 1@0";
    const std::string scale2 = "Scale     2: rectangle 1200x744, the plug-in's window 1200x744, the call took 0.020 s\n";
    const std::string scale1 = "Scale     1: rectangle 600x372, the plug-in's window 600x372, the call took 0.010 s\n";
    const std::string idle = "Window 1  painted after 3 idle call(s), the longest idle call after that took 0.040 s\n";
    struct Case
    {
        const char* name;
        std::string output;
        bool holds;
    };
    const Case cases[] = {
        { "every call timed within the bound", scale2 + scale1 + idle, true },
        { "a scale call too long", scale2 + "Scale     1: rectangle 600x372, the plug-in's window 600x372, the call took 0.700 s\n" + idle,
          false },
        { "an idle call too long", scale2 + scale1 + "Window 1  painted after 3 idle call(s), the longest idle call after that took 0.9 s\n",
          false },
        { "a scale call not timed", scale2 + idle, false },
        { "the idle calls not timed", scale2 + scale1, false },
        { "the timings in other words", "Scale     2 took 0.02 s\nScale     1 took 0.01 s\nWindow 1  longest idle 0.04 s\n", false },
        { "nothing printed", "", false },
    };
    for (const Case& c : cases)
    {
        const std::string what = callsOverBound(run, c.output);
        EXPECT_EQ(what.empty(), c.holds) << c.name << ": " << what;
    }
}

// Every advanced page slides in over its own background: the options page
// shows its groups' panel left of the option rows and its switches, and the
// page selector and the banner keep their faces, in both themes and at
// 100 % and 200 % (the display image is then twice as wide).
TEST_F(EditorWindow, EachAdvancedPageShowsThePaneBackground)
{
    struct Case {
        const char* darkMode;
        int scale;
        uint32_t switchOn, panel, banner;
    };
    for (const Case& c : {Case{"0", 1, 0x694D80, kPanel, kBanner}, Case{"1", 2, 0x83609F, kDarkPanel, 0x2C2134}})
    {
        SCOPED_TRACE(std::string("dark ") + c.darkMode + ", scale " + std::to_string(c.scale));
        const std::string config = preferences(std::string("pages-") + c.darkMode, std::string("{\"DarkMode\": ") + c.darkMode + "}",
                                               "{\"AlwaysOpenAdvPane\": 1}");
        const std::string png = file(std::string("pages-") + c.darkMode + ".png");
        // The tab is clicked once the pane shows; the picture waits for the
        // options page's switch. The selector's face is looked at clear of
        // its border, which may still be easing its last pixels.
        const auto wait = [&](int x, int y, uint32_t rgb) { return untilPixel(x * c.scale, y * c.scale, rgb); };
        const HostRun run = host("--seconds 0.5 --scale " + std::to_string(c.scale) + wait(612, 334, c.panel) + " --click "
                                     + std::to_string(820 * c.scale) + "," + std::to_string(334 * c.scale) + "@0"
                                     + untilPrinted("Parameter 39 = 1") + wait(796, 166, c.switchOn) + " --png " + png,
                                 "XDG_CONFIG_HOME=" + config);
        ASSERT_EQ(run.status, 0) << run.output;
        PngImage image;
        ASSERT_TRUE(readPng(png, image));
        ASSERT_EQ(image.width, 870 * c.scale);
        EXPECT_TRUE(near(image, 620 * c.scale, 150 * c.scale, c.panel)) << "the options groups' panel\n" << run.output;
        EXPECT_TRUE(near(image, 796 * c.scale, 166 * c.scale, c.switchOn)) << "an option switch that is on";
        EXPECT_TRUE(near(image, 612 * c.scale, 334 * c.scale, c.panel));
        EXPECT_TRUE(near(image, 700 * c.scale, 365 * c.scale, c.banner));
    }
}

// The meter channel runs with the window open: noise played through the
// plug-in leaves a clean run, its records drain into the display's children
// and the meters move from frame to frame. With silence only the histories'
// time moves on, along their floor: far fewer pixels change.
TEST_F(EditorWindow, NoiseMovesTheMetersSilenceAlmostStandsStill)
{
    const HostRun noise = host("--seconds 1.5 --signal noise");
    ASSERT_EQ(noise.status, 0) << noise.output;
    EXPECT_EQ(noise.output.find("failed"), std::string::npos) << noise.output;
    const long moving = changedPixels(noise.output);
    EXPECT_GT(moving, 500) << noise.output;

    const HostRun silence = host("--seconds 1.5");
    ASSERT_EQ(silence.status, 0) << silence.output;
    const long still = changedPixels(silence.output);
    EXPECT_GE(still, 0) << silence.output;
    EXPECT_LT(still * 10, moving) << silence.output;
}

// Create New Preset over the window while noise plays: the display is not
// drawn beneath the dialog, so not one pixel changes. Each click waits for
// what it opens: the browser, then the dialog with its dimming.
TEST_F(EditorWindow, NoiseMovesNothingBehindADialog)
{
    const std::string png = file("dialog.png");
    const HostRun run = host("--seconds 1 --signal noise --click " + kPresetsButton + "@0" + kBrowserShown + " --click " + kSaveButton
                             + "@0" + kDialogShown + untilPixel(300, 240, kDialogDim) + " --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_TRUE(near(image, 300, 240, kDialogDim)) << "the dialog did not open\n" << run.output;
    EXPECT_EQ(changedPixels(run.output), 0) << run.output;
}

// The preset browser through the host's mouse: the toolbar's presets button
// opens it over the main area with the factory presets by section (the
// first open, the other two closed beneath it); a click on a preset row
// loads that preset into the host's parameters and marks the row; its close
// button shows the main area again.
TEST_F(EditorWindow, PresetBrowserOpensFromTheToolbarAndAClickedPresetReachesTheHost)
{
    const std::string png = file("presets.png");
    // The second preset of the first section ("ATSC A/85 -24 LUFS") sits at
    // y 90; the picture waits for its row to be marked.
    constexpr uint32_t kMarkedRow = 0xE1C2FA;
    const HostRun run = host("--seconds 0.5 --click " + kPresetsButton + "@0" + kBrowserShown + " --click 100,90@0"
                             + untilPixel(530, 90, kMarkedRow) + " --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Parameter 1 = 0.5 (was 0.520833)"), std::string::npos) << "target -23 to -24 LUFS\n" << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;

    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_EQ(image.width, 600);
    const int x = 530; // right of every text
    const uint32_t header = image.at(x, 34), row = image.at(x, 125), selected = image.at(x, 90);
    EXPECT_NE(header, row);
    EXPECT_NE(selected, row);
    EXPECT_TRUE(near(image, x, 166, header)) << "the second section's header";
    EXPECT_TRUE(near(image, x, 187, header)) << "the third section's header";
    EXPECT_TRUE(near(image, x, 60, row)) << "the preset loaded before is no longer marked";

    // The panel's close button (its band's right glyph) shows the main area.
    const HostRun closed = host("--seconds 0.5 --click " + kPresetsButton + "@0" + kBrowserShown + " --click 526,12@0"
                                + untilPixel(40, 200, kPanel) + " --png " + png);
    ASSERT_EQ(closed.status, 0) << closed.output;
    EXPECT_EQ(closed.output.find("Parameter "), std::string::npos) << closed.output;
    ASSERT_TRUE(readPng(png, image));
    EXPECT_TRUE(near(image, 40, 200, kPanel)) << "the main area again";
    EXPECT_TRUE(near(image, 570, 290, kSidebar));
}

namespace
{
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line at or after `from` that starts with `prefix`, or -1.
int findPrefix(const std::vector<std::string>& lines, const std::string& prefix, int from)
{
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)].rfind(prefix, 0) == 0)
            return i;
    return -1;
}

// How many pixels of the rectangle [x0, x1) x [y0, y1) differ between a and b.
int differing(const PngImage& a, const PngImage& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return n;
}

// The context menu of a right click at (300, 150), on the loudness history,
// opens below and right of the pointer (the window sits at the screen's
// origin); its rows are 20 px high. "Language" is at y 456, "Preferences" at
// 476; their submenus open at x 558 level with their row, and the
// preferences' "Dark Mode" row (y 516) opens Off, On and Auto at x 770. A
// submenu opens once the pointer rests on its row; each step waits for the
// menu it needs.
const std::string kOpenMenu = " --right-click 300,150@0" + kMenuShown;
const std::string kLanguageRow = "350,456", kSpanishRow = "600,476";
const std::string kPreferencesRow = "350,476", kDarkModeRow = "600,516";
const std::string kDarkOffRow = "797,516", kDarkOnRow = "797,536";
} // namespace

constexpr const char* kMomentary = "140,296"; // the Measurement Window toggle: 0.5 -> 0
constexpr const char* kShortTerm = "231,296"; // back to 0.5

// The pane button widens the window and draws the pane; undo and redo in
// the preset bar step the host's parameter back and forth.
TEST_F(EditorWindow, PaneUndoAndRedoFromTheToolbarReachTheHost)
{
    const std::string png = file("toolbar.png");
    const HostRun run = host("--seconds 0.5 --click 569,248@0" + untilPrinted("Size      window 870x372") + untilPixel(700, 200, kPanel)
                             + " --click " + kMomentary + "@0" + untilPrinted("Gesture   end 10") + " --click 17,335@0"
                             + untilPrinted("Parameter 10 = 0.500000") + " --click 42,335@0" + untilPrinted("Parameter 10 = 0.000000")
                             + " --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = linesOf(run.output);
    const int pane = find(lines, "Size      window 870x372 (asked by the plug-in)", 0);
    ASSERT_GE(pane, 0) << run.output;
    const int toggle = find(lines, "Gesture   begin 10", pane);
    ASSERT_GT(toggle, pane) << run.output;
    EXPECT_EQ(lines[static_cast<size_t>(toggle) + 1], "Parameter 10 = 0.000000") << run.output;
    const int undone = find(lines, "Parameter 10 = 0.500000", toggle + 2);
    ASSERT_GT(undone, toggle) << "undo\n" << run.output;
    EXPECT_GT(find(lines, "Parameter 10 = 0.000000", undone + 1), undone) << "redo\n" << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;

    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_EQ(image.width, 870);
    EXPECT_TRUE(near(image, 570, 290, kSidebar));
    EXPECT_TRUE(near(image, 700, 200, kPanel)) << "the pane";
}

// A/B in the preset bar: switching to B, which starts as a copy, changes
// nothing; a change made in B is undone by switching back to A. The slot in
// use shows white (at 488, 328 the A box: grey while B is in use).
TEST_F(EditorWindow, ABFromTheToolbarSwapsTheHostParameters)
{
    const HostRun run = host("--seconds 0.5 --click " + std::string(kMomentary) + "@0" + untilPrinted("Gesture   end 10")
                             + " --click 488,335@0" + untilPixel(488, 328, 0xD9D9D9) + " --click " + kShortTerm + "@0"
                             + untilPrinted("Gesture   end 10") + " --click 523,335@0" + untilPixel(488, 328, 0xFFFFFF)
                             + untilPrinted("Parameter 10 = 0.000000"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = linesOf(run.output);
    const int inA = find(lines, "Gesture   begin 10", 0);
    ASSERT_GE(inA, 0) << run.output;
    EXPECT_EQ(lines[static_cast<size_t>(inA) + 1], "Parameter 10 = 0.000000") << run.output;
    const int inB = find(lines, "Gesture   begin 10", inA + 1);
    ASSERT_GT(inB, inA) << run.output;
    EXPECT_EQ(findPrefix(lines, "Parameter 10 = ", inA + 2), inB + 1) << "switching to the new slot B changes nothing\n" << run.output;
    EXPECT_EQ(lines[static_cast<size_t>(inB) + 1], "Parameter 10 = 0.500000") << run.output;
    EXPECT_GT(find(lines, "Parameter 10 = 0.000000", inB + 2), inB) << "A held Momentary\n" << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
}

// A right click through the X server opens the context menu, and it stays
// open until a row is chosen: a left click on "Reset to Factory Default
// Value" of the Target LUFS menu puts the target back to -23 LUFS.
TEST_F(EditorWindow, RightClickOpensTheMenuAndTheChosenItemRuns)
{
    // The menu opens at the pointer; its third row (after the header and
    // "Show in Plugin Manual") is the reset, 55 px below the pointer.
    const std::string config = preferences("reset", kNoTooltips, "{}");
    const HostRun run = host("--seconds 0.5 --drag 45,131,45,191@0" + untilPrinted("Gesture   end 1") + " --right-click 45,131@0"
                                 + kMenuShown + " --click 100,186@0.5" + untilPrinted("Parameter 1 = 0.520833")
                                 + untilPrinted("Popup     hidden"),
                             "XDG_CONFIG_HOME=" + config);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = linesOf(run.output, true);
    const int dragged = find(lines, "Gesture   end 1", 0);
    ASSERT_GE(dragged, 0) << run.output;
    EXPECT_NE(lines[static_cast<size_t>(dragged) - 1], "Parameter 1 = 0.520833") << run.output;
    const int shown = findPrefix(lines, "Popup     shown", dragged);
    ASSERT_GT(shown, dragged) << "the right click opened the menu\n" << run.output;
    EXPECT_GT(find(lines, "Parameter 1 = 0.520833", shown), shown) << "the reset ran\n" << run.output;
    EXPECT_GT(find(lines, "Popup     hidden", shown), shown) << "the menu closed\n" << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
    // The only X errors are those the README names for a server without a
    // window manager: the framework's property reads by names the server
    // does not know, and its protocol setting by such a name for each
    // window it makes: the plug-in's, and the menu's, made twice.
    for (const std::string& line : lines)
    {
        if (line.rfind("X error", 0) == 0)
        {
            EXPECT_TRUE(line.rfind("X error   request 20, error 5 BadAtom ", 0) == 0
                        || line == "X error   request 18, error 5 BadAtom (invalid Atom parameter): 3 time(s)")
                << line;
        }
    }
}

// The settings submenus through the mouse: hovering "Language" opens the
// list and choosing "Español" relabels the window and stores the choice in
// the maker-wide preferences.
TEST_F(EditorWindow, LanguageChosenInTheSettingsSubmenuRelabelsTheWindow)
{
    const std::string config = preferences("language", kNoTooltips, "{}");
    const std::string makerWide = config + "/Tallowmere/com.tallowmere.json";
    const std::string png = file("spanish.png");
    // The picture waits for the banner's title in Spanish: a stroke of its
    // white letters where the English title leaves the banner plain.
    const HostRun run = host("--seconds 0.5" + kOpenMenu + " --move " + kLanguageRow + "@0" + kMenuShown + " --click " + kSpanishRow
                                 + "@0.5" + untilChanged(makerWide) + untilPixel(105, 360, 0xFFFFFF) + " --png " + png,
                             "XDG_CONFIG_HOME=" + config);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = linesOf(run.output, true);
    const int menu = findPrefix(lines, "Popup     shown", 0);
    ASSERT_GE(menu, 0) << run.output;
    EXPECT_GT(findPrefix(lines, "Popup     shown", menu + 1), menu) << "the language submenu\n" << run.output;
    EXPECT_NE(fileText(makerWide).find("\"Language\": \"Spanish\""), std::string::npos) << fileText(makerWide);

    const std::string englishPng = file("english.png");
    const HostRun english = host("--seconds 0.5" + untilPixel(570, 290, kSidebar) + " --png " + englishPng);
    ASSERT_EQ(english.status, 0) << english.output;
    PngImage spanish, plain;
    ASSERT_TRUE(readPng(png, spanish));
    ASSERT_TRUE(readPng(englishPng, plain));
    ASSERT_EQ(spanish.width, plain.width);
    EXPECT_GT(differing(spanish, plain, 10, 274, 80, 286), 20) << "the Target title";
    EXPECT_GT(differing(spanish, plain, 20, 352, 170, 370), 20) << "the banner's title";
    // The controls' own names relabel too, not only the background's captions.
    EXPECT_GT(differing(spanish, plain, 100, 288, 180, 304), 20) << "the measurement window's names";
    EXPECT_GT(differing(spanish, plain, 430, 278, 510, 296), 20) << "the Apply button";
    EXPECT_GT(differing(spanish, plain, 552, 193, 588, 208), 5) << "the master switch";
    EXPECT_EQ(differing(spanish, plain, 540, 0, 600, 60), 0) << "the logo";
}

// "Dark Mode" in the preferences submenu: On darkens the window's
// background and stores 1 in the maker-wide preferences; Off, chosen in the
// next opening, makes it light again and stores 0.
TEST_F(EditorWindow, DarkModeSwitchedOnAndOffInTheSettingsSubmenu)
{
    const std::string config = preferences("dark-menu", "{\"DarkMode\": 0, \"Tooltips\": 0}", "{}");
    const std::string png = file("dark-menu.png");
    const std::string makerWide = config + "/Tallowmere/com.tallowmere.json";
    const std::string toDarkMode = kOpenMenu + " --move " + kPreferencesRow + "@0" + kMenuShown + " --move " + kDarkModeRow + "@0"
                                   + kMenuShown + " --click ";
    const auto choose = [&](const std::string& row, uint32_t panel, uint32_t sidebar, const std::string& stored) {
        std::remove(png.c_str());
        const HostRun run = host("--seconds 0.5" + toDarkMode + row + "@0.5" + untilChanged(makerWide) + untilPixel(570, 290, sidebar)
                                     + " --png " + png,
                                 "XDG_CONFIG_HOME=" + config);
        ASSERT_EQ(run.status, 0) << run.output;
        PngImage image;
        ASSERT_TRUE(readPng(png, image));
        EXPECT_TRUE(near(image, 40, 200, panel)) << run.output;
        EXPECT_TRUE(near(image, 570, 290, sidebar));
        EXPECT_NE(fileText(makerWide).find("\"DarkMode\": " + stored), std::string::npos) << fileText(makerWide);
    };
    choose(kDarkOnRow, kDarkPanel, kDarkSidebar, "1");
    choose(kDarkOffRow, kPanel, kSidebar, "0");
}

// Saving a preset from the window: the browser's save button opens the save
// dialog, a click puts the caret in its name field, the typed name and
// Return save the current settings into the user preset file under the
// home folder. The file keeps the preset it had and gains the new one; the
// text it had before is kept beside it as ".bak", and no temporary file is
// left behind. Each step waits for the state it needs: the browser shown,
// the dialog shown, the field focused, the file written.
TEST_F(EditorWindow, PresetSavedFromTheWindowLandsInTheUserFile)
{
    const std::string home = file("home");
    const std::filesystem::path folder = std::filesystem::path(home) / "Music" / "Tallowmere";
    std::filesystem::create_directories(folder);
    const auto presets = folder / "TlmUserPresets.json";
    const std::string before = R"({"QV3W": {"sections": [{"section": "User", "presets": [)"
                               R"({"name": "Kept", "note": "", "url": "", "uuid": "11111111-2222-3333-4444-555555555555",)"
                               R"( "values": {"1": -18.0}}]}]}})"
                               "\n";
    std::ofstream(presets) << before;

    const HostRun run = host("--seconds 0.5 --click " + kPresetsButton + "@0" + kBrowserShown + " --click " + kSaveButton + "@0"
                                 + kDialogShown + " --click " + kNameField + "@0" + kNameFieldFocused
                                 + " --type \"night mix 2\"@0 --key Return@0.2" + untilChanged(presets.string()),
                             "HOME=" + home + " XDG_MUSIC_DIR=");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;

    std::ifstream in(presets);
    const auto document = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << "the user file is not JSON";
    std::vector<std::string> names;
    const nlohmann::json* saved = nullptr;
    for (const auto& section : document.at("QV3W").at("sections"))
        for (const auto& preset : section.at("presets"))
        {
            names.push_back(preset.at("name").get<std::string>());
            if (names.back() == "night mix 2")
                saved = &preset;
        }
    EXPECT_NE(std::find(names.begin(), names.end(), "Kept"), names.end()) << document.dump();
    ASSERT_NE(saved, nullptr) << document.dump() << "\n" << run.output;
    EXPECT_EQ(saved->at("uuid").get<std::string>().size(), 36u);
    EXPECT_EQ(saved->at("values").size(), 40u);
    EXPECT_EQ(saved->at("values").at("1").get<double>(), -23.0) << "the current Target LUFS";

    std::ifstream backup(folder / "TlmUserPresets.json.bak");
    std::stringstream kept;
    kept << backup.rdbuf();
    EXPECT_EQ(kept.str(), before) << "the text before the save";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A 1 kHz stereo sine at -23 dBFS peak reads -23 LUFS, the default target:
// through the host, in both themes, the three loudness readouts' swatches
// take the in-target colour, both history curves lie on the target line
// (y 131 at the default 48 dB range) and the loudness histogram's brightest
// band is there too. Five seconds of the signal play before the picture,
// which waits for the swatches.
TEST_F(EditorWindow, SineAtTheTargetReadsInTargetInBothThemes)
{
    constexpr uint32_t kInTarget = 0x58BE86;
    constexpr int kTargetY = 131;
    const auto channel = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
    const auto distance = [&](uint32_t a, uint32_t b) {
        int sum = 0;
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(channel(a, shift) - channel(b, shift));
        return sum;
    };
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        const std::string name = std::string("sine-") + (dark ? "dark" : "light");
        const std::string config = preferences(name, dark ? "{\"DarkMode\": 1}" : "{\"DarkMode\": 0}", "{}");
        const std::string png = file(name + ".png");
        const HostRun run = host("--seconds 5 --signal sine --level -23" + untilPixel(175, 287, kInTarget, 4.9)
                                     + untilPixel(267, 287, kInTarget) + untilPixel(358, 287, kInTarget) + " --png " + png,
                                 "XDG_CONFIG_HOME=" + config);
        ASSERT_EQ(run.status, 0) << run.output;
        PngImage image;
        ASSERT_TRUE(readPng(png, image));
        ASSERT_EQ(image.width, 600);

        for (const int x : { 175, 267, 358 })
            EXPECT_TRUE(near(image, x, 287, kInTarget, 3)) << "swatch " << x;

        // The curve is the row that stands out most from the graph's empty
        // top, early in the run (both curves) and late (the short-term one).
        for (const int x : { 200, 300 })
        {
            int row = 0, most = -1;
            for (int y = 40; y < 260; ++y)
                if (const int d = distance(image.at(x, y), image.at(x, 40)); d > most)
                    most = d, row = y;
            EXPECT_NEAR(row, kTargetY, 3) << "history at x " << x;
        }

        // The histogram's bands sit right of the graph; the most saturated
        // green is the fullest band.
        int band = 0, greenest = -1;
        for (int y = 20; y < 260; ++y)
        {
            const uint32_t c = image.at(440, y);
            if (const int g = channel(c, 8) - channel(c, 16); g > greenest)
                greenest = g, band = y;
        }
        EXPECT_GT(greenest, 40);
        EXPECT_NEAR(band, kTargetY, 8) << "histogram";
    }
}

// Without usable OpenGL (an X server without GLX, as a remote display or
// some VNC servers are; a driver that offers OpenGL 2.1 or 3.1 only;
// indirect GLX, as over a forwarded display; a driver that cannot be found)
// the window opens at its size and shows the theme's background with one
// line of text across its middle, painted without OpenGL: what it needs and
// what it found (the plug-in also writes that line to the host's error
// output). Nothing else shows, the plug-in goes on playing the host's
// audio, and the window closes and opens again. At a host scale of 2 the
// line is drawn at that scale. The host ends on any X error that reaches
// its handler (but the toolkit's missing window-manager atoms), as Xlib's
// default handler and the common toolkits' do: the window's check of what
// OpenGL there is, whose context request the server answers with an error
// where it cannot give the context, keeps that error to itself.
TEST_F(EditorWindow, WithoutUsableOpenGLItSaysWhyAndThePlugInRunsOn)
{
    XvfbServer withoutGLX;
    ASSERT_TRUE(withoutGLX.start({ "-extension", "GLX" })) << "no X server without GLX";
    const std::string noDrivers = file("no-drivers");
    ASSERT_EQ(mkdir(noDrivers.c_str(), 0700), 0);
    struct Case
    {
        const char* name;
        std::string environment;
        const char* found;
        bool dark;
        double scale;
    };
    const Case cases[] = {
        { "NoGLX", "DISPLAY=" + withoutGLX.display(), "the X server has no GLX", false, 1.0 },
        { "OpenGL21", "MESA_GL_VERSION_OVERRIDE=2.1", "OpenGL 2.1", true, 2.0 },
        { "OpenGL31", "MESA_GL_VERSION_OVERRIDE=3.1", "OpenGL 3.1", false, 2.0 },
        { "IndirectGLX", "LIBGL_ALWAYS_INDIRECT=1", "no OpenGL context could be made", true, 1.0 },
        { "NoDriver", "LIBGL_DRIVERS_PATH=" + noDrivers, "no OpenGL context could be made", false, 1.0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string config = preferences(c.name, c.dark ? "{\"DarkMode\": 1}" : "{\"DarkMode\": 0}", "{}");
        const std::string png = file(std::string(c.name) + ".png");
        const HostRun run = host("--x-errors strict --signal sine --level -18 --seconds 1 --open 2 --scale " + std::to_string(c.scale)
                                     + " --png " + png,
                                 "XDG_CONFIG_HOME=" + config + " " + c.environment);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("Quarvel window: needs OpenGL 3.2; found: ") + c.found), std::string::npos) << run.output;
        EXPECT_EQ(glxErrors(run.output), "") << run.output;
        int openings = 0, idles = 0, blocks = 0;
        const auto summary = run.output.find("Editor    opened ");
        ASSERT_NE(summary, std::string::npos) << run.output;
        ASSERT_EQ(std::sscanf(run.output.c_str() + summary, "Editor    opened %d time(s), %d idle calls, %d audio blocks", &openings, &idles,
                              &blocks),
                  3);
        EXPECT_EQ(openings, 2);
        EXPECT_GE(blocks, 150) << "two seconds of audio at 48 kHz in blocks of 512 frames";

        PngImage image;
        ASSERT_TRUE(readPng(png, image));
        ASSERT_EQ(std::make_pair(image.width, image.height),
                  std::make_pair(static_cast<int>(600 * c.scale), static_cast<int>(372 * c.scale)));
        EXPECT_TRUE(theLineAlone(image, c.dark ? kDarkWash : kWash, c.scale));
    }
}

// A frame that fails once the context proved usable (the host's OpenGL
// finds every framebuffer the window checks incomplete: its picture's, and,
// with the pane open, the display image's, which the window would make
// again every frame) ends the window's drawing as missing OpenGL does: the
// window shows what failed on its background, the plug-in plays on, and the
// window closes and opens again. The render thread hands what failed to the
// message thread once, and draws nothing more (the thread sanitizer's build
// runs this case).
TEST_F(EditorWindow, AFrameThatFailsAfterTheFirstSaysWhyAndThePlugInRunsOn)
{
    const std::string config = preferences("failing", "{\"DarkMode\": 0}", kPaneKeptOpen);
    const std::string png = file("failing.png");
    const HostRun run = host("--failing-framebuffers 1 --signal sine --level -18 --seconds 1 --open 2 --png " + png,
                             "XDG_CONFIG_HOME=" + config);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Quarvel window: needs OpenGL 3.2; found: OpenGL that cannot draw into a texture of 870 x 372 pixels"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("ThreadSanitizer"), std::string::npos) << run.output;
    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_EQ(std::make_pair(image.width, image.height), std::make_pair(870, 372));
    EXPECT_TRUE(theLineAlone(image, kWash, 1.0));
}
