#pragma once

#include "KRTLanguage.h"
#include "KRTTempJuceSkiaComponent.h"
#include "KRTUserPrefs.h"
#include "TLMDataMover.h"

/**
 * The window's static background and parameter labels, one for the main
 * area and one for the advanced pane. It takes no clicks and no keyboard
 * focus. The editor hands it a new language and appearance through a data
 * mover; the drawings are rebuilt at the next paint. Message thread.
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

    /** Publishes a new language and appearance at once and repaints. */
    void setDisplay (KRTLanguage::Language language, KRTUserPrefs::DarkMode darkMode);

    /** Draws the background, then the labels, for the newest data. */
    void skiaPaint (SkCanvas* canvas) override;

    /** The data of the last paint. */
    Data drawn() const noexcept { return { drawnLanguage, drawnDarkMode }; }

    const bool advanced;

private:
    TLMDataMover<Data> data;
    KRTLanguage::Language drawnLanguage = KRTLanguage::English;
    std::int32_t drawnDarkMode = -1;
};
