#pragma once

#include "KRTLanguage.h"
#include "KRTUserPrefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <optional>

/**
 * The settings menus behind the toolbar's preference and language buttons
 * and inside the context menu: which items they hold, in which order, with
 * which ticks, and which item ids. Items carry no callbacks: the menus'
 * single result handler decodes the chosen id (decodeItemId) and acts.
 *
 * Item ids pair an action number a and a value v as (a + v)(a + v + 1)/2 + v.
 * Message thread; every menu is built anew from the values of that moment.
 */
namespace KRTSettingsMenus
{
/** Action numbers of the settings items. */
enum Action : int
{
    ToggleAlwaysOpenAdvPane = 10,
    SetKeyEntry = 11,      ///< v: 0 single click, 1 double click
    ToggleMetering = 12,
    ToggleScrolling = 13,
    ToggleTooltips = 14,
    SetGranularity = 15,   ///< v: 0 standard, 1 coarse
    ToggleHoverMarkers = 16,
    SetSizeSmall = 17,     ///< 80 %; actions 17 to 21 are the five sizes
    SetSizeXXL = 21,       ///< 200 %
    SetLanguage = 22,      ///< v: a KRTLanguage::Language
    SetDarkMode = 24,      ///< v: 0 off, 1 on, 2 auto
    DiagnosticsRow = 25,   ///< no effect: the row acts by itself
    SetGPUAcceleration = 27, ///< v: 0 reduced, 1 enabled
};

/** The id of action `action` with value `value` (both 0 or more). */
constexpr int itemId (int action, int value)
{
    return (action + value) * (action + value + 1) / 2 + value;
}

/** An item id taken apart. */
struct Choice
{
    int action = 0;
    int value = 0;
};

/** The action and value of an id, computed as the menus' result handler
    does (the triangular root in single precision); std::nullopt for ids
    below 1 (menu dismissed, the disabled custom-size item). */
std::optional<Choice> decodeItemId (int id);

/** The window size in percent of actions 17 to 21; 0 for other actions. */
int sizeForAction (int action);

/** Whether the system reports a light and a dark appearance, so that the
    dark-mode preference offers Off, On and Auto: macOS 10.14 and later,
    Windows 10 and later, Linux (the desktop's theme through XSETTINGS) and
    unknown systems. */
bool darkAppearanceAvailable();

/**
 * Fills `menu` with the preferences menu: the switches, and submenus for
 * granularity, keyboard focus, dark mode, GPU acceleration and window size,
 * sorted by text. `sizePercent` is the window's size; `gpuInEffect` the GPU
 * acceleration this window opened with (a changed preference is marked
 * "(Reopen to Update)"); `darkAvailable` picks the dark-mode submenu over a
 * single "Enable Dark Mode" item.
 */
void fillPreferencesMenu (juce::PopupMenu& menu, const KRTUserPrefs& prefs, int sizePercent,
                          KRTUserPrefs::GPUAcceleration gpuInEffect, bool darkAvailable);

/** Fills `menu` with the product's languages in their own script, ticking
    `current` (English when the product does not offer `current`). */
void fillLanguageMenu (juce::PopupMenu& menu, KRTLanguage::Language current);

/** The item text of a language ("Español", "日本語"); empty outside the
    enumeration. */
juce::String languageItemText (KRTLanguage::Language language);

/**
 * Writes the preference that a chosen settings item names and that needs
 * nothing of the window: actions 10 to 16 (toggle or set), 22 and 27. The
 * window then brings its controls in line. Window sizes (17 to 21) and the
 * dark mode (24) go through the window's own setters, which store them.
 * False for those and for any other action. Touches the disk.
 */
bool applyToPreferences (Choice choice, KRTUserPrefs& prefs);
} // namespace KRTSettingsMenus

namespace KRTHelpers
{
/** Reorders the top-level items of `menu` by their text, in natural order
    ignoring case (runs of digits by value); submenus keep their order.
    Items of equal text keep their order. */
template <typename Menu>
void sortPopupMenu (Menu& menu)
{
    juce::Array<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        items.add (it.getItem());
    std::stable_sort (items.begin(), items.end(), [] (const juce::PopupMenu::Item& a, const juce::PopupMenu::Item& b) {
        return a.text.compareNatural (b.text, false) < 0;
    });
    Menu sorted;
    for (auto& item : items)
        sorted.addItem (std::move (item));
    menu = std::move (sorted);
}
} // namespace KRTHelpers
