// The toolbars in the window: where the window puts them, the advanced
// banner following the pane, the advanced button showing the pane's state
// and the zoom buttons following every size the window takes.
#include "KRTAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
class EditorToolbars : public ::testing::Test
{
protected:
    // Declared before the processor, so it is constructed first and destroyed last, around the
    // processor and every editor a test makes.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;

    // Runs before each test body builds its window, so each test starts at a 100 % scale with the
    // advanced pane not set to always open.
    void SetUp() override
    {
        KRTUserPrefs prefs;
        prefs.setUIScale (100);
        prefs.alwaysOpenAdvPane.set (KRTUserPrefs::AlwaysOpenAdvPane::Off);
    }

    /** The first component of type T in the window's content. */
    template <typename T>
    static T* find (juce::Component& root, std::function<bool (T&)> wanted = [] (T&) { return true; })
    {
        // Searches depth first: a child is tested before its own children, and a child's whole
        // subtree before its later siblings; the result is nullptr when nothing matches, including
        // for a root with no children.
        for (auto* child : root.getChildren())
        {
            if (auto* found = dynamic_cast<T*> (child); found != nullptr && wanted (*found))
                return found;
            if (auto* deeper = find<T> (*child, wanted))
                return deeper;
        }
        return nullptr;
    }

    static KRTBannerToolbar& banner (juce::Component& editor, QZTaskButtonSection section)
    {
        // Several banners exist, so the predicate picks the one whose section field matches the
        // requested section.
        auto* found = find<KRTBannerToolbar> (editor, [section] (KRTBannerToolbar& b) { return b.section == section; });
        EXPECT_NE (found, nullptr);
        return *found;
    }
};
} // namespace

TEST_F (EditorToolbars, PlacedOnTheirTableRectangles)
{
    KRTAudioProcessorEditor editor (processor);
    auto* presetBar = find<KRTMainToolbar> (editor);
    auto* strip = find<KRTTaskButtons> (editor);
    ASSERT_NE (presetBar, nullptr);
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (presetBar->getBounds(), QZ_PresetBar.toNearestInt());
    EXPECT_EQ (banner (editor, QZSectionMainBanner).getBounds(), QZ_MainBanner.toNearestInt());
    // The strip's right edge is 538 + 62 = 600, the window's width at 100 %.
    EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (538, 0, 62, 372));
    EXPECT_TRUE (presetBar->isVisible());
    // Both toolbars share a parent, so they sit in the same container.
    EXPECT_EQ (presetBar->getParentComponent(), strip->getParentComponent());
    EXPECT_EQ (presetBar->getPresetName(), processor.presetController->GetPresetNameForUUID (processor.presetController->GetCurrentPresetUUID()).get());
}

TEST_F (EditorToolbars, AdvancedBannerAndButtonFollowThePane)
{
    KRTAudioProcessorEditor editor (processor);
    auto& advanced = banner (editor, QZSectionAdvBanner);
    auto& button = *find<KRTTaskButtons> (editor)->getButton (QZTaskAdvancedPane);
    // With the pane closed the advanced banner sits at x 330 and the button's value is 0.
    EXPECT_EQ (advanced.getPosition(), juce::Point<int> (330, 350));
    EXPECT_EQ (button.getValue(), 0u);

    // A click opens the pane through the toolbar actions.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                              juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &button, &button, juce::Time(), {},
                              juce::Time(), 1, false);
    button.mouseDown (e);
    EXPECT_TRUE (editor.isAdvancedPaneOpen());
    EXPECT_EQ (button.getValue(), 1u);
    // Opening the pane moves the banner to x 600, the window's 100 % width, and sets the button's
    // value to 1.
    EXPECT_EQ (advanced.getPosition(), juce::Point<int> (600, 350));
    EXPECT_EQ (advanced.getButton (QZTaskShrink)->getBounds(), juce::Rectangle<int> (226, 0, 20, 22));

    // Opening or closing directly, without a click, also updates the button's value and the
    // banner's position.
    editor.setAdvancedPaneOpen (false, true);
    EXPECT_EQ (button.getValue(), 0u);
    EXPECT_EQ (advanced.getPosition(), juce::Point<int> (330, 350));
    editor.setAdvancedPaneOpen (true, true);
    EXPECT_EQ (button.getValue(), 1u);
}

TEST_F (EditorToolbars, ZoomButtonsFollowTheInterfaceSize)
{
    KRTAudioProcessorEditor editor (processor);
    auto& advanced = banner (editor, QZSectionAdvBanner);
    struct Case
    {
        float percent;
        unsigned enlarge, shrink;
    };
    // 200 and 199.5 turn enlarge off, 80.4 turns shrink off, and 81 and 100 leave both on; each
    // failure is tagged with its percent.
    for (const Case c : { Case { 200, 0, 1 }, Case { 199.5f, 0, 1 }, Case { 80.4f, 1, 0 }, Case { 81, 1, 1 }, Case { 100, 1, 1 } })
    {
        editor.setUIScale (c.percent);
        EXPECT_EQ (advanced.getButton (QZTaskEnlarge)->getValue(), c.enlarge) << c.percent;
        EXPECT_EQ (advanced.getButton (QZTaskShrink)->getValue(), c.shrink) << c.percent;
    }

    // The buttons step the window through the ladder.
    editor.setUIScale (140);
    // From 140 the next step up is 200, which doubles the 600-unit width to 1200.
    advanced.getButton (QZTaskEnlarge)->clicked (0, QZTaskEnlarge);
    EXPECT_EQ (editor.getPrefs().uiScale.value, 200);
    EXPECT_EQ (editor.getWidth(), 1200);
    // Shrinking from 200 goes back down to 140.
    advanced.getButton (QZTaskShrink)->clicked (0, QZTaskShrink);
    EXPECT_EQ (editor.getPrefs().uiScale.value, 140);
}
