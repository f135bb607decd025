/*
 * Backs SkFontMgr with fontconfig. Family and style requests, and per-character fallback, become
 * fontconfig patterns. The matched font file and face index are memory-mapped, wrapped in a Face
 * and cached by file and index. All fontconfig calls and cache access run under systemLock, which
 * the public entry points take before calling match or typefaceOf. Typefaces made from caller data
 * or an explicit path go around the cache. The default typeface used when a font has none also
 * comes from here.
 */
#include "include/core/SkFontMgr.h"

#include "text/Face.h"

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace
{
// fontconfig and the cache of loaded files share one lock: typefaces of the
// same file and face are made once and then shared.
std::mutex systemLock;

std::map<std::pair<std::string, int>, sk_sp<SkTypeface>>& fileCache()
{
    // Allocated and never freed, so no destructor runs on the cache at process exit.
    static auto* cache = new std::map<std::pair<std::string, int>, sk_sp<SkTypeface>>();
    return *cache;
}

// The mapping's length travels through SkData's release context pointer, so munmap can be called
// with it.
void unmap(const void* ptr, void* length) { munmap(const_cast<void*>(ptr), reinterpret_cast<size_t>(length)); }

// The file is mapped, not read: fallback fonts (the CJK collections) are
// tens of megabytes of which shaping touches a little.
sk_sp<SkTypeface> loadFile(const char* path, int index)
{
    if (!path) return nullptr;
    // O_CLOEXEC keeps the descriptor out of processes started by exec.
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info{};
    void* bytes = MAP_FAILED;
    // Only non-empty regular files are mapped; directories, devices and empty files give nullptr.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Closing the descriptor leaves the mapping valid, so it is not kept open.
    close(fd);
    if (bytes == MAP_FAILED) return nullptr;
    const size_t length = size_t(info.st_size);
    // The SkData owns the mapping and unmaps it with the length when released.
    auto face = sk_text::Face::make(SkData::MakeWithProc(bytes, length, unmap, reinterpret_cast<void*>(length)),
                                    index, nullptr, 0);
    return face ? sk_sp<SkTypeface>(new SkTypeface(std::move(face))) : nullptr;
}

// Caller holds systemLock.
sk_sp<SkTypeface> cachedFile(const std::string& path, int index)
{
    auto key = std::make_pair(path, index);
    auto& cache = fileCache();
    auto it = cache.find(key);
    // Repeated requests for the same file and index share one typeface object.
    if (it != cache.end()) return it->second;
    sk_sp<SkTypeface> t = loadFile(path.c_str(), index);
    // Failures are not cached, so a file that failed to load is tried again on the next request.
    if (t) cache.emplace(key, t);
    return t;
}

// Converts OpenType weights such as 400 or 700 to fontconfig's own weight scale.
int fcWeight(int weight) { return FcWeightFromOpenType(weight); }

FcPattern* makePattern(const char* family, const SkFontStyle& style)
{
    FcPattern* p = FcPatternCreate();
    if (family) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(p, FC_WEIGHT, fcWeight(style.weight()));
    FcPatternAddInteger(p, FC_SLANT, style.slant() == SkFontStyle::kUpright_Slant ? FC_SLANT_ROMAN : FC_SLANT_ITALIC);
    // Only scalable fonts are requested, since drawing needs glyph outlines.
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    return p;
}

bool sameFamily(FcPattern* font, const char* family)
{
    // A font can list several family names. Each is tried in turn, and the loop ends at the first
    // index fontconfig does not have.
    for (int i = 0;; ++i)
    {
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, i, &name) != FcResultMatch) return false;
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
}

sk_sp<SkTypeface> typefaceOf(FcPattern* font)
{
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // Only the low 16 bits of fontconfig's index are kept as the face index.
    return cachedFile(reinterpret_cast<const char*>(file), index & 0xFFFF);
}

// Caller holds systemLock.
sk_sp<SkTypeface> match(const char* family, const SkFontStyle& style, bool strictFamily)
{
    // Loads the fontconfig configuration on first use.
    FcInit();
    FcPattern* p = makePattern(family ? family : "sans-serif", style);
    // Applies configured aliases such as sans-serif, then defaults for properties the pattern
    // leaves unset.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, p, &result);
    sk_sp<SkTypeface> t;
    // With strictFamily, a match from a substitute family is rejected, so callers learn the
    // requested family is absent. With no family, or when not strict, whatever matched is taken.
    if (font && (!strictFamily || !family || sameFamily(font, family))) t = typefaceOf(font);
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(p);
    return t;
}
} // namespace

sk_sp<SkFontMgr> SkFontMgr::RefDefault()
{
    // Never freed; every call shares the one manager.
    static SkFontMgr* manager = new SkFontMgr();
    return sk_ref_sp(manager);
}

sk_sp<SkTypeface> SkFontMgr::makeFromData(sk_sp<SkData> data, int ttcIndex) const
{
    auto face = sk_text::Face::make(std::move(data), ttcIndex, nullptr, 0);
    return face ? sk_sp<SkTypeface>(new SkTypeface(std::move(face))) : nullptr;
}

sk_sp<SkTypeface> SkFontMgr::makeFromFile(const char path[], int ttcIndex) const
{
    return loadFile(path, ttcIndex);
}

sk_sp<SkTypeface> SkFontMgr::legacyMakeTypeface(const char familyName[], SkFontStyle style) const
{
    // Tries the named family first, then falls back to fontconfig's best sans-serif match in the
    // style. The lock is taken only after the first call returns.
    if (auto t = matchFamilyStyle(familyName, style)) return t;
    std::lock_guard<std::mutex> hold(systemLock);
    return match(nullptr, style, false);
}

sk_sp<SkTypeface> SkFontMgr::onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const
{
    std::lock_guard<std::mutex> hold(systemLock);
    return match(familyName, style, true);
}

sk_sp<SkTypeface> SkFontMgr::onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                         const char* bcp47[], int bcp47Count,
                                                         SkUnichar character) const
{
    // Values outside the Unicode range are rejected before the lock is taken.
    if (character < 0 || character > 0x10FFFF) return nullptr;
    std::lock_guard<std::mutex> hold(systemLock);
    FcInit();
    FcPattern* p = makePattern(familyName, style);
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, FcChar32(character));
    FcPatternAddCharSet(p, FC_CHARSET, chars);
    // Null or empty language tags are skipped.
    for (int i = bcp47Count - 1; bcp47 && i >= 0; --i)
        if (bcp47[i] && *bcp47[i]) FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(bcp47[i]));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    // FcFontSort returns every font ordered by closeness to the pattern; with trim off, none is
    // dropped.
    FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
    sk_sp<SkTypeface> found;
    for (int i = 0; set && i < set->nfont && !found; ++i)
    {
        FcCharSet* has = nullptr;
        // The charset check is a cheap filter. The loaded face's own character map then confirms
        // the glyph, and the first font passing both wins.
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch) continue;
        if (!FcCharSetHasChar(has, FcChar32(character))) continue;
        sk_sp<SkTypeface> t = typefaceOf(set->fonts[i]);
        if (t && t->unicharToGlyph(character) != 0) found = t;
    }
    if (set) FcFontSetDestroy(set);
    FcCharSetDestroy(chars);
    FcPatternDestroy(p);
    return found;
}

namespace sk_text
{
SkTypeface* defaultTypeface()
{
    // Made once on first use. It can be null when nothing matches, in which case SkFont returns
    // zero metrics and no outlines.
    static sk_sp<SkTypeface> fallback = SkFontMgr::RefDefault()->legacyMakeTypeface(nullptr, SkFontStyle());
    return fallback.get();
}
} // namespace sk_text
