#pragma once

#include "TLMSketch.h"

#include "KRTAnimationController.h"

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <string>

/**
 * The copy button of the summary page: a rounded frame with the caption
 * "Copy to Clipboard" in the interface language, turning towards the sketch
 * colour while the pointer is over it and reading "Copied!" for a little
 * over a second after a press. The press itself and the text that goes to
 * the clipboard belong to the summary controls; this sketch only draws, and
 * tells them the button's extent per language.
 *
 * Render thread, except `getRectForClipboardButton` and `translate`, which
 * may run anywhere. Draws only into its Skia background.
 */
class TLM0029SummaryBackground : public TLMSketch
{
public:
    /** The button of the summary sketch (id 13), drawn before the sketches of
        the same area (draw order −10). */
    TLM0029SummaryBackground();
    ~TLM0029SummaryBackground() override;

    /** Keeps redrawing while the highlight fades and ends the confirmation
        after more than a second. Render thread. */
    void prepareForDrawing (float frameSeconds) override;
    /** Draws the button, easing the highlight one frame. Render thread;
        allocates (text shaping). */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** The button shows whether or not metering is on. */
    bool shouldDraw (Layer layer) override;

    /** Takes the summary controls' hover flag: when it differs, stores it,
        restarts the highlight fade and redraws. Render thread. */
    void setHoverCopyButton (bool hover);
    /** Takes the summary controls' pressed flag: when no confirmation runs
        and it differs from `copied`, `copied` takes it and a confirmation
        starts now. Render thread. */
    void followPressed (bool pressed);

    /** The button's lower-right corner (sketch units); it spans from (8, 8)
        to there: 20 units high and 10 units wider than the longer of its two
        captions in `language`, so its size stays when the caption switches.
        Any thread; shapes text on the first call only. */
    static juce::Point<float> getRectForClipboardButton (KRTLanguage::Language language);

    /** `english` (UTF-8) in `language` from the product's runtime
        translations; `english` itself for a language or a text the table
        does not hold. Any thread; allocates. */
    static std::string translate (const std::string& english, KRTLanguage::Language language);

    bool copied = false;                  ///< the caption reads "Copied!"
    bool hoverCopyButton = false;         ///< the pointer is over the button
    float highlight = 0.0f;               ///< eased highlight 0 ... 1
    KRTAnimationController highlightAnimation;  ///< 500 ms
    bool confirmationActive = false;      ///< a confirmation started and has not ended
    std::chrono::steady_clock::time_point copyTime {};  ///< when the confirmation started

    std::string lastCaption;              ///< the caption of the last drawing (for tests)
};
