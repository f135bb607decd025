#pragma once
// The style of a run of paragraph text.

#include "include/core/SkColor.h"
#include "include/core/SkFontStyle.h"
#include "include/core/SkString.h"

#include <vector>

namespace skia
{
namespace textlayout
{
/// Colour, size, font families (first found wins) and font style of a run.
/// A value. Defaults: black, size 14, family "sans-serif", normal style.
class TextStyle
{
public:
    SkColor getColor() const { return color_; }
    void setColor(SkColor color) { color_ = color; }
    SkScalar getFontSize() const { return size_; }
    /// Negative or non-finite sizes count as 0.
    void setFontSize(SkScalar size) { size_ = size >= 0 && size < 1e6f ? size : 0; }
    const std::vector<SkString>& getFontFamilies() const { return families_; }
    void setFontFamilies(std::vector<SkString> families) { families_ = std::move(families); }
    SkFontStyle getFontStyle() const { return fontStyle_; }
    void setFontStyle(SkFontStyle style) { fontStyle_ = style; }

private:
    SkColor color_ = 0xFF000000;
    SkScalar size_ = 14;
    std::vector<SkString> families_{SkString("sans-serif")};
    SkFontStyle fontStyle_;
};
} // namespace textlayout
} // namespace skia
