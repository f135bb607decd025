// The value texts the parameter controls draw themselves (slider thumbs,
// number boxes, the sketch controls' texts over the display) stand out from
// whatever the control draws under them, over the window's panel, in the
// light and the dark theme.
#include "ControlSupport.h"
#include "KRTNumberControl.h"
#include "KRTSketchControl.h"
#include "KRTSlider.h"
#include "TextRaster.h"
#include "display/KRTSketchPublic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

// Named, not anonymous: the test's fixture derives a class that a unity
// build puts beside other files' code.
namespace ControlContrastTests
{
// The panels the controls stand on (the drawing document's panel colour),
// light and dark.
constexpr SkColor kPanel[2] = { 0xFFFFFFFF, 0xFF242226 };
// Large text on a control: at least the contrast the readability guidance
// for user-interface text asks of it.
constexpr double kLeastContrast = 3.0;

double luminance (SkColor c)
{
    const auto linear = [] (unsigned channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (SkColorGetR (c)) + 0.7152 * linear (SkColorGetG (c)) + 0.0722 * linear (SkColorGetB (c));
}

double contrast (SkColor a, SkColor b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

struct Subject
{
    const char* name;
    int index;
    float raw;
    int width, height;
};

class ControlContrastTest : public ::testing::Test
{
protected:
    /** The control painted over the panel, with and without its value text. */
    std::pair<std::unique_ptr<TextRaster>, std::unique_ptr<TextRaster>> paint (KRTControl& c, const Subject& s, int dark)
    {
        c.setBounds (0, 0, s.width, s.height);
        c.setDisplayPrefs ({ KRTLanguage::English, dark, true });
        c.update (true);
        auto& record = c.getPainter()->data;
        const auto render = [&] {
            auto raster = std::make_unique<TextRaster> (s.width, s.height);
            raster->canvas->clear (kPanel[dark]);
            c.getPainter()->skPaint (raster->canvas);
            return raster;
        };
        auto withText = render();
        record.staged.textData = nullptr;
        record.performUpdate();
        return { std::move (withText), render() };
    }

    /** The text's typical contrast with what lies under it: the median over
        its ink, the pixels it covers at least half; 0 when it drew nothing.
        A pixel's change (its largest channel difference) against the text's
        full change, the one a tenth of its pixels reach, tells how much of
        it the text covers; its thin edges count for nothing, and neither
        does a single pixel that stands out. */
    static double textContrast (const TextRaster& withText, const TextRaster& without)
    {
        const auto change = [] (SkColor a, SkColor b) {
            const auto channel = [] (unsigned x, unsigned y) { return x > y ? x - y : y - x; };
            return std::max ({ channel (SkColorGetR (a), SkColorGetR (b)), channel (SkColorGetG (a), SkColorGetG (b)),
                               channel (SkColorGetB (a), SkColorGetB (b)) });
        };
        std::vector<unsigned> changes;
        for (std::size_t i = 0; i < withText.pixels.size(); ++i)
            if (withText.pixels[i] != without.pixels[i])
                changes.push_back (change (withText.pixels[i], without.pixels[i]));
        if (changes.empty())
            return 0.0;
        const auto tenth = changes.begin() + (std::ptrdiff_t) (changes.size() * 9 / 10);
        std::nth_element (changes.begin(), tenth, changes.end());
        const unsigned full = *tenth;
        std::vector<double> ink;
        for (std::size_t i = 0; i < withText.pixels.size(); ++i)
            if (withText.pixels[i] != without.pixels[i] && 2 * change (withText.pixels[i], without.pixels[i]) >= full)
                ink.push_back (contrast (withText.pixels[i], without.pixels[i]));
        const auto middle = ink.begin() + (std::ptrdiff_t) (ink.size() / 2);
        std::nth_element (ink.begin(), middle, ink.end());
        return *middle;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
    KRTSketchPublic sketchHost;
};
} // namespace ControlContrastTests

using ControlContrastTests::ControlContrastTest;
using ControlContrastTests::Subject;

TEST_F (ControlContrastTest, ValueTextsStandOutInBothThemes)
{
    using Make = std::function<std::unique_ptr<KRTControl> (const Subject&)>;
    const Make slider = [this] (const Subject& s) -> std::unique_ptr<KRTControl> {
        return std::make_unique<KRTSlider> (host.parameter (s.index), (unsigned) s.index, KRTSlider::Single, 50u);
    };
    const Make number = [this] (const Subject& s) -> std::unique_ptr<KRTControl> {
        return std::make_unique<KRTNumberControl> (host.parameter (s.index), (unsigned) s.index);
    };
    const Make sketch = [this] (const Subject& s) -> std::unique_ptr<KRTControl> {
        // The editor gives these no rectangle (the display draws their
        // values); one is given here to see what the control would draw.
        auto c = std::make_unique<KRTSketchControl> (host.parameter (s.index), (unsigned) s.index, &sketchHost);
        auto& painter = c->getSketchPainter();
        painter.drawRect.staged = { 10, 10, 100, 40 };
        painter.drawRect.performUpdate();
        return c;
    };
    const std::vector<std::pair<Subject, Make>> subjects {
        { { "target", 1, -23.0f, 90, 272 }, slider },        { { "trim", 9, 6.0f, 90, 272 }, slider },
        { { "left trim", 24, -3.5f, 102, 59 }, number },     { { "glide", 37, 150.0f, 90, 42 }, number },
        { { "gain range", 6, 1.0f, 120, 60 }, sketch },      { { "balance range", 29, 1.0f, 120, 60 }, sketch },
    };
    for (const auto& [subject, make] : subjects)
        for (const int dark : { 0, 1 })
        {
            host.setRaw (subject.index, subject.raw);
            auto control = make (subject);
            const auto [withText, without] = paint (*control, subject, dark);
            EXPECT_GE (textContrast (*withText, *without), ControlContrastTests::kLeastContrast) << subject.name << (dark ? ", dark" : ", light");
        }
}

// The measure above is the text's typical contrast: the same value text
// drawn a third of the way from the panel to its colour (its glyphs as they
// are, faint) falls short, also with one pixel of it at full strength, which
// alone stands out enough.
TEST_F (ControlContrastTest, AFaintValueTextFallsShortThoughOnePixelStandsOut)
{
    const Subject subject { "target", 1, -23.0f, 90, 272 };
    host.setRaw (subject.index, subject.raw);
    KRTSlider slider (host.parameter (subject.index), (unsigned) subject.index, KRTSlider::Single, 50u);
    const auto [withText, without] = paint (slider, subject, 0);
    ASSERT_GE (textContrast (*withText, *without), ControlContrastTests::kLeastContrast);

    TextRaster faint (subject.width, subject.height);
    std::size_t strongest = 0;
    double strongestContrast = 0.0;
    for (std::size_t i = 0; i < faint.pixels.size(); ++i)
    {
        const SkColor under = without->pixels[i], text = withText->pixels[i];
        const auto third = [] (unsigned from, unsigned to) { return (unsigned) std::lround (from + ((double) to - from) / 3.0); };
        faint.pixels[i] = SkColorSetARGB (0xFF, third (SkColorGetR (under), SkColorGetR (text)), third (SkColorGetG (under), SkColorGetG (text)),
                                         third (SkColorGetB (under), SkColorGetB (text)));
        if (const double c = ControlContrastTests::contrast (text, under); c > strongestContrast)
        {
            strongestContrast = c;
            strongest = i;
        }
    }
    EXPECT_LT (textContrast (faint, *without), ControlContrastTests::kLeastContrast);
    faint.pixels[strongest] = withText->pixels[strongest];
    ASSERT_GE (strongestContrast, ControlContrastTests::kLeastContrast);
    EXPECT_LT (textContrast (faint, *without), ControlContrastTests::kLeastContrast);
}
