/*
 * Draws the background and group-caption drawings of the main or the advanced layout. Each cached
 * drawing is rebuilt only when the language or appearance it was built for changes. The
 * constructor and `setDisplay` stage the display data and publish it through the data mover.
 * `skiaPaint` reads the newest data and records what it drew.
 */
#include "KRTLayoutComponent.h"

#include "QZDrawingData.h"

KRTLayoutComponent::KRTLayoutComponent (KRTLanguage::Language language, KRTUserPrefs::DarkMode darkMode, bool isAdvanced)
    : advanced (isAdvanced)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    data.staged = { language, (std::int32_t) darkMode };
    // Publishing here lets the first paint find data to draw.
    data.performUpdate();
}

KRTLayoutComponent::~KRTLayoutComponent() = default;

void KRTLayoutComponent::setDisplay (KRTLanguage::Language language, KRTUserPrefs::DarkMode darkMode)
{
    data.staged = { language, (std::int32_t) darkMode };
    data.performUpdate();
    repaint();
}

void KRTLayoutComponent::skiaPaint (SkCanvas* canvas)
{
    const Data* now = data.readLatest();
    if (now == nullptr)
        return;
    const char* style = now->darkMode == 1 ? "dark" : "default";

    // `drawnDarkMode` starts at −1, so the first paint always builds both drawings.
    if (now->darkMode != drawnDarkMode || now->language != drawnLanguage || labelDrawing.empty())
    {
        // Non-English languages reparse the document for that language first; English skips this
        // step.
        if (now->language != KRTLanguage::English)
            drawingData->parseOnLangChange (now->language);
        const auto document = drawingData->document();
        const auto& sets = QZDrawingJSON::child (*document, advanced ? "clump-labels-adv" : "clump-labels");
        labelDrawing = QZDrawingData::getDrawableComposite (QZDrawingJSON::child (sets, KRTLanguage::code (now->language)), style);
    }
    // The background depends only on the appearance, so a language change alone keeps it.
    if (now->darkMode != drawnDarkMode || backgroundDrawing.empty())
    {
        const auto document = drawingData->document();
        backgroundDrawing = QZDrawingData::getDrawableComposite (QZDrawingJSON::child (*document, advanced ? "bg-adv" : "bg"), style);
    }

    backgroundDrawing.skiaDraw (canvas);
    labelDrawing.skiaDraw (canvas);
    drawnLanguage = now->language;
    drawnDarkMode = now->darkMode;
}
