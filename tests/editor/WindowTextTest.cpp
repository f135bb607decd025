// The real window on an X display (Xvfb with Mesa), read back as it draws:
// every text it draws on every advanced page, in every offered language and
// at 80 %, 100 % and 200 %, is set at least 8 pixels high at 100 % (and in
// proportion at the other sizes); and the very first frame shows the theme's
// background alone, not a window drawn in part.
#include "KRTAudioProcessorEditor.h"
#include "KRTWindowSize.h"

#include "include/core/SkTextSizeProbe.h"

#include <juce_opengl/juce_opengl.h>

#include "common/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

void ignoreXErrors(); // IgnoreXErrors.cpp

// Named, not anonymous: this file shares a unity build with the other window
// tests, which have helpers of the same names.
namespace WindowTextTests
{
constexpr float kTextFloor = 8.0f;   // pixels at 100 %
constexpr std::uint32_t kWash = 0xF7F7F7;  // the light theme's background

/** The smallest text size drawn since the last reset, in device pixels. */
std::atomic<float> smallestText { 1.0e9f };

void recordTextSize (float devicePixels)
{
    float seen = smallestText.load();
    while (devicePixels < seen && ! smallestText.compare_exchange_weak (seen, devicePixels))
    {
    }
}

/** What the first completed frame held, read back before it was shown. */
struct FirstFrame
{
    int width = 0, height = 0;          ///< pixels
    long offPixels = 0;                 ///< pixels more than 1 off the theme's background in any channel
    int firstOffX = -1, firstOffY = -1; ///< the first such pixel, from the top left
    std::uint32_t firstOff = 0;         ///< its colour, 0xRRGGBB
};

/** The real window, counting the frames it completes and, when asked,
    reading its whole first completed frame before that frame is shown. */
class ProbedWindow : public KRTAudioProcessorEditor
{
public:
    ProbedWindow (KRTAudioProcessor& processor, bool readFirstFrame)
        : KRTAudioProcessorEditor (processor), readFirst (readFirstFrame)
    {
    }

    ~ProbedWindow() override
    {
        // The render thread stops before this part of the window goes.
        setVisible (false);
        removeFromDesktop();
    }

    std::atomic<int> frames { 0 };
    std::atomic<bool> firstFrameRead { false };
    FirstFrame firstFrame; ///< written by the render thread before firstFrameRead

protected:
    void renderOpenGL() override
    {
        const bool first = getGPUState() != 2;
        KRTAudioProcessorEditor::renderOpenGL();
        if (readFirst && first && getGPUState() == 2)
        {
            using namespace juce::gl;
            GLint viewport[4] = {};
            glGetIntegerv (GL_VIEWPORT, viewport);
            FirstFrame f;
            f.width = viewport[2];
            f.height = viewport[3];
            std::vector<std::uint8_t> rgba ((size_t) f.width * (size_t) f.height * 4);
            glPixelStorei (GL_PACK_ALIGNMENT, 1);
            glReadPixels (viewport[0], viewport[1], f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            for (int row = 0; row < f.height; ++row)
                for (int x = 0; x < f.width; ++x)
                {
                    // Rows come bottom up.
                    const std::uint8_t* p = &rgba[((size_t) row * (size_t) f.width + (size_t) x) * 4];
                    const std::uint32_t rgb = (std::uint32_t) ((p[0] << 16) | (p[1] << 8) | p[2]);
                    bool off = false;
                    for (const int shift : { 16, 8, 0 })
                        off = off || std::abs ((int) ((rgb >> shift) & 0xFF) - (int) ((kWash >> shift) & 0xFF)) > 1;
                    if (! off)
                        continue;
                    const int y = f.height - 1 - row;
                    if (f.offPixels++ == 0 || y < f.firstOffY || (y == f.firstOffY && x < f.firstOffX))
                    {
                        f.firstOffX = x;
                        f.firstOffY = y;
                        f.firstOff = rgb;
                    }
                }
            firstFrame = f;
            firstFrameRead.store (true);
        }
        ++frames;
    }

private:
    const bool readFirst;
};

std::unique_ptr<ProbedWindow> openWindow (KRTAudioProcessor& processor, KRTLanguage::Language language, int percent,
                                          bool readFirstFrame = false)
{
    KRTUserPrefs prefs;
    prefs.setUIScale (percent);
    prefs.language.set (language);
    prefs.darkMode.set (KRTUserPrefs::DarkMode::Off);
    prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::On);
    auto window = std::make_unique<ProbedWindow> (processor, readFirstFrame);
    ignoreXErrors();
    window->addToDesktop (0);
    window->setVisible (true);
    return window;
}

/** Shows advanced page `page` and waits until it has settled and two more
    frames have been drawn: every component of the page has then painted. */
bool showPage (ProbedWindow& window, KRTAudioProcessor& processor, int page)
{
    processor.parameters.at (39)->setValueNotifyingHost ((float) page / 2.0f);
    if (! pumpUntil ([&] { return window.getPageTarget() == page && window.getPagePosition() == (float) page; }))
        return false;
    const int settled = window.frames.load();
    return pumpUntil ([&] { return window.frames.load() >= settled + 2; });
}

struct TextCase
{
    KRTLanguage::Language language;
    int percent;

    friend void PrintTo (const TextCase& c, std::ostream* out) { *out << KRTLanguage::code (c.language) << " at " << c.percent << " %"; }
};

class WindowText : public ::testing::TestWithParam<TextCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;

    void SetUp() override
    {
        ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
        previousProbe = SkTextSizeProbe::setHandler (recordTextSize);
    }

    void TearDown() override { SkTextSizeProbe::setHandler (previousProbe); }

    SkTextSizeProbe::Handler previousProbe = nullptr;
};
} // namespace WindowTextTests

using WindowTextTests::WindowText;
using WindowTextTests::TextCase;

TEST_P (WindowText, NothingIsSetSmallerThanTheFloorOnAnyPage)
{
    using namespace WindowTextTests;
    const TextCase c = GetParam();
    smallestText.store (1.0e9f);
    auto window = openWindow (processor, c.language, c.percent);
    ASSERT_TRUE (pumpUntil ([&] { return window->getGPUState() == 2; })) << "the window never drew";
    // The main area draws once; the pages each as they come into view.
    for (const int page : { 0, 1, 2 })
        ASSERT_TRUE (showPage (*window, processor, page)) << "page " << page << " never settled";
    const float smallest = smallestText.load() / ((float) c.percent / 100.0f);
    EXPECT_GE (smallest, kTextFloor - 0.05f) << "text set at " << smallest << " px at 100 %";
    window.reset();
    dispatchPending();
}

INSTANTIATE_TEST_SUITE_P (Languages, WindowText,
                          ::testing::Values (TextCase { KRTLanguage::English, 80 }, TextCase { KRTLanguage::English, 100 },
                                             TextCase { KRTLanguage::English, 200 }, TextCase { KRTLanguage::French, 80 },
                                             TextCase { KRTLanguage::French, 100 }, TextCase { KRTLanguage::French, 200 },
                                             TextCase { KRTLanguage::Japanese, 80 }, TextCase { KRTLanguage::Japanese, 100 },
                                             TextCase { KRTLanguage::Japanese, 200 }, TextCase { KRTLanguage::Spanish, 100 },
                                             TextCase { KRTLanguage::Portuguese, 100 }, TextCase { KRTLanguage::Italian, 100 },
                                             TextCase { KRTLanguage::Korean, 100 },
                                             TextCase { KRTLanguage::ChineseSimplified, 100 },
                                             TextCase { KRTLanguage::ChineseTraditional, 100 }),
                          [] (const auto& info) {
                              return juce::String (KRTLanguage::code (info.param.language)).removeCharacters ("-").toStdString()
                                     + std::to_string (info.param.percent);
                          });

// The first frame only proves the context and leaves all drawing to the
// next: every pixel of it, at the window's whole size, is the theme's
// background, at 100 % and 200 %.
TEST (WindowFirstFrame, ShowsTheThemeBackgroundAlone)
{
    using namespace WindowTextTests;
    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_FALSE (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) << "no display";
    KRTAudioProcessor processor;
    for (const int percent : { 100, 200 })
    {
        auto window = openWindow (processor, KRTLanguage::English, percent, true);
        ASSERT_TRUE (pumpUntil ([&] { return window->firstFrameRead.load(); })) << "the window never drew";
        const FirstFrame& f = window->firstFrame;
        const KRTWindowSize size = KRTWindowSize::compute (KRTWindowSize::scaleForPercent (1.0f, percent),
                                                           KRTWindowSize::openBaseWidth, 1.0f, false);
        EXPECT_NEAR (f.width, size.width, 1) << percent << " %";
        EXPECT_NEAR (f.height, size.height, 1) << percent << " %";
        EXPECT_EQ (f.offPixels, 0) << percent << " %: " << f.offPixels << " pixels are not the background, the first at "
                                   << f.firstOffX << "," << f.firstOffY << ": " << std::hex << f.firstOff;
        window.reset();
        dispatchPending();
    }
}
