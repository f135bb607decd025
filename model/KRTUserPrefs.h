#pragma once

#include "KRTLanguage.h"
#include "TLMPrefs.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KRTLanguage
{
/** The stored and displayed name of a language ("English", "ChineseSimplified",
    "None"); the empty text for a value outside the enumeration. Any thread. */
std::string languageToStr (Language language);
} // namespace KRTLanguage

/**
 * The user's interface preferences: eleven typed values, each with a key in
 * the preference store, a display name, value texts, a default and a
 * validation rule. Nine live in the maker-wide domain shared with the maker's
 * other products, "AlwaysOpenAdvPane" and "UIScale" in this product's domain.
 *
 * The editor owns the one instance. Constructing it loads every preference,
 * replaces a stored value that is missing, of the wrong type or out of range
 * by the default and writes the repaired values back, one write per domain;
 * every change is written and synchronised at once. When another process
 * holds a domain's lock, the values stay in memory and are written in the
 * background once it is free: the message thread never waits for it.
 * Message thread; touches the disk; allocates.
 */
class KRTUserPrefs
{
public:
    /** Identifier of a preference. */
    enum class Prefs : std::int32_t
    {
        AlwaysOpenAdvPane = 0,
        DarkMode = 1,
        Metering = 2,
        DoubleClickKeyEntry = 3,
        Scrolling = 4,
        Tooltips = 5,
        UIScale = 6,
        Language = 7,
        HoverMarkers = 8,
        Granularity = 9,
        GPUAcceleration = 10,
    };

    /** The domain a preference lives in. */
    enum class PrefScope : std::int32_t
    {
        MakerWide = 0, ///< store scope "", domain "com.tallowmere"
        Product = 1,   ///< store scope "0029", domain "com.tallowmere.0029"
    };

    enum class AlwaysOpenAdvPane : std::uint8_t { Off = 0, On = 1 };
    enum class HoverMarkers : std::uint8_t { Off = 0, On = 1 };
    enum class Tooltips : std::uint8_t { Off = 0, On = 1 };
    enum class Scrolling : std::uint8_t { Off = 0, On = 1 };
    enum class Metering : std::uint8_t { Off = 0, On = 1 };
    /** Auto follows the system appearance. */
    enum class DarkMode : std::int32_t { Off = 0, On = 1, Auto = 2 };
    enum class GPUAcceleration : std::int32_t { Reduced = 0, Enabled = 1 };
    enum class Granularity : std::int32_t { Standard = 0, Coarse = 1 };
    enum class DoubleClickKeyEntry : std::int32_t { SingleClick = 0, DoubleClick = 1 };

    /** Window sizes, in percent, that a stored "UIScale" may hold. */
    static constexpr int minimumUIScale = 80;
    static constexpr int maximumUIScale = 500;

    /** The two stores the preferences load from, open for the whole load so
        that each domain is written once, with every repair, when they close. */
    struct LoadingStores
    {
        LoadingStores();

        /** The store of `scope`. */
        TLMPrefs& of (PrefScope scope) { return scope == PrefScope::Product ? product : makerWide; }

        TLMPrefs product;
        TLMPrefs makerWide;
    };

    /** One preference, as the editor's menus and diagnostics see it. */
    class PrefBase
    {
    public:
        virtual ~PrefBase() = default;
        /** The key in the store. */
        virtual std::string getKey() const = 0;
        /** The display name (menu heading). */
        virtual std::string getName() const = 0;
        /** The text of the current value. */
        virtual std::string getStringValue() const = 0;
        /** The text of value `value` (menu entries). */
        virtual std::string getStringForValue (int value) const = 0;
    };

    /** A preference whose value has type `Value` and is stored as `Stored`
        (int or std::string). */
    template <typename Value, typename Stored>
    class Pref : public PrefBase
    {
    public:
        std::string getName() const override { return getKey(); }
        std::string getStringValue() const override { return getStringForValue ((int) value); }

        /** The value used when none valid is stored. */
        virtual Value getDefaultValue() const = 0;
        /** A valid value for a stored one (the default when it is not valid). */
        virtual Value prefToValue (const Stored& stored) const = 0;
        /** The stored form of a value. */
        virtual Stored valueToPref (Value v) const = 0;

        /** Loads the preference from the store of `prefScope` in `stores`
            (repairing and writing back as needed) and enters it in `map`
            under `id`. */
        void init (PrefScope prefScope, Prefs id, std::map<Prefs, PrefBase*>& map, LoadingStores& stores);

        /** Sets the value and writes it to the store of its scope at once. */
        void set (Value newValue);

        PrefScope scope = PrefScope::MakerWide;
        Value value {};

    private:
        void load (PrefType handle, LoadingStores& stores, Prefs id, bool allowFallback);
    };

    /** An integer preference with a few named values. */
    template <typename Value>
    class ChoicePref : public Pref<Value, int>
    {
    public:
        /** Values 0 to `highest` are valid; `texts` names some values and
            `otherText` every other one. */
        ChoicePref (const char* key, const char* name, Value defaultValue, int highest,
                    std::initializer_list<std::pair<int, const char*>> texts, const char* otherText);

        std::string getKey() const override { return key; }
        std::string getName() const override { return name; }
        std::string getStringForValue (int v) const override;
        Value getDefaultValue() const override { return defaultValue; }
        Value prefToValue (const int& stored) const override;
        int valueToPref (Value v) const override { return (int) v; }

    private:
        const char* key;
        const char* name;
        Value defaultValue;
        int highest;
        std::vector<std::pair<int, const char*>> texts;
        const char* otherText;
    };

    class AlwaysOpenAdvPanePref : public ChoicePref<AlwaysOpenAdvPane> { public: AlwaysOpenAdvPanePref(); };
    class DarkModePref : public ChoicePref<DarkMode> { public: DarkModePref(); };
    class MeteringPref : public ChoicePref<Metering> { public: MeteringPref(); };
    class DoubleClickKeyEntryPref : public ChoicePref<DoubleClickKeyEntry> { public: DoubleClickKeyEntryPref(); };
    class ScrollingPref : public ChoicePref<Scrolling> { public: ScrollingPref(); };
    class TooltipsPref : public ChoicePref<Tooltips> { public: TooltipsPref(); };
    class HoverMarkersPref : public ChoicePref<HoverMarkers> { public: HoverMarkersPref(); };
    class GranularityPref : public ChoicePref<Granularity> { public: GranularityPref(); };
    /** Defaults to Enabled when the GPU path may be used. */
    class GPUAccelerationPref : public ChoicePref<GPUAcceleration> { public: GPUAccelerationPref(); };

    /** The window size in whole percent; "Window Size", shown as "<n>%". */
    class UIScalePref : public Pref<int, int>
    {
    public:
        std::string getKey() const override { return "UIScale"; }
        std::string getName() const override { return "Window Size"; }
        std::string getStringForValue (int v) const override { return std::to_string (v) + "%"; }
        int getDefaultValue() const override { return 100; }
        /** minimumUIScale to maximumUIScale, else the default. */
        int prefToValue (const int& stored) const override;
        int valueToPref (int v) const override { return v; }
    };

    /** The interface language, stored by its name. */
    class LanguagePref : public Pref<KRTLanguage::Language, std::string>
    {
    public:
        std::string getKey() const override { return "Language"; }
        std::string getStringForValue (int v) const override;
        KRTLanguage::Language getDefaultValue() const override { return KRTLanguage::English; }
        /** The first language of OrderedAvailableLanguages whose name equals
            `stored` exactly, else English. */
        KRTLanguage::Language prefToValue (const std::string& stored) const override;
        std::string valueToPref (KRTLanguage::Language v) const override { return KRTLanguage::languageToStr (v); }
    };

    /** Loads every preference (see the class comment). */
    KRTUserPrefs();

    KRTUserPrefs (const KRTUserPrefs&) = delete;
    KRTUserPrefs& operator= (const KRTUserPrefs&) = delete;

    /** Sets and writes the GPU preference. */
    void setGPUAcceleration (GPUAcceleration v);

    /** Sets and writes the window size, limited to minimumUIScale to
        maximumUIScale so that the next load keeps it. */
    void setUIScale (int percent);

    AlwaysOpenAdvPanePref alwaysOpenAdvPane;
    DarkModePref darkMode;
    LanguagePref language;
    MeteringPref metering;
    DoubleClickKeyEntryPref doubleClickKeyEntry;
    GPUAccelerationPref gpuAcceleration;
    ScrollingPref scrolling;
    TooltipsPref tooltips;
    GranularityPref granularity;
    UIScalePref uiScale;
    HoverMarkersPref hoverMarkers;

    /** Every preference by identifier, for the menus and the diagnostics. */
    std::map<Prefs, PrefBase*> prefs;
};
