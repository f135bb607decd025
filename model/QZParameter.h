#pragma once

#include "QZDSPParameter.h"
#include "TLMChecked.h"
#include "TLMRGBColor.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/**
 * One row of the product's parameter table: identity, range, steps, texts,
 * unit and format, the on-screen control's kind, style, geometry and colours,
 * and the parameter's relations to other parameters.
 *
 * Texts are pointers to static 8-bit texts (read as Latin-1 where the row calls
 * them texts, UTF-8 where it calls them value texts). Rectangles are in the
 * editor's unscaled window units. Copying a row copies its lists and maps; the
 * texts stay shared. The audio thread reads plain fields in place and never
 * copies a row (a copy allocates).
 */
struct QZParameter
{
    /** A raw value shown as a text instead of its number. */
    struct ValueLabel
    {
        float value;
        const char* text;
    };

    /** A scale label of a slider: a press between `from` and `to` along the
        value axis sets `value`. */
    struct ScaleLabel
    {
        float value;
        float from;
        float to;
    };

    /** Kinds of value (`unitKind`). */
    enum UnitKind : std::int32_t
    {
        UnitChoice = 0,
        UnitSwitch = 2,
        UnitLevel = 4,
        UnitFrequency = 5,
        UnitTime = 8,
    };

    /** Host automation kinds (`automationKind`). */
    enum AutomationKind : std::int32_t
    {
        AutomationContinuous = 0,
        AutomationDiscrete = 1,
        AutomationDisplaySetting = 2,
    };

    std::uint32_t index;
    std::uint32_t tabIndex;                 ///< position in keyboard focus order
    float defaultValue;                     ///< raw default
    float minimum;                          ///< lowest raw value
    float maximum;                          ///< highest raw value
    bool horizontal;                        ///< the control's value axis is horizontal
    QZStepRatio standardStep;
    QZStepRatio fineStep;
    QZStepRatio coarseStep;
    const char* name;                       ///< display name, host parameter name
    const char* key;                        ///< the name without blanks and slash
    std::vector<std::uint32_t> exclusiveParameters; ///< set to 0 when a gesture sets this to 1
    std::vector<std::uint32_t> dspMetaTargets;      ///< parameters the DSP sets when this trigger fires
    TLMRGBColor color;                      ///< light theme
    TLMRGBColor colorDark;                  ///< dark theme
    std::optional<TLMRGBColor> secondaryColor;
    std::optional<TLMRGBColor> secondaryColorDark;
    juce::Rectangle<float> bounds;          ///< the control's rectangle in the window
    juce::Rectangle<float> hitArea;         ///< active area, relative to bounds
    juce::Rectangle<float> outlineArea;     ///< outline rectangle, relative to bounds
    std::optional<juce::Rectangle<float>> paintBounds;
    float cornerRadius;
    std::vector<const char*> shortIds;      ///< preset URL keys; the first is written
    std::int32_t flooredParameter;          ///< -1 none
    std::int32_t cappedParameter;           ///< -1 none
    float dependencyRatio;
    std::int32_t unitKind;                  ///< a UnitKind
    std::int32_t controlKind;
    std::int32_t style;
    std::int32_t trigger;                   ///< 1 marks a trigger parameter
    std::int32_t automationKind;            ///< an AutomationKind
    std::int32_t taper;
    std::int32_t pane;                      ///< 0 main, 1 sidebar, 3 page selector, 4 advanced pane
    std::int32_t sketchId;                  ///< -1 none
    float tapScale;
    bool unitDrivenFormat;
    std::uint32_t controlExtent;
    std::vector<juce::Rectangle<float>> valueAreas; ///< one per value, window coordinates
    std::vector<const char*> valueStrings;  ///< value texts by integer raw value (UTF-8)
    std::map<std::string, std::vector<const char*>> localizedValueStrings; ///< language code to value texts (UTF-8)
    std::vector<std::string> valueTooltips; ///< tooltip per value
    const char* unit;                       ///< unit suffix, or null
    const char* format;                     ///< printf format of the number
    std::vector<ValueLabel> valueLabels;
    std::vector<std::vector<std::uint32_t>> lockSourceGroups;
    std::vector<std::vector<std::uint32_t>> lockTargetGroups;
    std::map<float, std::vector<std::uint32_t>> dimmedByValue;
    std::vector<std::uint32_t> dimTargets;
    std::int32_t dimRule;
    std::map<std::uint32_t, std::vector<std::uint32_t>> linkPairs; ///< in a link switch's row
    TLMChecked<std::uint32_t> linkSwitch;   ///< in a leader's row
    std::vector<std::uint32_t> linkFollowers; ///< in a leader's row
    TLMChecked<std::uint32_t> linkLeader;   ///< in a follower's row
    std::uint32_t leaderSwitch;             ///< in a follower's row
    std::map<std::uint32_t, std::map<std::uint32_t, float>> forcedValuesByLayout; ///< inputs -> outputs -> raw
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> allowedLayoutsByValue;
    std::vector<float> coarseStops;
    std::vector<ScaleLabel> scaleLabels;
    std::int32_t valueFont;
    float stepCount;                        ///< number of values: (maximum - minimum) / fine step + 1
    std::vector<float> typedValueStops;
    std::vector<std::string> textPatterns;  ///< regular expressions for typed entry
    bool inverted;
    std::vector<bool> excludedIndices;      ///< one flag per value of a choice
    std::int32_t page;                      ///< advanced-pane page; -1 outside the pane
    bool menuHighlight;
};

/** Builds the parameter table; called once, for QZ_Parameters. */
std::array<QZParameter, QZParameterCount> QZBuildParameterTable();

/** The product's 40 parameter rows in index order. Built once when the plug-in
    loads, never written afterwards; read from every thread without locks. */
inline const std::array<QZParameter, QZParameterCount> QZ_Parameters = QZBuildParameterTable();

/** Keyboard focus order: the parameter index at each position (the inverse of `tabIndex`). */
inline constexpr std::array<std::uint32_t, QZParameterCount> QZ_TabIndexToPid = {
    1, 2, 3, 4, 8, 6, 7, 5, 10, 11, 9, 12, 13, 14, 15, 0, 16, 17, 18, 19,
    20, 23, 22, 21, 24, 25, 29, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
};
