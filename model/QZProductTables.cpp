/*
 * Builds the product's sketch, task-button and runtime-translation tables from literal rows, and
 * answers two lookups against the header's constant layout and language tables. Each builder lists
 * its rows in a vector, copies them into a map keyed by id, and then patches the few entries that
 * need data the row helper cannot take. The header's inline constants call each builder once at
 * load. QZIsSidebarSketch and QZContentLanguage only read those finished tables, so they can be
 * called from any thread.
 */
#include "QZProductTables.h"

#include <algorithm>

namespace
{
// The flag is false, so index 0 names no parameter. Sketches that show no parameter of their own
// use this value.
constexpr QZOptionalParameter kNoParameter { 0, false };

// The same colour as QZ_ThemeColor in the header. It is the light-theme accent of most sketches
// below.
constexpr TLMRGBColor kTheme = TLMRGB255 (105, 77, 128);

// Inner layout of the loudness summary: seven groups of cells, each cell
// x, y, width, height relative to the sketch. Groups 0 to 4 are the rows of a
// four-column table, groups 5 and 6 two columns of three cells below it.
const char* const kSummaryLayout =
    "[[[50.0, 64.0, 62.0, 29], [112.0, 64.0, 62.0, 29], [174.0, 64.0, 62.0, 29], [236.0, 64.0, 34.0, 29]], "
    "[[50.0, 93.0, 62.0, 29], [112.0, 93.0, 62.0, 29], [174.0, 93.0, 62.0, 29], [236.0, 93.0, 34.0, 29]], "
    "[[50.0, 122.0, 62.0, 30], [112.0, 122.0, 62.0, 30], [174.0, 122.0, 62.0, 30], [236.0, 122.0, 34.0, 30]], "
    "[[50.0, 152.0, 62.0, 30], [112.0, 152.0, 62.0, 30], [174.0, 152.0, 62.0, 30], [236.0, 152.0, 34.0, 30]], "
    "[[50.0, 182.0, 62.0, 30], [112.0, 182.0, 62.0, 30], [174.0, 182.0, 62.0, 30], [236.0, 182.0, 34.0, 30]], "
    "[[170.0, 242.0, 66.0, 24.0], [170.0, 266.0, 66.0, 24.0], [170.0, 290.0, 66.0, 24.0]], "
    "[[236.0, 242.0, 34.0, 24.0], [236.0, 266.0, 34.0, 24.0], [236.0, 290.0, 34.0, 24.0]]]";

// The positional arguments follow the table rows, not the field order of QZSketch. Note that
// parameter comes before controlParameters, and pane and page are split by the colours' position
// at the end.
QZSketch sketch (std::int32_t id, const char* name, const char* identifier, const char* category,
                 juce::Rectangle<float> bounds, QZOptionalParameter parameter,
                 std::vector<std::uint32_t> controlParameters, bool needsMetering,
                 bool advancedPaneOnly, std::int32_t pane, std::int32_t page,
                 TLMRGBColor color, TLMRGBColor colorDark)
{
    // Value-initialising means layoutJSON and colorMaps, which this helper never sets, start
    // empty.
    QZSketch s {};
    s.id = id;
    s.parameter = parameter;
    s.name = name;
    s.identifier = identifier;
    s.category = category;
    s.bounds = bounds;
    s.needsMetering = needsMetering;
    s.color = color;
    s.colorDark = colorDark;
    s.advancedPaneOnly = advancedPaneOnly;
    s.pane = pane;
    s.controlParameters = std::move (controlParameters);
    s.page = page;
    return s;
}
} // namespace

std::map<int, QZSketch> QZBuildSketches()
{
    const TLMRGBColor grey = TLMRGB255 (128, 128, 128);
    const TLMRGBColor mainDark = TLMRGB255 (193, 175, 207);
    const TLMRGBColor white = TLMRGB255 (255, 255, 255);
    const TLMRGBColor teal = TLMRGB255 (64, 191, 191);
    const TLMRGBColor paneDark = TLMRGB255 (156, 128, 179);

    // Rows 0 to 8 use page -1 and are not advanced-pane only. Rows 9 to 13 are pane 4 and
    // advanced-pane only, and carry page 0 or 1 of the paginator parameter.
    const std::vector<QZSketch> sketches {
        sketch (0, "Loudness Target Line", "LoudnessTargetLine", "", { 0, 0, 448, 272 }, kNoParameter, {}, false, false, 0, -1, grey, grey),
        sketch (1, "Loudness History", "LoudnessHistory", "visualization", { 90, 0, 344, 272 }, kNoParameter, { 6, 7 }, true, false, 0, -1, kTheme, mainDark),
        sketch (2, "Loudness Histogram", "LoudnessHistogram", "", { 434, 0, 14, 272 }, kNoParameter, {}, true, false, 0, -1, kTheme, mainDark),
        sketch (3, "Clipping Meter", "ClippingMeter", "", { 519, 4, 15, 15 }, kNoParameter, {}, true, false, 0, -1, kTheme, mainDark),
        sketch (4, "Loudness Meters", "LoudnessMeters", "", { 90, 272, 284, 48 }, { 10, true }, {}, true, false, 0, -1, kTheme, mainDark),
        sketch (5, "Trim Meter", "TrimMeter", "", { 448, 0, 90, 272 }, { 9, true }, {}, true, false, 0, -1, kTheme, mainDark),
        sketch (6, "Loudness Delta", "LoudnessDelta", "", { 414, 260, 124, 60 }, kNoParameter, {}, false, false, 0, -1, kTheme, mainDark),
        sketch (7, "Loudness Delta Readout", "LoudnessDeltaReadout", "", { 450, 300, 73, 20 }, kNoParameter, {}, false, false, 0, -1, kTheme, mainDark),
        sketch (8, "Sidebar", "Sidebar", "", { 545, 122, 48, 36 }, kNoParameter, {}, false, false, 1, -1, white, white),
        sketch (9, "BalanceCircuit", "BalanceCircuit", "", { 600, 70, 270, 99 }, kNoParameter, {}, false, true, 4, 0, teal, teal),
        sketch (10, "BalanceHistogram", "BalanceHistogram", "", { 600, 169, 270, 14 }, kNoParameter, {}, true, true, 4, 0, kTheme, paneDark),
        sketch (11, "Goniometer", "Goniometer", "visualization", { 600, 183, 270, 135 }, kNoParameter, { 29 }, true, true, 4, 0, kTheme, paneDark),
        sketch (12, "Balance Delta", "BalanceDelta", "", { 600, 129, 270, 40 }, kNoParameter, {}, false, true, 4, 0, kTheme, paneDark),
        sketch (13, "Loudness Summary", "LoudnessSummary", "", { 874, 0, 270, 318 }, kNoParameter, {}, false, true, 4, 1, kTheme, paneDark),
    };

    std::map<int, QZSketch> table;
    // emplace keeps the first row for a repeated id. Ids 0 to 13 here are distinct, so each key
    // equals its sketch's id field.
    for (const auto& s : sketches)
        table.emplace (s.id, s);

    // Patched after the map is built because the row helper takes no colour maps. at() throws
    // std::out_of_range if id 1 is absent.
    table.at (1).colorMaps = {
        { "labels", { TLMRGB255 (140, 140, 140), TLMRGB255 (112, 112, 112) } },
        { "lines", { TLMRGB255 (148, 148, 148), TLMRGB255 (107, 107, 107) } },
    };
    // Only the summary gets an inner layout; every other sketch keeps an empty string.
    table.at (13).layoutJSON = kSummaryLayout;
    return table;
}

std::map<QZTaskButtonId, QZTaskButton> QZBuildTaskButtons()
{
    // Id 1 has no enum value and no row. The map orders buttons by enum value, not by row order or
    // position. For example, Language (15, x 254) is iterated before SettingsURL (16, x 231).
    const std::vector<QZTaskButton> buttons {
        { QZTaskAdvancedPane, { 549, 228, 40, 40 }, 26, QZSectionSidebar },
        { QZTaskPluginMenu, { 542, 310, 54, 38 }, 46, QZSectionSidebar },
        { QZTaskProductPage, { 538, 0, 62, 62 }, 62, QZSectionSidebar },
        { QZTaskUndo, { 5, 320, 25, 30 }, 13, QZSectionPresetBar },
        { QZTaskRedo, { 30, 320, 25, 30 }, 13, QZSectionPresetBar },
        { QZTaskPreviousPreset, { 60, 320, 25, 30 }, 15, QZSectionPresetBar },
        { QZTaskPresetName, { 85, 320, 364, 30 }, 13, QZSectionPresetBar },
        { QZTaskNextPreset, { 449, 320, 25, 30 }, 15, QZSectionPresetBar },
        { QZTaskA, { 478, 323, 21, 24 }, 15, QZSectionPresetBar },
        { QZTaskABCopy, { 499, 323, 14, 24 }, 15, QZSectionPresetBar },
        { QZTaskB, { 513, 323, 21, 24 }, 15, QZSectionPresetBar },
        { QZTaskPreferences, { 170, 350, 19, 22 }, 14, QZSectionMainBanner },
        { QZTaskDiagnostics, { 189, 350, 19, 22 }, 14, QZSectionMainBanner },
        { QZTaskManual, { 212, 350, 19, 22 }, 14, QZSectionMainBanner },
        { QZTaskLanguage, { 254, 350, 19, 22 }, 14, QZSectionMainBanner },
        { QZTaskSettingsURL, { 231, 350, 19, 22 }, 14, QZSectionMainBanner },
        { QZTaskEnlarge, { 846, 350, 20, 22 }, 14, QZSectionAdvBanner },
        { QZTaskShrink, { 826, 350, 20, 22 }, 14, QZSectionAdvBanner },
    };

    std::map<QZTaskButtonId, QZTaskButton> table;
    for (const auto& b : buttons)
        table.emplace (b.id, b);
    return table;
}

// Each outer key is the English text. Its inner map holds the nine language codes matching
// QZ_LanguageSupport, so any offered language finds an entry.
std::map<std::string, std::map<std::string, std::string>> QZBuildRuntimeI18NStrings()
{
    return {
        { "Copy to Clipboard",
          { { "en", "Copy to Clipboard" },
            { "es", "Copiar" },
            { "pt", "Copiar" },
            { "fr", "Copier dans le Presse-papier" },
            { "it", "Copia negli appunti" },
            { "ko", "클립보드로 복사" },
            { "ja", "クリップボードにコピー" },
            { "zh-Hans", "复制到剪贴板" },
            { "zh-Hant", "複製到剪貼板" } } },
        { "Copied!",
          { { "en", "Copied!" },
            { "es", "Copiado!" },
            { "pt", "Copiado!" },
            { "fr", "Copié!" },
            { "it", "Copiato!" },
            { "ko", "복사 완료!" },
            { "ja", "コピー完了！" },
            { "zh-Hans", "复制了！" },
            { "zh-Hant", "複製了！" } } },
    };
}

bool GPUIsOkForTLM()
{
    // Fixed at true on first call, and the same value is returned every time. The header caches it
    // as TLM_GPU_OK.
    static const bool gpuIsOK = true;
    return gpuIsOK;
}

bool QZIsSidebarSketch (const QZSketch& sketch)
{
    const auto& r = sketch.bounds;
    // All four edges are inclusive. The sidebar sketch {545, 122, 48, 36} passes against
    // QZ_Sidebar {538, 0, 62, 350}: 545 >= 538, 593 <= 600, 122 >= 0 and 158 <= 350.
    return r.getX() >= QZ_Sidebar.getX() && r.getRight() <= QZ_Sidebar.getRight()
        && r.getY() >= QZ_Sidebar.getY() && r.getBottom() <= QZ_Sidebar.getBottom();
}

KRTLanguage::Language QZContentLanguage (KRTLanguage::Language userLanguage)
{
    // This is a linear search over the nine offered languages. A language that a stored preference
    // may name but the product does not offer, such as Arabic, yields English.
    const bool offered = std::find (QZ_LanguageSupport.begin(), QZ_LanguageSupport.end(), userLanguage)
                      != QZ_LanguageSupport.end();
    return offered ? userLanguage : KRTLanguage::English;
}
