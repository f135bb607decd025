#pragma once

#include "KRTComponent.h"
#include "KRTDrawableComposite.h"
#include "KRTParagraph.h"
#include "KRTSignals.h"
#include "KRTTextCache.h"
#include "KRTTooltipClient.h"
#include "TLMAtomicSharedPtr.h"
#include "TLMDataMover.h"

#include "include/core/SkPath.h"

#include <memory>
#include <optional>
#include <vector>

/**
 * The toolkit's clickable button: a Skia-drawn shape (circle, rounded
 * rectangle, rectangle or tick box) with a content on top (text, a vector
 * drawing or a paragraph), one or more states that a click cycles through,
 * hover and keyboard-focus highlighting, an eased colour change and a small
 * scale pulse on every click, and an optional blink (start controller 1 of
 * the painter).
 *
 * Owners set colours through the scaffold palette (keys 0 to 5 below) and the
 * look through the painter's staged Data, then push it (`pushData`).
 * Message thread; the painter draws on the render thread.
 */
class KRTTextButton : public KRTComponent, public KRTTooltipClient, public KRTSignals::Trackable
{
public:
    /** Scaffold palette keys of the button. */
    enum ColourKey
    {
        fillOff = 0,        ///< shape fill, state 0
        outlineOff = 1,     ///< outline, state 0
        fillOn = 2,         ///< shape fill, any other state
        outlineOn = 3,      ///< outline, any other state
        hoverFill = 4,      ///< laid over the fill while hovered or focused
        hoverOutline = 5,   ///< laid over the outline while hovered or focused
    };

    /** Shapes of `Painter::Data::style`; any other value draws a tick box. */
    enum Style
    {
        circle = 0,
        roundedRectangle = 1,
        toggle = 2,       ///< the forms' on/off toggle: a tick box at the left of the button
        rectangle = 3,
        tickBox = 4,
    };

    /** The content of one state; never changed once published. The painter
        draws the first present of text, drawing and paragraph. */
    struct ButtonData
    {
        std::shared_ptr<const KRTTextCache> text;
        std::optional<KRTDrawableComposite> drawing;
        std::shared_ptr<KRTParagraph> paragraph;
    };

    /** Draws the button from its Data and the published ButtonData. */
    class Painter : public KRTSkiaComponent::PainterBase
    {
    public:
        /** The look of the button, handed over whole. */
        struct Data
        {
            float alpha = 1.0f;          ///< content opacity of the state, 0 ... 1
            float pulseOpacity = 1.0f;   ///< content opacity of a blink, 0.35 ... 1
            bool outline = false;        ///< draw the shape's outline
            bool dropShadow = false;     ///< content casts a small shadow
            bool on = false;             ///< the state is not 0
            int style = circle;          ///< a Style
            bool hovered = false;
            float pulseScale = 0.0f;     ///< largest extra scale of a click pulse: 5 / sqrt(area)
            juce::Point<float> offset;   ///< translation of the content
        };

        Painter (KRTSkiaScaffold* scaffold);

        /** Render thread; allocates only inside the drawing layer. */
        void skPaint (SkCanvas* canvas) override;

        /** The standard tick, fitted into 1.5 x 0.75 with its proportions. */
        static SkPath getTickShape();

        TLMDataMover<Data> data;
        float onAmount = 0.0f;                     ///< render thread: eased 0 (off) ... 1 (on)
        TLMAtomicSharedPtr<const ButtonData> content;

    private:
        void drawShape (SkCanvas* canvas, const Data& d, float w, float h);
        void drawContent (SkCanvas* canvas, const Data& d, float w, float h, float pulse);

        const SkPath tick;
    };

    /** A button with `stateCount` states (1 when 0), identified by `id` in
        its signals. */
    KRTTextButton (unsigned id, unsigned stateCount);
    ~KRTTextButton() override;

    /** Emitted after a click or Return: the new state and the id. */
    KRTSignals::Signal<void (unsigned state, unsigned id)> clicked;
    /** Emitted by a click with only the option (Alt) key held. */
    KRTSignals::Signal<void (unsigned id)> optionClicked;
    /** Emitted by a click with only the command (Ctrl) key held. */
    KRTSignals::Signal<void (unsigned id)> commandClicked;
    /** Emitted when a blink (controller 1) has ended. */
    KRTSignals::Signal<void (unsigned id)> pulseFinished;

    /** Text of one state (ignored for a state >= the state count). The bool
        is not used. Allocates. */
    void setButtonText (unsigned state, const juce::AttributedString& text, bool);
    /** The same text for every state. */
    void setButtonText (const juce::AttributedString& text, bool);

    /** A text cache of `text`, centred. Allocates. */
    static std::shared_ptr<const KRTTextCache> createTextCache (const juce::AttributedString& text);

    /** Stores `data` as the content of `state` (ignored for a state >= the
        state count) and publishes it when it is the current state; with
        `animate` starts the click transition. */
    void syncButtonCaches (unsigned state, std::shared_ptr<const ButtonData> data, bool animate);

    /** Makes `state` current (ignored when >= the state count); with
        `animate` the click transition and pulse run even when the state does
        not change. */
    void setValue (unsigned state, bool animate);

    /** The current state. */
    unsigned getValue() const { return state; }

    /** Marks `state` as one in which the button ignores clicks. */
    void setDisabledForValue (unsigned state);

    /** Publishes the painter's staged Data (after the owner changed it). */
    void pushData();

    /** Editor tick: blink opacity, controller ticks, repaint. Returns true
        when the button needs a repaint. */
    bool update (bool force) override;

    /** Emits `pulseFinished`. */
    void pulseAnimationFinished();

    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseExit() override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

    const unsigned id;
    const unsigned stateCount;
    const std::shared_ptr<Painter> painter;
    bool needsUpdate = true;
    bool tooltipsEnabled = true;
    std::vector<unsigned> disabledStates;
    bool cyclesOnClick = true;
    bool handCursor = false;
    /** Content opacity of each state, 0 ... 1 (set before the state is shown). */
    std::vector<float> stateAlpha;

private:
    void click();
    void applyClickability();

    unsigned state = 0;
    std::vector<std::shared_ptr<const ButtonData>> stateData;
};
