// The plug-in's window as a Linux host shows it: our host opens it under X
// (Xvfb in CI) at the size effEditGetRect reports, idles it at 60 Hz while
// audio runs, announces host scales and follows the sizes the plug-in asks
// for, and writes a PNG. Opening and closing it many times must leak no GL
// object and crash nothing; two instances run side by side.
#include "PngFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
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

::testing::AssertionResult near(const PngImage& image, int x, int y, uint32_t expected, int tolerance = 2)
{
    const uint32_t actual = image.at(x, y);
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > tolerance)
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

// The first frame waits on wall time, not on idle calls: the GL context is
// made during the first idle call and the render thread then compiles its
// shaders and draws once (about 0.15 s on a software rasteriser: 10-13 calls
// at 60 Hz, up to 18 on a loaded 2-core machine).
constexpr int kFewIdleCalls = 25;
// Two windows share the framework's one render thread, and under load the
// first frame can come after the host's scale change at 0.6 s, whose resize
// the window then has to catch up with: up to 39 calls were seen.
constexpr int kFewIdleCallsForTwo = 45;
// Colours of the background drawings: a panel's face, the sidebar (plain at
// (570, 290), between its buttons), the banner.
constexpr uint32_t kPanel = 0xFFFFFF, kSidebar = 0x694D80, kBanner = 0x4F3960;
constexpr uint32_t kDarkPanel = 0x242226, kDarkSidebar = 0x3E2F4B;
// A panel's face behind the dimming of an open dialog.
constexpr uint32_t kDialogDim = 0x5C476C;
// The toolbar's presets button, and in the open browser its save button and
// then the save dialog's name field.
const std::string kPresetsButton = "267,335", kSaveButton = "12,12", kNameField = "350,95";

// A preference folder for the host's environment: the maker-wide and the
// product's store.
std::string preferences(const std::string& name, const std::string& makerWide, const std::string& product)
{
    const std::string config = ::testing::TempDir() + name;
    mkdir(config.c_str(), 0700);
    mkdir((config + "/Tallowmere").c_str(), 0700);
    std::ofstream(config + "/Tallowmere/com.tallowmere.json") << makerWide << "\n";
    std::ofstream(config + "/Tallowmere/com.tallowmere.0029.json") << product << "\n";
    return config;
}

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
    }
};
} // namespace

TEST_F(EditorWindow, OpensAtItsRectangleFollowsTheHostScaleAndRunsTwice)
{
    const std::string png = ::testing::TempDir() + "tlm-editor-window.png";
    std::remove(png.c_str());
    const HostRun run = host("--instances 2 --seconds 2.5 --scale-at 2@0.6 --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Editor    rectangle 600x372"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Size      window 1200x744"), std::string::npos) << run.output;
    for (int window : { 1, 2 })
    {
        EXPECT_GT(paintedAfter(run.output, window), 0) << run.output;
        EXPECT_LE(paintedAfter(run.output, window), kFewIdleCallsForTwo) << run.output;
    }
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("left after closing"), std::string::npos) << run.output;

    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    EXPECT_EQ(image.width, 1200);
    EXPECT_EQ(image.height, 744);
    // Base points (40, 200), (570, 290) and (597, 369) at scale 2.
    EXPECT_TRUE(near(image, 80, 400, kPanel));
    EXPECT_TRUE(near(image, 1140, 580, kSidebar));
    EXPECT_TRUE(near(image, 1194, 738, kBanner));
}

TEST_F(EditorWindow, FollowsTheDarkPreference)
{
    const std::string config = preferences("tlm-editor-dark", "{\"DarkMode\": 1}", "{}");
    const std::string png = ::testing::TempDir() + "tlm-editor-dark.png";
    std::remove(png.c_str());
    const HostRun run = host("--seconds 2 --png " + png, "XDG_CONFIG_HOME=" + config);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GT(paintedAfter(run.output, 1), 0) << run.output;
    EXPECT_LE(paintedAfter(run.output, 1), kFewIdleCalls) << run.output;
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
// and Shift-Tab move the keyboard focus in the window's tab order.
TEST_F(EditorWindow, ClicksDragsAndKeysChangeHostParametersInsideGestures)
{
    // The run goes on well after the last key: a loaded machine may handle
    // the events late, and they must arrive before the window closes.
    const HostRun run = host("--seconds 6.5"
                             " --click 140,296@1.0"           // "Momentary" of the Measurement Window toggle
                             " --drag 45,131,45,191@1.3"      // the Target LUFS thumb, 60 px down
                             " --key Tab@2.0 --type 1@2.2"    // Tab: Time Direction (the other targets are hidden)
                             " --key Return@2.3"
                             " --key shift+Tab@2.6 --type -20@2.8 --key Return@2.9" // back to Target LUFS
                             " --click 493,94@3.3 --type -6@3.6 --key Return@3.7"); // the Trim Gain thumb, typed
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
    const std::string config = preferences("tlm-editor-pane", "{\"DarkMode\": 0}", "{\"AlwaysOpenAdvPane\": 1}");
    const std::string png = ::testing::TempDir() + "tlm-editor-pane.png";
    std::remove(png.c_str());
    const HostRun run = host("--open 3 --seconds 0.8 --png " + png, "XDG_CONFIG_HOME=" + config);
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
        const std::string config = preferences(std::string("tlm-editor-pages-") + c.darkMode,
                                               std::string("{\"DarkMode\": ") + c.darkMode + "}", "{\"AlwaysOpenAdvPane\": 1}");
        const std::string png = ::testing::TempDir() + "tlm-editor-pages.png";
        std::remove(png.c_str());
        const auto at = [&](int x, int y) { return std::to_string(x * c.scale) + "," + std::to_string(y * c.scale); };
        // A loaded machine may open the window late: the tab is clicked
        // twice, which chooses the same page.
        const HostRun run = host("--seconds 3.5 --scale " + std::to_string(c.scale) + " --click " + at(820, 334) + "@1.2 --click " +
                                     at(820, 334) + "@2.2 --png " + png,
                                 "XDG_CONFIG_HOME=" + config);
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_NE(run.output.find("Parameter 39 = 1"), std::string::npos) << "the options tab was chosen\n" << run.output;
        PngImage image;
        ASSERT_TRUE(readPng(png, image));
        ASSERT_EQ(image.width, 870 * c.scale);
        EXPECT_TRUE(near(image, 620 * c.scale, 150 * c.scale, c.panel)) << "the options groups' panel";
        EXPECT_TRUE(near(image, 796 * c.scale, 166 * c.scale, c.switchOn)) << "an option switch that is on";
        EXPECT_TRUE(near(image, 604 * c.scale, 334 * c.scale, c.panel));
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
// drawn beneath the dialog, so not one pixel changes.
TEST_F(EditorWindow, NoiseMovesNothingBehindADialog)
{
    const std::string png = ::testing::TempDir() + "tlm-editor-dialog.png";
    std::remove(png.c_str());
    const HostRun run = host("--seconds 3.5 --signal noise --click " + kPresetsButton + "@0.5 --click " + kSaveButton + "@1.0 --png " + png);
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
    const std::string png = ::testing::TempDir() + "tlm-editor-presets.png";
    std::remove(png.c_str());
    // The second preset of the first section ("ATSC A/85 -24 LUFS") sits at y 90.
    // Each run goes on well after its last click: a loaded machine may handle
    // the clicks late, and the picture is taken when the run ends.
    const HostRun run = host("--seconds 3.5 --click " + kPresetsButton + "@0.5 --click 100,90@1.0 --png " + png);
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

    // The panel's close button (its band's right glyph); a second press on
    // the presets button could land inside the double-click time when the
    // first is delayed by a slow first frame.
    const HostRun closed = host("--seconds 3.5 --click " + kPresetsButton + "@0.5 --click 526,12@1.1 --png " + png);
    ASSERT_EQ(closed.status, 0) << closed.output;
    EXPECT_EQ(closed.output.find("Parameter "), std::string::npos) << closed.output;
    ASSERT_TRUE(readPng(png, image));
    EXPECT_TRUE(near(image, 40, 200, kPanel)) << "the main area again";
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
// preferences' "Dark Mode" row (y 516) opens Off, On and Auto at x 770.
// Each step leaves the menus time to open: a submenu opens only after the
// pointer has rested on its row, and a click that comes too soon after a menu
// appeared is ignored.
const std::string kOpenMenu = " --right-click 300,150@0.8";
const std::string kLanguageRow = "350,456", kSpanishRow = "600,476";
const std::string kPreferencesRow = "350,476", kDarkModeRow = "600,516";
const std::string kDarkOffRow = "797,516", kDarkOnRow = "797,536";
} // namespace

// The toolbar tests click 0.8 s apart: a loaded machine may handle a click late.
constexpr const char* kMomentary = "140,296"; // the Measurement Window toggle: 0.5 -> 0
constexpr const char* kShortTerm = "231,296"; // back to 0.5

// The pane button widens the window and draws the pane; undo and redo in
// the preset bar step the host's parameter back and forth.
TEST_F(EditorWindow, PaneUndoAndRedoFromTheToolbarReachTheHost)
{
    const std::string png = ::testing::TempDir() + "tlm-editor-toolbar.png";
    std::remove(png.c_str());
    // The pane opens first: its first frame comes after the window's resize
    // and new drawing surfaces, which on a loaded machine took over a second.
    // Pointer moves after the last click give the window more events to read,
    // so the click is not left waiting in the queue at the end of the run.
    const HostRun run = host("--seconds 4.5 --click 569,248@0.8 --click " + std::string(kMomentary)
                             + "@1.6 --click 17,335@2.4 --click 42,335@3.2 --move 300,60@3.6 --move 320,60@3.9 --png " + png);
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
// nothing; a change made in B is undone by switching back to A.
TEST_F(EditorWindow, ABFromTheToolbarSwapsTheHostParameters)
{
    const HostRun run = host("--seconds 4.5 --click " + std::string(kMomentary) + "@0.8 --click 488,335@1.6 --click "
                             + kShortTerm + "@2.4 --click 523,335@3.2");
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
    // "Show in Plugin Manual") is the reset, 55 px below the pointer. A
    // menu takes a button's release as a choice only 0.25 s after it opened,
    // and on a loaded machine the right click is handled late: the left
    // click comes 1.6 s later.
    const HostRun run = host("--seconds 5 --drag 45,131,45,191@0.8 --right-click 45,131@1.8 --click 100,186@3.4");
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
}

// The settings submenus through the mouse: hovering "Language" opens the
// list and choosing "Español" relabels the window and stores the choice in
// the maker-wide preferences.
TEST_F(EditorWindow, LanguageChosenInTheSettingsSubmenuRelabelsTheWindow)
{
    const std::string config = preferences("tlm-editor-language", "{}", "{}");
    const std::string png = ::testing::TempDir() + "tlm-editor-spanish.png";
    std::remove(png.c_str());
    const HostRun run = host("--seconds 3" + kOpenMenu + " --move " + kLanguageRow + "@1.2 --click " + kSpanishRow + "@2.0 --png " + png,
                             "XDG_CONFIG_HOME=" + config);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = linesOf(run.output, true);
    const int menu = findPrefix(lines, "Popup     shown", 0);
    ASSERT_GE(menu, 0) << run.output;
    EXPECT_GT(findPrefix(lines, "Popup     shown", menu + 1), menu) << "the language submenu\n" << run.output;
    EXPECT_NE(fileText(config + "/Tallowmere/com.tallowmere.json").find("\"Language\": \"Spanish\""), std::string::npos)
        << fileText(config + "/Tallowmere/com.tallowmere.json");

    const std::string englishPng = ::testing::TempDir() + "tlm-editor-english.png";
    const HostRun english = host("--seconds 1.5 --png " + englishPng);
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
    const std::string config = preferences("tlm-editor-dark-menu", "{\"DarkMode\": 0}", "{}");
    const std::string png = ::testing::TempDir() + "tlm-editor-dark-menu.png";
    const std::string makerWide = config + "/Tallowmere/com.tallowmere.json";
    const std::string toDarkMode = kOpenMenu + " --move " + kPreferencesRow + "@1.2 --move " + kDarkModeRow + "@1.8 --click ";
    const auto choose = [&](const std::string& row, uint32_t panel, uint32_t sidebar, const std::string& stored) {
        std::remove(png.c_str());
        const HostRun run = host("--seconds 3.5" + toDarkMode + row + "@2.6 --png " + png, "XDG_CONFIG_HOME=" + config);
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
// left behind.
TEST_F(EditorWindow, PresetSavedFromTheWindowLandsInTheUserFile)
{
    char home[] = "/tmp/tlm-e2e-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::filesystem::path folder = std::filesystem::path(home) / "Music" / "Tallowmere";
    std::filesystem::create_directories(folder);
    const auto file = folder / "TlmUserPresets.json";
    const std::string before = R"({"QV3W": {"sections": [{"section": "User", "presets": [)"
                               R"({"name": "Kept", "note": "", "url": "", "uuid": "11111111-2222-3333-4444-555555555555",)"
                               R"( "values": {"1": -18.0}}]}]}})"
                               "\n";
    std::ofstream(file) << before;

    const std::string png = ::testing::TempDir() + "tlm-editor-save.png";
    const HostRun run = host("--seconds 4.5 --click " + kPresetsButton + "@0.5 --click " + kSaveButton + "@1.0 --click "
                                 + kNameField + "@1.5 --type \"night mix 2\"@1.8 --key Return@2.6 --png " + png,
                             "HOME=" + std::string(home) + " XDG_MUSIC_DIR=");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;

    std::ifstream in(file);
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
    std::filesystem::remove_all(home);
}

// A 1 kHz stereo sine at -23 dBFS peak reads -23 LUFS, the default target:
// through the host, in both themes, the three loudness readouts' swatches
// take the in-target colour, both history curves lie on the target line
// (y 131 at the default 48 dB range) and the loudness histogram's brightest
// band is there too.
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
        const std::string name = std::string("tlm-editor-sine-") + (dark ? "dark" : "light");
        const std::string config = preferences(name, dark ? "{\"DarkMode\": 1}" : "{\"DarkMode\": 0}", "{}");
        const std::string png = ::testing::TempDir() + name + ".png";
        std::remove(png.c_str());
        const HostRun run = host("--seconds 5 --signal sine --level -23 --png " + png, "XDG_CONFIG_HOME=" + config);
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
