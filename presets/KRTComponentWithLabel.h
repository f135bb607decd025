#pragma once

#include "KRTComponent.h"
#include "KRTDrawText.h"
#include "KRTSkiaScaffold.h"

#include "include/core/SkRect.h"

#include <memory>
#include <string>

/**
 * A form row: a label drawn at its left (with "Optional" at the label
 * area's right edge for optional fields) and one component `T` at its right.
 * The builder sizes the row and places the component. Message thread; the
 * painter holds only values fixed at construction.
 */
template <typename T>
class KRTComponentWithLabel : public KRTComponent
{
public:
    /** Draws the label (and "Optional") in the label rectangle. */
    class Painter : public PainterBase
    {
    public:
        Painter (KRTSkiaScaffold* scaffold, std::string label, bool optional, juce::Rectangle<int> labelArea)
            : PainterBase (0, scaffold), label (std::move (label)), optional (optional), labelArea (labelArea)
        {
        }

        void skPaint (SkCanvas* canvas) override
        {
            const auto r = SkRect::MakeXYWH ((float) labelArea.getX(), (float) labelArea.getY(), (float) labelArea.getWidth(),
                                             (float) labelArea.getHeight());
            if (optional)
                KRTDrawSimpleString (canvas, r, "Optional", { KRTTextItalic, 10.0f, 0x88FFFFFF, KRTAlignRight }, KRTAlignCentre);
            KRTDrawSimpleString (canvas, r, label.c_str(), { KRTTextRegular, 14.0f, 0xFFFFFFFF, KRTAlignLeft }, KRTAlignCentre);
        }

        const std::string label;
        const bool optional;
        const juce::Rectangle<int> labelArea;
    };

    /** A row holding `component` (shown), labelled `label` in `labelArea`. */
    KRTComponentWithLabel (std::shared_ptr<T> component, std::string label, bool optional, juce::Rectangle<int> labelArea)
        : component (std::move (component)),
          painter (std::make_shared<Painter> (scaffold.get(), std::move (label), optional, labelArea))
    {
        setPainter (painter);
        addAndMakeVisible (*this->component);
    }

    ~KRTComponentWithLabel() override = default;

    /** The component's update; false without one. */
    bool update (bool force) override
    {
        const auto held = component;
        return held != nullptr && held->update (force);
    }

    std::shared_ptr<T> component;
    std::shared_ptr<Painter> painter;
};
