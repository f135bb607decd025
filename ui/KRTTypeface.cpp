/*
 * Turns typeface ids into Skia typefaces. Text ids are instances of one variable font file, found
 * through fontconfig or at a fixed install path, and cloned at a weight, width and slant. Symbol
 * and number ids come from font data embedded in the program. Each id's typeface is made on first
 * request and kept in a function-local static. GlobalFontCollection registers them under their
 * alias names for paragraph layout.
 */
#include "ui/KRTTypeface.h"

#include "include/core/SkFontMgr.h"
#include "modules/skparagraph/include/TypefaceFontProvider.h"
#include "resources/EmbeddedFonts.h"

#include <juce_core/juce_core.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <vector>

const char* KRTTypefaceAlias(KRTTypeface id)
{
    // Ids outside 0 ... 9 fall back to the first alias.
    return id >= 0 && id < 10 ? TypeFaceNames[id] : TypeFaceNames[0];
}

namespace
{
constexpr const char* kInstalledTextFont = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

// A file qualifies only when it opens and has both a weight axis and a slant axis; only the first
// 8 axes are looked at.
bool hasTextAxes(const std::string& file)
{
    sk_sp<SkTypeface> t = SkFontMgr::RefDefault()->makeFromFile(file.c_str(), 0);
    if (!t) return false;
    SkFontParameters::Variation::Axis axes[8];
    const int n = t->getVariationDesignParameters(axes, 8);
    bool weight = false, slant = false;
    for (int i = 0; i < n && i < 8; ++i)
    {
        weight |= axes[i].tag == SkSetFourByteTag('w', 'g', 'h', 't');
        slant |= axes[i].tag == SkSetFourByteTag('s', 'l', 'n', 't');
    }
    return weight && slant;
}

sk_sp<SkTypeface> cloneAt(const SkTypeface& var, float weight, float width, float slant)
{
    const SkFontArguments::VariationPosition::Coordinate coords[3] = {
        {SkSetFourByteTag('w', 'g', 'h', 't'), weight},
        {SkSetFourByteTag('w', 'd', 't', 'h'), width},
        {SkSetFourByteTag('s', 'l', 'n', 't'), slant}};
    SkFontArguments args;
    args.setCollectionIndex(0);
    args.setVariationDesignPosition({coords, 3});
    return var.makeClone(args);
}

// The one text font file; every first request of a file-based id reopens it
// and keeps it here. Several threads may make first requests of different
// ids at once, so it is only touched under its lock.
std::mutex textFontLock;
sk_sp<SkTypeface>& systemTextVar()
{
    static sk_sp<SkTypeface> kept;
    return kept;
}

// Each call reopens the file and replaces the kept typeface under the lock. When the test on the
// OS type holds, the typeface is returned without variation applied. An empty file name fails to
// open and gives null.
sk_sp<SkTypeface> makeFileTypeface(float weight, float width, float slant)
{
    const auto os = juce::SystemStats::getOperatingSystemType();
    const bool older = (os & 0x100) != 0 && os <= 0x10D;
    const std::string file = KRTTextFontFile();
    std::lock_guard<std::mutex> hold(textFontLock);
    systemTextVar() = SkFontMgr::RefDefault()->makeFromFile(file.c_str(), 0);
    if (!systemTextVar() || older) return systemTextVar();
    return cloneAt(*systemTextVar(), weight, width, slant);
}

sk_sp<SkTypeface> makeEmbedded(const EmbeddedFont& font)
{
    // The bytes are referenced, not copied, so the embedded data must outlive the typeface.
    return SkFontMgr::RefDefault()->makeFromData(SkData::MakeWithoutCopy(font.data, font.size), 0);
}
} // namespace

std::string KRTTextFontFile()
{
    // Computed once. The fontconfig matches are sorted and de-duplicated, and the fixed path is
    // added last, so it is tried only after them. When FcInit fails, only the fixed path is tried.
    // When no file qualifies, the result is an empty string.
    static const std::string file = [] {
        std::vector<std::string> candidates;
        if (FcInit())
        {
            FcPattern* p = FcPatternCreate();
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("Inter"));
            FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
            if (FcFontSet* set = FcFontList(nullptr, p, objects))
            {
                for (int i = 0; i < set->nfont; ++i)
                {
                    FcChar8* f = nullptr;
                    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &f) == FcResultMatch)
                        candidates.emplace_back(reinterpret_cast<const char*>(f));
                }
                FcFontSetDestroy(set);
            }
            FcObjectSetDestroy(objects);
            FcPatternDestroy(p);
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        candidates.emplace_back(kInstalledTextFont);
        for (const std::string& c : candidates)
            if (hasTextAxes(c)) return c;
        return std::string();
    }();
    return file;
}

sk_sp<SkTypeface> KRTMakeTextTypeface(const std::string& file, float weight, float width, float slant)
{
    // Gives null when the file cannot be opened.
    sk_sp<SkTypeface> var = SkFontMgr::RefDefault()->makeFromFile(file.c_str(), 0);
    return var ? cloneAt(*var, weight, width, slant) : nullptr;
}

sk_sp<SkTypeface> KRTTypefaceFind(KRTTypeface id)
{
    // Each case's static is made on the first request for that id and then shared. Symbols,
    // Numbers and NumbersNarrow share one typeface. The default case covers regular text and every
    // id without a case of its own.
    switch (id)
    {
    case KRTTextItalic:
    {
        static const sk_sp<SkTypeface> systemTextItalic = makeFileTypeface(500, 90, -10);
        return systemTextItalic;
    }
    case KRTTextBold:
    {
        static const sk_sp<SkTypeface> systemTextBold = makeFileTypeface(800, 100, 0);
        return systemTextBold;
    }
    case KRTSymbols:
    case KRTNumbers:
    case KRTNumbersNarrow:
    {
        static const sk_sp<SkTypeface> tlmNumbersCompressed = makeEmbedded(EmbeddedFonts::tlmNumbersCompressed);
        return tlmNumbersCompressed;
    }
    case KRTPluginSymbols:
    {
        static const sk_sp<SkTypeface> tlmPluginSymbols = makeEmbedded(EmbeddedFonts::tlmPluginSymbols);
        return tlmPluginSymbols;
    }
    case KRTTextBoldNarrow:
    {
        static const sk_sp<SkTypeface> systemTextBoldNarrow = makeFileTypeface(800, 60, 0);
        return systemTextBoldNarrow;
    }
    case KRTTextBoldNumbers:
    {
        static const sk_sp<SkTypeface> systemTextBoldNumbers = makeFileTypeface(800, 50, 0);
        return systemTextBoldNumbers;
    }
    case KRTTextNarrowest:
    {
        static const sk_sp<SkTypeface> systemTextNarrowest = makeFileTypeface(500, 50, -10);
        return systemTextNarrowest;
    }
    case KRTTextTableNumbers:
    {
        static const sk_sp<SkTypeface> systemTextTableNumbers = makeFileTypeface(550, 80, 0);
        return systemTextTableNumbers;
    }
    default:
    {
        static const sk_sp<SkTypeface> systemText = makeFileTypeface(600, 90, 0);
        return systemText;
    }
    }
}

sk_sp<skia::textlayout::FontCollection> GlobalFontCollection()
{
    static const sk_sp<skia::textlayout::FontCollection> collection = [] {
        auto provider = sk_make_sp<skia::textlayout::TypefaceFontProvider>();
        // KRTTextTableNumbers is not registered, so it can be reached only through
        // KRTTypefaceFind. Ids whose typeface is null are skipped.
        for (KRTTypeface id : {KRTTextRegular, KRTTextBold, KRTTextItalic, KRTSymbols, KRTNumbers, KRTNumbersNarrow,
                               KRTPluginSymbols, KRTTextBoldNarrow, KRTTextBoldNumbers, KRTTextNarrowest})
            if (sk_sp<SkTypeface> t = KRTTypefaceFind(id)) provider->registerTypeface(t, SkString(KRTTypefaceAlias(id)));
        auto fonts = sk_make_sp<skia::textlayout::FontCollection>();
        // Families not registered here are looked up through the default font manager.
        fonts->setDefaultFontManager(SkFontMgr::RefDefault());
        fonts->setAssetFontManager(provider);
        return fonts;
    }();
    return collection;
}
