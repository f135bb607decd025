#pragma once

/**
 * The window's size rule: everything is laid out at a base size (600 × 372
 * with the advanced pane closed, 870 × 372 open) and scaled as a whole by
 * the host's scale times the interface size. Every way of resizing goes
 * through `compute`, in single-precision float arithmetic, so that a given
 * scale always gives the same pixel size.
 */
struct KRTWindowSize
{
    int width = 0;              ///< window width in logical pixels
    int height = 0;             ///< window height in logical pixels
    float componentScale = 1.0f; ///< content scale on top of the host's

    static constexpr float baseHeight = 372.0f;
    static constexpr float closedBaseWidth = 600.0f;
    static constexpr float openBaseWidth = 870.0f;
    /** The advanced pages lie side by side right of x = 600 at a pitch of
        the pane's width plus this gap (base units). */
    static constexpr float pageGap = 4.0f;
    /** The advanced layout covers the pane and the two pages beyond it:
        870 + 2 × (270 + 4). */
    static constexpr float advancedLayoutWidth = openBaseWidth + 2.0f * (270.0f + pageGap);
    /** No window side grows beyond what a GL texture may hold. */
    static constexpr int maximumWidth = 16384;

    /** The size for total scale `scale` (host scale × interface size) and
        `baseWidth`: width floor(max(0, scale) × base width), at least 100
        (453 in the AAX wrapper, `aax`) and at most `maximumWidth`; height
        floor(width ÷ base width × 372); component scale width ÷ base width ÷
        `hostScale`. A non-finite or non-positive scale gives the minimum.
        Any thread; pure. */
    static KRTWindowSize compute (float scale, float baseWidth, float hostScale, bool aax) noexcept;

    /** The total scale for a host scale and an interface size in percent; the
        percent is limited to the sizes a stored preference may hold (80 to
        500), so that a wild stored value cannot make a huge window. */
    static float scaleForPercent (float hostScale, int percent) noexcept;

    /** `percent` rounded half away from zero to a whole percent, limited to
        the range of int. */
    static int roundPercent (float percent) noexcept;
};
