#pragma once

#include "KRTDrawableComposite.h"
#include "KRTLanguage.h"
#include "KRTTempJuceSkiaComponent.h"
#include "KRTUserPrefs.h"
#include "QZDrawingJSON.h"
#include "TLMDataMover.h"

#include <juce_events/juce_events.h>

/**
 * The window's static background and group captions, drawn from the vector
 * drawing document: "bg" and "clump-labels" for the main area, "bg-adv" and
 * "clump-labels-adv" for the advanced pane and its pages. The document draws
 * in the window's base coordinates, so both layouts sit at the content's
 * origin. It takes no clicks and no keyboard focus. The editor hands it a new
 * language and appearance through a data mover; the cached drawings are
 * rebuilt at the next paint. Message thread.
 */
class KRTLayoutComponent : public KRTTempJuceSkiaComponent
{
public:
    /** What the layout is drawn for. */
    struct Data
    {
        KRTLanguage::Language language = KRTLanguage::English;
        std::int32_t darkMode = 0; ///< 1 dark, anything else light
    };

    /** A layout in `language` and `darkMode` (Off or On: the caller resolves
        Auto); the advanced pane's when `advanced`. */
    KRTLayoutComponent (KRTLanguage::Language language, KRTUserPrefs::DarkMode darkMode, bool advanced);
    ~KRTLayoutComponent() override;

    /** Publishes a new language and appearance at once and repaints. */
    void setDisplay (KRTLanguage::Language language, KRTUserPrefs::DarkMode darkMode);

    /** Draws the background, then the captions, for the newest data. A
        drawing that comes out empty (a key the document lacks) is looked up
        again at every paint. */
    void skiaPaint (SkCanvas* canvas) override;

    /** The data of the last paint. */
    Data drawn() const noexcept { return { drawnLanguage, drawnDarkMode }; }

    /** The cached drawings (empty before the first paint). */
    const KRTDrawableComposite& background() const noexcept { return backgroundDrawing; }
    const KRTDrawableComposite& labels() const noexcept { return labelDrawing; }

    const bool advanced;

private:
    TLMDataMover<Data> data;
    KRTLanguage::Language drawnLanguage = KRTLanguage::English;
    std::int32_t drawnDarkMode = -1;
    KRTDrawableComposite backgroundDrawing;
    KRTDrawableComposite labelDrawing;
    juce::SharedResourcePointer<QZDrawingJSON> drawingData;
};
