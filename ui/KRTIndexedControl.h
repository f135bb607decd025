#pragma once

#include "KRTControl.h"
#include "KRTControlPainter.h"
#include "KRTDrawableComposite.h"
#include "KRTParagraph.h"
#include "QZDrawingData.h"

#include "include/core/SkPath.h"

#include <atomic>
#include <map>
#include <memory>

/**
 * The control of a parameter with a small set of values: switches, momentary
 * trigger buttons, two-value selectors and choice lists. It shows the name of
 * the current value (a drawing, or text) inside the row's control area,
 * optionally a frame whose fill shows the on state, and for choice lists two
 * arrow glyphs and a pop-up menu of every value.
 *
 * Kind 1 steps up on the right half and down on the left half (wrapping),
 * kind 2 steps up, kinds 3 and 13 step at the arrow zones and open the
 * choices menu elsewhere. A trigger row is momentary: the press sets it, the
 * release returns it to its default.
 *
 * Message thread; the painter draws on the render thread.
 */
class KRTIndexedControl : public KRTControl
{
public:
    /** Which arrow the mouse is over. */
    enum CrementerHighlight : std::int32_t { None = 0, Decrement = 1, Increment = 2 };

    /** Draws the frame, the arrows and the value's name. */
    class ControlPainter : public KRTControl::Painter
    {
    public:
        ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value, juce::Rectangle<float> valueArea);
        void skPaintControl (SkCanvas* canvas, const Data& data) override;

        /** The outline of the decrement (`which` 0) or increment (1) arrow of
            a selector row, at rest, in control coordinates: inside the value
            area for kind 13, beside it for kind 3, never beyond the control.
            Any thread; allocates. */
        static SkPath arrowGlyph (const QZParameter& row, juce::Rectangle<float> valueArea, int which);

        std::atomic<std::int32_t> highlighted { None }; ///< written by the control, read here
        const juce::Rectangle<float> valueArea;
        std::map<std::int32_t, float> arrowAmounts { { Decrement, 0.0f }, { Increment, 0.0f } };
        KRTDrawableComposite valueDrawing;

    private:
        void drawArrows (SkCanvas* canvas, juce::Colour colour);
        void drawName (SkCanvas* canvas, const Data& data, int v, juce::Colour colour, float pulse);

        juce::SharedResourcePointer<QZDrawingData> drawings;
        SkPath arrowGlyphs[2];
        bool arrowsShaped = false;
        KRTParagraph name;
        int nameValue = -1;
        juce::uint32 nameColour = 0;
    };

    /** An indexed control of parameter `index` bound to `parameter`. Message thread. */
    KRTIndexedControl (KRTAudioParameter& parameter, unsigned index);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    using KRTControl::mouseExit;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers) override;
    void increment (const juce::ModifierKeys& modifiers, bool gesture) override;
    void decrement (const juce::ModifierKeys& modifiers, bool gesture) override;
    void resized() override;

    /** Sets the tip to the hovered value's text, or to the row's name while
        the value area is not hovered; a raw value without a text leaves it. */
    void setTooltipForParamValue (float raw);

    /** The menu of every value not excluded: drawn rows when the row asks for
        them and the value has a drawing, text rows otherwise; refused values
        disabled, the current one ticked; item id = value + 1. Allocates. */
    juce::PopupMenu buildChoicesMenu();

    /** Builds the menu and shows it asynchronously under the value area. */
    void showChoicesMenu();

    /** The end of a choices menu: `result` > 0 chooses value result − 1 in one
        gesture; 0 soon after a press resets to the default. Does nothing
        when `control` is gone. */
    static void comboBoxPopupMenuFinishedCallback (int result, KRTIndexedControl* control);

    /** The arrow zones and value area, control coordinates. */
    juce::Rectangle<float> getDecrementZone() const noexcept { return decrementZone; }
    juce::Rectangle<float> getIncrementZone() const noexcept { return incrementZone; }
    juce::Rectangle<float> getValueArea() const noexcept { return valueArea; }
    /** Menus opened and not yet finished. */
    int getOpenMenus() const noexcept { return openMenus; }
    /** The hidden child whose screen bounds the menu opens against. */
    juce::Component& getMenuAnchor() noexcept { return menuAnchor; }

protected:
    /** An indexed control reading `ownRow` in place of the table's row of
        `index` (fixtures with rows the product does not have). */
    KRTIndexedControl (KRTAudioParameter& parameter, unsigned index, const QZParameter& ownRow);

    void onParameterUpdate() override;
    /** Shows `menu` without waiting, reporting to the menu callback; a seam
        for tests, which cannot open windows. */
    virtual void showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

private:
    bool isTrigger() const noexcept { return row.trigger == 1; }
    bool hasArrows() const noexcept { return row.controlKind == 3 || row.controlKind == 13; }
    void setHighlight (CrementerHighlight h);
    void sendDefault();
    void stepByHalf (juce::Point<float> p, const juce::ModifierKeys& m);

    juce::Component menuAnchor;
    juce::Rectangle<float> valueArea;
    std::shared_ptr<ControlPainter> indexedPainter;
    juce::Rectangle<float> decrementZone, incrementZone;
    int openMenus = 0;
    bool hoveringValue = false;
};
