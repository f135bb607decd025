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

#include <cmath>
#include <functional>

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

    /** The strongest contrast between a pixel the text changed and what
        lies under it there; 0 when the text drew nothing. */
    static double textContrast (const TextRaster& withText, const TextRaster& without)
    {
        double best = 0.0;
        for (std::size_t i = 0; i < withText.pixels.size(); ++i)
            if (withText.pixels[i] != without.pixels[i])
                best = std::max (best, contrast (withText.pixels[i], without.pixels[i]));
        return best;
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
