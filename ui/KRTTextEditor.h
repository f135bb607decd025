#pragma once

#include "KRTComponent.h"
#include "KRTParagraph.h"
#include "KRTSignals.h"
#include "TLMAtomicSharedPtr.h"
#include "TLMDataMover.h"

#include "include/core/SkMaskFilter.h"
#include "include/core/SkPath.h"
#include "include/core/SkRect.h"

#include <atomic>
#include <memory>

/**
 * The toolkit's single-line text field: it keeps its own text, caret and
 * selection, lays the text out as a paragraph and draws through its painter
 * on the render thread. Keys, mouse, input methods (as a TextInputTarget),
 * a right-click menu of editing commands and the system clipboard.
 *
 * Positions are code-point indices into `text` (the paragraph's UTF-16
 * indices are converted at the edge), from 0 to the text's length.
 *
 * Message thread, apart from the painter. The painter is handed a paragraph
 * of its own: the editor never touches a paragraph after publishing it, and
 * answers its own layout queries from `graf`, which stays on the message
 * thread.
 */
class KRTTextEditor : public KRTComponent, public juce::TextInputTarget, public KRTSignals::Trackable
{
public:
    /** Draws the field: background, soft edge, outline, text, selection,
        input-method underlines and the blinking caret. */
    class Painter : public PainterBase
    {
    public:
        /** What the painter needs of the editor, moved as one record. */
        struct Data
        {
            bool showCaret = true;      ///< not read-only and nothing selected
            SkPoint textOffset {};      ///< where the paragraph is drawn
            SkRect textArea {};         ///< the field inside the text inset
            SkRect caretRect {};        ///< component coordinates
            SkRect selectionRect {};    ///< empty without a selection
            SkPath underlinePath;       ///< one rectangle per underlined range
        };

        explicit Painter (KRTSkiaScaffold* scaffold);

        /** Render thread; draws the newest published record and paragraph.
            Allocates nothing of its own. */
        void skPaint (SkCanvas* canvas) override;

        /** Blink position 0 ... 1 (render thread only). */
        float blinkPhase = 0.0f;
        /** Set by the editor when the caret moved: shows it at once. */
        std::atomic<bool> restartBlink { false };
        TLMDataMover<Data> data;
        /** The paragraph to draw; never changed once stored. */
        TLMAtomicSharedPtr<KRTParagraph> graf;

    private:
        sk_sp<SkMaskFilter> softEdge;
    };

    /** I-beam cursor, takes the keyboard focus on a click, publishes one
        default record. */
    KRTTextEditor();
    ~KRTTextEditor() override;

    /** Lays the shown text (the text, bullets in password mode, or the
        placeholder) out again, scrolls it so the caret stays in view and
        updates the painter. Allocates. */
    void updateTextCache();

    /** Publishes caret, selection, underlines and text area to the painter. */
    void syncPainter();

    /** The caret (2 units wide) in component coordinates. */
    juce::Rectangle<float> getCursorRectangle() const;

    /** Moves the caret to `position` (clamped); with `extendSelection` the
        selection grows or shrinks from the end being dragged. */
    void moveCaretTo (int position, bool extendSelection);

    /** Removes the selection (not the clipboard's business); nothing when
        read-only. */
    void cut();
    /** Inserts the clipboard's text, trimmed, on one line and capped in
        length; nothing when read-only or when nothing is left. */
    void paste();
    /** Selects everything, the caret at 0. */
    void selectAll();

    /** The clipboard text as a paste inserts it: trimmed, without line breaks
        or other control characters, at most maxPasteLength code points. */
    static juce::String sanitisePastedText (const juce::String& pasted);
    static constexpr int maxPasteLength = 1024;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    /** Repaints while focused (the caret blinks) or when asked to. */
    bool update (bool force) override;

    bool isTextInputActive() const override;
    juce::Range<int> getHighlightedRegion() const override { return selection; }
    void setHighlightedRegion (const juce::Range<int>& range) override;
    void setTemporaryUnderlining (const juce::Array<juce::Range<int>>& ranges) override;
    juce::String getTextInRange (const juce::Range<int>& range) const override;
    void insertTextAtCaret (const juce::String& s) override;
    int getCaretPosition() const override { return caret; }
    juce::Rectangle<int> getCaretRectangleForCharIndex (int index) const override;
    int getTotalNumChars() const override { return text.length(); }
    int getCharIndexForPoint (juce::Point<int> point) const override;
    juce::RectangleList<int> getTextBounds (juce::Range<int> range) const override;

    KRTSignals::Signal<void()> onTextChange;
    KRTSignals::Signal<void()> onEscapeKey;
    KRTSignals::Signal<void()> onReturnKey;
    std::shared_ptr<Painter> painter;
    /** The laid-out shown text; message thread only. */
    std::shared_ptr<KRTParagraph> graf;
    bool passwordMode = false;
    bool readOnly = false;
    bool consumeEscapeAndReturn = true;
    bool selectAllOnFocus = false;
    int textInset = 2;
    juce::Point<float> textOffset { 7.0f, 3.0f };
    int caret = 0;
    juce::Range<int> selection;
    juce::Array<juce::Range<int>> underlines;
    std::atomic<bool> needsSync { true };
    int dragType = 0; ///< 0 none, 1 moving the selection's start, 2 its end
    juce::String text;
    juce::String placeholder;
    juce::uint32 placeholderColour = 0;
    KRTTextStyle style { KRTTextItalic, 11.0f, 0xFFFFFFFF, KRTAlignLeft };

private:
    /** The string the paragraph shows (bullets in password mode). */
    juce::String shownText;

    std::shared_ptr<KRTParagraph> layOut (const juce::String& shown, juce::uint32 colour) const;
    int toParagraphIndex (int position) const;
    int fromParagraphIndex (int index) const;
    /** First box of [start, end) (code points) in `graf`, or an empty one. */
    SkRect firstBox (int start, int end) const;
    /** Right edge of the character before `position`; 0 at the start. */
    float caretX (int position) const;
    int hitPosition (juce::Point<float> p) const;
    int wordStartBefore (int position) const;
    int wordEndAt (int position) const;
    void placeCaret (int position);
    void copy();
    void showMenu();
    void markDirty() { skiaRepaint(); }

    friend void performPopupMenuAction (int result, KRTTextEditor* editor);
};

/** Runs the editing command `result` (the framework's standard command ids
    for cut, copy, paste, delete and select all) on `editor`; nothing for a
    null editor or another id. Message thread. */
void performPopupMenuAction (int result, KRTTextEditor* editor);
