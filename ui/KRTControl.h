#pragma once

#include "KRTComponent.h"
#include "KRTFocusRing.h"
#include "KRTLanguage.h"
#include "KRTSignals.h"
#include "KRTTooltipClient.h"
#include "KRTUserPrefs.h"
#include "QZDrawingJSON.h"
#include "QZParameter.h"
#include "QZThemeColor.h"
#include "TLM0029ParameterConversions.h"
#include "TLMChecked.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class KRTAudioParameter;
class KRTTextCache;

/**
 * Base of every on-screen control bound to one of the plug-in's parameters
 * (slider, toggle, choice, number, sketch and blank controls).
 *
 * It keeps its own copy of the parameter's table row, the value known to the
 * control, enablement, dimming, lock and modal-cover state, hover and
 * tooltip, the press, drag and wheel state of the mouse, typed value entry,
 * and the painter that draws it on the render thread. Every change it makes
 * goes to the host as a normalised value through the parameter's
 * host-notifying setter, inside a change gesture where the input asks for
 * one, so the host and the undo history see one step per user action.
 *
 * Message thread for everything except the painter (render thread), which
 * receives `Painter::Data` records through a lock-free data mover.
 */
class KRTControl : public KRTComponent, public KRTFocusRing, public KRTTooltipClient
{
public:
    class Painter;

    /** Construction options of a control. */
    struct KRTControlConfig
    {
        /** Typed value entry: 0 none, 1 number (k suffix), 2 choice digits,
            3 number or note name, 4 fraction. */
        std::uint32_t textEntry = 0;
        bool wrap = false;        ///< stepping past one end continues at the other
        bool gestures = false;    ///< a press begins and its release ends a host gesture
        bool invertWheel = false; ///< the vertical wheel direction is reversed
    };

    /** Display preferences the editor pushes into every control. */
    struct DisplayPrefs
    {
        KRTLanguage::Language language = KRTLanguage::English;
        int darkMode = 0;         ///< 1 dark; the editor resolves Auto before sending
        bool hoverMarkers = true;
    };

    enum ArrowKey : std::int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };

    /** What the control's A/B signal carries; the editor handles it. */
    enum class ABAction : std::int32_t { Toggle = 0, CopyAToB = 1, CopyBToA = 2 };

    /** The typed-entry state: the text typed so far (empty when no entry is
        in progress) and the callback run when it changes. */
    struct TextInput
    {
        juce::String text;
        std::function<void (juce::String)> onChange;

        /** Replaces the text when `s` differs (exact comparison) and then
            calls `onChange`. */
        void set (const juce::String& s)
        {
            if (s == text)
                return;
            text = s;
            if (onChange)
                onChange (text);
        }
    };

    /** A request of setTextCache. */
    struct TextCacheData
    {
        std::uint32_t valueCacheKind = 0; ///< 0 value and suffix, 1 value only, 2 suffix only
        std::uint32_t isTyped = 0;
        float sizeOffset = 0.0f;          ///< added to the font height
        TLMChecked<juce::String> typedText;
        TLMChecked<float> rawValue;
        bool editing = false;
    };

    /**
     * Fonts and colours a control asks of its look-and-feel. The window's
     * look-and-feel implements it; a control under any other look-and-feel
     * uses the framework's default font and the row's colours.
     */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        /** The font of a control's value text; `allowed` false for a value
            the parameter refuses, `hasLabel` for a labelled value. */
        virtual juce::Font getFontForValueString (const juce::String& text, const KRTControl& control, bool allowed,
                                                  bool hasLabel) const = 0;
        /** The same without a control (menus, tooltips). */
        virtual juce::Font getFontForValueString (const juce::String& text, bool allowed, bool hasLabel) const = 0;
        /** The font of a unit suffix. */
        virtual juce::Font getFontForSuffixString (const juce::String& suffix) const = 0;
        /** The control's colour: the row's hover colour for QZThemeColorHover
            (when the row has one), its main colour otherwise. */
        virtual juce::Colour getThemeColor (const KRTControl& control, QZThemeColor which) const = 0;
        /** The control's secondary colour. */
        virtual juce::Colour getSecondaryColor (const KRTControl& control) const = 0;
    };

    /** A control of parameter `index` (0 to 39) bound to `parameter`, with a
        base painter; derived controls install their own painter after this.
        Message thread; allocates. */
    KRTControl (KRTAudioParameter& parameter, unsigned index, KRTControlConfig config);
    ~KRTControl() override;

    KRTControl (const KRTControl&) = delete;
    KRTControl& operator= (const KRTControl&) = delete;

    // Editor-facing operations (message thread).

    /** Per-tick upkeep: publishes changed painter data, drives the
        animations, commits delayed choice digits. True when anything
        changed. `force` works even while hidden. */
    bool update (bool force) override;

    /** Language, theme and hover-marker preference. */
    virtual void setDisplayPrefs (DisplayPrefs prefs);

    /** Re-reads the parameter's two enable flags; on a change enables or
        disables the component and updates the dimmed state. */
    void checkEnablement();

    /** Recomputes `dimmed` from the disabled flags and the enablers; starts
        the dim animation when it changed. */
    void updateDim();

    /** Sets entry `source` of the disabled flags and updates the dimmed
        state when it changed. `source` must be below 40. */
    void setDisabledBy (unsigned source, bool disabled);

    /** The parameter's lock; ignored by controls that offer no lock. */
    void setLocked (bool locked);

    /** A modal view covers the control (its value text disappears). */
    void setCoveredByModal (bool covered);

    /** Shapes the value text (or the typed text) for the painter and returns
        its bounds. Allocates. */
    juce::Rectangle<float> cacheText (float sizeOffset);

    /** The colour of a control's value text: the row colour for the
        coloured styles and the sketch controls, white otherwise (text on a
        filled thumb); transparent while covered. */
    static juce::uint32 getTextColor (const QZParameter& row, const KRTUserPrefs::DarkMode& darkMode, const bool& covered);

    // Stepping and values (message thread).

    /** One step up with the granularity of `modifiers`; abandons typed
        entry; inside its own gesture when `gesture`. */
    virtual void increment (const juce::ModifierKeys& modifiers, bool gesture);
    /** One step down; see increment. */
    virtual void decrement (const juce::ModifierKeys& modifiers, bool gesture);
    /** Whether a step from raw `from` to raw `to` may be taken. */
    virtual bool isChangeAllowedForGranularity (float from, float to, TLMParameterGranularity g);
    /** The next raw value upwards from raw `x`. */
    float getNextIncrementValue (float x, TLMParameterGranularity g) const;
    /** The next raw value downwards from raw `x`. */
    float getPreviousValue (float x, TLMParameterGranularity g) const;
    /** The step size at raw `x` for granularity `g`. */
    float step (TLMParameterGranularity g, float x) const;
    /** Sets the value `distance` pixels away from normalised `start` along
        the row's axis (the control area spans the whole range); returns the
        normalised value sent to the host. */
    virtual float setValueFromDistance (float start, juce::Point<float> distance, TLMParameterGranularity g);
    /** True for a point (control coordinates) inside the row's control area. */
    virtual bool controlHitTest (juce::Point<float> p);
    /** Arrow keys: left and down step down, right and up step up. */
    virtual void handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers);
    /** Granularity from the modifier keys and the "Control Granularity"
        preference: command alone fine; shift alone swaps standard and coarse. */
    TLMParameterGranularity granularityFor (const juce::ModifierKeys& modifiers) const;

    /** The raw value of the value known to the control. */
    float currentRaw() const;
    /** Sends raw `v`, coerced to the fine grid and the range, to the host. */
    void setRaw (float v);

    // Typed entry (message thread).

    /** Abandons typed entry without committing. */
    void clearTextInput();
    /** Commits the typed text; true when there was text. */
    bool parseTextInput();

    // Mouse and keys (message thread).

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    using KRTComponent::mouseExit;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    /** Common press handling; true when the press was consumed (context
        click, double click) and the caller must stop. */
    bool handleMouseDown (const juce::MouseEvent& e);
    /** Common drag handling; true when the caller must skip this event.
        `position` is the point a changed-modifier drag re-anchors on. */
    bool handleMouseDrag (const juce::MouseEvent& e, juce::Point<float> position);
    /** Alt-click resets to the table default, Alt-Shift-click negates a
        negatable value; true when it did. */
    bool handleOptionClickReset (const juce::MouseEvent& e);
    /** The press prelude of the value controls: the common press handling,
        then the drag start value (the value before the press), then the
        option-click reset; true when the press was consumed. */
    bool handlePressStart (const juce::MouseEvent& e);
    /** Sends normalised `v` (0 ... 1) to the host on the grid of `g`, snapped
        to the nearest coarse stop for coarse steps; returns what was sent. */
    float sendSnapped (float v, TLMParameterGranularity g);
    /** A fine-granularity drag `distance` pixels from the anchor, with
        `length` pixels spanning the whole range; re-anchors at `mouse` after
        each change. */
    void fineDrag (juce::Point<int> distance, float length, juce::Point<int> mouse);
    /** Ends a press: clears the press state and ends the gesture. */
    void endPress();

    // Signals, emitted on the message thread.

    KRTSignals::Signal<void (bool)> popupSignal;
    KRTSignals::Signal<void (ABAction)> abSignal;

    /** The value known to the control (normalised). */
    float getCurrentValue() const noexcept { return currentValue; }
    /** Sets the value known to the control (normalised); the editor calls it
        when the parameter changes. */
    void setCurrentValue (float normalised);
    /** The control's copy of its parameter row. */
    const QZParameter& getRow() const noexcept { return row; }
    /** The parameter index. */
    unsigned getIndex() const noexcept { return index; }
    /** The construction options. */
    const KRTControlConfig& getConfig() const noexcept { return config; }
    /** The lock the control shows; always false for one that offers none. */
    bool isLocked() const noexcept;
    /** The painter. */
    const std::shared_ptr<Painter>& getPainter() const noexcept { return painter; }
    /** The dimmed state last computed. */
    bool isDimmed() const noexcept { return dimmed.load(); }
    /** The typed text (empty when no entry is in progress). */
    const juce::String& getTypedText() const noexcept { return textInput.text; }

    std::atomic<int> keyEntryOnDoubleClick { 0 }; ///< 1: the keyboard focus needs a double click
    std::atomic<bool> scrollEnabled { false };    ///< wheel input accepted
    std::atomic<bool> tooltipsEnabled { false };
    std::atomic<int> coarseByDefault { 0 };       ///< 1: plain steps are coarse

protected:
    /** A control reading `ownRow` in place of the table's row of `index`
        (fixtures with rows the product does not have). */
    KRTControl (KRTAudioParameter& parameter, unsigned index, KRTControlConfig config, const QZParameter& ownRow);

    /** Called when the typed text changes. */
    virtual void onTextChange (juce::String text);
    /** Per-frame work of a derived control. */
    virtual void updateControl() {}
    /** Called when the parameter's value changed. */
    virtual void onParameterUpdate() {}
    /** Installs `p` as the painter (derived controls replace the base painter). */
    void installPainter (std::shared_ptr<Painter> p);
    /** Sends normalised `v` to the host (no gesture). */
    void sendNormalised (float v);
    /** Gives the keyboard focus to the enclosing editor, or unfocuses all. */
    void handFocusToEditor();
    /** Fills `cache` from a request. */
    void setTextCache (KRTTextCache& cache, const TextCacheData& d);
    /** Marks the value text for reshaping (control and painter). */
    void markTextChanged();
    /** The steady clock; a seam for tests of the delayed commit. */
    virtual std::chrono::steady_clock::time_point steadyNow() const { return std::chrono::steady_clock::now(); }
    /** Typed-entry key handling; true when consumed. */
    bool handleTypedKey (const juce::KeyPress& key);

    juce::SharedResourcePointer<QZDrawingJSON> drawingData;
    std::shared_ptr<Painter> painter;

    bool pressActive = false;
    bool dragStarted = false;
    TLMChecked<juce::Point<int>> dragAnchor;
    TLMChecked<float> dragStartValue;
    TLMChecked<int> dragModifiers;
    juce::Point<float> wheelAccumulator;
    std::int64_t clickFocusTime = 0;
    std::int64_t lastWheelTime = 0;
    std::int64_t lastWheelStepTime = 0;
    std::int64_t lastPressTime = 0;

    KRTAudioParameter& parameter;
    const unsigned index;
    const KRTControlConfig config;
    const QZParameter row;
    const bool isSketchKind;
    const bool negatable;
    const bool lockable;
    std::array<std::atomic<bool>, QZParameterCount> disabledFlags {};
    std::atomic<bool> dimmed { false };
    std::atomic<bool> needsUpdate { false };
    std::atomic<float> caretPhase { 0.0f };
    float currentValue = 0.0f;
    std::atomic<bool> enabled { false };
    std::atomic<bool> textChanged { false };
    TextInput textInput;
    std::map<unsigned, std::atomic<bool>> enablers;
    bool tapPending = false;
    std::chrono::steady_clock::time_point lastTapTime;
    bool commitPending = false;
    std::chrono::steady_clock::time_point lastKeyTime;

private:
    bool steppingSearch (bool up, TLMParameterGranularity g, float x0, float& out);
    void stepOnce (bool up, const juce::ModifierKeys& modifiers, bool gesture);
    bool acceptCharacter (juce::juce_wchar c);
    void stepFromWheel (bool up, const juce::ModifierKeys& modifiers);
};
