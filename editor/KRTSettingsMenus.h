#pragma once

#include "KRTLanguage.h"
#include "KRTUserPrefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/**
 * The settings menus behind the toolbar's preference and language buttons
 * and inside the context menu: which items they hold, in which order, with
 * which ticks, and which item ids (KRTMenuId's). Items carry no callbacks:
 * the menus' single result handler decodes the chosen id and acts.
 * Message thread; every menu is built anew from the values of that moment.
 */
namespace KRTSettingsMenus
{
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
