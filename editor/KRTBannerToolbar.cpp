/*
 * Bottom banner bar built on KRTToolbar; its only logic of its own switches the two zoom buttons
 * on or off.
 */
#include "KRTBannerToolbar.h"

KRTBannerToolbar::KRTBannerToolbar (QZTaskButtonSection ownSection)
    : KRTToolbar (ownSection)
{
}

KRTBannerToolbar::~KRTBannerToolbar() = default;

void KRTBannerToolbar::updateZoomEnable (bool enlarge, bool shrink)
{
    auto* enlargeButton = getButton (QZTaskEnlarge);
    auto* shrinkButton = getButton (QZTaskShrink);
    // A bar missing either zoom button is left as it is, so neither value changes.
    if (enlargeButton == nullptr || shrinkButton == nullptr)
        return;
    enlargeButton->setValue (enlarge ? 1 : 0, false);
    shrinkButton->setValue (shrink ? 1 : 0, false);
}
