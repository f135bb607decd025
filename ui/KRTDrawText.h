#pragma once
// Drawing one string in a rectangle, and the integer power the number
// painters use.

#include "include/core/SkCanvas.h"
#include "ui/KRTTextStyle.h"

#include <cstdint>
#include <type_traits>

/// Shapes `text` (UTF-8) in `style` and draws it in `rect`: horizontally by
/// the style's alignment; vertically on the bottom edge (baseline) for
/// verticalAlign 2, else with its cap-height box centred. Allocates.
void KRTDrawSimpleString(SkCanvas* canvas, SkRect rect, const char* text, KRTTextStyle style, KRTAlign verticalAlign);

/// Draws `text` unshaped in typeface 4 ("KRTNumbers") at `size` in
/// `colour`, aligned by `align` (0 left, 2 right, else centred) with the
/// cap height centred vertically in `rect`. Allocates.
void KRTDrawMonospaceText(SkCanvas* canvas, SkRect rect, const char* text, float size, uint32_t colour,
                          KRTAlign align);
/// As KRTDrawMonospaceText, in typeface 3 ("KRTSymbols").
void KRTDrawSymbol(SkCanvas* canvas, SkRect rect, const char* text, float size, uint32_t colour, KRTAlign align);

/// `base` raised to `e` by recursive squaring, in the integer type of
/// `base` (wrapping as that type does). No allocation.
template <typename Int>
Int TLM_intPow(Int base, uint32_t e)
{
    static_assert(std::is_integral<Int>::value, "integer bases only");
    if (e == 0) return 1;
    if (e == 1) return base;
    using Wide = std::make_unsigned_t<Int>;  // wraps instead of overflowing
    const Wide h = Wide(TLM_intPow(base, e / 2));
    return Int(Wide(h * Wide((e & 1) ? base : 1) * h));
}
