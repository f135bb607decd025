#include "KRTTextBlock.h"

KRTTextBlock::Painter::Painter (KRTSkiaScaffold* scaffold) : PainterBase (0, scaffold) {}

void KRTTextBlock::Painter::setGraf (std::shared_ptr<KRTParagraph>& newGraf)
{
    graf.store (newGraf);
    newGraf.reset();
}

void KRTTextBlock::Painter::skPaint (SkCanvas* canvas)
{
    const auto p = graf.load();
    if (p && ! p->empty && p->paragraph)
        p->paragraph->paint (canvas, 0, 0);
}

KRTTextBlock::KRTTextBlock() : painter (std::make_shared<Painter> (scaffold.get()))
{
    setPainter (painter);
}

void KRTTextBlock::append (const std::string& text)
{
    if (! graf)
        graf = std::make_shared<KRTParagraph>();
    // A paragraph with nothing in it may have been reset with an ellipsis or
    // never reset at all; a block wraps, so it starts again plainly.
    if (graf->empty)
        graf->reset (false);
    graf->append (text, style);
}
