/*
 * Builds a heads-up strip of cycling text buttons, one per cell, over a faint rounded background
 * drawn by its own Painter. A click maps the chosen state to the cell's value and reports it as a
 * percentage through valueChanged. followParameter goes the other way, turning a normalised value
 * into a button state. For cells that restore their last value, lastValues links the two paths.
 */
#include "KRTHUDControl.h"

#include "KRTControlPainter.h"
#include "KRTParameterRow.h"
#include "QZDrawingData.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "include/core/SkBlurTypes.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <cmath>
#include <functional>

namespace
{
/** Skia's conversion of a blur radius to a sigma. */
float blurSigma (float radius)
{
    return radius > 0.0f ? 0.57735f * radius + 0.5f : 0.0f;
}

/** Different unless both are equal numbers: a NaN on either side differs. */
bool differs (float a, float b)
{
    return ! (a == b);
}
} // namespace

KRTHUDControl::Painter::Painter (KRTSkiaScaffold* s) : KRTSkiaComponent::PainterBase (0, s) {}

void KRTHUDControl::Painter::skPaint (SkCanvas* canvas)
{
    // The clip is anti-aliased with 2 px corners. Both the faint fill and the blurred 1 px edge
    // are cut to it, and restore removes the clip afterwards.
    const float w = (float) scaffold->lastSize.x, h = (float) scaffold->lastSize.y;
    const SkRect area = SkRect::MakeWH (w, h);
    const SkRRect rounded = SkRRect::MakeRectXY (area, 2.0f, 2.0f);
    canvas->save();
    canvas->clipRRect (rounded, SkClipOp::kIntersect, true);
    SkPaint fill;
    fill.setColor (0x0D000000);
    canvas->drawRect (area, fill);
    // The clip keeps the inner half of the blurred line: a soft inner edge.
    SkPaint edge;
    edge.setAntiAlias (true);
    edge.setStyle (SkPaint::kStroke_Style);
    edge.setStrokeWidth (1.0f);
    edge.setColor (0x2B000000);
    edge.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, blurSigma (1.0f), true));
    canvas->drawRRect (rounded, edge);
    canvas->restore();
}

KRTHUDControl::KRTHUDControl (const QZHud& hud)
    : hudBounds (hud.bounds), cells (hud.cells), lastValues (hud.cells.size(), 0.0f)
{
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        const auto& cell = cells[i];
        auto button = std::make_unique<KRTTextButton> ((unsigned) i, (unsigned) cell.values.size());
        button->cyclesOnClick = true;
        button->painter->data.staged.style = KRTTextButton::roundedRectangle;
        button->pushData();
        button->painter->data.staged.dropShadow = true;
        button->pushData();
        button->needsUpdate = true;
        // No state shows a shape; only the hover overlay tints it.
        button->scaffold->setColorInPalette (KRTTextButton::fillOn, juce::Colours::transparentBlack);
        button->scaffold->setColorInPalette (KRTTextButton::outlineOn, juce::Colours::transparentBlack);
        // Cell bounds are converted to strip coordinates by subtracting the strip's origin: a
        // strip at (100, 50) and a cell at (110, 60) give a button at (10, 10). Each coordinate is
        // truncated separately.
        button->setBounds ((int) cell.bounds.getX() + (int) -hudBounds.getX(), (int) cell.bounds.getY() + (int) -hudBounds.getY(),
                           (int) cell.bounds.getWidth(), (int) cell.bounds.getHeight());
        addAndMakeVisible (*button);
        // Seeding with the first value means that, before any parameter update, a click on a
        // restoring cell gives the chosen value unchanged.
        if (cell.restoresLastValue && ! cell.values.empty())
            lastValues[i] = cell.values[0].value;
        buttons.push_back (std::move (button));
    }
    // The signals are connected once every button exists. Each signal passes its value index and
    // its button id on to buttonClicked.
    for (auto& button : buttons)
        button->clicked.connectWithArgs (&KRTHUDControl::buttonClicked, this, std::placeholders::_1, std::placeholders::_2);
    painter = std::make_shared<Painter> (scaffold.get());
    setPainter (painter);
}

KRTHUDControl::~KRTHUDControl()
{
    // The buttons are destroyed last to first, before any other member.
    while (! buttons.empty())
        buttons.pop_back();
}

bool KRTHUDControl::update (bool force)
{
    for (auto& button : buttons)
        button->update (force);
    // Always returns false.
    return false;
}

void KRTHUDControl::buttonClicked (unsigned valueIndex, unsigned buttonId)
{
    std::size_t i = 0;
    // The button is found by its id rather than by its position, and the cell at the same index
    // belongs to it.
    while (i < buttons.size() && buttons[i]->id != buttonId)
        ++i;
    if (i == buttons.size())
        return;
    const auto& cell = cells[i];
    if (valueIndex >= cell.values.size() || cell.parameterIndex >= QZParameterCount)
        return;
    float v = cell.values[valueIndex].value;
    // Example with values 5 and 0 and a remembered 7: clicking state 0 sends 7, because 5 is not
    // the second value and 7 differs from the first. Clicking state 1 sends 0.
    if (cell.restoresLastValue && cell.values.size() >= 2 && differs (v, cell.values[1].value)
        && differs (lastValues[i], cell.values[0].value))
        v = lastValues[i];
    const float p = TLM0029ParameterFloatValueToPercentage (cell.parameterIndex, v);
    setButtonTooltip (valueIndex, (unsigned) i);
    valueChanged (cell.parameterIndex, p);
}

void KRTHUDControl::setButtonTooltip (unsigned valueIndex, unsigned cellIndex)
{
    if (cellIndex >= cells.size() || valueIndex >= cells[cellIndex].values.size()
        || cells[cellIndex].parameterIndex >= QZParameterCount)
        return;
    const auto& cell = cells[cellIndex];
    const juce::String label = KRTParameterRow::latin1 (cell.values[valueIndex].label);
    const juce::String name = KRTParameterRow::latin1 (QZ_Parameters[cell.parameterIndex].name);
    // The tip is the parameter name alone when the state has no label; otherwise it is the name, a
    // separator and the label.
    const juce::String tip = label.isEmpty() ? name : name + juce::String::fromUTF8 (" \xE2\x80\x94 ") + label;
    auto& button = *buttons[cellIndex];
    if (tip == button.tipText)
        return;
    button.tipText = tip;
    // Only a hovered button whose tip is showing gets setTooltip; any other keeps the new text in
    // tipText only.
    if (button.mouseOver && button.tipShowing)
        button.setTooltip (tip);
}

void KRTHUDControl::setLanguage (KRTLanguage::Language language)
{
    const std::string code = KRTControl::Painter::languageCode ((std::uint32_t) language);
    for (std::size_t a = 0; a < cells.size(); ++a)
        for (std::size_t i = 0; i < cells[a].values.size(); ++i)
        {
            // For any language other than English the document is reparsed before each lookup. The
            // drawing path nests hud-controls, the cell index, the value index and the language
            // code.
            if (language != KRTLanguage::English)
                document->parseOnLangChange (language);
            const auto snapshot = document->document();
            const auto& items = QZDrawingJSON::child (
                QZDrawingJSON::child (QZDrawingJSON::child (QZDrawingJSON::child (*snapshot, "hud-controls"), std::to_string (a)),
                                      std::to_string (i)),
                code);
            const auto composite = QZDrawingData::getDrawableComposite (items, "default");
            // Values beyond the button's state count get no drawing.
            if (i < buttons[a]->stateCount)
            {
                auto data = std::make_shared<KRTTextButton::ButtonData>();
                data->drawing = composite;
                buttons[a]->syncButtonCaches ((unsigned) i, data, false);
            }
        }
}

void KRTHUDControl::followParameter (unsigned k, float normalised)
{
    std::size_t i = 0;
    // Only the first cell that follows parameter k is updated.
    while (i < cells.size() && cells[i].parameterIndex != k)
        ++i;
    if (i == cells.size() || k >= QZParameterCount)
        return;
    const auto& cell = cells[i];
    const float raw = TLM0029PercentageToParameterFloatValue (k, normalised);
    float state = 0.0f;
    // A restoring cell shows state 1 only for a value equal to its second value; any other value
    // shows state 0 and is remembered for the next click. Other cells truncate: 2.7 gives state 2.
    if (cell.restoresLastValue)
    {
        if (cell.values.size() >= 2 && raw == cell.values[1].value)
            state = 1.0f;
        else
            lastValues[i] = raw;
    }
    else
    {
        state = std::trunc (raw);
    }
    // A raw value naming no state is refused before it becomes an index: a
    // NaN or negative value has no unsigned state, and a state beyond the
    // cell's values has no label to read.
    if (! (state >= 0.0f) || state >= (float) cell.values.size())
        return;
    buttons[i]->setValue ((unsigned) state, false);
    setButtonTooltip ((unsigned) state, (unsigned) i);
}
