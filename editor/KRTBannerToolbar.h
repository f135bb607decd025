#pragma once

#include "KRTToolbar.h"

/**
 * A banner along the bottom of the window: the main banner (preferences,
 * diagnostics, manual, settings URL, language) or the advanced banner
 * (shrink and enlarge the interface). Message thread only.
 */
class KRTBannerToolbar : public KRTToolbar
{
public:
    /** The bar of `section` (the main or the advanced banner). Allocates. */
    explicit KRTBannerToolbar (QZTaskButtonSection section);
    ~KRTBannerToolbar() override;

    /** Enlarge and shrink show (value 1) or fade and ignore clicks (value 0);
        nothing on a bar without both buttons. No pulse. */
    void updateZoomEnable (bool enlarge, bool shrink);
};
