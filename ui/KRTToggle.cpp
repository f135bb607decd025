/*
 * The toggle control and its painter. The constructor copies the row's value areas into segment
 * rectangles relative to the control and shares them with a ControlPainter. Mouse, Return and
 * arrow handlers turn input into new values through select, toggle, increment and decrement.
 * updateControl puts the selected segment's rectangle, eased while the animation runs, into the
 * highlight and hands it to the painter through the highlight mover; it also places the focus
 * ring. On the render thread the painter draws only once a highlight has been handed over,
 * rebuilds the value names when textChanged is set, and draws them with the frame, or draws the
 * style 7 switch.
 */
#include "KRTToggle.h"

#include "KRTAudioParameter.h"
#include "KRTParameterRow.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <cmath>

namespace
{
SkRect toggleRect (juce::Rectangle<float> r)
{
    return SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

/** `r` grown by `d` on every side, sizes not below 0. */
juce::Rectangle<float> grown (juce::Rectangle<float> r, float d)
{
    // A negative `d` shrinks the rectangle, and the sizes stop at 0: a width of 10 grown by -4
    // gives 2, and grown by -6 gives 0, not -2.
    return { r.getX() - d, r.getY() - d, std::max (0.0f, r.getWidth() + 2 * d), std::max (0.0f, r.getHeight() + 2 * d) };
}

// Half-open test: the right and bottom edges are outside, so a point on an edge shared by two
// segments belongs only to the segment that starts there.
bool insideToggle (juce::Rectangle<float> r, juce::Point<float> p)
{
    return r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom();
}
} // namespace

// Only a pointer to `s` is kept, so the segment data must stay alive for as long as this painter
// draws.
KRTToggle::ControlPainter::ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value, const SegmentData& s)
    : KRTControl::Painter (owner, controllerCount, row, value), segmentData (&s)
{
}

// Builds one label per value step, each faded by the text colour's alpha. It leaves no labels when
// the step count is 0 or less, or when the name of value 0 is empty.
void KRTToggle::ControlPainter::cacheStringTexts (const Data& record)
{
    labels.clear();
    const auto language = (KRTLanguage::Language) record.language;
    const auto dark = record.darkMode == 1 ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off;
    const int count = (int) row->stepCount;
    if (count <= 0 || drawings->StringTranslationComposite ((int) row->index, 0, language, dark).empty())
        return;
    // The text colour's alpha byte as a fraction; for example, 0x80 gives about 0.5.
    const float alpha = (float) juce::Colour (KRTControl::getTextColor (*row, dark, record.coveredByModal)).getAlpha() / 255.0f;
    for (int v = 0; v < count; ++v)
    {
        labels.push_back (drawings->StringTranslationComposite ((int) row->index, v, language, dark));
        labels.back().opacity = alpha;
    }
}

void KRTToggle::ControlPainter::skPaintControl (SkCanvas* canvas, const Data& record)
{
    // Nothing is drawn until updateControl has handed over a first highlight.
    const auto* latest = highlight.readLatest();
    if (latest == nullptr)
        return;
    const auto frame = *latest;
    // exchange clears the flag, so the labels are rebuilt once per change. Only toggles that draw
    // labels rebuild them.
    if (textChanged.exchange (false) && segmentData->drawsLabels)
        cacheStringTexts (record);
    const juce::Colour colour = rowColour (record);
    const auto& segments = segmentData->segments;

    // Style 7 switch: segment 0, shrunk by 4, gives the ring; a 1-pixel bar is drawn down the
    // centre of segment 1, also shrunk by 4; the disc sits on the highlight.
    if (row->style == 7)
    {
        if (segments.size() < 2)
            return;
        const auto o = grown (segments[0], -4.0f);
        const auto i = grown (segments[1], -4.0f);
        const SkRect bar = SkRect::MakeXYWH (i.getCentreX() - 0.5f, i.getY(), 1.0f, i.getHeight());
        // The switch counts as on only when the value maps to exactly 1.
        const bool on = TLM0029PercentageToParameterFloatValue (row->index, record.value) == 1.0f;
        SkPaint disc, ring, fill;
        disc.setAntiAlias (true);
        ring.setAntiAlias (true);
        ring.setStyle (SkPaint::kStroke_Style);
        ring.setStrokeWidth (1.0f);
        fill.setAntiAlias (true);
        if (on)
        {
            disc.setColor (colour.getARGB());
            ring.setColor (colour.getARGB());
            fill.setColor (SK_ColorWHITE);
        }
        else
        {
            const auto off = scaffold->findColorInPalette (0x300000a).getARGB();
            disc.setColor (off);
            fill.setColor (off);
            ring.setColor (SK_ColorBLACK);
            // The disc is drawn first, so the clearing ring erases pixels from it. Swapping the
            // draw order would leave nothing to cut.
            ring.setBlendMode (SkBlendMode::kClear); // cut the ring out
        }
        canvas->drawCircle (frame.getCentreX(), frame.getCentreY(), frame.getWidth() / 2, disc);
        canvas->drawCircle (o.getCentreX(), o.getCentreY(), o.getWidth() / 2, ring);
        canvas->drawRect (bar, fill);
        return;
    }

    // Each label is centred in its segment by moving the canvas by the difference of the two
    // centres. The segments are rounded to whole pixels first. The loop stops at whichever list is
    // shorter.
    for (size_t v = 0; v < labels.size() && v < segments.size(); ++v)
    {
        const auto box = labels[v].getBounds();
        const auto segment = segments[v].toNearestInt().toFloat();
        canvas->save();
        canvas->translate (segment.getCentreX() - box.getCentreX(), segment.getCentreY() - box.getCentreY());
        labels[v].skiaDraw (canvas);
        canvas->restore();
    }
    SkPaint stroke;
    stroke.setAntiAlias (true);
    stroke.setStyle (SkPaint::kStroke_Style);
    stroke.setStrokeWidth (2.0f);
    // An alpha of 0xbf is about three quarters opaque.
    stroke.setColor (colour.withAlpha ((juce::uint8) 0xbf).getARGB());
    // For control kind 8 the frame is grown by 1 pixel, matching the focus ring that updateControl
    // places.
    const auto framed = row->controlKind == 8 ? grown (frame, 1.0f) : frame;
    canvas->drawRRect (SkRRect::MakeRectXY (toggleRect (framed), row->cornerRadius, row->cornerRadius), stroke);
}

// Uses the table's row for `i`; at() throws when `i` is past the end of the table.
KRTToggle::KRTToggle (KRTAudioParameter& p, unsigned i) : KRTToggle (p, i, QZ_Parameters.at (i)) {}

KRTToggle::KRTToggle (KRTAudioParameter& p, unsigned i, const QZParameter& ownRow)
    : KRTControl (p, i, { 2, false, true, false }, ownRow)
{
    // Moves the value areas into control coordinates. For example, with bounds at (100, 40), an
    // area at (110, 45, 20, 10) becomes (10, 5, 20, 10).
    segmentData.row = &row;
    segmentData.drawsLabels = row.controlKind == 7 && row.style != 7;
    for (const auto& area : row.valueAreas)
        segmentData.segments.push_back (area.translated (-row.bounds.getX(), -row.bounds.getY()));
    // Toggles that draw no labels get a dashed focus ring.
    if (! segmentData.drawsLabels)
    {
        focusRing.dash = 3.0f;
        focusRing.gap = 2.0f;
        focusRing.outset = 2.0f;
    }
    // The painter is made only after segmentData is filled, because it keeps a pointer to it. The
    // labels are cached once from the staged data before the painter is installed, and
    // update(true) then computes the first highlight.
    togglePainter = std::make_shared<ControlPainter> (this, QZ_Parameters[index], currentValue, segmentData);
    if (segmentData.drawsLabels)
        togglePainter->cacheStringTexts (togglePainter->data.staged);
    togglePainter->animations.at (0).setDuration (75.0f);
    installPainter (togglePainter);
    update (true);
}

// Returns the first segment that contains `p`, so overlapping areas favour the lower index.
int KRTToggle::segmentAt (juce::Point<float> p) const
{
    for (size_t i = 0; i < segmentData.segments.size(); ++i)
        if (insideToggle (segmentData.segments[i], p))
            return (int) i;
    return -1;
}

// The raw value truncated to an int; for example, 2.0 gives segment 2.
int KRTToggle::currentIndex() const
{
    return (int) currentRaw();
}

void KRTToggle::select (int segment)
{
    // A press outside every segment gives -1, which is ignored. A segment index is sent as the raw
    // value of the same number.
    if (segment >= 0)
        sendNormalised (TLM0029ParameterFloatValueToPercentage (index, (float) segment));
}

void KRTToggle::toggle (bool withGesture)
{
    if (withGesture)
        parameter.beginChangeGesture();
    const float raw = currentRaw();
    // Wraps past the maximum. With a minimum of 0, a maximum of 2 and a step of 1, a value of 2
    // gives 3, which is above 2, so the value becomes 0.
    float next = raw + step (TLMGranularityStandard, raw);
    if (next > row.maximum)
        next = row.minimum;
    setRaw (next);
    if (withGesture)
        parameter.endChangeGesture();
}

void KRTToggle::mouseMove (const juce::MouseEvent& e)
{
    const int segment = segmentAt (e.position);
    // The tip changes only over a segment that has a tooltip; elsewhere the previous tip stays.
    if (segment >= 0 && segment < (int) row.valueTooltips.size())
        setTipText (juce::String (row.valueTooltips[(size_t) segment]));
    KRTControl::mouseMove (e);
}

void KRTToggle::mouseDown (const juce::MouseEvent& e)
{
    if (handlePressStart (e))
        return;
    // Compares with the value at the start of the press. A press on the already selected segment
    // changes nothing here, and mouseUp decides whether it flips.
    const int current = (int) TLM0029PercentageToParameterFloatValue (index, dragStartValue.get());
    const int pressed = segmentAt (e.position);
    if (pressed >= 0 && pressed == current)
        return;
    // A style 7 switch advances on any other press, even one outside both segments.
    if (row.style == 7)
        toggle (false);
    else
        select (pressed);
}

void KRTToggle::mouseDrag (const juce::MouseEvent& e)
{
    if (handleMouseDrag (e, {}))
        return;
    // Dragging off all segments selects nothing, so the value stays.
    select (segmentAt (e.position));
}

// The flip needs all of these: a press still active, no drag, a value unchanged since the press,
// at least 51 between the focus click and this press, and a press that began on a segment.
void KRTToggle::mouseUp (const juce::MouseEvent& e)
{
    // A click on the selected segment of a two-value toggle flips it, but not
    // the click that gave it the keyboard focus.
    if (row.stepCount == 2.0f && pressActive && ! e.mouseWasDraggedSinceMouseDown() && dragStartValue.isValid()
        && dragStartValue.get() == currentValue && lastPressTime - clickFocusTime >= 51
        && segmentAt (e.mouseDownPosition) >= 0)
        toggle (false);
    endPress();
}

bool KRTToggle::keyPressed (const juce::KeyPress& key)
{
    // Return advances the value without a gesture of its own; every other key goes to the base
    // class.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        toggle (false);
        return true;
    }
    return KRTControl::keyPressed (key);
}

void KRTToggle::handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers)
{
    const bool backwards = key == Left || key == Down;
    // A two-value toggle flips on any arrow, inside its own gesture.
    if (row.stepCount == 2.0f)
    {
        toggle (true);
        return;
    }
    if (row.controlKind == 8)
    {
        if (backwards)
            decrement (modifiers, true);
        else
            increment (modifiers, true);
        return;
    }

    // Move by screen position: compare the neighbours' centres with the
    // current segment's along the arrow's axis (1 pixel dead band).
    const auto& segments = segmentData.segments;
    const int w = currentIndex();
    // At either end of the range the neighbour is the segment itself, so side() gives 0 for it.
    const int prev = (float) w == row.minimum ? w : w - 1;
    const int next = (float) w == row.maximum ? w : w + 1;
    const int count = (int) segments.size();
    if (w < 0 || w >= count || prev < 0 || prev >= count || next < 0 || next >= count)
        return; // the value does not index a segment: a row-data error
    const bool horizontalKey = key == Left || key == Right;
    const float direction = (key == Right || key == Down) ? 1.0f : -1.0f;
    // Gives +1 when the other segment's centre lies more than 1 pixel ahead in the arrow's
    // direction, -1 when it lies more than 1 pixel behind, and 0 otherwise.
    auto side = [&] (int other)
    {
        const auto a = segments[(size_t) w].getCentre(), b = segments[(size_t) other].getCentre();
        const float delta = (horizontalKey ? b.x - a.x : b.y - a.y) * direction;
        return delta > 1.0f ? 1 : delta < -1.0f ? -1 : 0;
    };
    // For example, in a left-to-right row, Right gives A = -1 and B = 1, so the value increments.
    // In a row drawn right to left, A = 1, so it decrements. When both are equal, such as Left or
    // Right on a vertical column where both are 0, the key's own direction decides.
    const int A = side (prev), B = side (next);
    if (A != B)
    {
        if (A == 1)
            decrement (modifiers, true);
        else if (B == 1)
            increment (modifiers, true);
        return;
    }
    if (backwards)
        decrement (modifiers, true);
    else
        increment (modifiers, true);
}

void KRTToggle::resized()
{
    update (true);
}

void KRTToggle::updateControl()
{
    const auto& segments = segmentData.segments;
    // A row with no value areas has no highlight or focus ring to place.
    if (segments.empty())
        return;
    // Values past the last segment are clamped; for example, a value of 5 with 3 segments frames
    // segment 2.
    const int v = juce::jlimit (0, (int) segments.size() - 1, currentIndex());
    auto target = segments[(size_t) v];
    if (row.style == 7)
        target = grown (target, -2.0f);

    auto& animation = togglePainter->animations.at (0);
    // While the animation runs, the highlight moves from its old place toward the target by the
    // factor. For example, with a factor of 0.25, an x of 0 moving to 40 gives 0.25 × (0 − 40) +
    // 40 = 30.
    if (animation.running.load() && animation.progress.load() < 1.0f)
    {
        const float f = animation.factor.load();
        auto ease = [f] (float old, float to) { return f * (old - to) + to; };
        target = { ease (highlight.getX(), target.getX()), ease (highlight.getY(), target.getY()),
                   ease (highlight.getWidth(), target.getWidth()), ease (highlight.getHeight(), target.getHeight()) };
    }
    highlight = target;
    // The whole rectangle is handed to the painter in one update, so the render thread never reads
    // half of it.
    togglePainter->highlight.staged = highlight;
    togglePainter->highlight.performUpdate();

    auto ring = row.controlKind == 8 ? grown (highlight, 1.0f) : highlight;
    // Focus ring shapes 1 and 3 are raised by 1 pixel.
    if (focusRing.shape == 1 || focusRing.shape == 3)
        ring = ring.translated (0, -1);
    focusRing.rectangle = ring;
    focusRing.cornerRadius = row.cornerRadius;
    focusRing.colour = KRTParameterRow::colour (row, painter->data.staged.darkMode == 1);
    focusRing.changed = true;
}
