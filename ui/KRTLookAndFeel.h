#pragma once

#include "KRTColorPalette.h"
#include "KRTUserPrefs.h"
#include "TLMChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

/**
 * The window's one look-and-feel: the light and dark colour themes, held in
 * a palette that painters read on the render thread and registered as JUCE
 * colour ids so that JUCE's own menus, tooltips and scroll bars follow the
 * theme. Reached through juce::SharedResourcePointer<KRTLookAndFeelWrapper>.
 *
 * Construction and `setDarkMode` run on the message thread; `palette` and
 * `getDarkMode` may be read on any thread. Fonts and the drawing of menu rows
 * and tooltips belong to the text layer and are not part of this class yet.
 */
class KRTLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Light colours, dark mode Auto, every colour registered with JUCE. */
    KRTLookAndFeel();

    /** Switches the palette to the dark colours for On and to the light ones
        for anything else, then registers every colour with JUCE again.
        Message thread. */
    void setDarkMode (KRTUserPrefs::DarkMode mode);

    /** The mode last given to setDarkMode (Auto before the first call). */
    KRTUserPrefs::DarkMode getDarkMode() const noexcept;

    /** The base colour list when `mode` is absent; otherwise the list that
        depends on the mode (dark for On, light for anything else). */
    static std::vector<KRTColorPalette::Entry> getColorsForDarkMode (TLMChecked<KRTUserPrefs::DarkMode> mode);

    /** The theme colours by id; ids never change after construction. */
    KRTColorPalette palette;

private:
    void registerColours();

    std::atomic<std::int32_t> darkMode { (std::int32_t) KRTUserPrefs::DarkMode::Auto };
};
