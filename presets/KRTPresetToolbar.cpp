/*
 * Paints the preset browser's title band and switches its text to an error message when there is
 * one. setError stores the message in the painter's atomic pointer and asks for a repaint, and
 * skPaint reads one snapshot of it per frame.
 */
#include "KRTPresetToolbar.h"

#include "KRTDrawText.h"
#include "KRTSkiaScaffold.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkMaskFilter.h"

KRTPresetToolbar::Painter::Painter (KRTSkiaScaffold* s) : PainterBase (0, s) {}

void KRTPresetToolbar::Painter::skPaint (SkCanvas* canvas)
{
    const auto band = SkRect::MakeWH ((float) scaffold->data.boundsInParent.getWidth(), 24.0f);
    SkPaint shadow;
    shadow.setColor (SkColorSetARGB (0xBF, 0, 0, 0));
    // A blur radius of 5 is turned into a sigma with Skia's usual 0.57735 factor plus 0.5, about
    // 3.39. The rect is inset 2 pixels and drawn before the band, so only the blur outside the
    // band shows.
    shadow.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, 5.0f * 0.57735f + 0.5f, true));
    canvas->drawRect (band.makeInset (2.0f, 2.0f), shadow);
    SkPaint fill;
    fill.setColor (scaffold->findColorInPalette (0x3000009).withAlpha ((juce::uint8) 0xFF).getARGB());
    canvas->drawRect (band, fill);
    const auto message = error.load();
    const bool failing = message != nullptr && ! message->empty();
    const KRTTextStyle style { failing ? KRTTextItalic : KRTTextBold, failing ? 12.0f : 15.0f,
                               failing ? 0xFFE0533Du : scaffold->findColorInPalette (0x3000005).getARGB(), KRTAlignCentre };
    KRTDrawSimpleString (canvas, band, failing ? message->c_str() : "Presets", style, KRTAlignCentre);
}

KRTPresetToolbar::KRTPresetToolbar() : painter (std::make_shared<Painter> (scaffold.get()))
{
    setPainter (painter);
    setInterceptsMouseClicks (false, false);
}

KRTPresetToolbar::~KRTPresetToolbar() = default;

void KRTPresetToolbar::setError (const std::string& message)
{
    painter->error.store (std::make_shared<const std::string> (message));
    skiaRepaint();
}
