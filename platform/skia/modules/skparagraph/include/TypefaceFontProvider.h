#pragma once
// A font manager over typefaces registered under alias names.

#include "include/core/SkFontMgr.h"
#include "include/core/SkString.h"

#include <map>
#include <mutex>
#include <string>

namespace skia
{
namespace textlayout
{
/// Serves registered typefaces by alias (exact, case-sensitive). Finds
/// nothing by character. Thread-safe (a brief lock per call).
class TypefaceFontProvider : public SkFontMgr
{
public:
    /// Registers `typeface` under `alias` (replacing an earlier one of that
    /// alias); a null typeface is ignored. Returns the number of aliases.
    size_t registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias);
    /// Registers under the typeface's family name.
    size_t registerTypeface(sk_sp<SkTypeface> typeface);

protected:
    sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const override;
    sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char[], const SkFontStyle&, const char*[], int,
                                                  SkUnichar) const override
    {
        return nullptr;
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, sk_sp<SkTypeface>> aliases_;
};
} // namespace textlayout
} // namespace skia
