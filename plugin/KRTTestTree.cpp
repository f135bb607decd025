/*
 * Builds a fixed tree of flat-colour widgets for tests to draw. Each FillWidget owns a FillPainter
 * and passes its colour through the painter's data mover: the message thread stages a value and
 * publishes it, and the painter reads the newest one when it paints. Palette-coloured widgets
 * ignore that value and look up their colour at paint time. The tree adds its widgets in the
 * constructor's order, which is also the order they are drawn in, and resized reaches them by
 * their position in a vector.
 */
#include "KRTTestTree.h"

#include "TLMDataMover.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRect.h"

namespace
{
constexpr int washId = 0x300000b;
constexpr int themeId = 0x3000001;

// Fills its component with a rectangle or a disc in one colour: a palette id
// looked up at paint time, or an ARGB value handed over through a data mover.
class FillPainter : public KRTSkiaComponent::PainterBase
{
public:
    struct Data
    {
        juce::uint32 argb = 0;
    };

    FillPainter (KRTSkiaComponent& owner, int paletteId, bool disc)
        : KRTSkiaPainterBase (0, owner.scaffold.get()), paletteId (paletteId), disc (disc)
    {
    }

    void skPaint (SkCanvas* canvas) override
    {
        const Data* data = colour.readLatest();
        SkPaint paint;
        paint.setAntiAlias (true);
        // A non-zero palette id wins over the handed-over value; with neither, the colour is 0,
        // fully transparent.
        paint.setColor (paletteId != 0 ? scaffold->findColorInPalette (paletteId).getARGB() : (data != nullptr ? data->argb : 0u));
        // Drawn from the origin at the component's size, so the disc's diameter is its width: 80
        // for the disc laid out at 80 by 80.
        const SkRect area = SkRect::MakeWH ((float) bounds.x, (float) bounds.y);
        if (disc)
            canvas->drawCircle (area.centerX(), area.centerY(), area.width() / 2.0f, paint);
        else
            canvas->drawRect (area, paint);
    }

    TLMDataMover<Data> colour;
    juce::Point<int> bounds; ///< component size, set before it is shown

private:
    const int paletteId;
    const bool disc;
};

class FillWidget : public KRTComponent
{
public:
    FillWidget (int paletteId, juce::uint32 argb, bool disc)
        : painter (std::make_shared<FillPainter> (*this, paletteId, disc))
    {
        painter->colour.staged.argb = argb;
        // Published at once, so the first paint already finds a value rather than null.
        painter->colour.performUpdate();
        setPainter (painter);
    }

    void resized() override { painter->bounds = { getWidth(), getHeight() }; skiaRepaint(); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! clickable)
        {
            KRTComponent::mouseDown (e);
            return;
        }
        auto& staged = painter->colour.staged;
        // Any colour but red becomes red, and red becomes blue: the square starts red, turns blue
        // at the first click and red again at the second.
        staged.argb = staged.argb == 0xFFFF0000 ? 0xFF0000FF : 0xFFFF0000;
        painter->colour.performUpdate();
        skiaRepaint();
    }

    bool clickable = false;

private:
    std::shared_ptr<FillPainter> painter;
};
} // namespace

KRTTestTree::KRTTestTree()
{
    auto background = std::make_shared<FillWidget> (washId, 0, false);
    auto panel = std::make_shared<KRTMetaComponent>();
    auto panelFill = std::make_shared<FillWidget> (themeId, 0, false);
    auto card = std::make_shared<FillWidget> (0, 0xFFFFFFFF, false);
    auto disc = std::make_shared<FillWidget> (0, 0xFF2E8B57, true);
    auto square = std::make_shared<FillWidget> (0, 0xFFFF0000, false);
    square->clickable = true;
    square->setAlpha (0.5f);

    // The background goes in first so it is drawn beneath the rest; the panel's fill goes in
    // before the card for the same reason.
    addKRTComponent (background, true);
    panel->addKRTComponent (panelFill, true);
    panel->addKRTComponent (card, true);
    addKRTComponent (panel, true);
    addKRTComponent (disc, true);
    addKRTComponent (square, true);
    // The order matters: resized reaches each widget by its index here.
    widgets = { background, panel, panelFill, card, disc, square };
}

void KRTTestTree::resized()
{
    widgets[0]->setBounds (getLocalBounds());
    widgets[1]->setBounds (20, 20, 200, 120);
    // In the panel's coordinates: the fill covers the whole 200 by 120 panel.
    widgets[2]->setBounds (0, 0, 200, 120);
    widgets[3]->setBounds (10, 10, 60, 40);
    widgets[4]->setBounds (240, 30, 80, 80);
    widgets[5]->setBounds (340, 30, 100, 100);
}
