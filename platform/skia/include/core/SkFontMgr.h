#pragma once
// Finding and loading typefaces.

#include "include/core/SkData.h"
#include "include/core/SkFontStyle.h"
#include "include/core/SkRefCnt.h"
#include "include/core/SkTypeface.h"

/// Finds typefaces by family and loads them from files or bytes.
///
/// The default manager asks fontconfig. Family matching is strict: a family
/// the system does not have gives null, never a silent substitute; only
/// matchFamilyStyleCharacter looks beyond the family, for a font that has
/// the character. Typefaces of the same file and face are shared.
/// Thread-safe; every call may allocate and takes a brief lock.
class SkFontMgr : public SkRefCnt
{
public:
    /// The process-wide system manager (fontconfig).
    static sk_sp<SkFontMgr> RefDefault();

    /// A typeface over `data` (kept referenced, not copied), face `ttcIndex`;
    /// null when the bytes are not a font or the face does not exist.
    sk_sp<SkTypeface> makeFromData(sk_sp<SkData> data, int ttcIndex = 0) const;
    /// A typeface read from a file; null when it is missing or unreadable.
    sk_sp<SkTypeface> makeFromFile(const char path[], int ttcIndex = 0) const;
    /// The face of `familyName` closest to `style`; null when the family is
    /// unknown. A null name asks for the default family.
    sk_sp<SkTypeface> matchFamilyStyle(const char familyName[], const SkFontStyle& style) const
    {
        return onMatchFamilyStyle(familyName, style);
    }
    /// A face that has `character`, preferring `familyName` and the given
    /// languages (BCP 47, last one most important); null when none has it.
    sk_sp<SkTypeface> matchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                const char* bcp47[], int bcp47Count, SkUnichar character) const
    {
        return onMatchFamilyStyleCharacter(familyName, style, bcp47, bcp47Count, character);
    }
    /// matchFamilyStyle, falling back to the default family instead of null.
    sk_sp<SkTypeface> legacyMakeTypeface(const char familyName[], SkFontStyle style) const;

protected:
    virtual sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const;
    virtual sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                          const char* bcp47[], int bcp47Count,
                                                          SkUnichar character) const;
};
