#pragma once

#include "QZDSPParameter.h"
#include "TLMChecked.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>

class KRTAudioProcessor;

/**
 * The preset URL: every parameter that differs from its table default as a
 * short-id=value pair after the product page and the version, for example
 * "<product page>/3.9.4?tl=-14&ugt=500". The format is written and read only
 * here.
 *
 * A pasted text is outside input: it is applied only when it starts with the
 * product page followed by "/", is at most KRTProductLinks::maxLength
 * characters and carries a non-empty query; a value counts only when it is a
 * plain decimal number that is finite in double precision (otherwise its key
 * is ignored), and a number outside its parameter's range is limited to the
 * range. The keys of the trigger parameters (Reset Meters and the Apply
 * buttons) are ignored: a paste never leaves a trigger pressed.
 *
 * Message thread (apply); the pure functions run on any thread.
 */
class KRTPresetURL
{
public:
    /** The URL of 40 raw values (coerced, in parameter order). Parameter 0 is
        never written; a right-channel partner of the Left/Right Link is left
        out while the link is on. Allocates. */
    static juce::String build (const std::array<float, QZParameterCount>& values);

    /** `value` as the standard stream output of a double with default
        precision in the classic locale: six significant digits, no trailing
        zeros, exponent form below 1e-4 and from 1e6 (-14 "-14", 1234567
        "1.23457e+06"). */
    static std::string formatValue (float value);

    /** What a pasted text asks for. */
    struct Request
    {
        /** False: the text is not a preset URL of this product, or has no
            query; nothing is to change. */
        bool accepted = false;
        /** Raw values of the parameters the query sets validly, limited to
            their ranges; absent parameters and triggers return to their
            defaults. */
        std::array<TLMChecked<float>, QZParameterCount> values {};
    };

    /** Reads `text` strictly (see the class comment). Pairs come as
        "key=value" joined by "&", or as "key:value" joined by "/"; the second
        form is read after the first and wins. A '"' quotes a section that is
        never split. Never throws; allocates. */
    static Request parse (const juce::String& text);

    /** Applies `text` to `processor`'s parameters as one undo step: every
        parameter the query sets takes its value, every other one (and every
        trigger) its table default, lock flags notwithstanding. Returns false, changing nothing,
        when parse() does not accept the text. Message thread; allocates. */
    static bool apply (KRTAudioProcessor& processor, const juce::String& text);

    /** Reads `text` as a whole decimal number (optional sign, digits with an
        optional point, optional exponent; at most maxNumberLength
        characters) in double precision, correctly rounded; absent for
        anything else, including blanks, "nan", "inf" and numbers beyond
        double's range. A number too small for a double reads as 0 (with its
        sign). Any thread; allocates. */
    static TLMChecked<double> readNumber (const juce::String& text);

    /** The longest value text readNumber reads (the URL writes at most 12
        characters per value). */
    static constexpr int maxNumberLength = 64;
};
