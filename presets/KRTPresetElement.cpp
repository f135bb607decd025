/*
 * Draws one preset row and forwards its mouse events to the header. On the message thread the
 * selection and default indices are stored atomically in the painter. On the render thread the
 * painter compares them with the row's own index to draw the highlight and the default mark, then
 * paints the paragraph that the header laid out.
 */
#include "KRTPresetElement.h"

#include "KRTDrawText.h"
#include "KRTPresetController.h"
#include "KRTSkiaScaffold.h"

#include "include/core/SkCanvas.h"
#include "modules/skparagraph/include/Paragraph.h"

KRTPresetElement::Painter::Painter (KRTSkiaScaffold* scaffold, std::uint32_t ownIndex, std::uint32_t selection,
                                    std::uint32_t favorite)
    : PainterBase (0, scaffold), ownIndex (ownIndex), selectionIndex (selection), favoriteIndex (favorite)
{
}

void KRTPresetElement::Painter::skPaint (SkCanvas* canvas)
{
    const auto size = scaffold->data.boundsInParent;
    const float w = (float) size.getWidth(), h = (float) size.getHeight();
    const auto text = scaffold->findColorInPalette (0x3000005);
    if (selectionIndex.load() == ownIndex)
    {
        const auto highlight = scaffold->findColorInPalette (0x3000007);
        SkPaint fill;
        fill.setColor (highlight.getARGB());
        canvas->drawRect (SkRect::MakeWH (w, h), fill);
        // The 4-pixel bar on the left uses the highlight colour at 5/6 of each channel, so a red
        // of 240 becomes 200, and alpha is forced to opaque.
        const auto darker = [] (juce::uint8 c) { return (unsigned) ((float) c * 0.8333333f); };
        fill.setColor (SkColorSetARGB (0xFF, darker (highlight.getRed()), darker (highlight.getGreen()), darker (highlight.getBlue())));
        canvas->drawRect (SkRect::MakeWH (4.0f, h), fill);
    }
    if (favoriteIndex.load() == ownIndex)
        KRTDrawSymbol (canvas, SkRect::MakeWH (32.0f, 20.0f), "\xee\xa4\x87", 18.0f, text.getARGB(), KRTAlignCentre);
    // Text is painted only after the header has stored a laid-out paragraph; it is drawn at x 32,
    // to the right of the 32-pixel column for the default mark.
    if (const auto paragraph = graf.load(); paragraph != nullptr && paragraph->laidOut && paragraph->paragraph != nullptr)
        paragraph->paragraph->paint (canvas, 32.0f, 1.25f);
}

KRTPresetElement::KRTPresetElement (std::shared_ptr<KRTPresetController> c, KRTPreset p, std::uint32_t i)
    : controller (std::move (c)), preset (std::move (p)), index (i)
{
    // The modified flag is cached so that dirtyChanged reacts only when the state really changes.
    modified = isModifiedNow();
    // Without a valid selection the painter gets ~0u, so only a row whose own index is ~0u would
    // be highlighted.
    const auto selection = controller->currentSelection.isValid() ? controller->currentSelection.get() : ~0u;
    painter = std::make_shared<Painter> (scaffold.get(), index, selection, controller->favoriteIndex);
    setPainter (painter);
    setWantsKeyboardFocus (true);
}

KRTPresetElement::~KRTPresetElement() = default;

bool KRTPresetElement::isModifiedNow() const
{
    // An empty list has no selection to compare with.
    return controller->currentSelection.isValid() && controller->currentSelection.get() == index && controller->isDirty;
}

void KRTPresetElement::mouseDown (const juce::MouseEvent& e)
{
    rowMouseSignal (preset.uuid.toStdString(), e, false);
}

void KRTPresetElement::mouseDrag (const juce::MouseEvent& e)
{
    rowMouseSignal (preset.uuid.toStdString(), e, false);
}

void KRTPresetElement::mouseUp (const juce::MouseEvent& e)
{
    rowMouseSignal (preset.uuid.toStdString(), e, true);
}

void KRTPresetElement::resized()
{
    // Setting layoutWidth to 0 makes the header's next layout pass rebuild this row's text;
    // dirtyChanged relies on this when the modified state flips.
    layoutWidth = 0;
}

void KRTPresetElement::dirtyChanged()
{
    const bool now = isModifiedNow();
    if (now == modified)
        return;
    modified = now;
    resized();
    skiaRepaint();
}

void KRTPresetElement::setCurrentPresetIndex (unsigned i)
{
    painter->selectionIndex.store (i);
}

void KRTPresetElement::setCurrentFaveIndex()
{
    painter->favoriteIndex.store (controller->favoriteIndex);
}
