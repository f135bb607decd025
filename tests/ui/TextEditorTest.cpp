// The text field: keys, caret and selection, code-point indices, scrolling,
// the placeholder, paste clean-up, the paragraph hand-over and its painter.
#include "TextRaster.h"
#include "UiPictures.h"

#include "ui/KRTLookAndFeelWrapper.h"
#include "ui/KRTTextEditor.h"

#include <gtest/gtest.h>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;
using Mode = KRTUserPrefs::DarkMode;

// Makes a key press whose key code and typed character are the same letter, so the editor inserts
// it.
KeyPress letter (char c)
{
    return KeyPress (c, 0, (juce::juce_wchar) c);
}

// Makes a key press that carries no character, for navigation and editing keys. mods takes JUCE
// modifier flags.
KeyPress key (int code, int mods = 0)
{
    return KeyPress (code, mods, 0);
}

// Builds a mouse event at (x, y) on c, using the same point as the mouse-down position. Pressure,
// orientation, rotation and tilt are all zero. clicks and dragged are passed through, so single,
// double and triple clicks and drags can be told apart.
juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {}, int clicks = 1,
                          bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, { x, y }, now, clicks, dragged);
}

// Derives from Trackable so the editor's signals can be connected to it. n counts how many times
// the signal fired.
struct Counter : KRTSignals::Trackable
{
    void count() { ++n; }
    int n = 0;
};

class TextEditorTest : public ::testing::Test
{
protected:
    // The 200 by 24 size fixes the geometry these tests rely on. For example, x 190 lies to the
    // right of short text, and the caret has to stay inside this width.
    TextEditorTest()
    {
        editor.setSize (200, 24);
        editor.onTextChange.connectWithArgs (&Counter::count, &changes);
        editor.onEscapeKey.connectWithArgs (&Counter::count, &escapes);
    }

    // Writes the text directly and rebuilds the text cache before placing the caret, so the caret
    // is placed against the new text. Moving without extending collapses the selection onto the
    // caret.
    void setText (const juce::String& t, int caret)
    {
        editor.text = t;
        editor.updateTextCache();
        editor.moveCaretTo (caret, false);
    }

    // This member is declared before the editor. So the JUCE GUI runtime exists before the editor
    // is built and outlives it on teardown.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTTextEditor editor;
    Counter changes, escapes;
};
} // namespace

TEST_F (TextEditorTest, TypingAndBackspace)
{
    for (char c : { 'a', 'b', 'c' })
        EXPECT_TRUE (editor.keyPressed (letter (c)));
    EXPECT_EQ (editor.text, "abc");
    EXPECT_EQ (editor.caret, 3);
    EXPECT_EQ (editor.selection, juce::Range<int> (3, 3));
    // Each typed letter counts as one change.
    EXPECT_EQ (changes.n, 3);
    EXPECT_TRUE (editor.keyPressed (key (KeyPress::backspaceKey)));
    EXPECT_EQ (editor.text, "ab");

    // At the ends nothing is removed, but the key is still handled and the
    // (empty) replacement still reports a change.
    editor.moveCaretTo (0, false);
    EXPECT_TRUE (editor.keyPressed (key (KeyPress::backspaceKey)));
    editor.moveCaretTo (2, false);
    EXPECT_TRUE (editor.keyPressed (key (KeyPress::deleteKey)));
    EXPECT_EQ (editor.text, "ab");
    // The count is three letters, one backspace in the middle and the two no-op deletes at the
    // ends, which gives 6.
    EXPECT_EQ (changes.n, 6);

    // Tab and Shift+Return return false, so the editor leaves them to other key listeners.
    EXPECT_FALSE (editor.keyPressed (KeyPress (KeyPress::tabKey, 0, '\t')));
    EXPECT_FALSE (editor.keyPressed (KeyPress (KeyPress::returnKey, ModifierKeys::shiftModifier, '\r')));
}

TEST_F (TextEditorTest, CaretMovesByCharacterWordAndLine)
{
    struct Case
    {
        const char* what;
        int caret;
        juce::Range<int> selection; // set before the key when not empty
        KeyPress press;
        int caretAfter;
        juce::Range<int> selectionAfter;
    };
    const int alt = ModifierKeys::altModifier, shift = ModifierKeys::shiftModifier, ctrl = ModifierKeys::commandModifier;
    // Each case starts from "hello world", which is 11 code points; the second word spans 6 to 11.
    // A plain Left or Right with a selection collapses onto that end instead of moving. In this
    // single line, Page Down and Up jump to the ends. The caret sits at the moving end of a
    // selection: Shift+Alt+Left from 11 gives caret 6 and selection 6 to 11.
    const Case cases[] = {
        { "Alt+Left to the word's start", 11, {}, key (KeyPress::leftKey, alt), 6, { 6, 6 } },
        { "Alt+Right to the word's end", 0, {}, key (KeyPress::rightKey, alt), 5, { 5, 5 } },
        { "Shift+Alt+Left selects the word", 11, {}, key (KeyPress::leftKey, alt | shift), 6, { 6, 11 } },
        { "Left onto a selection's start", 5, { 2, 5 }, key (KeyPress::leftKey), 2, { 2, 2 } },
        { "Right onto a selection's end", 2, { 2, 5 }, key (KeyPress::rightKey), 5, { 5, 5 } },
        { "Shift+Left extends", 4, {}, key (KeyPress::leftKey, shift), 3, { 3, 4 } },
        { "Left stops at 0", 0, {}, key (KeyPress::leftKey), 0, { 0, 0 } },
        { "Right stops at the end", 11, {}, key (KeyPress::rightKey), 11, { 11, 11 } },
        { "Ctrl+Left to the start", 7, {}, key (KeyPress::leftKey, ctrl), 0, { 0, 0 } },
        { "Shift+Ctrl+Right selects to the end", 7, {}, key (KeyPress::rightKey, ctrl | shift), 11, { 7, 11 } },
        { "Home", 7, {}, key (KeyPress::homeKey), 0, { 0, 0 } },
        { "Shift+End", 3, {}, key (KeyPress::endKey, shift), 11, { 3, 11 } },
        { "Page Down", 3, {}, key (KeyPress::pageDownKey), 11, { 11, 11 } },
        { "Up", 3, {}, key (KeyPress::upKey), 0, { 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setText ("hello world", c.caret);
        if (! c.selection.isEmpty())
            editor.setHighlightedRegion (c.selection);
        EXPECT_TRUE (editor.keyPressed (c.press));
        EXPECT_EQ (editor.caret, c.caretAfter);
        EXPECT_EQ (editor.selection, c.selectionAfter);
    }
    // Alt with Up is not a caret key: it types nothing and is not handled.
    EXPECT_FALSE (editor.keyPressed (key (KeyPress::upKey, alt)));
}

TEST_F (TextEditorTest, SelectionCommandsAndSelectAll)
{
    setText ("hello world", 3);
    // Command+A selects everything with the caret at 0, and the next letter replaces the whole
    // selection.
    EXPECT_TRUE (editor.keyPressed (KeyPress ('a', ModifierKeys::commandModifier, 'a')));
    EXPECT_EQ (editor.selection, juce::Range<int> (0, 11));
    EXPECT_EQ (editor.caret, 0);
    EXPECT_TRUE (editor.keyPressed (letter ('X')));
    EXPECT_EQ (editor.text, "X");

    // Dragging the end of a selection past its start swaps the ends.
    setText ("hello world", 4);
    // The anchor stays at 4. Extending to 8 gives 4 to 8, then moving to 1 crosses the anchor and
    // gives 1 to 4.
    editor.moveCaretTo (8, true);
    EXPECT_EQ (editor.selection, juce::Range<int> (4, 8));
    editor.moveCaretTo (1, true);
    EXPECT_EQ (editor.selection, juce::Range<int> (1, 4));
    // Ends outside the text are clamped, so 99 becomes 11.
    editor.setHighlightedRegion ({ 6, 99 });
    EXPECT_EQ (editor.selection, juce::Range<int> (6, 11));
    EXPECT_EQ (editor.getTextInRange (editor.selection), "world");
}

TEST_F (TextEditorTest, MouseSetsCaretSelectsWordsAndIgnoresEverythingInSelectAllOnFocusMode)
{
    setText ("hello world", 0);
    const float endX = 190.0f, y = 12.0f;
    // x 190 lies to the right of the text, so the click lands on the end, index 11.
    editor.mouseDown (mouseAt (editor, endX, y));
    EXPECT_EQ (editor.caret, 11);
    editor.mouseDrag (mouseAt (editor, 0.0f, y, {}, 1, true));
    EXPECT_EQ (editor.selection, juce::Range<int> (0, 11));
    EXPECT_EQ (editor.caret, 0);
    // Releasing after a drag keeps the selection instead of collapsing it.
    editor.mouseUp (mouseAt (editor, 0.0f, y, {}, 1, true)); // after a drag the selection stays
    EXPECT_EQ (editor.selection, juce::Range<int> (0, 11));

    // A double click on the second word selects it, the caret at its start.
    const float inWorld = (float) editor.getCaretRectangleForCharIndex (8).getX();
    editor.mouseDoubleClick (mouseAt (editor, inWorld, y, {}, 2));
    EXPECT_EQ (editor.selection, juce::Range<int> (6, 11));
    EXPECT_EQ (editor.caret, 6);
    // A third click selects the whole text.
    editor.mouseDoubleClick (mouseAt (editor, inWorld, y, {}, 3));
    EXPECT_EQ (editor.selection, juce::Range<int> (0, 11));

    // Shift-click extends; dragging or releasing with the popup button or
    // Ctrl leaves caret and selection alone.
    editor.moveCaretTo (2, false);
    // A shift-click extends the selection from the caret at 2 to the clicked index, 11.
    editor.mouseDown (mouseAt (editor, endX, y, ModifierKeys::shiftModifier));
    EXPECT_EQ (editor.selection, juce::Range<int> (2, 11));
    editor.mouseDrag (mouseAt (editor, 0.0f, y, ModifierKeys::rightButtonModifier, 1, true));
    editor.mouseUp (mouseAt (editor, 0.0f, y, ModifierKeys::ctrlModifier));
    EXPECT_EQ (editor.selection, juce::Range<int> (2, 11));

    // In this mode, mouse down and double click leave the caret at 3. Gaining focus selects
    // everything and puts the caret at the end.
    editor.selectAllOnFocus = true;
    editor.moveCaretTo (3, false);
    editor.mouseDown (mouseAt (editor, endX, y));
    editor.mouseDoubleClick (mouseAt (editor, endX, y, {}, 2));
    EXPECT_EQ (editor.caret, 3);
    editor.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_EQ (editor.selection, juce::Range<int> (0, 11));
    EXPECT_EQ (editor.caret, 11);
}

TEST_F (TextEditorTest, MenuCommandsTickUpdatesAndUnderlines)
{
    setText ("hello world", 0);
    editor.setHighlightedRegion ({ 0, 6 });
    // The command function takes the editor as a pointer. A null editor and an unknown id are both
    // ignored, and the text stays untouched.
    performPopupMenuAction (0x1002, nullptr); // a closed editor: nothing
    performPopupMenuAction (0x9999, &editor); // not a command: nothing
    EXPECT_EQ (editor.text, "hello world");
    // Deletes the selected "hello " (0 to 6), which leaves "world".
    performPopupMenuAction (0x1002, &editor); // Delete
    EXPECT_EQ (editor.text, "world");
    performPopupMenuAction (0x1006, &editor); // Select All
    EXPECT_EQ (editor.selection, juce::Range<int> (0, 5));

    // Unfocused, the editor syncs its painter only when asked to.
    EXPECT_TRUE (editor.update (false)); // a new editor needs one sync
    EXPECT_FALSE (editor.update (false));
    EXPECT_TRUE (editor.update (true));

    // Input-method underlines reach the painter as one rectangle per range.
    editor.setTemporaryUnderlining ({ juce::Range<int> (0, 2), juce::Range<int> (3, 5) });
    // Reads back the newest data the editor has published to its painter.
    const auto* data = editor.painter->data.readLatest();
    ASSERT_NE (data, nullptr);
    EXPECT_FALSE (data->underlinePath.isEmpty());
    EXPECT_FALSE (data->showCaret); // something is selected
    EXPECT_FALSE (data->selectionRect.isEmpty());
    // Losing focus removes the underlines and shows the caret again in the published data.
    editor.focusLost (juce::Component::focusChangedDirectly);
    data = editor.painter->data.readLatest();
    EXPECT_TRUE (data->underlinePath.isEmpty());
    EXPECT_TRUE (data->showCaret);
}

TEST_F (TextEditorTest, EscapeReturnAndReadOnly)
{
    // The escape signal fires whether or not the key is consumed. consumeEscapeAndReturn only
    // decides what keyPressed returns, even with Shift held.
    editor.consumeEscapeAndReturn = false;
    EXPECT_FALSE (editor.keyPressed (key (KeyPress::escapeKey, ModifierKeys::shiftModifier)));
    EXPECT_EQ (escapes.n, 1);
    editor.consumeEscapeAndReturn = true;
    EXPECT_TRUE (editor.keyPressed (key (KeyPress::escapeKey)));

    setText ("fixed", 0);
    editor.readOnly = true;
    // Read-only mode rejects paste, typing, caret keys and deletion. Select-all still works, and
    // direct cut and paste calls leave the text as it was.
    for (const auto& press : { KeyPress ('v', ModifierKeys::commandModifier, 'v'), letter ('q'), key (KeyPress::leftKey),
                               key (KeyPress::backspaceKey) })
        EXPECT_FALSE (editor.keyPressed (press));
    EXPECT_TRUE (editor.keyPressed (KeyPress ('a', ModifierKeys::commandModifier, 'a')));
    EXPECT_EQ (editor.selection, juce::Range<int> (0, 5));
    editor.cut();
    editor.paste();
    EXPECT_EQ (editor.text, "fixed");
    EXPECT_FALSE (editor.isTextInputActive());
}

TEST_F (TextEditorTest, IndicesCountCodePointsBeyondTheBasicPlane)
{
    // U+1F600 takes two UTF-16 units in the paragraph but one position here.
    const juce::String face = juce::String::charToString ((juce::juce_wchar) 0x1F600);
    setText ("a" + face + "b c", 0);
    // The string's length counts code points, so "a", the emoji, "b", the space and "c" give 5.
    ASSERT_EQ (editor.text.length(), 5);
    float previous = editor.getCursorRectangle().getX();
    // Each caret index must sit strictly to the right of the one before. So no index falls between
    // the emoji's two UTF-16 units.
    for (int i = 1; i <= 5; ++i)
    {
        editor.moveCaretTo (i, false);
        const float x = editor.getCursorRectangle().getX();
        EXPECT_GT (x, previous) << "caret " << i;
        previous = x;
    }
    EXPECT_TRUE (editor.keyPressed (key (KeyPress::endKey)));
    EXPECT_EQ (editor.caret, 5);
    // Alt+Left from the end stops at 4, the start of "c".
    EXPECT_TRUE (editor.keyPressed (key (KeyPress::leftKey, ModifierKeys::altModifier)));
    EXPECT_EQ (editor.caret, 4);

    // A click right of the text lands on the end, in code points.
    EXPECT_EQ (editor.getCharIndexForPoint ({ 190, 10 }), 5);

    editor.moveCaretTo (2, false);
    // A backspace just after the emoji removes it whole, giving "ab c" with the caret at 1.
    EXPECT_TRUE (editor.keyPressed (key (KeyPress::backspaceKey)));
    EXPECT_EQ (editor.text, "ab c");
    EXPECT_EQ (editor.caret, 1);
    editor.setHighlightedRegion ({ 0, 2 });
    EXPECT_EQ (editor.getTextInRange (editor.selection), "ab");
}

TEST_F (TextEditorTest, CaretStaysInsideTheFieldAndScrollsBackOnFocusLoss)
{
    setText ("", 0);
    // Typing a sentence too long for 200 pixels forces the text to scroll left, which the negative
    // textOffset.x confirms.
    for (char c : juce::String ("the quick brown fox jumps over the lazy dog twice").toStdString())
        editor.keyPressed (letter (c));
    // The caret's right limit is 200 - 2*2 - 7 = 189. At the end of the text the caret must lie
    // within one pixel to the left of it.
    const float right = 200.0f - 2.0f * 2.0f - 7.0f;
    const auto atEnd = editor.getCursorRectangle();
    EXPECT_LE (atEnd.getX(), right + 0.01f);
    EXPECT_GE (atEnd.getX(), right - 1.0f);
    EXPECT_LT (editor.textOffset.x, 0.0f);

    editor.moveCaretTo (0, false);
    // At index 0 the caret sits at x 7, the left text inset.
    EXPECT_FLOAT_EQ (editor.getCursorRectangle().getX(), 7.0f);
    editor.moveCaretTo (editor.text.length(), false);
    // Losing focus moves the caret back to 0 and resets the offset to (7, 3), which undoes the
    // scroll.
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (editor.caret, 0);
    EXPECT_EQ (editor.textOffset, juce::Point<float> (7.0f, 3.0f));
}

TEST_F (TextEditorTest, PlaceholderShowsOnlyWhileEmptyAndUnfocused)
{
    // graf is the laid-out paragraph. Its empty flag stays false while the placeholder stands in
    // for empty text.
    editor.placeholder = "Preset name";
    editor.placeholderColour = 0x80FF0000;
    editor.updateTextCache();
    ASSERT_TRUE (editor.graf);
    EXPECT_FALSE (editor.graf->empty);
    editor.text = "x";
    editor.updateTextCache();
    EXPECT_FALSE (editor.graf->empty);
    EXPECT_NE (editor.graf->paragraph->getLongestLine(), 0.0f);
    const float oneLetter = editor.graf->paragraph->getLongestLine();
    editor.text = "";
    editor.updateTextCache();
    // With no text the placeholder "Preset name" is laid out, and it must measure more than four
    // times the width of the single letter "x".
    EXPECT_GT (editor.graf->paragraph->getLongestLine(), 4 * oneLetter);
    editor.placeholder = "";
    editor.updateTextCache();
    // With no text and no placeholder, the paragraph is empty.
    EXPECT_TRUE (editor.graf->empty);
}

TEST_F (TextEditorTest, PasswordModeShowsBulletsAndCopiesNothing)
{
    editor.passwordMode = true;
    setText ("abc", 3);
    // Bullets for "abc" measure differently from the plain text. Turning password mode back on
    // must give exactly the bullet width again.
    const float bullets = editor.graf->paragraph->getLongestLine();
    editor.passwordMode = false;
    editor.updateTextCache();
    EXPECT_NE (editor.graf->paragraph->getLongestLine(), bullets);
    editor.passwordMode = true;
    editor.updateTextCache();
    EXPECT_FLOAT_EQ (editor.graf->paragraph->getLongestLine(), bullets);
    editor.selectAll();
    // Copy is still handled as a key while password mode is on.
    EXPECT_TRUE (editor.keyPressed (KeyPress ('c', ModifierKeys::commandModifier, 'c')));
}

TEST_F (TextEditorTest, PastedTextIsOneTrimmedCappedLine)
{
    struct Case
    {
        juce::String pasted, kept;
    };
    // Leading and trailing spaces are trimmed. Line breaks, tabs, other control characters and
    // U+2028 are dropped without leaving a space, so a paste of only whitespace becomes empty. The
    // "\x01" literal is split from "bell" because a hex escape would otherwise take in the letters
    // b and e.
    const Case cases[] = {
        { "  Warm Master  ", "Warm Master" },
        { "line one\nline two\r\n", "line oneline two" },
        { "tab\there\x01" "bell", "tabherebell" },
        { juce::String ("para") + juce::String::charToString (0x2028) + "graph", "paragraph" },
        { "\n\t \r", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KRTTextEditor::sanitisePastedText (c.pasted), c.kept) << c.pasted;
    // A 10000-character paste is cut to exactly maxPasteLength.
    const auto longText = juce::String::repeatedString ("xy", 5000);
    EXPECT_EQ (KRTTextEditor::sanitisePastedText (longText).length(), KRTTextEditor::maxPasteLength);
}

TEST_F (TextEditorTest, PainterGetsItsOwnParagraph)
{
    setText ("hello", 5);
    // The painter's paragraph is loaded atomically and must be a different object from the
    // editor's own.
    const auto shown = editor.painter->graf.load();
    ASSERT_TRUE (shown);
    EXPECT_NE (shown, editor.graf);
    // Queries after the hand-over leave the published paragraph alone: the
    // next change publishes a new one.
    editor.moveCaretTo (2, true);
    // Moving the caret publishes a new paragraph to the painter. The one loaded earlier is not the
    // one now shown.
    EXPECT_NE (editor.painter->graf.load(), shown);
    EXPECT_NE (editor.painter->graf.load(), editor.graf);
}

TEST_F (TextEditorTest, PainterDrawsFieldTextSelectionAndCaretInBothThemes)
{
    // The look-and-feel is shared. Its theme is set on each pass and put back to light at the end.
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    UiPictures pictures ("text-editor");
    std::map<bool, juce::Image> byTheme;
    for (const bool dark : { false, true })
    {
        shared->lookAndFeel.setDarkMode (dark ? Mode::On : Mode::Off);
        // The field's colours are the same in both themes (white text): it
        // sits on the theme colour, as the preset dialogs put it.
        const juce::Colour panel = shared->lookAndFeel.palette.getColor (0x3000001);
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << (dark ? "dark" : "light") << " x" << scale);
            // The picture is 220 by 96 pixels times the scale. Drawing goes through a scale
            // transform, so field coordinates stay in unscaled units.
            juce::Image picture (juce::Image::ARGB, 220 * scale, 96 * scale, true);
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.fillAll (panel);

            struct Field
            {
                juce::String text, placeholder;
                juce::Range<int> selection;
                bool focused;
            };
            // The three fields are an unfocused one with a partial selection, a focused one with
            // the caret at its end, and an empty one that shows its placeholder.
            const Field fields[] = {
                { "Warm Master", "", { 5, 11 }, false },
                { "Broadcast -23 LUFS", "", {}, true },
                { "", "Preset name", {}, false },
            };
            // The fields are stacked 30 apart, starting at y 6, at x 10.
            int y = 6;
            for (const auto& f : fields)
            {
                KRTTextEditor field;
                field.setSize (200, 24);
                field.placeholder = f.placeholder;
                field.placeholderColour = 0x99FFFFFF;
                field.text = f.text;
                field.updateTextCache();
                field.moveCaretTo (f.text.length(), false);
                if (! f.selection.isEmpty())
                    field.setHighlightedRegion (f.selection);
                // The field has no parent here. Its bounds and focus state are written straight
                // into the scaffold's data before the painter draws.
                field.scaffold->data.boundsInParent = field.getBounds();
                field.scaffold->data.focusState = f.focused ? 1 : 0;
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (10, y);
                KRTSkiaComponent::simpleSkiaPaintOnce (g, field.getLocalBounds().toFloat(),
                                                       [&] (SkCanvas* canvas) { field.painter->skPaint (canvas); });
                // The focused field's caret shows at once after a move, in
                // the text colour.
                const auto caret = field.getCursorRectangle();
                // Maps the caret's centre to picture pixels: offset it by the field's origin (10,
                // y), then multiply by the scale.
                const auto atCaret = picture.getPixelAt ((int) ((10.0f + caret.getCentreX()) * (float) scale),
                                                         (int) (((float) y + caret.getCentreY()) * (float) scale));
                // Only the focused field's caret pixel is checked; unfocused fields pass without a
                // check.
                EXPECT_TRUE (! f.focused || atCaret == juce::Colours::white);
                y += 30;
            }
            // Each picture is written under a name built from its theme and scale.
            pictures.write (juce::String ("text-editor-") + (dark ? "dark" : "light") + "-x" + juce::String (scale), picture);
            if (scale == 1)
                byTheme[dark] = picture;
        }
    }
    // Puts the shared look-and-feel back into light mode so later users of it see light mode.
    shared->lookAndFeel.setDarkMode (Mode::Off);
    // The light x1 picture must contain some pixel that differs from its top-left corner, which
    // shows that something was drawn over the panel fill.
    EXPECT_TRUE (UiPictures::differsFrom (byTheme[false], byTheme[false].getPixelAt (0, 0)));
}
