/*
 * Builds the preference and language popup menus as plain items whose ids come from
 * KRTMenuId::encode of an action and a value, so one result handler can decode any choice. Small
 * builders add ticked or disabled items and the two-value, dark-mode, GPU and size submenus.
 * fillPreferencesMenu assembles them from the current preference values and sorts the top level by
 * text. Item labels come from each preference's getName and getStringForValue.
 */
#include "KRTSettingsMenus.h"

#include "KRTMenuId.h"
#include "QZProductTables.h"

#include <algorithm>
#include <cmath>

namespace KRTSettingsMenus
{
namespace
{
using Prefs = KRTUserPrefs::Prefs;

juce::String nameOf (const KRTUserPrefs& prefs, Prefs id)
{
    const auto found = prefs.prefs.find (id);
    // An absent or null preference yields empty text instead of failing.
    return found != prefs.prefs.end() && found->second != nullptr ? juce::String::fromUTF8 (found->second->getName().c_str())
                                                                  : juce::String();
}

juce::String valueText (const KRTUserPrefs::PrefBase& pref, int value)
{
    return juce::String::fromUTF8 (pref.getStringForValue (value).c_str());
}

void addChoice (juce::PopupMenu& menu, const juce::String& text, int id, bool ticked, bool enabled = true)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isTicked = ticked;
    item.isEnabled = enabled;
    menu.addItem (std::move (item));
}

// A submenu choosing one of two values of an integer preference.
juce::PopupMenu twoValueMenu (const KRTUserPrefs::PrefBase& pref, int action, int current)
{
    juce::PopupMenu sub;
    // The value travels in the id, so each item encodes the action with 0 or 1, and the tick marks
    // the current value.
    for (int v : { 0, 1 })
        addChoice (sub, valueText (pref, v), KRTMenuId::encode (action, v), current == v);
    return sub;
}

juce::PopupMenu darkModeMenu (int current)
{
    juce::PopupMenu sub;
    const char* const texts[] = { "Off", "On", "Auto" };
    for (int v = 0; v < 3; ++v)
        addChoice (sub, texts[v], KRTMenuId::encode (KRTMenuId::DarkMode, v), current == v);
    return sub;
}

juce::PopupMenu gpuMenu (int preference, int inEffect)
{
    const auto text = [&] (const char* name, int v) {
        juce::String t (name);
        // Only the preferred item is marked, and only while it differs from what the window opened
        // with: preference 0 with 1 in effect gives a ticked "Reduced (Reopen to Update)".
        if (preference == v && inEffect != v)
            t << " (Reopen to Update)";
        return t;
    };
    juce::PopupMenu sub;
    addChoice (sub, text ("Enabled", 1), KRTMenuId::encode (KRTMenuId::GPUAcceleration, 1), preference == 1);
    addChoice (sub, text ("Reduced", 0), KRTMenuId::encode (KRTMenuId::GPUAcceleration, 0), preference == 0);
    return sub;
}

struct Size
{
    const char* word;
    int percent;
};
const Size kSizes[] = { { "Small", 80 }, { "Standard", 100 }, { "Large", 120 }, { "Extra Large", 140 }, { "XXL", 200 } };

juce::PopupMenu sizeMenu (int percent)
{
    juce::PopupMenu sub;
    bool known = false;
    for (int i = 0; i < 5; ++i)
    {
        const auto& size = kSizes[i];
        known = known || size.percent == percent;
        // Each size is its own action (UIScale80 plus its index) with value 0, so the id alone
        // names the size.
        addChoice (sub, juce::String (size.word) + " (" + juce::String (size.percent) + "%)", KRTMenuId::encode (KRTMenuId::UIScale80 + i, 0),
                   size.percent == percent);
    }
    // A percentage outside the table, such as 110, adds a ticked but disabled "Custom (110%)" with
    // id -1 after a separator.
    if (! known)
    {
        sub.addSeparator();
        addChoice (sub, "Custom (" + juce::String (percent) + "%)", -1, true, false);
    }
    return sub;
}

} // namespace

bool darkAppearanceAvailable()
{
    using OS = juce::SystemStats;
    const auto type = OS::getOperatingSystemType();
    // Linux and unknown systems are accepted before any version check.
    if (type == OS::UnknownOS || (type & OS::Linux) != 0)
        return true;
    // The operating-system type values order versions within a family, so comparing with the first
    // qualifying version is enough.
    if ((type & OS::MacOSX) != 0)
        return type >= OS::MacOSX_10_14;
    if ((type & OS::Windows) != 0)
        return type >= OS::Windows10;
    // Any other system gets the single-item form.
    return false;
}

void fillPreferencesMenu (juce::PopupMenu& menu, const KRTUserPrefs& prefs, int sizePercent,
                          KRTUserPrefs::GPUAcceleration gpuInEffect, bool darkAvailable)
{
    // Treats any nonzero value as on, whatever the value's type.
    const auto on = [] (auto value) { return (int) value != 0; };

    addChoice (menu, nameOf (prefs, Prefs::AlwaysOpenAdvPane), KRTMenuId::encode (KRTMenuId::AlwaysOpenAdvPane, 0), on (prefs.alwaysOpenAdvPane.value));
    menu.addSubMenu (nameOf (prefs, Prefs::Granularity), twoValueMenu (prefs.granularity, KRTMenuId::Granularity, (int) prefs.granularity.value));
    menu.addSubMenu (nameOf (prefs, Prefs::DoubleClickKeyEntry),
                     twoValueMenu (prefs.doubleClickKeyEntry, KRTMenuId::DoubleClickKeyEntry, (int) prefs.doubleClickKeyEntry.value));

    const int dark = (int) prefs.darkMode.value;
    if (darkAvailable)
        menu.addSubMenu (nameOf (prefs, Prefs::DarkMode), darkModeMenu (dark));
    else // one item that switches between off and on
        addChoice (menu, "Enable " + nameOf (prefs, Prefs::DarkMode), KRTMenuId::encode (KRTMenuId::DarkMode, dark == 1 ? 0 : 1), dark == 1);

    addChoice (menu, nameOf (prefs, Prefs::Metering), KRTMenuId::encode (KRTMenuId::Metering, 0), on (prefs.metering.value));
    addChoice (menu, nameOf (prefs, Prefs::Scrolling), KRTMenuId::encode (KRTMenuId::Scrolling, 0), on (prefs.scrolling.value));
    addChoice (menu, nameOf (prefs, Prefs::Tooltips), KRTMenuId::encode (KRTMenuId::Tooltips, 0), on (prefs.tooltips.value));
    addChoice (menu, nameOf (prefs, Prefs::HoverMarkers), KRTMenuId::encode (KRTMenuId::HoverMarkers, 0), on (prefs.hoverMarkers.value));
    menu.addSubMenu (nameOf (prefs, Prefs::GPUAcceleration), gpuMenu ((int) prefs.gpuAcceleration.value, (int) gpuInEffect));
    menu.addSubMenu (nameOf (prefs, Prefs::UIScale), sizeMenu (sizePercent));

    // Sorting by text moves submenu entries among the plain items, so the order in which they were
    // added above does not survive.
    KRTHelpers::sortPopupMenu (menu);
}

juce::String languageItemText (KRTLanguage::Language language)
{
    using namespace KRTLanguage;
    switch (language)
    {
        case English:            return "English";
        case Korean:             return juce::String::fromUTF8 ("한국어");
        case Japanese:           return juce::String::fromUTF8 ("日本語");
        case Portuguese:         return juce::String::fromUTF8 ("Português");
        case French:             return juce::String::fromUTF8 ("Français");
        case Italian:            return "Italiano";
        case Spanish:            return juce::String::fromUTF8 ("Español");
        case Arabic:             return juce::String::fromUTF8 ("العَرَبِيَّة");
        case ChineseSimplified:  return juce::String::fromUTF8 ("简体中文");
        case ChineseTraditional: return juce::String::fromUTF8 ("繁體中文");
        case Asemic:             return "Asemic";
        case Hebrew:             return juce::String::fromUTF8 ("עִבְרִית");
        case None:               return "None";
    }
    // Reached only for a value outside the enumeration's named cases.
    return {};
}

void fillLanguageMenu (juce::PopupMenu& menu, KRTLanguage::Language current)
{
    const auto& offered = QZ_LanguageSupport;
    const bool isOffered = std::find (offered.begin(), offered.end(), current) != offered.end();
    // Falling back to English ticks English whenever the current language is not in
    // QZ_LanguageSupport.
    const auto ticked = isOffered ? current : KRTLanguage::English;
    for (const auto language : offered)
        addChoice (menu, languageItemText (language), KRTMenuId::encode (KRTMenuId::Language, (int) language), language == ticked);
}

} // namespace KRTSettingsMenus
