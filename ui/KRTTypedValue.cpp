/*
 * Rules for typed value entry. accepts checks each keystroke's text against an anchored expression
 * for the entry kind. parse reads a committed text in a fixed order: the row's text patterns
 * first, then a note name or a number, and finally snaps the result to the row's typed-value
 * stops. choose and secondDigitPossible serve entry by choice number. No state is kept between
 * calls.
 */
#include "KRTTypedValue.h"

#include <cmath>
#include <regex>

namespace
{
// The expression is compiled on every call, and regex_match must cover the whole text.
bool matchesWhole (const char* expression, const juce::String& text)
{
    const std::regex re (expression, std::regex::ECMAScript);
    return std::regex_match (text.toStdString(), re);
}

bool hasDigit (const juce::String& text)
{
    return text.containsAnyOf ("0123456789");
}

/** Semitone of a note letter in octave 4 (C4 = 60). */
int noteOfLetter (juce::juce_wchar letter)
{
    switch (juce::CharacterFunctions::toLowerCase (letter))
    {
        case 'c': return 60;
        case 'd': return 62;
        case 'e': return 64;
        case 'f': return 65;
        case 'g': return 67;
        case 'a': return 69;
        default: return 71; // b
    }
}

// Reads the letter, an optional sharp or flat, and an optional octave. For example, "A4" gives 69
// + 48 − 48 = 69, which is 440 Hz, and "C5" gives 72. Only an octave from -1 to 10 counts. "Cb-1"
// gives -1 and "B#10" gives 144, so both are absent.
TLMChecked<float> noteFrequency (const juce::String& text)
{
    int note = noteOfLetter (text[0]);
    // A single b is the note B; a b after the letter is a flat.
    if (text.lastIndexOfChar ('#') == 1)
        note += 1;
    if (text.lastIndexOfChar ('b') == 1)
        note -= 1;
    if (hasDigit (text))
    {
        int end = text.length();
        int start = end;
        while (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1]))
            --start;
        if (start < end)
        {
            const auto digits = text.substring (start, end);
            // Many digits are no octave at all: leave the note in octave 4.
            const int octave = digits.length() > 3 ? 1000 : digits.getIntValue() * (start > 0 && text[start - 1] == '-' ? -1 : 1);
            if (octave >= -1 && octave <= 10)
            {
                note = note + 12 * octave - 48;
                if (note < 0 || note > 143)
                    return {};
            }
        }
    }
    return (float) (440.0 * std::pow (1.0594630943592953, (double) (note - 69)));
}

// For example, "3/4" gives 0.75 and "2.5k" gives 2500. A text that does not split into exactly two
// pieces at the bar is read by its leading number.
TLMChecked<float> number (const juce::String& text)
{
    if (text.containsChar ('/'))
    {
        juce::StringArray tokens;
        tokens.addTokens (text, "/", "\"");
        if (tokens.size() == 2)
        {
            const float quotient = tokens[0].getFloatValue() / tokens[1].getFloatValue();
            if (std::isnan (quotient))
                return {}; // 0/0 means nothing
            return quotient;
        }
        return text.getFloatValue();
    }
    const int k = text.indexOfAnyOf ("kK");
    if (k >= 0)
        return text.substring (0, k).getFloatValue() * 1000.0f;
    return text.getFloatValue();
}
} // namespace

bool KRTTypedValue::accepts (std::uint32_t kind, const juce::String& candidate)
{
    switch (kind)
    {
        case Number: return matchesWhole (R"(^\-?\d*\.?\d*[Kk]?$)", candidate);
        // A note is a letter A–G, an optional # or b, an optional minus and any digits.
        case NumberOrNote: return matchesWhole (R"(^\-?\d*\.?\d*[Kk]?$|^[A-Ga-g][#b]?\-?\d*$)", candidate);
        case Fraction: return matchesWhole (R"(^\d*\/?\d*$)", candidate);
        default: return false;
    }
}

TLMChecked<float> KRTTypedValue::parse (const juce::String& text, const QZParameter& row)
{
    // A pattern's position is its value; the first pattern that matches wins.
    for (size_t i = 0; i < row.textPatterns.size(); ++i)
        if (std::regex_match (text.toStdString(), std::regex (row.textPatterns[i], std::regex::ECMAScript)))
            return (float) i; // a pattern's position is its value; no stops apply

    TLMChecked<float> value;
    if (text.containsAnyOf ("ABCDEFGabcdefg"))
        value = noteFrequency (text);
    else if (hasDigit (text))
        value = number (text);
    // A text with neither a note letter nor a digit stays absent.
    if (! value.isValid() || row.typedValueStops.empty())
        return value;

    // The typed number selects the choice whose meaning is nearest.
    const auto& stops = row.typedValueStops;
    const float v = value.get();
    if (v < stops.front())
        return row.minimum;
    if (v > stops.back())
        return row.maximum;
    // Between two stops the nearer index wins, and a tie goes to the lower index. For example,
    // with stops {100, 200, 400}, 150 gives 0 and 160 gives 1.
    for (size_t i = 0; i + 1 < stops.size(); ++i)
        if (v >= stops[i] && v <= stops[i + 1])
            return (float) ((v - stops[i] <= stops[i + 1] - v) ? i : i + 1);
    return (float) (stops.size() - 1);
}

TLMChecked<float> KRTTypedValue::choose (float typed, float minimum, float maximum,
                                         const std::function<float (float)>& coerce,
                                         const std::function<bool (float)>& allowed)
{
    // Choice numbers are 1-based; for example, typed 3 looks for raw value 2.
    const float wanted = coerce (typed - 1.0f > 0.0f ? typed - 1.0f : 0.0f);
    if (allowed (wanted))
        return wanted;

    // Each search walks one step at a time from `wanted` until it reaches the range's end.
    TLMChecked<float> lower, upper;
    for (float x = wanted; x > minimum;)
    {
        x -= 1.0f;
        if (allowed (x))
        {
            lower = x;
            break;
        }
    }
    for (float x = wanted; x < maximum;)
    {
        x += 1.0f;
        if (allowed (x))
        {
            upper = x;
            break;
        }
    }
    if (lower.isValid() && upper.isValid())
        return (wanted - lower.get() < upper.get() - wanted) ? lower : upper;
    return lower.isValid() ? lower : upper;
}

// For example, with 12 flags of which the last two are set, the highest selectable choice is 9, so
// the result is true.
bool KRTTypedValue::secondDigitPossible (const std::vector<bool>& excluded, float maximum)
{
    if (excluded.empty())
        return maximum >= 9.0f;
    int highest = (int) excluded.size() - 1;
    while (highest >= 0 && excluded[(size_t) highest])
        --highest;
    return highest >= 9;
}
