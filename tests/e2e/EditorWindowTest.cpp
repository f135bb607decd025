// The plug-in's window as a Linux host shows it: our host opens it under X
// (Xvfb in CI), idles it at 60 Hz while audio runs, clicks into it and
// writes a PNG, which must show the test tree as its painters draw it,
// composited by the renderer. Opening and closing it many times must leak
// no GL object and crash nothing.
#include "PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
struct HostRun
{
    int status = -1;
    std::string output;
};

HostRun host(const std::string& arguments)
{
    HostRun run;
    const std::string command = std::string(TLM_VSTHOST) + " editor " + TLM_PLUGIN_SO + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    run.status = pclose(pipe);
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

TEST_F(EditorWindow, ShowsTheTestTreeCompositedByTheRenderer)
{
    const std::string png = ::testing::TempDir() + "tlm-editor-window.png";
    std::remove(png.c_str());
    // Generous times: on a loaded machine the context and first frames come late.
    const HostRun run = host("--seconds 5 --click 390,80@2.5 --png " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("left after closing"), std::string::npos) << run.output;

    PngImage image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_GE(image.width, 450);
    ASSERT_GE(image.height, 150);

    const uint32_t wash = 0xF7F7F7, theme = 0x694D80, white = 0xFFFFFF, disc = 0x2E8B57;
    const uint32_t blueOverWash = 0x7B7BFB; // clicked: blue at alpha 128/255 over the wash
    EXPECT_TRUE(near(image, 5, 5, wash));
    EXPECT_TRUE(near(image, 5, image.height - 5, wash));
    EXPECT_TRUE(near(image, 170, 120, theme));          // panel
    EXPECT_TRUE(near(image, 20, 20, theme));            // its top-left pixel, exactly placed
    EXPECT_TRUE(near(image, 19, 20, wash));
    EXPECT_TRUE(near(image, 60, 50, white));            // card inside the panel
    EXPECT_TRUE(near(image, 280, 70, disc));            // disc centre
    EXPECT_TRUE(near(image, 243, 33, wash));            // outside the disc, inside its box
    EXPECT_TRUE(near(image, 390, 80, blueOverWash));    // square through its render target
    EXPECT_TRUE(near(image, 340, 30, blueOverWash));
    EXPECT_TRUE(near(image, 339, 30, wash));
    EXPECT_TRUE(near(image, 440, 130, wash));
}

TEST_F(EditorWindow, OpensAndClosesTwentyTimesWithoutLeakingGLObjects)
{
    const HostRun run = host("--open 20 --seconds 0.1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("opened 20 time(s)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("left after closing"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("skipped"), std::string::npos) << run.output;
}
