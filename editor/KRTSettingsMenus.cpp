#include "KRTSettingsMenus.h"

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
    for (int v : { 0, 1 })
        addChoice (sub, valueText (pref, v), itemId (action, v), current == v);
    return sub;
}

juce::PopupMenu darkModeMenu (int current)
{
    juce::PopupMenu sub;
    const char* const texts[] = { "Off", "On", "Auto" };
    for (int v = 0; v < 3; ++v)
        addChoice (sub, texts[v], itemId (SetDarkMode, v), current == v);
    return sub;
}

juce::PopupMenu gpuMenu (int preference, int inEffect)
{
    const auto text = [&] (const char* name, int v) {
        juce::String t (name);
        if (preference == v && inEffect != v)
            t << " (Reopen to Update)";
        return t;
    };
    juce::PopupMenu sub;
    addChoice (sub, text ("Enabled", 1), itemId (SetGPUAcceleration, 1), preference == 1);
    addChoice (sub, text ("Reduced", 0), itemId (SetGPUAcceleration, 0), preference == 0);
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
        addChoice (sub, juce::String (size.word) + " (" + juce::String (size.percent) + "%)", itemId (SetSizeSmall + i, 0),
                   size.percent == percent);
    }
    if (! known)
    {
        sub.addSeparator();
        addChoice (sub, "Custom (" + juce::String (percent) + "%)", -1, true, false);
    }
    return sub;
}

bool isBinary (int value)
{
    return value == 0 || value == 1;
}

template <typename Enum>
bool toggle (KRTUserPrefs::ChoicePref<Enum>& pref)
{
    pref.set ((int) pref.value != 0 ? (Enum) 0 : (Enum) 1);
    return true;
}
} // namespace

std::optional<Choice> decodeItemId (int id)
{
    if (id < 1)
        return std::nullopt;
    const int n = (int) std::floor ((std::sqrt (8.0f * (float) id + 1.0f) - 1.0f) * 0.5f);
    Choice choice;
    choice.value = id - n * (n + 1) / 2;
    choice.action = n - choice.value;
    return choice;
}

int sizeForAction (int action)
{
    return action >= SetSizeSmall && action <= SetSizeXXL ? kSizes[action - SetSizeSmall].percent : 0;
}

bool darkAppearanceAvailable()
{
    using OS = juce::SystemStats;
    const auto type = OS::getOperatingSystemType();
    if (type == OS::UnknownOS || (type & OS::Linux) != 0)
        return true;
    if ((type & OS::MacOSX) != 0)
        return type >= OS::MacOSX_10_14;
    if ((type & OS::Windows) != 0)
        return type >= OS::Windows10;
    return false;
}

void fillPreferencesMenu (juce::PopupMenu& menu, const KRTUserPrefs& prefs, int sizePercent,
                          KRTUserPrefs::GPUAcceleration gpuInEffect, bool darkAvailable)
{
    const auto on = [] (auto value) { return (int) value != 0; };

    addChoice (menu, nameOf (prefs, Prefs::AlwaysOpenAdvPane), itemId (ToggleAlwaysOpenAdvPane, 0), on (prefs.alwaysOpenAdvPane.value));
    menu.addSubMenu (nameOf (prefs, Prefs::Granularity), twoValueMenu (prefs.granularity, SetGranularity, (int) prefs.granularity.value));
    menu.addSubMenu (nameOf (prefs, Prefs::DoubleClickKeyEntry),
                     twoValueMenu (prefs.doubleClickKeyEntry, SetKeyEntry, (int) prefs.doubleClickKeyEntry.value));

    const int dark = (int) prefs.darkMode.value;
    if (darkAvailable)
        menu.addSubMenu (nameOf (prefs, Prefs::DarkMode), darkModeMenu (dark));
    else // one item that switches between off and on
        addChoice (menu, "Enable " + nameOf (prefs, Prefs::DarkMode), itemId (SetDarkMode, dark == 1 ? 0 : 1), dark == 1);

    addChoice (menu, nameOf (prefs, Prefs::Metering), itemId (ToggleMetering, 0), on (prefs.metering.value));
    addChoice (menu, nameOf (prefs, Prefs::Scrolling), itemId (ToggleScrolling, 0), on (prefs.scrolling.value));
    addChoice (menu, nameOf (prefs, Prefs::Tooltips), itemId (ToggleTooltips, 0), on (prefs.tooltips.value));
    addChoice (menu, nameOf (prefs, Prefs::HoverMarkers), itemId (ToggleHoverMarkers, 0), on (prefs.hoverMarkers.value));
    menu.addSubMenu (nameOf (prefs, Prefs::GPUAcceleration), gpuMenu ((int) prefs.gpuAcceleration.value, (int) gpuInEffect));
    menu.addSubMenu (nameOf (prefs, Prefs::UIScale), sizeMenu (sizePercent));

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
    return {};
}

void fillLanguageMenu (juce::PopupMenu& menu, KRTLanguage::Language current)
{
    const auto& offered = QZ_LanguageSupport;
    const bool isOffered = std::find (offered.begin(), offered.end(), current) != offered.end();
    const auto ticked = isOffered ? current : KRTLanguage::English;
    for (const auto language : offered)
        addChoice (menu, languageItemText (language), itemId (SetLanguage, (int) language), language == ticked);
}

bool applyToPreferences (Choice choice, KRTUserPrefs& prefs)
{
    using U = KRTUserPrefs;
    const int v = choice.value;
    switch (choice.action)
    {
        case ToggleAlwaysOpenAdvPane: return toggle (prefs.alwaysOpenAdvPane);
        case ToggleMetering:          return toggle (prefs.metering);
        case ToggleScrolling:         return toggle (prefs.scrolling);
        case ToggleTooltips:          return toggle (prefs.tooltips);
        case ToggleHoverMarkers:      return toggle (prefs.hoverMarkers);
        case SetKeyEntry:
            if (! isBinary (v))
                return false;
            prefs.doubleClickKeyEntry.set ((U::DoubleClickKeyEntry) v);
            return true;
        case SetGranularity:
            if (! isBinary (v))
                return false;
            prefs.granularity.set ((U::Granularity) v);
            return true;
        case SetGPUAcceleration:
            if (! isBinary (v))
                return false;
            prefs.setGPUAcceleration ((U::GPUAcceleration) v);
            return true;
        case SetLanguage:
        {
            // Only what the language menu offers: any other number would be
            // stored as a language the product cannot show.
            const auto& offered = QZ_LanguageSupport;
            const auto found = std::find (offered.begin(), offered.end(), (KRTLanguage::Language) v);
            if (found == offered.end())
                return false;
            prefs.language.set (*found);
            return true;
        }
        default:
            return false;
    }
}
} // namespace KRTSettingsMenus
