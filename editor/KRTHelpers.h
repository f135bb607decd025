#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Small text and geometry functions shared by the editor's parts. */
namespace KRTHelpers
{
/** The symbol glyph of a unit text: the whole text is compared, case
    sensitively, with "dB/Oct", "kHz", "Hz", "dB", "BPM", "s", "ms", "x", "#"
    and "b" in that order; the first match gives its private-use glyph
    (U+E800 ...) or the sharp or flat sign. Any other text comes back
    unchanged. Any thread; allocates. */
juce::String lookupSymbolEquivalentForString (const juce::String& text);

/** `text` between typographic double quotes (U+201C, U+201D). Any thread;
    allocates. */
juce::String wrapWithCurlyQuotes (const juce::String& text);

/** The scale factor of the display that shows most of `component` (a later
    display wins a tie); 0 for no component or no display. Message thread. */
float getScaleForComponent (juce::Component* component);
} // namespace KRTHelpers
