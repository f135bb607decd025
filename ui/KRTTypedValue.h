#pragma once

#include "QZParameter.h"
#include "TLMChecked.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

/**
 * The text rules of typed value entry, apart from any control: which texts a
 * kind of entry accepts while the user types, and what raw value a
 * committed text means. Numbers are read the same in every locale (a point
 * is the decimal separator). Pure functions; any thread; allocate.
 */
class KRTTypedValue
{
public:
    /** Kinds of typed entry. */
    enum Kind : std::uint32_t
    {
        None = 0,
        Number = 1,        ///< optional minus, digits, point, digits, k suffix
        ChoiceDigits = 2,  ///< the 1-based number of a choice
        NumberOrNote = 3,  ///< a number, or a note name with sharp or flat and octave
        Fraction = 4,      ///< digits, fraction bar, digits
    };

    /** True when `candidate` (the text typed so far plus the new character)
        matches the whole expression of `kind`. None and ChoiceDigits accept
        no text this way. */
    static bool accepts (std::uint32_t kind, const juce::String& candidate);

    /** The raw value a committed number, note or fraction text means for a
        parameter of `row` (before limiting to its range): a position in the
        row's text patterns, a note's frequency in Hz (A4 = 440), a quotient,
        a number with a k suffix (times 1000) or a plain number, then matched
        to the row's typed-value stops when it has any. Absent for a text
        without a number or note, a note outside 0 ... 143, and a quotient
        that is not a number (0/0); an infinite quotient is returned as is. */
    static TLMChecked<float> parse (const juce::String& text, const QZParameter& row);

    /** The value chosen by typed choice number `number` (1-based; 0 and 1
        both give the first choice) among raw values `minimum` ... `maximum`
        in steps of 1: the choice itself when `allowed`, else the nearer
        allowed choice below or above it (the upper on a tie); absent when
        none is allowed. `coerce` maps a raw value onto the value grid. */
    static TLMChecked<float> choose (float number, float minimum, float maximum,
                                     const std::function<float (float)>& coerce,
                                     const std::function<bool (float)>& allowed);

    /** True when a second choice digit may follow the first: the highest
        selectable choice (the last one not excluded by `excluded`, or
        `maximum` without flags) is 9 or more. */
    static bool secondDigitPossible (const std::vector<bool>& excluded, float maximum);
};
