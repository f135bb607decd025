// Typed value entry of the control base: typing, clearing and committing.
#include "KRTAudioParameter.h"
#include "KRTControl.h"
#include "KRTControlPainter.h"
#include "KRTTypedValue.h"

void KRTControl::onTextChange (juce::String) {}

bool KRTControl::acceptCharacter (juce::juce_wchar c)
{
    // A zero character adds nothing, so the current text alone is checked. An accepted candidate
    // replaces the entry and restarts the caret phase.
    const juce::String candidate = c != 0 ? textInput.text + juce::String::charToString (c) : textInput.text;
    if (KRTTypedValue::accepts (config.textEntry, candidate))
    {
        textInput.set (candidate);
        markTextChanged();
        caretPhase.store (0.0f);
        return true;
    }
    // During an entry a refused character is swallowed; otherwise the key
    // travels on to the editor.
    return textInput.text.isNotEmpty();
}

bool KRTControl::handleTypedKey (const juce::KeyPress& key)
{
    const auto kind = config.textEntry;
    if (key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        // Backspace edits only for these entry kinds and only with text present; returning false
        // leaves the key to others.
        if ((kind == 1 || kind == 3 || kind == 4) && textInput.text.isNotEmpty())
        {
            textInput.set (textInput.text.dropLastCharacters (1));
            caretPhase.store (0.0f);
            markTextChanged();
            needsUpdate.store (true);
            return true;
        }
        return false;
    }

    const auto c = key.getTextCharacter();
    if (kind == KRTTypedValue::ChoiceDigits && c <= 0xFF && juce::CharacterFunctions::isDigit (c))
    {
        // When a second digit could still name a valid choice, the entry stays open with the key
        // time recorded and commitPending set. Otherwise the single digit is chosen at once.
        const bool waitForSecond = KRTTypedValue::secondDigitPossible (row.excludedIndices, row.maximum);
        if (waitForSecond)
        {
            lastKeyTime = steadyNow();
            commitPending = true;
        }
        textInput.set (textInput.text + juce::String::charToString (c));
        markTextChanged();
        caretPhase.store (0.0f);
        if (! waitForSecond)
            parseTextInput();
        return true;
    }

    // A null or whitespace character never starts an empty entry, so such keys travel on.
    if (textInput.text.isEmpty() && (c == 0 || juce::CharacterFunctions::isWhitespace (c)))
        return false;
    return acceptCharacter (c);
}

void KRTControl::clearTextInput()
{
    if (config.textEntry == KRTTypedValue::None)
        return;
    textInput.set ({});
    // Digit choices return here without marking the text changed or requesting an update.
    if (config.textEntry == KRTTypedValue::ChoiceDigits)
        return;
    markTextChanged();
    needsUpdate.store (true);
}

bool KRTControl::parseTextInput()
{
    const juce::String text = textInput.text;
    if (text.isEmpty())
        return false;

    if (config.textEntry == KRTTypedValue::ChoiceDigits)
    {
        commitPending = false;
        const auto chosen = KRTTypedValue::choose (
            text.getFloatValue(), row.minimum, row.maximum,
            [this] (float v) { return TLM0029CoerceValueWithGranularity (index, v, 0); },
            [this] (float v) { return parameter.isValueAllowed (v); });
        // The digits are cleared whether or not they named an allowed value, and true is returned
        // either way. Only a valid choice sets the value and starts the confirmation animation.
        textInput.set ({});
        if (chosen.isValid())
        {
            setRaw (chosen.get());
            markTextChanged();
            needsUpdate.store (true);
            painter->animations.at (Painter::choiceAnimation).start(); // the painter confirms the choice
        }
        return true;
    }

    const auto value = KRTTypedValue::parse (text, row);
    // Unparseable text is discarded and the value is left as it was.
    if (! value.isValid())
    {
        textInput.set ({});
        markTextChanged();
        needsUpdate.store (true);
        return true;
    }
    // The gesture brackets the single setRaw, so the change is reported as one gesture.
    parameter.beginChangeGesture();
    textInput.set ({});
    setRaw (value.get());
    markTextChanged();
    needsUpdate.store (true);
    parameter.endChangeGesture();
    return true;
}
