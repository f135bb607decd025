#pragma once

#include "KRTLanguage.h"
#include "TLMRGBColor.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

/**
 * The product's layout, display and language tables: where the panes, bars
 * and banners stand, which sketches the display holds, which task buttons
 * exist, the theme colours, the interface languages, the texts the display
 * translates itself, the product titles and the typeface alias names.
 *
 * Built once when the plug-in loads, before a processor can exist, and never
 * written afterwards: every thread reads them without locks. Rectangles are in
 * unscaled window units; the layout tiles an area 870 wide and 372 high.
 */

/** An optional parameter index. */
struct QZOptionalParameter
{
    std::uint32_t index;
    bool present;
};

/** One sketch of the product display. */
struct QZSketch
{
    std::int32_t id;                        ///< equal to its key in QZ_Sketches
    QZOptionalParameter parameter;          ///< the parameter the sketch shows itself
    const char* name;                       ///< header of its right-click menu (Latin-1)
    const char* identifier;                 ///< the name without blanks
    const char* category;                   ///< "visualization" or empty
    juce::Rectangle<float> bounds;          ///< where it is drawn, window units
    bool needsMetering;                     ///< hidden while metering is off
    TLMRGBColor color;                      ///< accent colour, light theme
    TLMRGBColor colorDark;                  ///< accent colour, dark theme
    bool advancedPaneOnly;                  ///< no background image while the pane is closed
    std::int32_t pane;                      ///< 4: advanced pane; anything else: main pass
    std::string layoutJSON;                 ///< inner layout (the summary only)
    std::vector<std::uint32_t> controlParameters; ///< parameters its own controls set
    std::int32_t page;                      ///< advanced-pane page; -1 outside the pane
    std::map<std::string, std::vector<TLMRGBColor>> colorMaps;
};

/** Task buttons of the button strips and toolbars. */
enum QZTaskButtonId : std::int32_t
{
    QZTaskAdvancedPane = 0,
    QZTaskPluginMenu = 2,
    QZTaskProductPage = 3,
    QZTaskUndo = 4,
    QZTaskRedo = 5,
    QZTaskPreviousPreset = 6,
    QZTaskPresetName = 7,
    QZTaskNextPreset = 8,
    QZTaskA = 9,
    QZTaskABCopy = 10,
    QZTaskB = 11,
    QZTaskPreferences = 12,
    QZTaskDiagnostics = 13,
    QZTaskManual = 14,
    QZTaskLanguage = 15,
    QZTaskSettingsURL = 16,
    QZTaskEnlarge = 17,
    QZTaskShrink = 18,
};

/** Which strip owns a task button. */
enum QZTaskButtonSection : std::int32_t
{
    QZSectionSidebar = 0,    ///< the sidebar strip at QZ_Sidebar
    QZSectionPresetBar = 1,  ///< the preset toolbar at QZ_PresetBar
    QZSectionMainBanner = 2, ///< the banner toolbar at QZ_MainBanner
    QZSectionAdvBanner = 3,  ///< the banner toolbar at QZ_AdvBanner
};

/** One button of a button strip. */
struct QZTaskButton
{
    QZTaskButtonId id;
    juce::Rectangle<float> bounds; ///< window units
    std::int32_t glyphSize;        ///< glyph point size in the symbol font (sidebar strip)
    QZTaskButtonSection section;
};

/** One heads-up-display button bound to one parameter. */
struct QZHudCell
{
    /** One state of the button: a raw value of the parameter and the text
        shown in the tooltip (Latin-1, may be null). */
    struct Value
    {
        float value;
        const char* label;
    };

    /** A two-state switch: state 1 is the second value, state 0 any other
        value, and going back to state 0 restores the last such value. */
    bool restoresLastValue;
    std::uint32_t parameterIndex;
    juce::Rectangle<float> bounds;  ///< the button, editor coordinates
    std::vector<Value> values;      ///< entry i is button state i
};

/** A heads-up display of extra buttons (none in this product). */
struct QZHud
{
    juce::Rectangle<float> bounds;
    std::vector<QZHudCell> cells;
};

/** A meter output reported to a host as a parameter (none in this product). */
struct QZHostMeteringData
{
    const char* name;
    std::int32_t kind;
};

// Window layout.
inline const juce::Rectangle<float> QZ_Main { 0, 0, 538, 320 };
inline const juce::Rectangle<float> QZ_PresetModal { 0, 0, 538, 320 };
inline const juce::Rectangle<float> QZ_PresetBar { 0, 320, 538, 30 };
inline const juce::Rectangle<float> QZ_Sidebar { 538, 0, 62, 350 };
inline const juce::Rectangle<float> QZ_Adv { 600, 0, 270, 350 };
inline const juce::Rectangle<float> QZ_MainBanner { 0, 350, 600, 22 };
inline const juce::Rectangle<float> QZ_AdvBanner { 600, 350, 270, 22 };

/** Builders of the container tables; each runs once, for its table. */
std::map<int, QZSketch> QZBuildSketches();
std::map<QZTaskButtonId, QZTaskButton> QZBuildTaskButtons();
std::map<std::string, std::map<std::string, std::string>> QZBuildRuntimeI18NStrings();

/** The 14 sketches of the product display by id. Look up with at(). */
inline const std::map<int, QZSketch> QZ_Sketches = QZBuildSketches();
/** The 18 task buttons by id, in key order. Look up with at(). */
inline const std::map<QZTaskButtonId, QZTaskButton> QZ_TaskButtons = QZBuildTaskButtons();
/** No heads-up display: a zero rectangle and no cells. */
inline const QZHud QZ_HUD {};
/** No host meters: the processor has exactly its 40 parameters. */
inline const std::vector<QZHostMeteringData> QZ_HostMeters {};

// Theme colours of the look-and-feel (light, and dark with _Dark).
inline constexpr TLMRGBColor QZ_ThemeColor = TLMRGB255 (105, 77, 128);
inline constexpr TLMRGBColor QZ_ThemeColor_Dark = TLMRGB255 (105, 77, 128);
inline constexpr TLMRGBColor QZ_ModalBackgroundColor = TLMRGB255 (79, 57, 96);
inline constexpr TLMRGBColor QZ_ModalBackgroundColor_Dark = TLMRGB255 (79, 57, 96);
inline constexpr TLMRGBColor QZ_WashColor = TLMRGB255 (247, 247, 247);
inline constexpr TLMRGBColor QZ_WashColor_Dark = TLMRGB255 (26, 26, 26);

/** Colour maps of the product (none). */
inline const std::vector<std::vector<std::vector<float>>> QZ_ColorMaps {};

/** The interface languages the product offers, in menu order. */
inline const std::vector<KRTLanguage::Language> QZ_LanguageSupport {
    KRTLanguage::English, KRTLanguage::Spanish, KRTLanguage::Portuguese,
    KRTLanguage::French,  KRTLanguage::Italian, KRTLanguage::Korean,
    KRTLanguage::Japanese, KRTLanguage::ChineseSimplified, KRTLanguage::ChineseTraditional,
};

/** Every language a stored preference may name, in search order. */
inline const std::vector<KRTLanguage::Language> OrderedAvailableLanguages {
    KRTLanguage::English, KRTLanguage::Spanish, KRTLanguage::Portuguese, KRTLanguage::French,
    KRTLanguage::Italian, KRTLanguage::Korean, KRTLanguage::Japanese, KRTLanguage::Arabic,
    KRTLanguage::Hebrew, KRTLanguage::ChineseSimplified, KRTLanguage::ChineseTraditional,
    KRTLanguage::Asemic, KRTLanguage::None,
};

/** The parameter that pages the advanced pane ("Adv Page"). */
inline constexpr QZOptionalParameter QZ_AdvPaginator { 39, true };
inline constexpr QZOptionalParameter QZ_HQModeParam { 0, false };
inline constexpr QZOptionalParameter QZ_HostSync_PowerParam { 0, false };
inline constexpr QZOptionalParameter QZ_HostSync_TempoParam { 0, false };
inline constexpr QZOptionalParameter QZ_HostSync_TransportParam { 0, false };

/** The product's titles from longest to shortest (Latin-1). */
inline const std::vector<const char*> QZ_PluginSortedNames {
    "Tlm Quarvel 3", "Quarvel 3", "Qrv 3", "QV 3", "Qv 3", "QV3", "QV", "Q",
};

/** Texts the product display translates itself: English text -> language code -> UTF-8. */
inline const std::map<std::string, std::map<std::string, std::string>> QZ_RuntimeI18NStrings =
    QZBuildRuntimeI18NStrings();

/** Family alias under which the text layout registers each typeface id 0 to 9. */
inline constexpr std::array<const char*, 10> TypeFaceNames {
    "KRTTextRegular",    "KRTTextItalic",    "KRTTextBold",      "KRTSymbols",         "KRTNumbers",
    "KRTNumbersNarrow",  "KRTPluginSymbols", "KRTTextBoldNarrow", "KRTTextBoldNumbers", "KRTTextNarrowest",
};

/** Whether the GPU path may be used; decided once. Any thread. */
bool GPUIsOkForTLM();

/** GPUIsOkForTLM() as the plug-in loaded. */
inline const bool TLM_GPU_OK = GPUIsOkForTLM();

/** True when the sketch's rectangle lies wholly inside QZ_Sidebar (edges inclusive). */
bool QZIsSidebarSketch (const QZSketch& sketch);

/** The language of product content: `userLanguage` when the product offers it,
    English otherwise. */
KRTLanguage::Language QZContentLanguage (KRTLanguage::Language userLanguage);
