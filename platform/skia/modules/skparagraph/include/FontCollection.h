#pragma once
// Where a paragraph finds its typefaces.

#include "include/core/SkFontMgr.h"
#include "include/core/SkRefCnt.h"
#include "include/core/SkString.h"

#include <vector>

namespace skia
{
namespace textlayout
{
/// The font managers a paragraph asks: families are looked up in the asset
/// manager first, then in the default (system) manager; characters that the
/// found typefaces lack are looked up by character in the default manager.
/// Set up once, then shared read-only by any thread.
class FontCollection : public SkRefCnt
{
public:
    void setAssetFontManager(sk_sp<SkFontMgr> manager) { asset_ = std::move(manager); }
    void setDefaultFontManager(sk_sp<SkFontMgr> manager) { default_ = std::move(manager); }
    sk_sp<SkFontMgr> getFallbackManager() const { return default_; }

    /// The typefaces of the families that are found, in family order.
    std::vector<sk_sp<SkTypeface>> findTypefaces(const std::vector<SkString>& families, SkFontStyle style) const;
    /// A typeface of the default manager that has `unichar`; null if none.
    sk_sp<SkTypeface> defaultFallback(SkUnichar unichar, SkFontStyle style, const char* locale) const;

private:
    sk_sp<SkFontMgr> asset_;
    sk_sp<SkFontMgr> default_;
};
} // namespace textlayout
} // namespace skia
