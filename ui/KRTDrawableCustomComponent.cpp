/*
 * Paints a pop-up menu row through Skia. The look-and-feel's standard row is drawn first, then the
 * row's drawing is shifted right past the tick column, in its highlighted form while the row is
 * highlighted. The reported size fits the normal drawing.
 */
#include "KRTDrawableCustomComponent.h"

#include "KRTLookAndFeel.h"
#include "KRTSkiaComponent.h"

#include "include/core/SkCanvas.h"

#include <cmath>

namespace
{
// The drawing starts after the row's tick column.
constexpr float kDrawingLeft = 16.0f;
} // namespace

KRTDrawableCustomComponent::KRTDrawableCustomComponent (const juce::PopupMenu::Item& item, KRTDrawableComposite normal,
                                                        KRTDrawableComposite highlighted)
    : item (item), normal (std::move (normal)), highlighted (std::move (highlighted))
{
}

void KRTDrawableCustomComponent::paint (juce::Graphics& g)
{
    const juce::Rectangle<int> area (0, 0, getWidth(), getHeight());
    KRTSkiaComponent::simpleSkiaPaintOnce (g, area.toFloat(), [&] (SkCanvas* canvas) {
        const bool isHighlighted = isItemHighlighted();
        if (auto* lookAndFeel = dynamic_cast<KRTLookAndFeel*> (&getLookAndFeel()))
            lookAndFeel->drawSkiaPopupMenuItem (canvas, area, isHighlighted, item, false);
        canvas->save();
        canvas->translate (kDrawingLeft, 0.0f);
        (isHighlighted ? highlighted : normal).skiaDraw (canvas);
        canvas->restore();
    });
}

void KRTDrawableCustomComponent::getIdealSize (int& width, int& height)
{
    const auto extent = normal.getBounds();
    // Rounds the extent up and adds the tick column: a drawing whose bounds end at 40.2 by 18.5
    // asks for 57 × 19.
    width = (int) std::ceil (extent.getRight()) + (int) kDrawingLeft;
    height = (int) std::ceil (extent.getBottom());
}
