/*
 * Produces the diagnostics report and the popup row that shows it. gatherInfo formats every value
 * into a string map, getInfo picks lines from that map plus the live CPU figure, and getReportText
 * joins the full form for the clipboard. getPopupMenu measures the menu form once to size a
 * TextCaches row, switches the shared CPU meter on, and hands the row to a KRTPopupMenu custom
 * component. The row then rebuilds its lines on each paint while the meter lives, and runs the
 * copy callback on every click.
 */
#include "KRTDiagnostic.h"

#include "KRTDrawText.h"
#include "KRTPopupMenu.h"
#include "KRTPresetController.h"
#include "KRTSkiaComponent.h"
#include "TLMPrefs.h"

#include "os/PreferenceStore.h"
#include "os/SystemInfo.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
const char* const kProductName = "Quarvel";
const char* const kVersion = "3.9.4";
const char* const kBuild = "v15033i";
const char* const kArchitecture = "x86_64";
// The key that preferenceStoreSelfTest writes and reads back.
const char* const kSelfTestKey = "Diagnostic";
const char* const kCopyFooter = "Click to Copy to Clipboard";
const char* const kCopiedNotice = "Diagnostics copied to clipboard";

// Handed with kRepaintPeriodMs to KRTPopupMenu::CustomComponent in getPopupMenu.
constexpr int kDismissDelayMs = 850;
constexpr int kRepaintPeriodMs = 1000;
// Used only to measure the report when getPopupMenu sizes the row.
constexpr float kMeasureWidth = 1000.0f;
constexpr float kRowTextSize = 14.0f;
// The title and footer bands are 22 each, so the 56 that getPopupMenu adds to the text height
// covers 44 for the bands plus 12.
constexpr float kBandHeight = 22.0f;

// Missing keys print "?", for example the audio keys when no audio settings were given.
juce::String valueOf (const KRTDiagnostic::Info& info, const char* key)
{
    const auto found = info.find (key);
    return found != info.end() ? found->second : juce::String ("?");
}

// Accepts only a whole decimal integer: "123" gives 123, while "123x" or a number that overflows
// int64 gives 0.
std::int64_t parseWholeInteger (const std::string& text)
{
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars (text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end ? value : 0;
}

juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str());
}

// A one-pixel antialiased horizontal line at height y from x0 to x1.
void strokeLine (SkCanvas* canvas, float x0, float y, float x1, juce::Colour colour)
{
    SkPaint line;
    line.setAntiAlias (true);
    line.setStyle (SkPaint::kStroke_Style);
    line.setStrokeWidth (1.0f);
    line.setColor (colour.getARGB());
    canvas->drawLine (x0, y, x1, y, line);
}
} // namespace

//==============================================================================
juce::String KRTDiagnostic::formatScale (float scale)
{
    if (scale == 0.0f)
        return "0.0";
    if (! std::isfinite (scale))
        return juce::String (scale);
    // The number of decimals is 2 minus the ceiling of log10|scale|: 1.25 gives ceil(0.097)=1, so
    // 1 decimal and "1.3"; 0.8 gives ceil(−0.097)=0, so "0.80"; 1 gives ceil(0)=0, so "1.00"; 10
    // gives 1 decimal, "10.0".
    const int digits = 2 - (int) std::ceil (std::log10 (std::fabs (scale)));
    const double factor = std::pow (10.0, digits);
    const double rounded = std::round ((double) scale * factor) / factor; // halves away from zero
    char text[64];
    // Above 100 the count goes negative: 150 gives −1, so the factor rounds to tens and the
    // clamped precision prints "150".
    std::snprintf (text, sizeof (text), "%.*f", std::max (digits, 0), rounded);
    return text;
}

juce::String KRTDiagnostic::formatSampleRate (double hz)
{
    char text[64];
    // %g keeps six significant digits and drops trailing zeros: 44100 gives "44.1", 48000 gives
    // "48", 88200 gives "88.2".
    std::snprintf (text, sizeof (text), "%g", hz / 1000.0);
    return text;
}

juce::String KRTDiagnostic::wrapperTypeName (juce::AudioProcessor::WrapperType type)
{
    using P = juce::AudioProcessor;
    switch (type)
    {
        case P::wrapperType_Undefined:   return "Undefined";
        case P::wrapperType_VST:         return "VST";
        case P::wrapperType_VST3:        return "VST3";
        case P::wrapperType_AudioUnit:   return "AU";
        case P::wrapperType_AudioUnitv3: return "AUv3";
        case P::wrapperType_AAX:         return "AAX";
        case P::wrapperType_Standalone:  return "Standalone";
        case P::wrapperType_Unity:       return "Unity";
        default:                         return {};
    }
}

juce::String KRTDiagnostic::dspUsageText (float percent)
{
    // The negated comparison is also true for NaN, so NaN shows as loading along with negative
    // figures.
    if (! (percent >= 0.0f))
        return "Loading...";
    char text[64];
    std::snprintf (text, sizeof (text), "%.1f%%", (double) percent);
    return text;
}

juce::String KRTDiagnostic::preferenceList (const KRTUserPrefs& prefs)
{
    const auto nameOf = [&] (KRTUserPrefs::Prefs id) {
        const auto found = prefs.prefs.find (id);
        return found != prefs.prefs.end() && found->second != nullptr ? found->second->getName() : std::string();
    };
    std::vector<KRTUserPrefs::Prefs> ids;
    // Walks the enum's integer range from AlwaysOpenAdvPane to GPUAcceleration inclusive.
    for (int i = (int) KRTUserPrefs::Prefs::AlwaysOpenAdvPane; i <= (int) KRTUserPrefs::Prefs::GPUAcceleration; ++i)
        ids.push_back ((KRTUserPrefs::Prefs) i);
    // std::string compares byte-wise, a proper prefix first.
    std::stable_sort (ids.begin(), ids.end(), [&] (auto a, auto b) { return nameOf (a) < nameOf (b); });

    juce::String list;
    for (const auto id : ids)
    {
        const auto found = prefs.prefs.find (id);
        // Ids missing from the map or mapped to null add no line; nameOf gives them an empty name,
        // so they sort first.
        if (found != prefs.prefs.end() && found->second != nullptr)
            list << utf8 (found->second->getName()) << ": " << utf8 (found->second->getStringValue()) << "\n";
    }
    return list;
}

bool KRTDiagnostic::preferenceStoreSelfTest()
{
    // Whole seconds, so two tests within the same second write the same value.
    const std::int64_t now = juce::Time::currentTimeMillis() / 1000;
    {
        TLMPrefs writer ("");
        writer[kSelfTestKey] = std::to_string (now);
    } // closing the store synchronises it, without telling whether that worked

    TLMPrefs reader ("");
    // The process keeps every domain in memory, so a value read back proves
    // nothing unless it reached the file: a synchronisation that could not
    // write leaves the change pending and fails here.
    if (! tlm::os::preferences::synchronise (reader.applicationId))
        return false;
    // A missing or non-numeric stored value parses to 0 and fails the comparison.
    const std::string stored = reader[kSelfTestKey];
    return parseWholeInteger (stored) == now;
}

std::pair<int, int> KRTDiagnostic::presetCounts (const KRTPresetController& controller)
{
    int factory = 0, user = 0;
    // Stops at the first invalid GetPreset result; presets whose source is neither Factory nor
    // User are not counted.
    for (std::uint32_t i = 0;; ++i)
    {
        const auto preset = controller.GetPreset (i);
        if (! preset.isValid())
            break;
        if (preset.get().source == Factory)
            ++factory;
        else if (preset.get().source == User)
            ++user;
    }
    return { factory, user };
}

juce::String KRTDiagnostic::hostName()
{
    // Both texts go to systeminfo::hostName, whose UTF-8 result is converted back.
    const juce::String description = juce::PluginHostType().getHostDescription();
    const juce::String path = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    return utf8 (tlm::os::systeminfo::hostName (description.toStdString(), path.toStdString()));
}

//==============================================================================
KRTDiagnostic::Info KRTDiagnostic::gatherInfo (const Sources& s, bool menuForm)
{
    namespace si = tlm::os::systeminfo;
    Info info;
    info["architecture"] = kArchitecture;
    info["version"] = kVersion;
    info["format"] = wrapperTypeName (s.wrapperType);
    // Without audio settings the four audio keys stay absent and print "?".
    if (s.audioSettings != nullptr)
    {
        const auto& a = *s.audioSettings;
        info["sampleRate"] = formatSampleRate (a.sampleRate);
        info["bufferSize"] = juce::String (a.blockSize);
        info["channels"] = juce::String (a.numInputs) + " -> " + juce::String (a.numOutputs);
        info["latency"] = juce::String (a.latency);
    }
    info["scale"] = formatScale (s.scale);
    info["numFactoryPresets"] = juce::String (s.factoryPresets);
    info["numUserPresets"] = juce::String (s.userPresets);
    // The disk-touching self-test runs on every call, in the menu form as well.
    info["prefsTest"] = preferenceStoreSelfTest() ? "Passed" : "Failed";
    // The keys after this point are read only by lines that getInfo emits for the full form.
    if (menuForm)
        return info;

    info["daw"] = s.host;
    // An empty presetURL leaves "setting" empty instead of throwing.
    info["setting"] = s.presetURL ? s.presetURL() : juce::String();
    info["model"] = utf8 (si::machineModel (s.systemRoot));
    info["os"] = utf8 (si::operatingSystem (s.systemRoot));
    info["processor"] = utf8 (si::processorBrand (s.systemRoot));
    const int cores = si::physicalCores (s.systemRoot);
    // Falls back to the logical processor count when the physical count is 0 or less.
    info["cores"] = juce::String (cores > 0 ? cores : si::logicalProcessors());
    info["preferences"] = s.prefs != nullptr ? preferenceList (*s.prefs) : juce::String();
    return info;
}

juce::StringArray KRTDiagnostic::getInfo (Info info, std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu, bool menuForm)
{
    const auto v = [&] (const char* key) { return valueOf (info, key); };
    juce::StringArray lines;
    // Call order fixes line order: the menu form is 9 shared lines plus the footer, which makes
    // 10; the full form is 9 shared, 3 full-only and 13 trailing lines, which makes 25.
    const auto both = [&] (const juce::String& line) { lines.add (line); };
    const auto full = [&] (const juce::String& line) {
        if (! menuForm)
            lines.add (line);
    };

    both (juce::String ("# ") + kProductName + " Info");
    both ("Architecture: " + v ("architecture"));
    both (juce::String ("Build: ") + kBuild);
    both ("Channels: " + v ("channels"));
    // A figure of −1, as set by getPopupMenu, shows as "Loading...".
    both ("DSP Usage: " + dspUsageText (cpu->figure.load()));
    full ("DAW: " + v ("daw"));
    both ("Format: " + v ("format"));
    full ("HiDPI: " + v ("scale") + "x");
    both ("Latency: " + v ("latency"));
    both ("Max Buffer Size: " + v ("bufferSize"));
    full ("Presets: " + v ("numFactoryPresets") + " (Factory), " + v ("numUserPresets") + " (User)");
    both ("Version: " + v ("version"));
    if (menuForm)
    {
        lines.add (kCopyFooter);
        return lines;
    }
    lines.add ("Sample Rate: " + v ("sampleRate") + " kHz");
    lines.add ("Settings: " + v ("setting"));
    lines.add ("");
    lines.add ("### System Info");
    lines.add ("Model: " + v ("model"));
    lines.add ("OS: " + v ("os"));
    lines.add ("Processor: " + v ("processor"));
    lines.add ("Processor Cores: " + v ("cores"));
    lines.add ("");
    lines.add ("### Preferences");
    // The whole list is one element with its own newlines, so the array stays at 25 entries.
    lines.add (v ("preferences"));
    lines.add ("### Tests");
    lines.add ("Prefs Test: " + v ("prefsTest"));
    return lines;
}

juce::String KRTDiagnostic::getReportText (const Info& fullInfo, std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu)
{
    return getInfo (fullInfo, std::move (cpu), false).joinIntoString ("\n");
}

//==============================================================================
KRTDiagnostic::TextCaches::TextCaches (Info i, std::weak_ptr<KRTAudioProcessor::CPUUsage> meter, std::function<void()> c)
    : info (std::move (i)), cpu (std::move (meter)), copy (std::move (c))
{
}

KRTDiagnostic::TextCaches::~TextCaches() = default;

void KRTDiagnostic::TextCaches::getGrafForDiag (KRTParagraph& graf, juce::String& footer, juce::Colour colour)
{
    // No ellipsis: a paragraph with one keeps a single line, and the report
    // needs all of its lines (at the measuring width nothing overflows).
    graf.reset (false);
    // The loop overwrites this on every line, so footer ends as the last line; with no lines it
    // stays empty.
    footer = lines.isEmpty() ? juce::String() : lines[0];
    bool first = true;
    for (const auto& line : lines)
    {
        footer = line;
        const int colon = line.indexOfChar (':');
        // Lines with no colon, or starting with one, such as the "# … Info" title and the copy
        // footer, are kept out of the paragraph; the bands draw them instead.
        if (colon <= 0)
            continue;
        const std::uint32_t argb = colour.getARGB();
        const KRTTextStyle label { KRTTextRegular, kRowTextSize, argb, KRTAlignLeft };
        const KRTTextStyle value { KRTTextBold, kRowTextSize, argb, KRTAlignLeft };
        if (! first)
            graf.append ("\n", label);
        first = false;
        // Splits at the first colon: "Latency: 512" becomes the label "Latency: " and the value "
        // 512", which keeps its leading space.
        graf.append ((line.substring (0, colon) + ": ").toStdString(), label);
        graf.append (line.substring (colon + 1).toStdString(), value);
    }
}

void KRTDiagnostic::TextCaches::mouseDown (const juce::MouseEvent& e)
{
    copy(); // an empty callback throws std::bad_function_call, as any call of one does
    // copied is never cleared, so every later paint shows only the notice.
    copied = true;
    repaint();
    // Forwards the click in the parent's coordinates, so the menu row still receives it.
    if (auto* row = getParentComponent())
        row->mouseDown (e.getEventRelativeTo (row));
}

void KRTDiagnostic::TextCaches::paint (juce::Graphics& g)
{
    // While the meter lives, each paint rebuilds the lines so the load figure is current; once it
    // has expired, the last lines remain.
    if (const auto meter = cpu.lock())
        lines = getInfo (info, meter, true);
    KRTSkiaComponent::simpleSkiaPaintOnce (g, getLocalBounds().toFloat(), [this] (SkCanvas* canvas) { skiaPaintOnce (canvas); });
}

void KRTDiagnostic::TextCaches::skiaPaintOnce (SkCanvas* canvas)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Colour text = findColour (juce::PopupMenu::textColourId);

    if (copied)
    {
        SkPaint fill;
        fill.setColor (findColour (juce::PopupMenu::backgroundColourId).withAlpha ((juce::uint8) 0xE6).getARGB());
        canvas->drawRect (SkRect::MakeWH (w, h), fill);
        KRTParagraph notice;
        notice.reset (false);
        notice.append (kCopiedNotice, { KRTTextItalic, 18.0f, text.getARGB(), KRTAlignCentre });
        notice.layout (w - 20.0f);
        if (notice.paragraph != nullptr)
            notice.paragraph->paint (canvas, 10.0f, (h - notice.paragraph->getHeight()) / 2.0f);
        return;
    }

    KRTParagraph graf;
    juce::String footer;
    getGrafForDiag (graf, footer, text);
    // Uses the width measured in getPopupMenu, so the text wraps as it did when the row was sized.
    graf.layout (layoutWidth);
    if (graf.paragraph != nullptr)
    {
        canvas->save();
        canvas->translate ((float) inset, 0.0f);
        // Centres the text block horizontally and vertically, then the translate shifts it right
        // by inset.
        graf.paragraph->paint (canvas, (w - layoutWidth) / 2.0f, (h - graf.paragraph->getHeight()) / 2.0f);
        canvas->restore();
    }

    const juce::Colour band = text.withAlpha ((juce::uint8) 0xBF);
    const KRTTextStyle bandStyle { KRTTextItalic, 13.0f, band.getARGB(), KRTAlignCentre };
    // Drops the "# " prefix that getInfo puts on the title line.
    const juce::String title = lines.isEmpty() ? juce::String() : lines[0].substring (2);
    KRTDrawSimpleString (canvas, SkRect::MakeLTRB (0.0f, 0.0f, w, kBandHeight), title.toRawUTF8(), bandStyle, KRTAlignCentre);
    KRTDrawSimpleString (canvas, SkRect::MakeLTRB (0.0f, h - kBandHeight, w, h), footer.toRawUTF8(), bandStyle, KRTAlignCentre);

    const juce::Colour rule = text.withAlpha ((juce::uint8) 0x26);
    strokeLine (canvas, 4.0f, kBandHeight, w - 4.0f, rule);
    strokeLine (canvas, 4.0f, h - kBandHeight, w - 4.0f, rule);
}

//==============================================================================
juce::PopupMenu KRTDiagnostic::getPopupMenu (Info info, std::shared_ptr<KRTAudioProcessor::CPUUsage> cpu, juce::LookAndFeel&,
                                             std::function<void()> copy)
{
    // The row keeps only a weak pointer, so it does not keep the meter alive.
    auto caches = std::make_unique<TextCaches> (info, cpu, std::move (copy));
    caches->lines = getInfo (info, cpu, true);

    // From the next audio block on the processor measures a fresh mean;
    // until then the row shows "Loading...".
    cpu->enabled.exchange (true);
    cpu->figure.exchange (-1.0f);

    KRTParagraph graf;
    juce::String footer;
    // Measured in a transparent colour because only the size matters here.
    caches->getGrafForDiag (graf, footer, juce::Colours::transparentBlack);
    float w = 0.0f, h = 0.0f;
    if (! graf.empty)
    {
        graf.layout (kMeasureWidth);
        if (graf.paragraph != nullptr)
        {
            // For example, a longest line of 231.6 gives a layoutWidth of 251.6, and setSize then
            // makes the row 255 wide.
            w = graf.paragraph->getLongestLine() + 20.0f;
            h = graf.paragraph->getHeight();
        }
    }
    caches->layoutWidth = w;
    caches->textHeight = h;
    caches->setSize ((int) std::floor (w) + 4, (int) std::floor (h) + 56);

    juce::PopupMenu::Item item;
    item.itemID = rowItemId;
    // Ownership of caches moves into the custom component; the Item's customComponent is
    // reference-counted, so the raw new is owned from here on.
    item.customComponent = new KRTPopupMenu::CustomComponent (std::move (caches), kDismissDelayMs, kRepaintPeriodMs);
    juce::PopupMenu menu;
    menu.addItem (std::move (item));
    return menu;
}
