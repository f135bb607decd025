/*
 * Loads the user's preferences from two stores, one scoped to this product and one shared
 * maker-wide, and writes changes back. Each Pref reads its stored form and turns it into a value
 * through prefToValue, which swaps unusable data for the default; when the value's stored form
 * differs from what was read, it is written back. A missing value takes the default, which is
 * written too. The constructor loads every pref with one shared LoadingStores and registers each
 * one in the prefs map by id. ChoicePref supplies the range check and display texts of the on/off
 * and three-way choices.
 */
#include "KRTUserPrefs.h"

#include "QZProductTables.h"

#include <algorithm>

namespace
{
const char* const kProductScope = "0029";

// Only Product maps to kProductScope; MakerWide, and any other scope, opens the store with an
// empty scope string.
std::string storeScope (KRTUserPrefs::PrefScope scope)
{
    return scope == KRTUserPrefs::PrefScope::Product ? kProductScope : "";
}

template <typename Stored>
Stored readStored (PrefType& handle)
{
    return handle;
}
} // namespace

// These names are also the stored form of a language, which LanguagePref::prefToValue matches
// against; a value outside the switch yields an empty string.
std::string KRTLanguage::languageToStr (Language language)
{
    switch (language)
    {
        case English:            return "English";
        case Korean:             return "Korean";
        case Japanese:           return "Japanese";
        case Portuguese:         return "Portuguese";
        case French:             return "French";
        case Italian:            return "Italian";
        case Spanish:            return "Spanish";
        case Arabic:             return "Arabic";
        case ChineseSimplified:  return "ChineseSimplified";
        case ChineseTraditional: return "ChineseTraditional";
        case Asemic:             return "Asemic";
        case Hebrew:             return "Hebrew";
        case None:               return "None";
    }
    return {};
}

// Both stores stay open while every pref loads, so a fallback read from the maker-wide store and
// the repairs written to either store share one pair of stores.
KRTUserPrefs::LoadingStores::LoadingStores()
    : product (storeScope (PrefScope::Product)), makerWide (storeScope (PrefScope::MakerWide))
{
}

template <typename Value, typename Stored>
void KRTUserPrefs::Pref<Value, Stored>::init (PrefScope prefScope, Prefs id, std::map<Prefs, PrefBase*>& map,
                                              LoadingStores& stores)
{
    // scope must be set before load, which picks its store through it.
    scope = prefScope;
    load (stores.of (scope)[this->getKey()], stores, id, true);
    map[id] = this;
}

template <typename Value, typename Stored>
void KRTUserPrefs::Pref<Value, Stored>::load (PrefType handle, LoadingStores& stores, Prefs id, bool allowFallback)
{
    auto& ownStore = stores.of (scope);
    const Stored stored = readStored<Stored> (handle);
    if (handle.valid)
    {
        value = prefToValue (stored);
        // Writes back a repaired value: a DarkMode stored as 7 is above its highest choice 2, so
        // the default is taken and its stored form is written back.
        if (valueToPref (value) != stored)
            ownStore[this->getKey()] = valueToPref (value);
        return;
    }

    // The advanced-pane choice was once maker-wide: a product without its own
    // value takes the maker-wide one.
    if (allowFallback && id == Prefs::AlwaysOpenAdvPane && scope == PrefScope::Product)
    {
        // allowFallback false stops a second fallback. ownStore is still the product store, so a
        // usable maker-wide value is copied there only when its stored form needed repair.
        // Otherwise the product store keeps no value and the fallback repeats on the next load.
        load (stores.makerWide[this->getKey()], stores, id, false);
        return;
    }

    value = getDefaultValue();
    ownStore[this->getKey()] = valueToPref (value);
}

template <typename Value, typename Stored>
void KRTUserPrefs::Pref<Value, Stored>::set (Value newValue)
{
    value = newValue;
    // Opens its own store rather than the loading ones and writes without any range check;
    // setUIScale clamps before calling.
    TLMPrefs store (storeScope (scope));
    store[this->getKey()] = valueToPref (value);
}

template <typename Value>
KRTUserPrefs::ChoicePref<Value>::ChoicePref (const char* k, const char* n, Value d, int h,
                                             std::initializer_list<std::pair<int, const char*>> t,
                                             const char* other)
    : key (k), name (n), defaultValue (d), highest (h), texts (t), otherText (other)
{
}

template <typename Value>
std::string KRTUserPrefs::ChoicePref<Value>::getStringForValue (int v) const
{
    // Values without a text share otherText: for DarkMode, 0 gives "Off", 2 gives "Auto" and 1
    // gives "On".
    for (const auto& [named, text] : texts)
        if (named == v)
            return text;
    return otherText;
}

// A stored -1 becomes 4294967295 as unsigned, which is above highest, so the default is returned;
// 0 to highest pass through as the enum.
template <typename Value>
Value KRTUserPrefs::ChoicePref<Value>::prefToValue (const int& stored) const
{
    // Unsigned comparison: a negative stored value is out of range.
    return (unsigned) stored <= (unsigned) highest ? (Value) stored : defaultValue;
}

KRTUserPrefs::AlwaysOpenAdvPanePref::AlwaysOpenAdvPanePref()
    : ChoicePref ("AlwaysOpenAdvPane", "Always Open Advanced Pane", AlwaysOpenAdvPane::Off, 1, { { 0, "Disabled" } }, "Enabled")
{
}

KRTUserPrefs::DarkModePref::DarkModePref()
    : ChoicePref ("DarkMode", "Dark Mode", DarkMode::Auto, 2, { { 0, "Off" }, { 2, "Auto" } }, "On")
{
}

KRTUserPrefs::MeteringPref::MeteringPref()
    : ChoicePref ("Metering", "Enable Metering", Metering::On, 1, { { 0, "Disabled" } }, "Enabled")
{
}

KRTUserPrefs::DoubleClickKeyEntryPref::DoubleClickKeyEntryPref()
    : ChoicePref ("DoubleClickKeyEntry", "Keyboard Focus", DoubleClickKeyEntry::SingleClick, 1,
                  { { 1, "Double-Click" } }, "Single-Click")
{
}

KRTUserPrefs::ScrollingPref::ScrollingPref()
    : ChoicePref ("Scrolling", "Enable Scroll Input", Scrolling::On, 1, { { 0, "Disabled" } }, "Enabled")
{
}

KRTUserPrefs::TooltipsPref::TooltipsPref()
    : ChoicePref ("Tooltips", "Enable Tooltips", Tooltips::On, 1, { { 0, "Disabled" } }, "Enabled")
{
}

KRTUserPrefs::HoverMarkersPref::HoverMarkersPref()
    : ChoicePref ("HoverMarkers", "Enable Hover Markers", HoverMarkers::On, 1, { { 0, "Disabled" } }, "Enabled")
{
}

KRTUserPrefs::GranularityPref::GranularityPref()
    : ChoicePref ("Granularity", "Control Granularity", Granularity::Standard, 1, { { 1, "Coarse" } }, "Standard")
{
}

// The default depends on GPUIsOkForTLM when the pref is constructed: Enabled when it returns true,
// otherwise Reduced.
KRTUserPrefs::GPUAccelerationPref::GPUAccelerationPref()
    : ChoicePref ("GPUAcceleration", "GPU Acceleration",
                  GPUIsOkForTLM() ? GPUAcceleration::Enabled : GPUAcceleration::Reduced, 1,
                  { { 1, "Enabled" } }, "Reduced")
{
}

// The range is inclusive; unlike setUIScale, which clamps, loading replaces an out-of-range size
// with the default.
int KRTUserPrefs::UIScalePref::prefToValue (const int& stored) const
{
    // A stored size outside this range would open an unusable window.
    return stored >= minimumUIScale && stored <= maximumUIScale ? stored : getDefaultValue();
}

std::string KRTUserPrefs::LanguagePref::getStringForValue (int v) const
{
    return KRTLanguage::languageToStr ((KRTLanguage::Language) v);
}

// Exact, case-sensitive match against the names in OrderedAvailableLanguages only; unknown or
// unlisted text gives the default.
KRTLanguage::Language KRTUserPrefs::LanguagePref::prefToValue (const std::string& stored) const
{
    for (const auto candidate : OrderedAvailableLanguages)
        if (KRTLanguage::languageToStr (candidate) == stored)
            return candidate;
    return getDefaultValue();
}

// Only alwaysOpenAdvPane and uiScale are product-scoped; the rest are maker-wide.
KRTUserPrefs::KRTUserPrefs()
{
    // Each domain is written once, with every repair, when the stores close.
    LoadingStores stores;
    alwaysOpenAdvPane.init (PrefScope::Product, Prefs::AlwaysOpenAdvPane, prefs, stores);
    darkMode.init (PrefScope::MakerWide, Prefs::DarkMode, prefs, stores);
    doubleClickKeyEntry.init (PrefScope::MakerWide, Prefs::DoubleClickKeyEntry, prefs, stores);
    gpuAcceleration.init (PrefScope::MakerWide, Prefs::GPUAcceleration, prefs, stores);
    language.init (PrefScope::MakerWide, Prefs::Language, prefs, stores);
    metering.init (PrefScope::MakerWide, Prefs::Metering, prefs, stores);
    scrolling.init (PrefScope::MakerWide, Prefs::Scrolling, prefs, stores);
    tooltips.init (PrefScope::MakerWide, Prefs::Tooltips, prefs, stores);
    uiScale.init (PrefScope::Product, Prefs::UIScale, prefs, stores);
    hoverMarkers.init (PrefScope::MakerWide, Prefs::HoverMarkers, prefs, stores);
    granularity.init (PrefScope::MakerWide, Prefs::Granularity, prefs, stores);
}

void KRTUserPrefs::setGPUAcceleration (GPUAcceleration v)
{
    gpuAcceleration.set (v);
}

void KRTUserPrefs::setUIScale (int percent)
{
    // A percent beyond either limit stores that limit.
    uiScale.set (std::clamp (percent, minimumUIScale, maximumUIScale));
}

// Pref and ChoicePref members are defined only in this file, so each Value and stored-type pair in
// use needs an explicit instantiation here; a new pref type must add its line.
template class KRTUserPrefs::Pref<KRTUserPrefs::AlwaysOpenAdvPane, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::DarkMode, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::Metering, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::DoubleClickKeyEntry, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::Scrolling, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::Tooltips, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::HoverMarkers, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::Granularity, int>;
template class KRTUserPrefs::Pref<KRTUserPrefs::GPUAcceleration, int>;
template class KRTUserPrefs::Pref<int, int>;
template class KRTUserPrefs::Pref<KRTLanguage::Language, std::string>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::AlwaysOpenAdvPane>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::DarkMode>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::Metering>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::DoubleClickKeyEntry>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::Scrolling>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::Tooltips>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::HoverMarkers>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::Granularity>;
template class KRTUserPrefs::ChoicePref<KRTUserPrefs::GPUAcceleration>;
