#pragma once

#include "TLMSketch.h"

#include "TLMDataMover.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class KRTComponent;
class KRTSketchControl;

/**
 * The display's mouse handling over three areas, drawing nothing: the
 * loudness history (clicks on the gain scale and the time axis step "Gain
 * Range" and "Time Range"), the goniometer (a click on the balance-range
 * strip steps "Balance Range") and the summary page (the copy button puts
 * the Markdown summary on the clipboard). It keeps hover flags that the
 * display root hands to the backgrounds and a pressed flag (with a latch that
 * outlives the release) that starts the "Copied!" confirmation.
 *
 * Parameters change only through the editor's own sketch controls, each
 * step wrapped in its own host gesture; the host's list of parameter
 * changes stays empty.
 *
 * Threads: `mouseEvent` and the copy run on the message thread under the
 * sketch host's lock; the summary values, target and units are written on
 * the render thread and reach the copy through a lock-free hand-over. The
 * hover and pressed flags are atomic.
 */
class TLM0029LoudnessControls : public TLMSketch
{
public:
    static constexpr std::size_t numValues = 18;

    /** What the copy is made of: the latest summary record (LUFS, RMS, Peak,
        True Peak and crest factor, each momentary, short term, long term;
        then maximum momentary, maximum short term, loudness range), "Target
        LUFS" and whether the units are absolute. */
    struct SummaryState
    {
        std::array<float, numValues> values;  ///< all −∞ until the first record
        float targetLUFS = 0.0f;
        bool absoluteUnits = false;
    };

    /** The controls of sketch `sketchId`: 1 the loudness history, 11 the
        goniometer, 13 the summary page (an unknown id throws
        std::out_of_range). Render thread; allocates. */
    explicit TLM0029LoudnessControls (std::int32_t sketchId);
    ~TLM0029LoudnessControls() override;

    /** Hover, press and release over the area (sketch coordinates); see the
        class comment. True when taken: a press is taken only on a zone.
        Message thread. */
    bool mouseEvent (MouseEventType type, const juce::MouseEvent& event, ParameterChanges& changes) override;
    /** Stores the language, also for the copy button's extent that the
        message thread's mouse handling reads. */
    void setLanguage (KRTLanguage::Language value) override;

    /** Takes over the sketch controls among `components` whose parameter the
        sketch's row lists. Render thread, once. */
    void addSketchComponents (std::vector<std::shared_ptr<KRTComponent>> components);

    /** False for the steps made by clicking the display ("Gain Range", "Time
        Range" and "Balance Range"): their controls stay out of the keyboard
        focus order. The editor asks when it makes the controls, on the
        message thread: a component's flags are the message thread's, and
        the display is built on the render thread at a time of its own. */
    static bool takesKeys (unsigned parameterIndex) noexcept;

    /** Render-thread writers of the copy's state; each publishes it. No
        allocation. */
    void setSummaryValues (const float* values, std::size_t count) noexcept;
    void setTargetLUFS (float target) noexcept;
    void setAbsoluteUnits (bool absolute) noexcept;

    /** The state the last render-thread write published. Message thread
        only (the single reader of the hand-over). */
    SummaryState latestSummary();

    /** The Markdown summary of `state`: 31 lines joined by newlines, the
        last one empty. Any thread; allocates. */
    static juce::String makeSummaryText (const SummaryState& state);

    std::vector<std::shared_ptr<KRTSketchControl>> controls;
    std::atomic<bool> pressed { false };       ///< a press on a zone is in progress
    /** A press on a zone that the display root has not taken yet: set with
        `pressed` but left set by the release, so that a click shorter than a
        frame is seen too. The display root takes it with an exchange. */
    std::atomic<bool> pressLatch { false };
    int pressedControl = -1;                   ///< parameter of the sketch control under the press
    std::atomic<bool> hoverGainScale { false };
    std::atomic<bool> hoverTimeAxis { false };
    std::atomic<bool> hoverBalanceRange { false };
    std::atomic<bool> hoverCopyButton { false };

private:
    void resetState() noexcept;
    void clearHover() noexcept;
    void hover (juce::Point<float> p);
    bool press (const juce::MouseEvent& event);
    void release (const juce::MouseEvent& event);
    bool onCopyButton (juce::Point<float> p) const;
    void step (unsigned parameter, const juce::ModifierKeys& modifiers);
    KRTSketchControl* controlOf (unsigned parameter) const;

    TLMDataMover<SummaryState> summary;
    std::atomic<KRTLanguage::Language> buttonLanguage { KRTLanguage::None };
};
