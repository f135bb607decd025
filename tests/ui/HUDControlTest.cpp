// The head-up display: the product's empty description, and a small one with
// a restoring switch on "Left Trim" and a plain three-state cell on "Trim
// Gain"; clicks, parameter following, tooltips, bad raw values and the frame.
#include "ControlSupport.h"
#include "KRTHUDControl.h"
#include "TLM0029ParameterConversions.h"
#include "TextRaster.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr unsigned leftTrim = 24;

QZHud sampleHud()
{
    QZHud hud;
    hud.bounds = { 100, 50, 80, 30 };
    hud.cells.push_back ({ true, leftTrim, { 104, 54, 30, 22 }, { { 0.0f, "Flat" }, { 1.0f, "Lifted" } } });
    hud.cells.push_back ({ false, trimGain, { 140.7f, 54, 36.9f, 22 }, { { 0.0f, nullptr }, { 1.0f, "" }, { 2.0f, "Two \xE9" } } });
    hud.cells.push_back ({ false, leftTrim, { 150, 54, 10, 10 }, { { 0.0f, nullptr }, { 1.0f, nullptr } } });
    return hud;
}

/** What the panel asked for, as raw values. */
struct Heard : KRTSignals::Trackable
{
    void value (unsigned index, float n) { values.emplace_back (index, TLM0029PercentageToParameterFloatValue (index, n)); }
    std::vector<std::pair<unsigned, float>> values;
};

class HUDControlTest : public ::testing::Test
{
protected:
    static float normalised (unsigned index, float raw) { return TLM0029ParameterFloatValueToPercentage (index, raw); }
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

TEST_F (HUDControlTest, TheProductsEmptyDescriptionGivesAnEmptyPanel)
{
    KRTHUDControl hud (QZ_HUD);
    EXPECT_TRUE (hud.getButtons().empty());
    EXPECT_EQ (hud.getNumChildComponents(), 0);
    EXPECT_FALSE (hud.update (true));
    hud.setLanguage (KRTLanguage::Korean);
    hud.followParameter (leftTrim, 0.5f);
}

TEST_F (HUDControlTest, ButtonsSitInThePanelAndARestoringSwitchRemembersTheOtherValue)
{
    KRTHUDControl hud (sampleHud());
    Heard listener;
    auto& heard = listener.values;
    hud.valueChanged.connectWithArgs (&Heard::value, &listener, std::placeholders::_1, std::placeholders::_2);
    ASSERT_EQ (hud.getButtons().size(), 3u);
    EXPECT_EQ (hud.getButtons()[0]->getBounds(), juce::Rectangle<int> (4, 4, 30, 22));
    EXPECT_EQ (hud.getButtons()[1]->getBounds(), juce::Rectangle<int> (40, 4, 36, 22));
    EXPECT_EQ (hud.getButtons()[1]->stateCount, 3u);

    // Before any other value was seen, state 0 sets the first value.
    hud.buttonClicked (0, 0);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard.back().first, leftTrim);
    EXPECT_NEAR (heard.back().second, 0.0f, 1e-4f);

    hud.followParameter (leftTrim, normalised (leftTrim, 1.0f));
    EXPECT_EQ (hud.getButtons()[0]->getValue(), 1u);
    hud.followParameter (leftTrim, normalised (leftTrim, 0.25f));
    EXPECT_EQ (hud.getButtons()[0]->getValue(), 0u);
    EXPECT_NEAR (hud.getLastValues()[0], 0.25f, 1e-4f);
    // Only the first cell of a parameter follows it.
    EXPECT_EQ (hud.getButtons()[2]->getValue(), 0u);

    hud.buttonClicked (1, 0);
    EXPECT_NEAR (heard.back().second, 1.0f, 1e-4f);
    hud.buttonClicked (0, 0);
    EXPECT_NEAR (heard.back().second, 0.25f, 1e-4f); // restored, not 0

    // The second cell of the same parameter sets it too; unknown ids do nothing.
    hud.buttonClicked (1, 2);
    EXPECT_NEAR (heard.back().second, 1.0f, 1e-4f);
    const auto count = heard.size();
    hud.buttonClicked (0, 7);
    hud.buttonClicked (9, 1); // a state the cell does not have
    EXPECT_EQ (heard.size(), count);
}

TEST_F (HUDControlTest, APlainCellShowsTheTruncatedValueAndRefusesValuesWithoutAState)
{
    KRTHUDControl hud (sampleHud());
    const auto& button = *hud.getButtons()[1];
    hud.followParameter (trimGain, normalised (trimGain, 2.7f));
    EXPECT_EQ (button.getValue(), 2u);
    EXPECT_EQ (button.tipText, juce::String::fromUTF8 ("Trim Gain \xE2\x80\x94 Two \xC3\xA9"));

    // Negative, too large and not-a-number values leave the state as it is.
    for (float n : { normalised (trimGain, -1.0f), normalised (trimGain, 3.0f), std::numeric_limits<float>::quiet_NaN() })
    {
        hud.followParameter (trimGain, n);
        EXPECT_EQ (button.getValue(), 2u) << n;
    }
    hud.followParameter (trimGain, normalised (trimGain, 1.0f));
    EXPECT_EQ (button.tipText, "Trim Gain"); // an empty label
    hud.followParameter (trimGain, normalised (trimGain, 0.0f));
    EXPECT_EQ (button.tipText, "Trim Gain"); // a null label
}

TEST_F (HUDControlTest, ALanguageWithoutDrawingsLeavesTheButtonsEmpty)
{
    KRTHUDControl hud (sampleHud());
    hud.setLanguage (KRTLanguage::Korean);
    for (const auto& button : hud.getButtons())
    {
        const auto content = button->painter->content.load();
        ASSERT_NE (content, nullptr);
        ASSERT_TRUE (content->drawing.has_value());
        EXPECT_TRUE (content->drawing->empty());
    }
}

TEST_F (HUDControlTest, TheFrameIsAFaintFillWithASoftInnerEdgeInsideRoundedCorners)
{
    KRTHUDControl hud (sampleHud());
    hud.setSize (80, 30);
    hud.scaffold->lastSize = { 80, 30 };
    TextRaster raster (80, 30);
    hud.scaffold->painter.load()->skPaint (raster.canvas);
    EXPECT_NEAR (raster.alpha (40, 15), 0x0D, 1);      // the faint fill
    EXPECT_GT (raster.alpha (40, 0), raster.alpha (40, 15)); // the darker inner edge
    EXPECT_LT (raster.alpha (0, 0), raster.alpha (40, 0));   // the corner is cut
}
