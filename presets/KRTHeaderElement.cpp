/*
 * One collapsible section of the preset list: a title bar with a disclosure button above one row
 * per preset in the section. Openness is kept in the controller's section table; the header reads
 * it, flips it on clicks and follows the controller's sectionOpened signal, and each change
 * resizes it and emits heightChangedSignal. Rows report their mouse events through rowMouseSignal.
 * In sections that are not factory ones, a drag shows a marker on a pass-through overlay at the
 * computed drop slot, and the release moves the preset through the controller by uuid.
 */
#include "KRTHeaderElement.h"

#include "KRTLookAndFeelWrapper.h"
#include "KRTPresetController.h"
#include "KRTSkiaScaffold.h"
#include "KRTViewport.h"

#include "include/core/SkCanvas.h"
#include "include/effects/SkGradientShader.h"
#include "modules/skparagraph/include/Paragraph.h"

#include <algorithm>

namespace
{
constexpr int titleHeight = 20;
constexpr std::uint32_t textColourKey = 0x3000005;

// The panel colour moved by `k` towards white (dark theme) or black.
juce::Colour shade (juce::Colour base, float k, bool dark)
{
    const auto move = [&] (juce::uint8 c) {
        // Dark theme divides the distance to white by 1 + k, light theme divides the value itself:
        // with k 0.25, a channel of 55 becomes 95 in dark and 44 in light.
        return (juce::uint8) (dark ? 255.0f - (255.0f - (float) c) / (1.0f + k) : (float) c / (1.0f + k));
    };
    return juce::Colour (move (base.getRed()), move (base.getGreen()), move (base.getBlue()), base.getAlpha());
}

bool darkTheme (const KRTSkiaScaffold& scaffold)
{
    return scaffold.lookAndFeel->lookAndFeel.getDarkMode() == KRTUserPrefs::DarkMode::On;
}

std::uint32_t withAlpha (juce::Colour colour, juce::uint8 alpha)
{
    return colour.withAlpha (alpha).getARGB();
}
} // namespace

KRTHeaderElement::Painter::Painter (KRTSkiaScaffold* s) : PainterBase (0, s) {}

void KRTHeaderElement::Painter::skPaint (SkCanvas* canvas)
{
    const auto size = scaffold->data.boundsInParent;
    const float w = (float) size.getWidth(), h = (float) size.getHeight();
    const auto base = scaffold->findColorInPalette (0x3000008);
    const bool dark = darkTheme (*scaffold);
    const auto top = shade (base, 0.1f, dark), bottom = shade (base, 0.15f, dark), line = shade (base, 0.25f, dark);

    SkPaint bar;
    const SkPoint ends[] = { { 0.0f, 0.0f }, { 0.0f, (float) titleHeight } };
    const SkColor colours[] = { top.getARGB(), bottom.getARGB() };
    // The gradient spans the title bar only; clamping keeps the end colours beyond it.
    bar.setShader (SkGradientShader::MakeLinear (ends, colours, nullptr, 2, SkTileMode::kClamp));
    canvas->drawRect (SkRect::MakeWH (w, (float) titleHeight), bar);

    SkPaint edge;
    edge.setColor (line.getARGB());
    if (! lastSection)
        canvas->drawRect (SkRect::MakeLTRB (0.0f, h - 1.0f, w, h), edge);
    if (open.load())
        canvas->drawRect (SkRect::MakeLTRB (0.0f, (float) titleHeight, w, (float) titleHeight + 1.0f), edge);
    // The name's rectangle starts 20 px in, clear of the disclosure button at the left.
    name.draw (canvas, { 0.0f, 0.0f }, SkRect::MakeLTRB (20.0f, 0.0f, w + 20.0f, (float) titleHeight));
}

KRTHeaderElement::DraggableElement::Painter::Painter (KRTSkiaScaffold* s) : PainterBase (0, s) {}

void KRTHeaderElement::DraggableElement::Painter::skPaint (SkCanvas* canvas)
{
    if (! markerVisible.load())
        return;
    SkPaint stroke;
    stroke.setStyle (SkPaint::kStroke_Style);
    stroke.setStrokeWidth (3.0f);
    stroke.setColor (scaffold->findColorInPalette (0x3000001).getARGB());
    const float y = (float) markerY.load();
    // The marker spans the overlay's width at markerY, in the overlay's coordinates.
    canvas->drawLine (0.0f, y, (float) scaffold->data.boundsInParent.getWidth(), y, stroke);
}

KRTHeaderElement::DraggableElement::DraggableElement (std::vector<std::shared_ptr<KRTPresetElement>> r)
    : rows (std::move (r)), painter (std::make_shared<Painter> (scaffold.get()))
{
    setPainter (painter);
    // The overlay passes clicks through to the rows beneath it and stays hidden until a drag
    // starts.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setVisible (false);
}

KRTHeaderElement::DraggableElement::~DraggableElement() = default;

void KRTHeaderElement::DraggableElement::reset()
{
    // Runs on every release, so a finished or abandoned drag leaves no marker behind.
    dragging = false;
    draggedRow = 0;
    dragDistance = 0;
    painter->markerVisible.store (false);
    setVisible (false);
    skiaRepaint();
}

KRTHeaderElement::KRTHeaderElement (unsigned s, std::shared_ptr<KRTPresetController> c)
    : controller (std::move (c)), section (s), disclosure (0, 2)
{
    // A section index past the controller's table gives a header with no rows and an empty name
    // that stays closed.
    const bool known = section < controller->sections.size();
    factory = known && controller->sections[section].source == Factory;
    painter = std::make_shared<Painter> (scaffold.get());
    if (known)
    {
        const auto header = controller->sections[section];
        firstIndex = header.first;
        // Rows cover the section's range, cut short where the preset list ends; each row gets its
        // index in the whole list.
        for (auto i = header.first; i < header.end && i < controller->presets.size(); ++i)
        {
            auto row = std::make_shared<KRTPresetElement> (controller, controller->presets[i], i);
            using namespace std::placeholders;
            controller->dirtyChanged.connectWithArgs (&KRTPresetElement::dirtyChanged, row.get());
            controller->selectionChanged.connectWithArgs (&KRTPresetElement::setCurrentPresetIndex, row.get(), _1);
            controller->favoriteChanged.connectWithArgs (&KRTPresetElement::setCurrentFaveIndex, row.get());
            // Row events come back to presetMouseEvent with the row's uuid, the event and whether
            // it was a release.
            row->rowMouseSignal.connectWithArgs (&KRTHeaderElement::presetMouseEvent, this, _1, _2, _3);
            rows.push_back (row);
        }
    }
    for (const auto& row : rows)
        addKRTComponent (row, true);
    // The overlay takes its copy of the row list after every row exists.
    overlay = std::make_shared<DraggableElement> (rows);

    const auto text = scaffold->findColorInPalette (textColourKey);
    painter->name.shape (known ? controller->sections[section].name.toStdString() : std::string(),
                         { KRTTextRegular, 14.0f, text.getARGB(), KRTAlignLeft }, { 0.0f, 0.0f });

    const auto glyph = [&] (const char* utf8) {
        juce::AttributedString s;
        s.append (juce::String::fromUTF8 (utf8), juce::Font ("Tlm Symbols", 16.0f, juce::Font::plain), text);
        return s;
    };
    disclosure.setButtonText (0, glyph ("\xee\x84\x94"), false); // closed
    disclosure.setButtonText (1, glyph ("\xee\x84\x93"), false); // open
    disclosure.setWantsKeyboardFocus (false);
    // The button does not change its own state: clicked flips the controller's state, and
    // applyOpenness then sets the button's value.
    disclosure.cyclesOnClick = false;
    disclosure.setBounds (0, 0, titleHeight, titleHeight);
    disclosure.scaffold->setColorInPalette (KRTTextButton::fillOn, juce::Colours::transparentBlack);
    disclosure.scaffold->setColorInPalette (KRTTextButton::hoverFill, juce::Colours::transparentBlack);
    disclosure.clicked.connectWithArgs (&KRTHeaderElement::toggleSectionOpenness, this);
    disclosure.setVisible (true);
    addAndMakeVisible (disclosure);

    applyOpenness (isOpen());
    using namespace std::placeholders;
    controller->sectionOpened.connectWithArgs (&KRTHeaderElement::handleHeaderOpennessChange, this, _1);
    painter->lastSection = section + 1 == controller->sections.size();
    setPainter (painter);
    // Factory sections get no overlay child, and presetMouseEvent never starts a drag in them.
    if (! factory)
        addChildComponent (overlay.get());
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
}

KRTHeaderElement::~KRTHeaderElement() = default;

bool KRTHeaderElement::isOpen() const
{
    return section < controller->sections.size() && controller->sections[section].open;
}

void KRTHeaderElement::toggleSectionOpenness()
{
    if (section < controller->sections.size())
        controller->sections[section].open = ! controller->sections[section].open;
    applyOpenness (isOpen());
    skiaRepaint();
}

void KRTHeaderElement::handleHeaderOpennessChange (unsigned opened)
{
    // Every header receives this signal; only the header of the opened section reacts.
    if (opened == section)
        applyOpenness (isOpen());
}

void KRTHeaderElement::applyOpenness (bool open)
{
    for (const auto& row : rows)
        row->setVisible (open);
    // Open with rows, the height reaches the last row's bottom; otherwise it is the title bar
    // alone.
    setSize (getWidth(), open && ! rows.empty() ? rows.back()->getBottom() : titleHeight);
    disclosure.setValue (open ? 1u : 0u, false);
    painter->open.store (open);
    heightChangedSignal();
}

int KRTHeaderElement::getHeightForWidth (int width)
{
    // Closed, the header is 21 px; open, it is the 20 px title, each row's text height plus 3, and
    // 2 more: two rows of 17 give 20 + 20 + 20 + 2 = 62.
    int total = 21;
    if (isOpen())
    {
        total = titleHeight;
        for (const auto& row : rows)
        {
            // A row is laid out again only when the width has changed since its last layout.
            if (row->layoutWidth != width)
            {
                const auto text = row->scaffold->findColorInPalette (textColourKey);
                auto graf = std::make_shared<KRTParagraph>();
                graf->reset (false);
                graf->append (row->preset.name.toStdString(), { KRTTextRegular, 14.0f, text.getARGB(), KRTAlignLeft });
                if (row->preset.note.isNotEmpty())
                {
                    // The note follows the name after a separator, both italic and fainter: the
                    // separator at alpha 0x40, the note at 0x80.
                    graf->append ("\xe2\x80\x89\xe2\x80\x94\xe2\x80\x89", { KRTTextItalic, 14.0f, withAlpha (text, 0x40), KRTAlignLeft });
                    graf->append (row->preset.note.toStdString(), { KRTTextItalic, 14.0f, withAlpha (text, 0x80), KRTAlignLeft });
                }
                // The text width leaves 32 px and the viewport's scroll bar out of the row's
                // width.
                graf->layout ((float) (width - 32 - KRTViewport::barThickness));
                // A failed layout gives a text height of 0, so the row is 3 px tall.
                row->textHeight = graf->laidOut && graf->paragraph != nullptr ? (int) graf->paragraph->getHeight() : 0;
                // Stored atomically for the row's painter, which reads it on the render thread.
                row->painter->graf.store (graf);
                row->skiaRepaint();
            }
            row->setSize (width, row->textHeight + 3);
            // Setting the size forgets the layout; the row keeps the width it was laid out for.
            row->layoutWidth = width;
            total += row->textHeight + 3;
        }
        total += 2;
    }
    setSize (width, total);
    return total;
}

void KRTHeaderElement::resized()
{
    int y = 21;
    for (const auto& row : rows)
    {
        row->setTopLeftPosition (0, y);
        y = row->getBottom();
    }
    // The overlay covers everything below the title, with its height clamped at zero.
    overlay->setBounds (0, titleHeight, getWidth(), std::max (getHeight() - titleHeight, 0));
}

bool KRTHeaderElement::update (bool force)
{
    bool changed = false;
    if (isShowing() || force)
        for (const auto& child : children)
            changed = child->update (false) || changed;
    // The disclosure button is updated on every call, whatever the children returned.
    return disclosure.update (force) || changed;
}

void KRTHeaderElement::mouseDown (const juce::MouseEvent&)
{
    // A press that no child takes opens or closes the section.
    toggleSectionOpenness();
}

std::vector<juce::Range<int>> KRTHeaderElement::rowSpans() const
{
    std::vector<juce::Range<int>> spans;
    for (const auto& row : rows)
        spans.push_back ({ row->getY(), row->getBottom() });
    return spans;
}

TLMChecked<unsigned> KRTHeaderElement::dropSlot (const std::vector<juce::Range<int>>& spans, unsigned d, int dy)
{
    // An out-of-range dragged row gives no slot; an invalid result means no drop.
    if (d >= spans.size())
        return {};
    const int target = spans[d].getStart() + dy;
    for (unsigned j = 0; j < spans.size(); ++j)
    {
        if (target > spans[j].getStart() + spans[j].getLength() / 2)
            continue;
        const unsigned s = dy >= 0 ? j + 1 : j;
        // Slot d is just before the dragged row and d + 1 just after it, so both leave it in
        // place. With spans 0-20, 20-40, 40-60, d 0 and dy 25, the target 25 is past midpoint 10
        // but not past 30, so j is 1 and the slot is 2; dy 5 gives slot 1 and no drop.
        if (s == d || s == d + 1)
            return {};
        return s;
    }
    return {};
}

std::pair<std::string, bool> KRTHeaderElement::dropAnchor (const std::vector<std::string>& uuids, unsigned d, unsigned slot)
{
    // The dragged uuid is removed and slots past it shift down one: for A, B, C with d 0, slot 2
    // gives C with after false, so A goes before C; slot 3 gives C with after true. Needs d in
    // range and at least two uuids; a drag only starts with two or more rows.
    auto others = uuids;
    others.erase (others.begin() + d);
    const unsigned destination = slot > d ? slot - 1 : slot;
    if (destination < others.size())
        return { others[destination], false };
    return { others.back(), true };
}

void KRTHeaderElement::updateMarker()
{
    const auto slot = dropSlot (rowSpans(), overlay->draggedRow, overlay->dragDistance);
    if (slot.isValid())
    {
        // A slot past the last row puts the marker at the overlay's bottom; any other slot puts it
        // at that row's top, in the overlay's coordinates.
        const int y = slot.get() < rows.size() ? rows[slot.get()]->getY() - overlay->getY() : overlay->getHeight();
        overlay->painter->markerY.store (y);
    }
    overlay->painter->markerVisible.store (slot.isValid());
    overlay->skiaRepaint();
}

void KRTHeaderElement::presetMouseEvent (std::string uuid, const juce::MouseEvent& e, bool isMouseUp)
{
    if (! isMouseUp)
    {
        // Right clicks go to the menu signal, and they neither select nor drag.
        if (e.mods.isPopupMenu())
        {
            presetRightClickSignal (uuid);
            return;
        }
        const auto id = juce::String::fromUTF8 (uuid.c_str());
        const auto listed = std::find_if (controller->presets.begin(), controller->presets.end(),
                                          [&] (const KRTPreset& p) { return p.uuid == id; });
        // A row whose preset left the list since waits for the rebuild.
        if (listed == controller->presets.end())
            return;
        controller->SetCurrentSelection (uuid);
        if (factory || ! e.mouseWasDraggedSinceMouseDown())
            return;
        if (! overlay->dragging)
        {
            // The row's place within the section; a preset listed before the section wraps the
            // unsigned difference and fails the range test.
            const auto d = (std::uint32_t) (listed - controller->presets.begin()) - firstIndex;
            if (d < rows.size() && rows.size() >= 2)
            {
                overlay->draggedRow = d;
                overlay->dragging = true;
                overlay->setVisible (true);
            }
        }
        // Measured from the press point, so it covers the whole drag so far.
        overlay->dragDistance = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
        updateMarker();
        return;
    }

    // Only a release that ends a drag in a user section moves anything.
    if (! factory && overlay->dragging)
    {
        const auto slot = dropSlot (rowSpans(), overlay->draggedRow, overlay->dragDistance);
        if (slot.isValid())
        {
            std::vector<std::string> uuids;
            for (const auto& row : rows)
                uuids.push_back (row->preset.uuid.toStdString());
            const auto [anchor, after] = dropAnchor (uuids, overlay->draggedRow, slot.get());
            // The file is changed by uuid: presets that this channel layout
            // hides keep their places around the anchor.
            const auto error = controller->MoveUserPreset (rows[overlay->draggedRow]->preset.uuid,
                                                           juce::String::fromUTF8 (anchor.c_str()), after);
            if (error.isNotEmpty())
                editFailedSignal (error);
        }
    }
    // Every release clears the drag state, whether or not a move was made.
    overlay->reset();
}
