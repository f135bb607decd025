#include "KRTLayoutComponent.h"

#include "standin/KRTLayoutDrawings.h"

KRTLayoutComponent::KRTLayoutComponent (KRTLanguage::Language language, KRTUserPrefs::DarkMode darkMode, bool isAdvanced)
    : advanced (isAdvanced)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    data.staged = { language, (std::int32_t) darkMode };
    data.performUpdate();
}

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
    KRTLayoutDrawings::draw (canvas, advanced, now->language, now->darkMode == 1);
    drawnLanguage = now->language;
    drawnDarkMode = now->darkMode;
}
