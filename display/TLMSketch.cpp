#include "TLMSketch.h"

#include "SkiaCanvasWithBackingTexture.h"

#include "QZProductTables.h"

TLMSketch::TLMSketch (std::int32_t id)
    : sketchId (id), description (&QZ_Sketches.at (id)), inSidebar (QZIsSidebarSketch (*description))
{
}

TLMSketch::~TLMSketch() = default;

void TLMSketch::prepareForDrawing (float) {}

void TLMSketch::draw (GLDrawContext&) {}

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
    return ! (description->needsMetering && ! meteringEnabled);
}
