#pragma once

#include "KRTControl.h"
#include "KRTDrawableComposite.h"
#include "KRTSkiaPainterBase.h"
#include "KRTTextCache.h"
#include "TLMDataMover.h"

#include "include/core/SkPath.h"

#include <atomic>
#include <cstdint>
#include <memory>

class SkCanvas;
class KRTSkiaComponent;

/**
 * What every parameter control draws, on the render thread: hover markers
 * around the row's outline area, the dimmed look (a layer at 40 % opacity
 * for a fully dimmed control), the lock ticks of a locked parameter, the
 * parameter's background and label drawings, and then the concrete
 * control's own drawing (`skPaintControl`).
 *
 * The control's state arrives only as `Data` records through the data
 * mover; the painter never reads its control. It has six animation
 * controllers: 0 free, 1 dim amount (jumps), 2 typed-choice confirmation,
 * 3 covered by a modal view (jumps), 4 free, 5 hover-marker fade (500 ms).
 */
class KRTControl::Painter : public KRTSkiaPainterBase
{
public:
    /** The shaped value texts of a control. */
    struct TextData
    {
        KRTTextCache valueText;
        KRTTextCache suffixText;
    };

    /** The value record a control hands its painter. */
    struct Data
    {
        std::uint32_t language = 0;    ///< KRTLanguage::Language of the label drawing
        std::int32_t darkMode = 2;     ///< 1 dark, anything else light
        bool hoverMarkers = true;
        float value = 0.0f;            ///< normalised value
        float dim = 0.0f;              ///< 0 ... 1
        bool locked = false;
        bool hovered = false;
        bool coveredByModal = false;
        std::shared_ptr<TextData> textData;
    };

    /** The roles of the six animation controllers. */
    static constexpr unsigned valueAnimation = 0, dimAnimation = 1, choiceAnimation = 2, coverAnimation = 3,
                              hoverAnimation = 5, controllerCount = 6;

    /** A painter for `owner` with `animationCount` controllers (6 for every
        control), drawing `row` at normalised `value`. Message thread. */
    Painter (KRTSkiaComponent* owner, unsigned animationCount, const QZParameter& row, float value);
    ~Painter() override;

    /** Draws the common parts and then skPaintControl. Render thread. */
    void skPaint (SkCanvas* canvas) override;

    /** The concrete control's drawing; nothing in the base. Render thread. */
    virtual void skPaintControl (SkCanvas* canvas, const Data& data);

    /** Draws the background and label drawings of the row for the record's
        language and theme (the newest record when `data` is absent).
        Render thread. */
    void skiaDrawLabel (SkCanvas* canvas, TLMChecked<Data> data);

    /** The lock-tick border of `row` (empty for a sketch control whose sketch
        does not belong to the row): ticks every 2.5 units in the band around
        the control area, with nested corner marks. Allocates. */
    static SkPath buildLockTicks (const QZParameter& row);

    /** The code of a language in the drawing document ("en", "zh-Hans" ...);
        empty for an unknown value. */
    static const char* languageCode (std::uint32_t language);

    /** The row colour in the record's theme. */
    juce::Colour rowColour (const Data& data) const;

    const QZParameter* const row;
    const bool lockable;
    float hoverAmount = 0.0f;
    std::uint32_t labelLanguage = 0;
    std::int32_t labelDarkMode = 2;
    bool labelHoverMarkers = true;
    bool labelCacheValid = false;
    KRTDrawableComposite labelDrawing;
    KRTDrawableComposite backgroundDrawing;
    TLMDataMover<Data> data;
    juce::SharedResourcePointer<QZDrawingJSON> drawingData;
    /** Set by the control when the value text must be shaped again; concrete
        painters that cache texts of their own take it by exchange. */
    std::atomic<bool> textChanged { false };
    bool lockTicksBuilt = false;
    SkPath lockTicks;

private:
    void drawHoverMarkers (SkCanvas* canvas, const Data& record);
};
