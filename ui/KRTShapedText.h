#pragma once
// One line of text shaped into positioned glyphs with a tight box.

#include "include/core/SkCanvas.h"
#include "include/core/SkTextBlob.h"
#include "ui/KRTTextStyle.h"

#include <string>

/// A shaped line: the text, its style and font, the glyph blob (baseline at
/// y = 0, first glyph origin at x = 0) and its box (from the cap height
/// above the baseline down to the baseline, across the advance). Shaped on
/// one thread, then only read (drawing may run on another thread).
class KRTShapedText
{
public:
    /// Shapes `text` (UTF-8) in `style`, its box starting at `start`;
    /// replaces everything held. A missing shaping iterator prints "no bidi",
    /// "no lang", "no script" or "no font" and leaves an empty blob.
    /// Allocates.
    void shape(std::string text, KRTTextStyle style, SkPoint start);
    /// Draws the blob, first aligned in `rect` when it is not empty (by the
    /// style's alignment horizontally, centred vertically), then moved by
    /// `offset`. Returns the box where the text was drawn.
    SkRect draw(SkCanvas* canvas, SkPoint offset, SkRect rect) const;
    /// The horizontal move that places the box in `rect` by the style's
    /// alignment (0 left edge, 2 right edge, else centred).
    float alignIn(SkRect rect) const;
    /// The outline of every glyph at its position plus `offset`, each taken
    /// from its own run's font (fallback runs included).
    SkPath asPath(SkPoint offset) const;

    std::string text;
    SkFont font;
    KRTTextStyle style{KRTTextRegular, 24.0f, 0xFF111111, KRTAlignCentre};
    sk_sp<SkTextBlob> blob;
    SkRect bounds = SkRect::MakeEmpty();
};
