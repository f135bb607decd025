// Palettes and the look-and-feel's themes: lookups, in-place changes, the
// worked colour values and the exact return from dark to light.
#include "ui/KRTLookAndFeelWrapper.h"

#include <gtest/gtest.h>

namespace
{
using Mode = KRTUserPrefs::DarkMode;

class LookAndFeelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

TEST (ColorPalette, SortsIdsAndReadsAbsentIdsAsTransparentBlack)
{
    // The palette is built from ids 30, 10, 20 out of order; getAllColors later returns them
    // sorted as 10, 20, 30. An id with no entry, such as 15, reads as ARGB 0, which is transparent
    // black.
    KRTColorPalette p ({ { 30, juce::Colour (0xFF000030) }, { 10, juce::Colour (0xFF000010) }, { 20, juce::Colour (0xFF000020) } });
    EXPECT_EQ (p.getColor (10).getARGB(), 0xFF000010u);
    EXPECT_EQ (p.getColor (30).getARGB(), 0xFF000030u);
    EXPECT_EQ (p.getColor (15).getARGB(), 0u);
    // setColor changes only entries that already exist: for the absent id 15 it returns false, and
    // contains confirms that no entry was added.
    EXPECT_FALSE (p.setColor (15, juce::Colour (0xFFFFFFFF)));
    EXPECT_FALSE (p.contains (15));
    EXPECT_TRUE (p.setColor (20, juce::Colour (0x80112233)));
    // Storing the colour that is already there returns false, so the return value reports whether
    // the stored colour actually changed.
    EXPECT_FALSE (p.setColor (20, juce::Colour (0x80112233)));
    const auto all = p.getAllColors();
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all[0].first, 10);
    EXPECT_EQ (all[1].second.getARGB(), 0x80112233u);
}

TEST_F (LookAndFeelTest, WorkedColourValues)
{
    const auto base = KRTLookAndFeel::getColorsForDarkMode ({});
    // Linear search over a colour list; an id that is missing yields 0, which no expected value
    // here equals.
    auto find = [] (const std::vector<KRTColorPalette::Entry>& list, int id) {
        for (const auto& e : list)
            if (e.first == id)
                return e.second.getARGB();
        return 0u;
    };
    EXPECT_EQ (find (base, 0x3000001), 0xFF694D80u);
    EXPECT_EQ (find (base, 0x3000002), 0xFF4F3960u);
    EXPECT_EQ (find (base, 0x1000205), 0xFF877099u); // brighter by 0.25
    // Id 0x3000007 has the same translucent value under Off and On. Id 0x300000b is near-black
    // under On and near-white under Auto, so at construction time Auto resolves to the light list.
    EXPECT_EQ (find (KRTLookAndFeel::getColorsForDarkMode (Mode::Off), 0x3000007), 0x8CD199FFu);
    EXPECT_EQ (find (KRTLookAndFeel::getColorsForDarkMode (Mode::On), 0x3000007), 0x8CD199FFu);
    EXPECT_EQ (find (KRTLookAndFeel::getColorsForDarkMode (Mode::On), 0x300000b), 0xFF1A1A1Au);
    EXPECT_EQ (find (KRTLookAndFeel::getColorsForDarkMode (Mode::Auto), 0x300000b), 0xFFF7F7F7u);
}

TEST_F (LookAndFeelTest, LightByDefaultDarkThenLightRestoresEveryColour)
{
    // Constructing the shared wrapper installs its look-and-feel as JUCE's default, which the next
    // line checks by address.
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    KRTLookAndFeel& lf = shared->lookAndFeel;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &lf);
    EXPECT_EQ (lf.getDarkMode(), Mode::Auto);

    // The light palette has 24 entries. This snapshot is the reference that the return to Off must
    // reproduce id by id.
    const auto light = lf.palette.getAllColors();
    ASSERT_EQ (light.size(), 24u);
    EXPECT_EQ (lf.palette.getColor (0x3000005).getARGB(), 0xD9000000u);

    // Switching On rewrites entries in place: 0x3000005 keeps alpha D9 but turns from black to
    // white. findColour also reports the dark popup background, so the palette and the colours
    // registered with JUCE change together.
    lf.setDarkMode (Mode::On);
    EXPECT_EQ (lf.palette.getColor (0x3000005).getARGB(), 0xD9FFFFFFu);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFF2A2A2Au);
    EXPECT_EQ (lf.palette.getColor (0x3000001).getARGB(), 0xFF694D80u); // base ids keep theirs

    // Off must restore exactly the values captured under the starting Auto mode.
    lf.setDarkMode (Mode::Off);
    const auto restored = lf.palette.getAllColors();
    ASSERT_EQ (restored.size(), light.size());
    // For each entry this compares the id order, the stored colour and what findColour reports; on
    // failure the hex id is streamed to name the entry.
    for (size_t i = 0; i < light.size(); ++i)
    {
        EXPECT_EQ (restored[i].first, light[i].first);
        EXPECT_EQ (restored[i].second.getARGB(), light[i].second.getARGB()) << std::hex << light[i].first;
        EXPECT_EQ (lf.findColour (light[i].first).getARGB(), light[i].second.getARGB());
    }
}
