#pragma once

// The preset browser on a processor whose preset files the test writes:
// the GUI runtime and the look-and-feel, row mouse events, and pictures of
// what the painters draw.

#include "PresetControllerSupport.h"

#include "KRTLookAndFeelWrapper.h"
#include "KRTPresetView.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PresetTest
{
/** Four user presets in one section (the second listed only for mono) and a
    factory section of three; nothing is selected yet. */
inline const char* const kBrowserFactory = R"({"QV3W": {"favorite": "f-1", "sections": [
    {"section": "Factory", "presets": [
        {"name": "Start", "uuid": "f-1", "values": {}},
        {"name": "Broadcast", "note": "EBU R128 at -23 LUFS", "uuid": "f-2", "values": {}},
        {"name": "Streaming", "uuid": "f-3", "values": {}}]}]}})";

inline const char* const kBrowserUser = R"({"QV3W": {"sections": [
    {"section": "Mine", "presets": [
        {"name": "A", "note": "first", "uuid": "u-a", "values": {}},
        {"name": "B", "uuid": "u-b", "channels": [[1, 1]], "values": {}},
        {"name": "C", "uuid": "u-c", "values": {}},
        {"name": "D", "uuid": "u-d", "values": {}}]}]}})";

/** The GUI runtime and the look-and-feel, made once per process (making
    them costs more than most tests) and shared by every test. */
struct GuiRuntime
{
    struct Shared
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::SharedResourcePointer<KRTLookAndFeelWrapper> lookAndFeel;
    };

    GuiRuntime() : lookAndFeel (shared().lookAndFeel) {}

    static Shared& shared()
    {
        static Shared instance;
        return instance;
    }

    juce::SharedResourcePointer<KRTLookAndFeelWrapper>& lookAndFeel;
};

/** A press (`y` = `downY`) or drag step of the left button on `row`, in its
    coordinates. */
inline juce::MouseEvent rowEvent (juce::Component& row, float downY, float y, bool dragged,
                                  juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, y }, mods,
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &row, &row, juce::Time(), { 10.0f, downY },
                             juce::Time(), 1, dragged);
}

/** Draws `component`'s painter and those of its visible descendants at their
    places, as the frame path would. */
inline void paintTree (juce::Component& component, SkCanvas* canvas)
{
    if (! component.isVisible())
        return;
    canvas->save();
    if (auto* skia = dynamic_cast<KRTSkiaComponent*> (&component))
    {
        // No render thread here: what it would have recorded.
        skia->scaffold->data.boundsInParent = component.getBounds();
        skia->scaffold->lastSize = { component.getWidth(), component.getHeight() };
        if (const auto painter = skia->scaffold->painter.load())
            painter->skPaint (canvas);
    }
    for (auto* child : component.getChildren())
    {
        canvas->save();
        const auto& moved = child->getTransform(); // form rows are placed by translations
        canvas->translate (moved.getTranslationX() + (float) child->getX(), moved.getTranslationY() + (float) child->getY());
        canvas->clipRect (SkRect::MakeWH ((float) child->getWidth(), (float) child->getHeight()));
        paintTree (*child, canvas);
        canvas->restore();
    }
    canvas->restore();
}

/** A picture of `component` at `scale` over `background`. */
inline juce::Image picture (juce::Component& component, float scale, juce::Colour background)
{
    const int w = (int) std::ceil ((float) component.getWidth() * scale);
    const int h = (int) std::ceil ((float) component.getHeight() * scale);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    auto surface = SkSurface::MakeRasterDirect (SkImageInfo::MakeN32Premul (w, h), pixels.data, (size_t) pixels.lineStride);
    auto* canvas = surface->getCanvas();
    canvas->clear (background.getARGB());
    canvas->scale (scale, scale);
    paintTree (component, canvas);
    return image;
}
} // namespace PresetTest
