/*
 * Implements a single-line text field that keeps its text, caret and selection as code-point
 * positions and converts them to Skia paragraph queries by counting UTF-16 units. Edits and caret
 * moves go through placeCaret or insertTextAtCaret. These call updateTextCache, which lays the
 * shown string out twice, once into `graf` for hit tests and caret geometry and once into a
 * separate paragraph for the painter, then scrolls the text so the caret stays inside the field.
 * syncPainter stages caret, selection and underline geometry and publishes the record when it
 * returns. The painter draws the latest record and paragraph on the render thread with its own
 * blink counter, while mouse, keys, menu and input-method calls all funnel into moveCaretTo, cut,
 * paste and insertTextAtCaret.
 */
#include "KRTTextEditor.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
// The framework's standard editing command ids.
constexpr int kDeleteId = 0x1002;
constexpr int kCutId = 0x1003;
constexpr int kCopyId = 0x1004;
constexpr int kPasteId = 0x1005;
constexpr int kSelectAllId = 0x1006;

// Font size the paragraph is laid out at; layOut uses this rather than the style's own size.
constexpr float kShownTextSize = 14.5f;
constexpr float kMargin = 7.0f;   // left margin of the text, and its distance from the right limit
// The vertical offset stays fixed, because updateTextCache only ever scrolls horizontally.
constexpr float kTextTop = 3.0f;
// Painter frames per blink cycle: the caret shows while the phase is at most 0.5 and hides above
// it, so about 33 frames each way.
constexpr int kBlinkFrames = 66;

// Skia's conversion of a blur radius to a sigma.
constexpr float kSoftEdgeSigma = 0.57735f * 2.0f + 0.5f;

// Every geometry helper below falls back to a default (0, an empty box, the text length) when this
// is false, so callers never touch a missing or unlaid Skia paragraph.
bool isLaidOut (const std::shared_ptr<KRTParagraph>& p)
{
    return p != nullptr && ! p->empty && p->laidOut && p->paragraph != nullptr;
}

// Skia's paragraph indexes UTF-16 code units, so a code point above U+FFFF counts as a surrogate
// pair: U+1F600 gives 2, 'a' gives 1.
int utf16Length (juce::juce_wchar c)
{
    return c > 0xFFFF ? 2 : 1;
}

bool isLineBreakOrControl (juce::juce_wchar c)
{
    // True for the C0 controls (tab, line feed and carriage return among them), DEL, the C1 range
    // and the Unicode line and paragraph separators; sanitisePastedText drops all of these so a
    // paste stays on one line.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Runs at the end of a scope, also when an exception leaves it.
template <typename F>
struct AtExit
{
    // The callable is stored by value and run once, by the destructor; syncPainter relies on this
    // to publish on every exit path.
    F f;
    ~AtExit() { f(); }
};
// Deduction guide, so `AtExit x { lambda }` needs no template argument.
template <typename F>
AtExit (F) -> AtExit<F>;
} // namespace

//==============================================================================
KRTTextEditor::Painter::Painter (KRTSkiaScaffold* scaffold)
    : PainterBase (0, scaffold), softEdge (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, kSoftEdgeSigma, true))
{
    // Publishes the default staged record at once, so readLatest in skPaint finds a record before
    // the editor first syncs.
    data.performUpdate();
}

void KRTTextEditor::Painter::skPaint (SkCanvas* canvas)
{
    // Nothing is drawn until a record has been published.
    const Data* d = data.readLatest();
    if (d == nullptr)
        return;
    // Palette lookups happen at paint time, so a palette change shows on the next frame without a
    // new record.
    const auto colour = [this] (int id) { return scaffold->findColorInPalette (id).getARGB(); };

    const SkRect& area = d->textArea;
    // The field is the text area inset by one unit on every side, with 2-unit corner radii;
    // background, soft edge, outline and the clip all use this shape.
    const SkRRect field = SkRRect::MakeRectXY (SkRect::MakeLTRB (area.fLeft + 1.0f, area.fTop + 1.0f, area.fRight - 1.0f, area.fBottom - 1.0f),
                                               2.0f, 2.0f);
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (colour (juce::TextEditor::backgroundColourId));
    canvas->drawRRect (field, paint);

    // A hairline (width 0) stroke in 75% opaque black, blurred by the mask filter, gives the field
    // a soft border under the outline.
    SkPaint edge;
    edge.setAntiAlias (true);
    edge.setStyle (SkPaint::kStroke_Style);
    edge.setStrokeWidth (0.0f);
    edge.setColor (0xBF000000);
    edge.setMaskFilter (softEdge);
    canvas->drawRRect (field, edge);

    // focusState 1 is read as focused; it picks a 2-unit outline in the focused outline colour
    // instead of a 1-unit one.
    const bool focused = scaffold->data.focusState == 1;
    SkPaint outline;
    outline.setAntiAlias (true);
    outline.setStyle (SkPaint::kStroke_Style);
    outline.setStrokeWidth (focused ? 2.0f : 1.0f);
    outline.setColor (colour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    canvas->drawRRect (field, outline);

    // Text, selection, underlines and caret are clipped to the rounded field, so scrolled text
    // never paints outside it.
    canvas->save();
    canvas->clipRRect (field, true);
    // The paragraph pointer is loaded once per frame; the editor may store a new one meanwhile
    // without affecting this draw.
    const auto shown = graf.load();
    if (isLaidOut (shown))
        shown->paragraph->paint (canvas, d->textOffset.fX, d->textOffset.fY);
    // Drawn over the text, so the highlight colour's alpha decides how much of the text shows
    // through.
    if (! d->selectionRect.isEmpty())
    {
        paint.setColor (colour (juce::TextEditor::highlightColourId));
        canvas->drawRect (d->selectionRect, paint);
    }
    if (! d->underlinePath.isEmpty())
    {
        paint.setColor (colour (juce::TextEditor::textColourId));
        canvas->drawPath (d->underlinePath, paint);
    }
    if (focused && d->showCaret)
    {
        bool visible = true;
        // A caret move resets the phase to 0 and shows the caret in this frame; otherwise the
        // phase advances by 1/66 per frame and wraps at 1, e.g. 0.99 + 0.015 = 1.005 becomes
        // 0.005.
        if (restartBlink.exchange (false))
            blinkPhase = 0.0f;
        else
        {
            blinkPhase = blinkPhase + 1.0f / (float) kBlinkFrames;
            blinkPhase -= std::floor (blinkPhase);
            visible = blinkPhase <= 0.5f;
        }
        // A hidden caret is drawn in colour 0, fully transparent, rather than skipped.
        paint.setColor (visible ? colour (juce::TextEditor::textColourId) : 0u);
        canvas->drawRect (d->caretRect, paint);
    }
    canvas->restore();
}

//==============================================================================
KRTTextEditor::KRTTextEditor() : painter (std::make_shared<Painter> (scaffold.get()))
{
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setPainter (painter);
    // Asks the first update call to sync even without focus.
    needsSync = true;
}

KRTTextEditor::~KRTTextEditor() = default;

std::shared_ptr<KRTParagraph> KRTTextEditor::layOut (const juce::String& shown, juce::uint32 colour) const
{
    // A new paragraph on every call, so the painter's copy and `graf` are never the same object.
    auto p = std::make_shared<KRTParagraph>();
    p->reset (false);
    if (shown.isNotEmpty()) // an empty string leaves the paragraph empty
        p->append (shown.toStdString(), { style.typeface, kShownTextSize, colour, style.align });
    p->layout (10000.0f); // one line: the field scrolls instead of wrapping
    return p;
}

void KRTTextEditor::updateTextCache()
{
    // In password mode each code point becomes one U+2022 bullet, so shownText has as many code
    // points as text and positions stay valid for both.
    shownText = passwordMode ? juce::String::repeatedString (juce::String::charToString (0x2022), text.length()) : text;
    juce::uint32 colour = scaffold->findColorInPalette (juce::TextEditor::textColourId).getARGB();
    // The placeholder shows only without focus and with no text; positions then index the
    // placeholder while text is empty, and clamping to text.length() keeps the caret at 0.
    if (! hasKeyboardFocus (false) && placeholder.isNotEmpty() && text.isEmpty())
    {
        shownText = placeholder;
        colour = placeholderColour;
    }

    // The painter gets a paragraph of its own and keeps it untouched; `graf`
    // answers the layout queries here.
    graf = layOut (shownText, colour);
    painter->graf.store (layOut (shownText, colour));

    if (! isLaidOut (graf))
        textOffset = { kMargin, kTextTop };
    else
    {
        // Horizontal scroll: o is the paragraph's left offset and u the caret's x within it. With
        // a 200-unit-wide component and inset 2, limit is 200 - 4 - 7 = 189; a caret at u = 250
        // with o = 7 gives 257 > 189, so o becomes 189 - 250 = -61 and the caret sits on the
        // limit.
        float o = textOffset.x;
        const float u = caretX (caret);
        const float limit = (float) (getWidth() - 2 * textInset) - kMargin;
        const float longest = graf->paragraph->getLongestLine();
        // A caret past the limit scrolls left and one before the margin scrolls right; otherwise,
        // if the text ends short of the limit, it is pulled back, to kMargin when it fits and else
        // so its end meets the limit.
        if (o + u > limit)
            o = limit - u;
        else if (o + u < kMargin)
            o = kMargin - u;
        else if (o + longest < limit)
            o = longest > limit - kMargin ? limit - longest : kMargin;
        textOffset = { o, kTextTop };
    }
    // Publishes the new offset and caret geometry; the paragraph was already stored above.
    syncPainter();
}

void KRTTextEditor::syncPainter()
{
    // Declared first so performUpdate runs after every staged field below is written, and still
    // runs if a layout query throws.
    AtExit publish { [this] { painter->data.performUpdate(); } };
    auto& d = painter->data.staged;
    // The caret is hidden while a range is selected or the field is read-only.
    d.showCaret = ! readOnly && selection.isEmpty();
    d.textOffset = { textOffset.x, textOffset.y };
    // The component bounds shrunk by textInset on every side, in component coordinates.
    d.textArea = SkRect::MakeLTRB ((float) textInset, (float) textInset, (float) (getWidth() - textInset), (float) (getHeight() - textInset));
    const auto c = getCursorRectangle();
    d.caretRect = SkRect::MakeLTRB (c.getX(), c.getY(), c.getRight(), c.getBottom());
    // Paragraph boxes are in paragraph coordinates; adding textOffset moves them to where skPaint
    // draws the paragraph. Only the first box Skia returns is kept.
    d.selectionRect = selection.isEmpty() ? SkRect {} : firstBox (selection.getStart(), selection.getEnd()).makeOffset (textOffset.x, textOffset.y);
    d.underlinePath.reset();
    // Each input-method range gets a 2-unit bar along the bottom of its first box; ranges with no
    // box are skipped.
    for (const auto& range : underlines)
    {
        const SkRect box = firstBox (range.getStart(), range.getEnd());
        if (! box.isEmpty())
            d.underlinePath.addRect (SkRect::MakeLTRB (box.fLeft, box.fBottom - 2.0f, box.fRight, box.fBottom).makeOffset (textOffset.x, textOffset.y));
    }
}

//==============================================================================
int KRTTextEditor::toParagraphIndex (int position) const
{
    // Sums the UTF-16 lengths of the first `position` code points of shownText: for 'a' followed
    // by U+1F600, position 2 gives 1 + 2 = 3. Positions past the end stop at the string's total.
    int units = 0;
    auto t = shownText.getCharPointer();
    for (int i = 0; i < position && ! t.isEmpty(); ++i)
        units += utf16Length (t.getAndAdvance());
    return units;
}

int KRTTextEditor::fromParagraphIndex (int index) const
{
    // Inverse of toParagraphIndex, counting code points until the UTF-16 total reaches `index`. An
    // index inside a surrogate pair rounds up: with 'a' then U+1F600, index 2 stops after the pair
    // at position 2.
    int units = 0, position = 0;
    for (auto t = shownText.getCharPointer(); units < index && ! t.isEmpty(); ++position)
        units += utf16Length (t.getAndAdvance());
    return position;
}

SkRect KRTTextEditor::firstBox (int start, int end) const
{
    // Empty for an empty or reversed range, a negative start or no laid-out text.
    if (! isLaidOut (graf) || end <= start || start < 0)
        return {};
    const auto boxes = graf->paragraph->getRectsForRange ((unsigned) toParagraphIndex (start), (unsigned) toParagraphIndex (end),
                                                          skia::textlayout::RectHeightStyle::kTight,
                                                          skia::textlayout::RectWidthStyle::kTight);
    return boxes.empty() ? SkRect {} : boxes.front().rect;
}

float KRTTextEditor::caretX (int position) const
{
    // Uses the right edge of the character before the position rather than the left edge of the
    // one after, so a caret after the last character still gets an x; position 0 is 0.
    if (position <= 0 || ! isLaidOut (graf))
        return 0.0f;
    const auto boxes = graf->paragraph->getRectsForRange ((unsigned) toParagraphIndex (position - 1), (unsigned) toParagraphIndex (position),
                                                          skia::textlayout::RectHeightStyle::kTight,
                                                          skia::textlayout::RectWidthStyle::kTight);
    return boxes.empty() ? 0.0f : boxes.front().rect.fRight;
}

juce::Rectangle<float> KRTTextEditor::getCursorRectangle() const
{
    // The caret is 2 units wide at caretX plus the scroll; it runs from the top inset down to 6
    // units above the bottom inset, both shifted by textOffset.y, e.g. height 24, inset 2, offset
    // 3 give top 5 and bottom 19.
    const float x = caretX (caret) + textOffset.x;
    const float top = (float) textInset + textOffset.y;
    const float bottom = (float) (getHeight() - textInset - 6) + textOffset.y;
    return juce::Rectangle<float>::leftTopRightBottom (x, top, x + 2.0f, bottom);
}

int KRTTextEditor::hitPosition (juce::Point<float> p) const
{
    if (! isLaidOut (graf))
        return 0;
    // The point is moved into paragraph coordinates by subtracting scroll and inset; Skia's glyph
    // index becomes a code point clamped to the text, so a click on the placeholder lands at 0.
    const auto hit = graf->paragraph->getGlyphPositionAtCoordinate (p.x - (textOffset.x + (float) textInset),
                                                                    p.y - (textOffset.y + (float) textInset));
    return std::clamp (fromParagraphIndex (std::max (0, hit.position)), 0, text.length());
}

int KRTTextEditor::wordStartBefore (int position) const
{
    if (! isLaidOut (graf) || position <= 0)
        return 0;
    // Looks at the character before the position, so from just after a word it returns that word's
    // start.
    return fromParagraphIndex ((int) graf->paragraph->getWordBoundary ((unsigned) toParagraphIndex (position - 1)).start);
}

int KRTTextEditor::wordEndAt (int position) const
{
    if (! isLaidOut (graf))
        return text.length();
    // Looks at the character at the position, so from a word's start or inside it returns that
    // word's end; with no laid-out text it goes to the end.
    return fromParagraphIndex ((int) graf->paragraph->getWordBoundary ((unsigned) toParagraphIndex (position)).end);
}

//==============================================================================
void KRTTextEditor::placeCaret (int position)
{
    // Clamps, restarts the blink so the caret shows at once and lays out again so the scroll
    // follows the caret; the selection is left for the caller to set.
    caret = std::clamp (position, 0, text.length());
    painter->restartBlink = true;
    updateTextCache();
    markDirty();
}

void KRTTextEditor::moveCaretTo (int position, bool extendSelection)
{
    placeCaret (position);
    if (! extendSelection)
    {
        // Without extension the selection collapses onto the caret and the dragged end is
        // forgotten.
        dragType = 0;
        selection = { caret, caret };
    }
    else
    {
        // On the first extending move, the end nearer the caret becomes the one dragged: with
        // selection 4..10 and the caret moved to 5, |5 - 4| < |5 - 10|, so the start (1) is
        // dragged.
        if (dragType == 0)
            dragType = std::abs (caret - selection.getStart()) < std::abs (caret - selection.getEnd()) ? 1 : 2;
        if (dragType == 1)
        {
            // When the dragged start passes the fixed end the roles swap; between() orders the
            // pair either way, so caret 12 against end 10 gives 10..12 and the next move drags the
            // end.
            if (caret >= selection.getEnd())
                dragType = 2;
            selection = juce::Range<int>::between (caret, selection.getEnd());
        }
        else
        {
            if (caret < selection.getStart())
                dragType = 1;
            selection = juce::Range<int>::between (caret, selection.getStart());
        }
    }
    // Publishes again because the selection changed after placeCaret had already synced.
    syncPainter();
    markDirty();
}

void KRTTextEditor::insertTextAtCaret (const juce::String& s)
{
    const int length = text.length();
    // The selection is clamped into 0..length with end at least start before it is replaced.
    const int start = std::clamp (selection.getStart(), 0, length), end = std::clamp (selection.getEnd(), start, length);
    text = text.substring (0, start) + s + text.substring (end);
    // E.g. text "hello", selection 1..3, s = "XY": text becomes "hXYlo" and the caret 3.
    caret = std::clamp (start + s.length(), 0, text.length());
    dragType = 0;
    painter->restartBlink = true;
    updateTextCache();
    selection = { caret, caret };
    syncPainter();
    markDirty();
    // Listeners run once text, caret and selection are already published; the following relayout
    // takes up whatever state they leave.
    onTextChange();
    updateTextCache();
    markDirty();
}

void KRTTextEditor::cut()
{
    if (readOnly)
        return;
    // Replaces the selection with nothing: the caret moves to the selection's end, then
    // insertTextAtCaret leaves it at the start. The clipboard is untouched, so a real cut calls
    // copy first.
    placeCaret (selection.getEnd());
    insertTextAtCaret ({});
}

void KRTTextEditor::copy()
{
    // Password text never reaches the clipboard, and an empty selection leaves the clipboard as it
    // was.
    if (passwordMode)
        return;
    const auto selected = getTextInRange (selection);
    if (selected.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard (selected);
}

juce::String KRTTextEditor::sanitisePastedText (const juce::String& pasted)
{
    // The second trim removes whitespace left at either end once control characters are dropped or
    // the cap cuts the text; the cap counts only kept code points.
    const juce::String trimmed = pasted.trim();
    juce::String kept;
    int count = 0;
    for (auto t = trimmed.getCharPointer(); ! t.isEmpty() && count < maxPasteLength;)
    {
        const juce::juce_wchar c = t.getAndAdvance();
        if (isLineBreakOrControl (c))
            continue;
        kept += juce::String::charToString (c);
        ++count;
    }
    return kept.trim();
}

void KRTTextEditor::paste()
{
    if (readOnly)
        return;
    // A clipboard that sanitises to nothing leaves text and selection unchanged.
    const auto pasted = sanitisePastedText (juce::SystemClipboard::getTextFromClipboard());
    if (pasted.isNotEmpty())
        insertTextAtCaret (pasted);
}

void KRTTextEditor::selectAll()
{
    dragType = 0;
    // Collapses at the end, then extends to 0: the first extension drags the end, which passes the
    // fixed start and swaps to dragging the start, giving 0..length with the caret at 0.
    placeCaret (text.length());
    selection = { caret, caret };
    syncPainter();
    markDirty();
    moveCaretTo (0, true);
}

//==============================================================================
bool KRTTextEditor::isTextInputActive() const
{
    // Input methods are served only by an enabled, editable field.
    return ! readOnly && isEnabled();
}

void KRTTextEditor::setHighlightedRegion (const juce::Range<int>& range)
{
    dragType = 0;
    // Collapses at the range's start, then extends to its end, so the caret finishes at
    // range.getEnd() and a reversed range still yields an ordered selection.
    caret = std::clamp (range.getStart(), 0, text.length());
    selection = { caret, caret };
    painter->restartBlink = true;
    updateTextCache();
    markDirty();
    moveCaretTo (range.getEnd(), true);
}

void KRTTextEditor::setTemporaryUnderlining (const juce::Array<juce::Range<int>>& ranges)
{
    // Composition ranges; syncPainter draws them as bars and focusLost clears them.
    underlines = ranges;
    syncPainter();
    markDirty();
}

juce::String KRTTextEditor::getTextInRange (const juce::Range<int>& range) const
{
    return text.substring (range.getStart(), range.getEnd());
}

juce::Rectangle<int> KRTTextEditor::getCaretRectangleForCharIndex (int index) const
{
    // Shifts the current caret rectangle by the x distance from the caret to the index, so both
    // share the caret's height and scroll.
    const float x = caretX (std::clamp (index, 0, text.length())) - caretX (caret);
    return getCursorRectangle().translated (x, 0.0f).getSmallestIntegerContainer();
}

int KRTTextEditor::getCharIndexForPoint (juce::Point<int> point) const
{
    return hitPosition (point.toFloat());
}

juce::RectangleList<int> KRTTextEditor::getTextBounds (juce::Range<int> range) const
{
    juce::RectangleList<int> list;
    // At most one rectangle: the first box, moved into component coordinates and rounded outwards
    // to whole units.
    const SkRect box = firstBox (range.getStart(), range.getEnd()).makeOffset (textOffset.x, textOffset.y);
    if (! box.isEmpty())
        list.add (juce::Rectangle<float>::leftTopRightBottom (box.fLeft, box.fTop, box.fRight, box.fBottom).getSmallestIntegerContainer());
    return list;
}

//==============================================================================
namespace
{
bool isPopupClick (const juce::MouseEvent& e)
{
    // A Control-click counts as a right click, so Control-drags neither select nor move the caret.
    return e.mods.isPopupMenu() || e.mods.isCtrlDown();
}
} // namespace

void KRTTextEditor::mouseDown (const juce::MouseEvent& e)
{
    // With selectAllOnFocus set, clicks keep the selection that focusGained made.
    if (selectAllOnFocus)
        return;
    if (! isPopupClick (e))
    {
        // Shift-click extends the selection from its nearer end.
        moveCaretTo (hitPosition (e.position), e.mods.isShiftDown());
        return;
    }
    // Closes any menu already open before showing a new one.
    juce::PopupMenu::dismissAllActiveMenus();
    showMenu();
}

void KRTTextEditor::showMenu()
{
    juce::PopupMenu menu;
    // Cut and Copy are left out in password mode; Cut, Paste and Delete are disabled when
    // read-only, and Copy when nothing is selected.
    if (! passwordMode)
    {
        menu.addItem (kCutId, "Cut", ! readOnly);
        menu.addItem (kCopyId, "Copy", ! selection.isEmpty());
    }
    menu.addItem (kPasteId, "Paste", ! readOnly);
    menu.addItem (kDeleteId, "Delete", ! readOnly);
    menu.addSeparator();
    menu.addItem (kSelectAllId, "Select All", true);

    // The menu opens at the mouse's screen position, a 1x1 target area.
    const auto mouse = juce::Desktop::getMousePosition();
    // The callback runs later; if the editor is deleted first, getComponent returns null and
    // performPopupMenuAction does nothing.
    juce::Component::SafePointer<KRTTextEditor> editor (this);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 })
                            .withMaximumNumColumns (1)
                            .withStandardItemHeight (22),
                        [editor] (int result) {
                            try
                            {
                                performPopupMenuAction (result, editor.getComponent());
                            }
                            catch (...) // a menu callback must not let anything reach the framework
                            {
                            }
                        });
}

void performPopupMenuAction (int result, KRTTextEditor* editor)
{
    if (editor == nullptr)
        return;
    switch (result)
    {
        // Delete maps to cut because cut only removes the selection; Cut copies first and then
        // removes.
        case kDeleteId: editor->cut(); break;
        case kCutId: editor->copy(); editor->cut(); break;
        case kCopyId: editor->copy(); break;
        case kPasteId: editor->paste(); break;
        case kSelectAllId: editor->selectAll(); break;
        default: break;
    }
}

void KRTTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (selectAllOnFocus || isPopupClick (e))
        return;
    // Each drag step extends from the end chosen at the first step.
    moveCaretTo (hitPosition (e.position), true);
}

void KRTTextEditor::mouseUp (const juce::MouseEvent& e)
{
    // placeCaret keeps the selection, so a Shift-click's extension survives the release.
    if (selectAllOnFocus || isPopupClick (e) || e.mouseWasDraggedSinceMouseDown())
        return;
    placeCaret (hitPosition (e.position));
}

void KRTTextEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (selectAllOnFocus)
        return;
    // Triple clicks and text that cannot be measured select everything.
    if (e.getNumberOfClicks() >= 3 || ! isLaidOut (graf))
    {
        selectAll();
        return;
    }
    // Skia's word boundary comes in UTF-16 units and is converted back; placing the caret at the
    // word's end and extending to its start selects the word with the caret at the start.
    const auto word = graf->paragraph->getWordBoundary ((unsigned) toParagraphIndex (hitPosition (e.position)));
    const int start = fromParagraphIndex ((int) word.start);
    placeCaret (fromParagraphIndex ((int) word.end));
    dragType = 0;
    selection = { caret, caret };
    moveCaretTo (start, true);
}

//==============================================================================
bool KRTTextEditor::keyPressed (const juce::KeyPress& key)
{
    using juce::KeyPress;
    const auto mods = key.getModifiers();
    const bool command = mods.isCommandDown(), alt = mods.isAltDown(), shift = mods.isShiftDown();
    // Command and Control are one key on this platform: count it once.
    const int held = (command || mods.isCtrlDown() ? 1 : 0) + (alt ? 1 : 0);
    const int code = key.getKeyCode();
    const int end = text.length();
    // Only an exact match of letter and modifiers counts, so Command-Shift-V is not a paste.
    const auto isCommand = [&key] (int letter) { return key == KeyPress (letter, juce::ModifierKeys::commandModifier, 0); };

    if (isCommand ('v') && juce::PluginHostType().isProTools()
        && text.endsWith (juce::SystemClipboard::getTextFromClipboard()))
        return false; // the host has already delivered the pasted text

    // A read-only field handles only copy and select all; other keys are returned unhandled.
    if (readOnly)
    {
        if (isCommand ('c'))
            copy();
        else if (isCommand ('a'))
            selectAll();
        else
            return false;
        return true;
    }

    // Command with an arrow jumps to either end, Shift extending the selection.
    if (command && ! alt)
    {
        if (code == KeyPress::upKey || code == KeyPress::leftKey)
        {
            moveCaretTo (0, shift);
            return true;
        }
        if (code == KeyPress::downKey || code == KeyPress::rightKey)
        {
            moveCaretTo (end, shift);
            return true;
        }
    }

    // With a selection and no plain Shift, Left and Right collapse to its start or end; Alt moves
    // by words. Up, Down and the page keys reach an end only with no other modifier. With
    // selection 3..8 and caret 8, Left gives 3 and Shift+Left moves to 7; caret - 1 at 0 is
    // clamped by placeCaret.
    if (held <= 1)
    {
        std::optional<int> target;
        const bool plainShift = shift && held == 0;
        if (code == KeyPress::leftKey)
            target = alt ? wordStartBefore (caret) : plainShift || selection.isEmpty() ? caret - 1 : selection.getStart();
        else if (code == KeyPress::rightKey)
            target = alt ? wordEndAt (caret) : plainShift || selection.isEmpty() ? caret + 1 : selection.getEnd();
        else if (code == KeyPress::homeKey || (held == 0 && (code == KeyPress::upKey || code == KeyPress::pageUpKey)))
            target = 0;
        else if (code == KeyPress::endKey || (held == 0 && (code == KeyPress::downKey || code == KeyPress::pageDownKey)))
            target = end;
        if (target.has_value())
        {
            moveCaretTo (*target, shift);
            return true;
        }
    }

    if (isCommand ('c'))
    {
        copy();
        return true;
    }
    // Command-X and Shift-Delete copy, then remove the selection.
    if (isCommand ('x') || key == KeyPress (KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0))
    {
        copy();
        cut();
        return true;
    }
    if (isCommand ('v'))
    {
        paste();
        return true;
    }
    // With nothing selected, Delete first selects the one code point after the position; at the
    // end nothing is selected and cut removes nothing.
    if (held <= 1 && code == KeyPress::deleteKey)
    {
        if (selection.isEmpty() && selection.getStart() < end)
            selection = { selection.getStart(), selection.getStart() + 1 };
        cut();
        return true;
    }
    // Backspace likewise selects the code point before the position, and nothing at 0.
    if (held <= 1 && code == KeyPress::backspaceKey)
    {
        if (selection.isEmpty() && selection.getStart() > 0)
            selection = { selection.getStart() - 1, selection.getStart() };
        cut();
        return true;
    }
    if (isCommand ('a'))
    {
        selectAll();
        return true;
    }
    // Listeners run first, then the editor resyncs; consumeEscapeAndReturn decides whether the key
    // counts as handled.
    if (code == KeyPress::escapeKey)
    {
        onEscapeKey();
        syncPainter();
        markDirty();
        return consumeEscapeAndReturn;
    }
    // Only a Return with no modifiers matches.
    if (key == KeyPress (KeyPress::returnKey))
    {
        onReturnKey();
        syncPainter();
        markDirty();
        return consumeEscapeAndReturn;
    }
    const juce::juce_wchar c = key.getTextCharacter();
    if (c < 0x20)
        return false; // Tab and the like go to the owner
    // Any other printable character replaces the selection.
    insertTextAtCaret (juce::String::charToString (c));
    return true;
}

void KRTTextEditor::focusGained (FocusChangeType)
{
    // Starting from an empty selection at 0, the extension drags the end, selecting 0..length with
    // the caret at the end.
    if (selectAllOnFocus)
    {
        dragType = 0;
        caret = 0;
        selection = {};
        moveCaretTo (text.length(), true);
    }
    painter->restartBlink = true;
    // The relayout drops the placeholder now that the field has focus.
    updateTextCache();
    needsSync = true;
}

void KRTTextEditor::focusLost (FocusChangeType)
{
    // Clears composition underlines and collapses to 0; with the caret at 0 the scroll rule brings
    // the text's start back to kMargin, and the relayout may show the placeholder again.
    underlines.clear();
    dragType = 0;
    caret = 0;
    selection = {};
    painter->restartBlink = true;
    updateTextCache();
    markDirty();
    updateTextCache();
    needsSync = true;
}

bool KRTTextEditor::update (bool force)
{
    // The flag is cleared on every call, so one request gives one sync; while focused every call
    // syncs, keeping the blinking caret redrawn.
    const bool wanted = needsSync.exchange (false);
    if (! (hasKeyboardFocus (false) || wanted || force))
        return false;
    syncPainter();
    markDirty();
    return true;
}
