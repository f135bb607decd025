/*
 * Turns item lists of the shared drawing document into KRTDrawablePath values collected in a
 * KRTDrawableComposite. readItem picks the item's style for the mode and reads fill, stroke,
 * shadow and pattern from it, in that order, then reads path, bounds and text size from the item
 * itself. Each small reader checks JSON types and returns nothing or false on a mismatch, which
 * makes readItem skip the item. getDrawableComposite keeps the accepted items in list order, and
 * pattern fills decode a picture from the asset folder on each read.
 */
#include "QZDrawingData.h"

#include "include/core/SkData.h"
#include "include/core/SkImage.h"
#include "include/core/SkSamplingOptions.h"
#include "include/core/SkTileMode.h"
#include "include/effects/SkGradientShader.h"

#include "os/TextFile.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace
{
using json = nlohmann::json;

// The background patterns are small pictures; a file far larger is not one.
constexpr std::size_t kMaxPatternBytes = 16u << 20;

// Each reader below checks the JSON type before it converts, so a document of
// the wrong shape is rejected instead of making the JSON library throw.

std::optional<float> number (const json& value)
{
    // Non-numbers, infinities and NaN are rejected; the double is then narrowed to float.
    if (! value.is_number())
        return std::nullopt;
    const double v = value.get<double>();
    if (! std::isfinite (v))
        return std::nullopt;
    return float (v);
}

std::optional<SkColor> colour (const json& value)
{
    // Only integers from 0 to 0xFFFFFFFF count as a colour, whether the JSON stores them as
    // unsigned or signed; floating numbers and strings are rejected.
    if (value.is_number_unsigned())
    {
        const auto v = value.get<std::uint64_t>();
        if (v <= 0xFFFFFFFFu)
            return SkColor (v);
    }
    else if (value.is_number_integer())
    {
        const auto v = value.get<std::int64_t>();
        if (v >= 0 && v <= 0xFFFFFFFF)
            return SkColor (v);
    }
    return std::nullopt;
}

// The first two numbers of an array of at least two numbers.
std::optional<SkPoint> point (const json& value)
{
    if (! value.is_array() || value.size() < 2)
        return std::nullopt;
    const auto x = number (value[0]), y = number (value[1]);
    if (! x || ! y)
        return std::nullopt;
    return SkPoint { *x, *y };
}

// A 0..1 alpha as an 8-bit alpha: clamped, rounded to nearest.
std::uint8_t alphaByte (float alpha)
{
    // Zero, negative values and NaN give 0, and 1 or more gives 255; e.g. 0.5 is 127.5 and rounds
    // to 128.
    if (! (alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return std::uint8_t (std::lround (alpha * 255.0f));
}

bool readFill (const json& fill, KRTDrawablePath& item)
{
    // A fill is an array led by a kind string: "f" with one colour, or "g" with two gradient
    // stops. Any other kind leaves the drawable's fill as it was.
    if (! fill.is_array() || fill.empty() || ! fill[0].is_string())
        return false;
    const auto& kind = fill[0].get_ref<const std::string&>();
    if (kind == "f")
    {
        const auto c = fill.size() >= 2 ? colour (fill[1]) : std::nullopt;
        if (! c)
            return false;
        item.fill = juce::FillType (juce::Colour (*c));
        item.fillColour = *c;
    }
    else if (kind == "g")
    {
        // Each of the first two stops is [colour, [x, y]]; further stops are ignored.
        if (fill.size() < 2 || ! fill[1].is_array() || fill[1].size() < 2)
            return false;
        SkColor colours[2];
        SkPoint points[2];
        for (std::size_t i = 0; i < 2; ++i)
        {
            const auto& stop = fill[1][i];
            if (! stop.is_array() || stop.size() < 2)
                return false;
            const auto c = colour (stop[0]);
            const auto p = point (stop[1]);
            if (! c || ! p)
                return false;
            colours[i] = *c;
            points[i] = *p;
        }
        // The gradient runs linearly between the two points and is clamped beyond them; the shader
        // carries the colour, so fillColour is cleared.
        item.shader = SkGradientShader::MakeLinear (points, colours, nullptr, 2, SkTileMode::kClamp);
        item.fillColour = 0;
    }
    // Any other kind adds no fill.
    return true;
}

bool readStroke (const json& stroke, KRTDrawablePath& item)
{
    // A stroke is [colour, width]; skStroke is assigned from the same Stroke so both forms hold
    // the same values.
    if (! stroke.is_array() || stroke.size() < 2)
        return false;
    const auto c = colour (stroke[0]);
    const auto width = number (stroke[1]);
    if (! c || ! width)
        return false;
    item.stroke = KRTDrawablePath::Stroke { *width, *c };
    item.skStroke = item.stroke;
    return true;
}

bool readShadow (const json& shadow, KRTDrawablePath& item)
{
    // A shadow is [radius, alpha, [four area numbers], colour].
    if (! shadow.is_array() || shadow.size() < 4 || ! shadow[2].is_array() || shadow[2].size() < 4)
        return false;
    const auto radius = number (shadow[0]);
    const auto alpha = number (shadow[1]);
    const auto c = colour (shadow[3]);
    float area[4];
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto v = number (shadow[2][i]);
        // Truncated to integers below; keep them in the integer range.
        if (! v || std::fabs (*v) > 1.0e9f)
            return false;
        area[i] = *v;
    }
    if (! radius || ! alpha || ! c || std::fabs (*radius) > 1.0e6f)
        return false;
    const auto shadowColour = juce::Colour (*c).withAlpha (alphaByte (*alpha));
    item.shadow = juce::DropShadow (shadowColour, int (*radius), {});
    item.shadowArea = { int (area[0]), int (area[1]), int (area[2]), int (area[3]) };
    // A shadow item draws no fill. Because readItem reads the fill first, any fill read before is
    // replaced here; only a pattern, read later, can set a fill again.
    item.fill = juce::FillType (juce::Colours::transparentBlack);
    item.fillColour = 0;
    return true;
}

// Picks the dark picture for mode "dark" and the plain one for any other mode, reads at most 16
// MiB of it, and reads and decodes the file again on every call.
sk_sp<SkShader> patternShader (const std::string& mode)
{
    // A pipe or device at the path reads as no pattern, without waiting.
    const auto bytes = tlm::os::readTextFile (QZDrawingJSON::assetFolder()
                                                  + (mode == "dark" ? "/.assets/pattern_dark.jpg" : "/.assets/pattern.jpg"),
                                              kMaxPatternBytes);
    if (bytes.status != tlm::os::TextFile::Read)
        return nullptr;
    // The bytes are copied into SkData before decoding; a file that does not decode gives no
    // pattern.
    const auto image = SkImage::MakeFromEncoded (SkData::MakeWithCopy (bytes.text.data(), bytes.text.size()));
    if (image == nullptr)
        return nullptr;
    // The picture is drawn at a quarter of its pixel size with nearest sampling and repeats both
    // ways; e.g. a picture 400 px wide repeats every 100 px.
    const auto quarter = SkMatrix::Scale (0.25f, 0.25f);
    return image->makeShader (SkTileMode::kRepeat, SkTileMode::kRepeat, SkSamplingOptions (SkFilterMode::kNearest),
                              &quarter);
}

bool readPattern (const json& pattern, const std::string& mode, KRTDrawablePath& item)
{
    // A pattern is [alpha]. Without a usable picture the item is still accepted and keeps the fill
    // it already had.
    if (! pattern.is_array() || pattern.empty())
        return false;
    const auto alpha = number (pattern[0]);
    if (! alpha)
        return false;
    if (auto shader = patternShader (mode))
    {
        // The fill becomes white at the pattern's alpha, stored next to the picture shader.
        const SkColor white = SkColorSetA (SK_ColorWHITE, alphaByte (*alpha));
        item.fill = juce::FillType (juce::Colour (white));
        item.fillColour = white;
        item.shader = std::move (shader);
    }
    return true;
}

// The path from the points and verbs; empty when they do not match (a verb
// that needs more points than are left, points left over, an unknown verb or
// a conic, whose weights the document does not store).
SkPath buildPath (const std::vector<SkPoint>& points, const json& verbs)
{
    SkPath path;
    std::size_t next = 0;
    // take checks the remaining count by subtraction, which cannot wrap because next never exceeds
    // the point count.
    const auto take = [&] (std::size_t count) {
        if (points.size() - next < count)
            return false;
        next += count;
        return true;
    };
    for (const auto& verb : verbs)
    {
        if (! verb.is_number_integer())
            return {};
        // p points at the next unused point, and it is read only after take has confirmed that
        // enough points remain.
        const auto* p = points.data() + next;
        // Verbs are 0 move, 1 line, 2 quad, 4 cubic and 5 close; 3, the conic, and any other
        // number give an empty path.
        switch (verb.get<std::int64_t>())
        {
            case 0: if (! take (1)) return {}; path.moveTo (p[0]); break;
            case 1: if (! take (1)) return {}; path.lineTo (p[0]); break;
            case 2: if (! take (2)) return {}; path.quadTo (p[0], p[1]); break;
            case 4: if (! take (3)) return {}; path.cubicTo (p[0], p[1], p[2]); break;
            case 5: path.close(); break;
            default: return {};
        }
    }
    // Every point must be used: e.g. 4 points with verbs [0, 4] pass, while 3 points with [0, 1]
    // leave one over and give an empty path.
    if (next != points.size())
        return {};
    path.setFillType (SkPathFillType::kWinding);
    return path;
}

bool readPath (const json& item, KRTDrawablePath& drawable)
{
    // An item without sk_pts is accepted with the drawable's default path.
    const auto& pts = QZDrawingJSON::child (item, "sk_pts");
    if (pts.is_null())
        return true;
    const auto& verbs = QZDrawingJSON::child (item, "sk_verbs");
    // Points without a verbs array, or any malformed point, reject the item, whereas verbs that do
    // not match the points only empty the path.
    if (! pts.is_array() || ! verbs.is_array())
        return false;
    std::vector<SkPoint> points;
    points.reserve (pts.size());
    for (const auto& p : pts)
    {
        const auto value = point (p);
        if (! value)
            return false;
        points.push_back (*value);
    }
    drawable.path = buildPath (points, verbs);
    return true;
}

bool readBounds (const json& bounds, KRTDrawablePath& item)
{
    // Bounds are optional; when present they need four finite numbers, and any extra values are
    // ignored.
    if (bounds.is_null())
        return true;
    if (! bounds.is_array() || bounds.size() < 4)
        return false;
    float v[4];
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto n = number (bounds[i]);
        if (! n)
            return false;
        v[i] = *n;
    }
    item.bounds = { v[0], v[1], v[2], v[3] };
    return true;
}

// One item; nothing when the item is not shaped like a drawing item.
std::optional<KRTDrawablePath> readItem (const json& item, const std::string& mode)
{
    if (! item.is_object())
        return std::nullopt;
    // The mode's style is used when present; only a null or missing one falls back to "default",
    // so a mode entry that is not an object rejects the item.
    const auto& chosen = QZDrawingJSON::child (item, mode);
    const auto& style = chosen.is_null() ? QZDrawingJSON::child (item, "default") : chosen;
    if (! style.is_object())
        return std::nullopt;

    KRTDrawablePath drawable;
    const auto& fill = QZDrawingJSON::child (style, "fill");
    // A missing fill means a transparent fill, not a rejected item.
    if (fill.is_null())
    {
        drawable.fill = juce::FillType (juce::Colours::transparentBlack);
        drawable.fillColour = 0;
    }
    else if (! readFill (fill, drawable))
        return std::nullopt;

    // Stroke, shadow and pattern are each optional, but one that is present and malformed rejects
    // the whole item.
    const auto& stroke = QZDrawingJSON::child (style, "stroke");
    if (! stroke.is_null() && ! readStroke (stroke, drawable))
        return std::nullopt;
    const auto& shadow = QZDrawingJSON::child (style, "shadow");
    if (! shadow.is_null() && ! readShadow (shadow, drawable))
        return std::nullopt;
    const auto& pattern = QZDrawingJSON::child (style, "pattern");
    if (! pattern.is_null() && ! readPattern (pattern, mode, drawable))
        return std::nullopt;

    if (! readPath (item, drawable) || ! readBounds (QZDrawingJSON::child (item, "bounds"), drawable))
        return std::nullopt;
    // A text-size that is missing or not a finite number leaves the drawable's default.
    if (const auto size = number (QZDrawingJSON::child (item, "text-size")))
        drawable.textSize = *size;
    return drawable;
}
} // namespace

KRTDrawableComposite QZDrawingData::getDrawableComposite (const json& items, const std::string& mode)
{
    KRTDrawableComposite composite;
    // Anything but an array or an object yields an empty composite; for an object, its values are
    // read in its iteration order.
    if (! items.is_array() && ! items.is_object())
        return composite;
    try
    {
        composite.items.reserve (items.size());
        for (const auto& item : items)
            if (auto drawable = readItem (item, mode))
                composite.items.push_back (std::move (*drawable));
    }
    catch (...)
    {
        // Only running out of memory gets here: draw nothing rather than end
        // the thread.
        composite.items.clear();
    }
    return composite;
}

const char* QZDrawingData::modeName (KRTUserPrefs::DarkMode darkMode)
{
    return darkMode == KRTUserPrefs::DarkMode::On ? "dark" : "default";
}

KRTDrawableComposite QZDrawingData::StringTranslationComposite (int parameterIndex, int valueIndex,
                                                                KRTLanguage::Language language,
                                                                KRTUserPrefs::DarkMode darkMode)
{
    const std::string code = KRTLanguage::code (language);
    if (language != KRTLanguage::English)
        documents->parseOnLangChange (language);
    // The keys are decimal strings of the indices: e.g. parameter 3, value 1 is read from
    // "param-string-translations", then "3", then "1", then the language code.
    const auto snapshot = documents->document();
    const auto& values = QZDrawingJSON::child (QZDrawingJSON::child (*snapshot, "param-string-translations"),
                                               std::to_string (parameterIndex));
    const auto& byLanguage = QZDrawingJSON::child (values, std::to_string (valueIndex));
    // English is used only when the code key is absent; a present entry that is neither array nor
    // object yields an empty composite, not English.
    const auto& items = byLanguage.contains (code) ? QZDrawingJSON::child (byLanguage, code)
                                                   : QZDrawingJSON::child (byLanguage, "en");
    return getDrawableComposite (items, modeName (darkMode));
}
