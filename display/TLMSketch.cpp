/*
 * Base of every drawn element: it binds to a sketch table row and supplies do-nothing hooks for
 * subclasses. It keeps the clip area as a rectangle plus one radius, which clipArea and clipToArea
 * rebuild into a rounded rectangle.
 */
#include "TLMSketch.h"

#include "SkiaCanvasWithBackingTexture.h"

#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkRRect.h"

// at() throws std::out_of_range for an unknown id; the row pointer and sidebar flag are fixed from
// here on.
TLMSketch::TLMSketch (std::int32_t id)
    : sketchId (id), description (&QZ_Sketches.at (id)), inSidebar (QZIsSidebarSketch (*description))
{
}

TLMSketch::~TLMSketch() = default;

void TLMSketch::prepareForDrawing (float) {}

void TLMSketch::draw (GLDrawContext&) {}

// Null until the render callback makes the backing.
void TLMSketch::releaseResources()
{
    if (backing != nullptr)
        backing->releaseResources();
}

TLMSketch::FocusRingData TLMSketch::getFocusRingData() { return {}; }

bool TLMSketch::mouseEvent (MouseEventType, const juce::MouseEvent&, ParameterChanges&) { return false; }

bool TLMSketch::sketchKeyPressed (const juce::KeyPress&) { return false; }

void TLMSketch::updateSkiaBackground (SkCanvas*) {}

void TLMSketch::reset() {}

void TLMSketch::setClipArea (const SkRRect& area)
{
    const SkRect& r = area.rect();
    clipBounds = area.isEmpty() ? juce::Rectangle<float>() : juce::Rectangle<float> (r.left(), r.top(), r.width(), r.height());
    // Only the upper-left radius is kept, so every corner comes back with it.
    clipRadius = area.radii (SkRRect::kUpperLeft_Corner).fX;
}

SkRRect TLMSketch::clipArea() const
{
    if (clipBounds.isEmpty())
        return {};
    return SkRRect::MakeRectXY (SkRect::MakeLTRB (clipBounds.getX(), clipBounds.getY(), clipBounds.getRight(), clipBounds.getBottom()),
                                clipRadius, clipRadius);
}

void TLMSketch::clipToArea (SkCanvas* canvas) const
{
    // Anti-aliased intersection; with no area set the canvas is left untouched.
    if (! clipBounds.isEmpty())
        canvas->clipRRect (clipArea(), SkClipOp::kIntersect, true);
}

void TLMSketch::setLanguage (KRTLanguage::Language value)
{
    language = value;
    markForRedraw();
}

void TLMSketch::setDarkMode (bool dark)
{
    darkMode = dark;
    markForRedraw();
}

void TLMSketch::setFocus (int index) { focus = index; }

bool TLMSketch::shouldDraw (Layer)
{
    // False only when the row needs metering and metering is off.
    return ! (description->needsMetering && ! meteringEnabled);
}
