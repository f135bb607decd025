#pragma once

#include "KRTComponent.h"
#include "KRTLanguage.h"
#include "KRTSignals.h"
#include "KRTTextButton.h"
#include "QZDrawingJSON.h"
#include "QZProductTables.h"

#include <memory>
#include <vector>

/**
 * The editor's head-up display: a small framed panel with one multi-state
 * button per cell of the product's HUD description. A click moves a button
 * to its next state and asks for the parameter value of that state
 * (`valueChanged`); a parameter change made any other way moves the first
 * button of that parameter to match (`followParameter`). Hovering a button
 * shows the parameter's name and the state's label.
 *
 * Message thread; the painter draws the frame on the render thread, the
 * buttons paint themselves.
 */
class KRTHUDControl : public KRTComponent, public KRTSignals::Trackable
{
public:
    /** Draws the panel's faint fill and soft inner edge. */
    class Painter : public KRTSkiaComponent::PainterBase
    {
    public:
        explicit Painter (KRTSkiaScaffold* scaffold);
        /** Render thread; reads only the scaffold's size. */
        void skPaint (SkCanvas* canvas) override;
    };

    /** A panel of `hud`'s cells, one button each. Allocates. */
    explicit KRTHUDControl (const QZHud& hud);
    ~KRTHUDControl() override;

    /** Asks for parameter `parameterIndex` to be set to the normalised value
        (0 ... 1). */
    KRTSignals::Signal<void (unsigned parameterIndex, float normalisedValue)> valueChanged;

    /** Updates every button; always false (each button marks its own
        scaffold). */
    bool update (bool force) override;

    /** The slot of every button's `clicked`: turns the new state into a raw
        value and emits `valueChanged`. An unknown id is ignored. */
    void buttonClicked (unsigned valueIndex, unsigned buttonId);

    /** Sets the tooltip of cell `cellIndex` for state `valueIndex`:
        "name — label", or the name alone for an empty label. Ignores a cell
        or state that does not exist. */
    void setButtonTooltip (unsigned valueIndex, unsigned cellIndex);

    /** Gives every button state the drawing of `language` (no fallback to
        English: a missing drawing leaves the state empty). Allocates. */
    void setLanguage (KRTLanguage::Language language);

    /** Moves the first button of parameter `parameterIndex` to the state of
        normalised value `normalised`. A raw value naming no state (NaN,
        negative or beyond the cell's values) leaves the button as it is. */
    void followParameter (unsigned parameterIndex, float normalised);

    /** The buttons, in cell order. */
    const std::vector<std::unique_ptr<KRTTextButton>>& getButtons() const noexcept { return buttons; }
    /** Per cell, the last raw value seen that was not the cell's second. */
    const std::vector<float>& getLastValues() const noexcept { return lastValues; }

private:
    std::shared_ptr<Painter> painter;
    const juce::Rectangle<float> hudBounds;
    const std::vector<QZHudCell> cells;
    std::vector<std::unique_ptr<KRTTextButton>> buttons;
    std::vector<float> lastValues;
    juce::SharedResourcePointer<QZDrawingJSON> document;
};
