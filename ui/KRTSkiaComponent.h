#pragma once

#include "KRTSkiaPainterBase.h"
#include "KRTSkiaScaffold.h"
#include "TLMChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class SkCanvas;

/**
 * Base of every on-screen element of the toolkit: a JUCE component that
 * never paints through JUCE. It owns a render record (`Scaffold`, shared
 * with the render thread) whose painter draws the element with Skia into its
 * own texture; the renderer composites the textures.
 *
 * Message thread. The frame descriptions that `buildScaffoldCollection`
 * makes travel to the render thread whole and are never changed afterwards.
 */
class KRTSkiaComponent : public juce::Component
{
public:
    using Scaffold = KRTSkiaScaffold;
    using PainterBase = KRTSkiaPainterBase;

    /** Makes the scaffold (dirty, no painter) and marks the component opaque. */
    KRTSkiaComponent();

    /** Not called by the frame path: painters draw. */
    virtual void skiaPaint (SkCanvas*) {}

    /** Installs the painter that draws this component from now on and asks
        for a repaint. */
    void setPainter (std::shared_ptr<PainterBase> painter);

    /** Asks the render thread to repaint this component. Any thread; no lock. */
    void skiaRepaint() { scaffold->dirty.exchange (true); }

    void visibilityChanged() override;
    void alphaChanged() override;
    void paint (juce::Graphics&) override {}

    /** Appends to `out`, in drawing order, the frame records of the visible
        Skia components below `parent`, clipped to `clip` (the parent's own
        area when absent). Plain JUCE components are looked through: their
        Skia descendants join `out` as if they were children of `parent`.
        Message thread; allocates. */
    static void buildScaffoldCollection (std::vector<Scaffold::ScaffoldWithData>& out, juce::Component* parent,
                                         TLMChecked<juce::Rectangle<float>> clip);

    /** Paints `paint` once into `g` over `area` at the context's pixel
        scale, through an image; nothing for an empty area. Message thread. */
    static void simpleSkiaPaintOnce (juce::Graphics& g, juce::Rectangle<float> area, const std::function<void (SkCanvas*)>& paint);

    /** The render record; never replaced. */
    const std::shared_ptr<Scaffold> scaffold;
};
