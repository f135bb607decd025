#pragma once
// Paragraph-wide settings.

#include "modules/skparagraph/include/DartTypes.h"
#include "modules/skparagraph/include/TextStyle.h"

#include <limits>
#include <string>

namespace skia
{
namespace textlayout
{
/// Default text style, alignment, direction and ellipsis. A value.
/// With an ellipsis the paragraph keeps its text on one line and ends it
/// with the ellipsis where it does not fit the layout width.
class ParagraphStyle
{
public:
    const TextStyle& getTextStyle() const { return textStyle_; }
    void setTextStyle(const TextStyle& style) { textStyle_ = style; }
    TextAlign getTextAlign() const { return align_; }
    void setTextAlign(TextAlign align) { align_ = align; }
    TextDirection getTextDirection() const { return direction_; }
    void setTextDirection(TextDirection direction) { direction_ = direction; }
    void setEllipsis(const SkString& ellipsis) { ellipsis_ = ellipsis; }
    /// UTF-16 ellipsis, stored as UTF-8.
    void setEllipsis(const std::u16string& ellipsis);
    const SkString& getEllipsis() const { return ellipsis_; }
    bool ellipsized() const { return !ellipsis_.isEmpty(); }

private:
    TextStyle textStyle_;
    TextAlign align_ = TextAlign::kStart;
    TextDirection direction_ = TextDirection::kLtr;
    SkString ellipsis_;
};
} // namespace textlayout
} // namespace skia
