/*
 * Draws a centred, underlined label and opens its address on a click. The message thread hands new
 * text to the painter through an atomically swapped shared string and a flag, and the painter
 * re-shapes only after the flag was raised.
 */
#include "KRTClickableLink.h"

#include "KRTSkiaScaffold.h"

#include "include/core/SkCanvas.h"

KRTClickableLink::Painter::Painter (KRTSkiaScaffold* s) : PainterBase (0, s) {}

void KRTClickableLink::Painter::skPaint (SkCanvas* canvas)
{
    // The exchange clears the flag, so the text is shaped once per change; a null text keeps the
    // previous shape.
    if (textChanged.exchange (false))
        if (const auto current = std::atomic_load (&text))
            shaped.shape (*current, { KRTTextBold, 20.0f, 0xFFFFFFFF, KRTAlignCentre }, { 0.0f, 0.0f });
    const auto size = scaffold->data.boundsInParent;
    const auto& b = shaped.bounds;
    // Centres the shaped bounds: at width 200, with bounds from 0 to 80, x is 60 and the text
    // spans 60 to 140.
    const float x = (float) size.getWidth() * 0.5f - b.left() - b.width() * 0.5f;
    const float y = (float) size.getHeight() * 0.5f - b.top() - b.height() * 0.5f - 2.0f;
    SkPaint line;
    line.setStyle (SkPaint::kStroke_Style);
    line.setStrokeWidth (2.0f);
    line.setColor (0x55FFFFFF);
    // The line runs 3 px below the text's bottom, across the text's width.
    canvas->drawLine (x + b.left(), y + b.bottom() + 3.0f, x + b.right(), y + b.bottom() + 3.0f, line);
    shaped.draw (canvas, { x, y }, SkRect::MakeEmpty());
}

KRTClickableLink::KRTClickableLink() : painter (std::make_shared<Painter> (scaffold.get()))
{
    setPainter (painter);
}

KRTClickableLink::~KRTClickableLink() = default;

void KRTClickableLink::setTextAndLink (std::string text, std::string address)
{
    link = juce::URL (juce::String::fromUTF8 (address.c_str()));
    std::atomic_store (&painter->text, std::shared_ptr<const std::string> (std::make_shared<std::string> (std::move (text))));
    // The text is stored before the flag is raised, so a painter that sees the flag loads the new
    // text.
    painter->textChanged.store (true);
    skiaRepaint();
}

void KRTClickableLink::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KRTClickableLink::mouseDown (const juce::MouseEvent&)
{
    const juce::String address = link.toString (true);
    if (address.isNotEmpty())
        opener.open (address);
}
