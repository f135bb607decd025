// The preset URL: its text for given values, and pasted texts, valid and
// hostile, applied to a processor's parameters.
#include "KRTPresetURL.h"

#include "KRTAudioProcessor.h"
#include "KRTProductLinks.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Every accepted text starts with this product page, followed by a path and a query.
const juce::String page = KRTProductLinks::productPage;
// Every URL built here begins with this text. The Building test shows that values all at their
// defaults build exactly it, with no '?'.
const juce::String base = page + "/3.9.4";

// Each parameter's table default, in the processor's index order. Tests change single entries from
// it, so a URL or value set differs from the defaults only where a test means it to.
std::array<float, QZParameterCount> defaults()
{
    std::array<float, QZParameterCount> values {};
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        values[i] = QZ_Parameters[i].defaultValue;
    return values;
}

// Sets parameter i from a value in its own units (for example Trim Gain 6) by converting it to the
// normalised value that setValueNotifyingHost takes.
void setRaw (KRTAudioProcessor& p, std::uint32_t i, float raw)
{
    p.parameters[i]->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (i, raw));
}

// Fails for any parameter whose reported value is not finite or lies outside its table's minimum
// and maximum. The context text, usually the pasted URL, names the case in the message.
void expectAllFiniteAndInRange (const KRTAudioProcessor& p, const juce::String& context)
{
    const auto values = p.getParameterValues();
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        EXPECT_TRUE (std::isfinite (values[i])) << context << " parameter " << i;
        EXPECT_GE (values[i], QZ_Parameters[i].minimum) << context << " parameter " << i;
        EXPECT_LE (values[i], QZ_Parameters[i].maximum) << context << " parameter " << i;
    }
}
} // namespace

// Pins the key and the default of each index. build leaves out a pair at its default and apply
// resets an absent key to it, so a changed default would change both the text built from given
// values and what a pasted URL means.
TEST (PresetURL, ShortIdsAndDefaultsOfTheFormat)
{
    // The URL is an exchange format: these keys and the defaults that decide
    // which pairs appear must never change.
    const std::array<std::pair<const char*, float>, QZParameterCount> expected { {
        { "power", 1 }, { "tl", -23 }, { "tr", -24 }, { "tp", 0 }, { "ttp", 0 }, { "mt", 0 }, { "gr", 2 }, { "tmr", 1 },
        { "tmd", 0 }, { "tg", 0 }, { "mw", 1 }, { "rstm", 0 }, { "apmo", 0 }, { "apst", 0 }, { "aplt", 0 }, { "mm", 1 },
        { "lrl", 0 }, { "lp", 0 }, { "ls", 0 }, { "lm", 0 }, { "ms", 0 }, { "rp", 0 }, { "rs", 0 }, { "rm", 0 },
        { "lt", 0 }, { "rt", 0 }, { "bmw", 0 }, { "apbst", 0 }, { "apblt", 0 }, { "br", 0 }, { "roa", 1 }, { "rop", 1 },
        { "lmpo", 0 }, { "lmuo", 0 }, { "lmis", 1 }, { "lmof", 0 }, { "lmu", 0 }, { "ugt", 150 }, { "dgt", 150 }, { "ap", 0 },
    } };
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        // Only the first id is compared below, so the test first requires each parameter to have
        // exactly one.
        ASSERT_EQ (QZ_Parameters[i].shortIds.size(), 1u) << i;
        EXPECT_STREQ (QZ_Parameters[i].shortIds[0], expected[i].first) << i;
        EXPECT_EQ (QZ_Parameters[i].defaultValue, expected[i].second) << i;
    }
}

// The cases show six significant digits, as printf's %g gives, with no trailing zeros. 1234567
// becomes 1.23457e+06 and 0.00001 becomes 1e-05, while 0.0001 and 999999 stay in plain form.
TEST (PresetURL, NumberFormat)
{
    const std::vector<std::pair<float, const char*>> cases {
        { -14.0f, "-14" }, { -14.1f, "-14.1" }, { 10000.0f, "10000" }, { 0.25f, "0.25" }, { 1234567.0f, "1.23457e+06" },
        { 0.0f, "0" }, { 0.0001f, "0.0001" }, { 0.00001f, "1e-05" }, { 999999.0f, "999999" }, { -0.5f, "-0.5" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (KRTPresetURL::formatValue (value), text) << value;
}

TEST (PresetURL, Building)
{
    auto values = defaults();
    EXPECT_EQ (KRTPresetURL::build (values), base);

    // Index 1 is tl and 37 is ugt in the table above. The pairs appear in index order, and only
    // these two differ from their defaults.
    values[1] = -14.0f;
    values[37] = 500.0f;
    EXPECT_EQ (KRTPresetURL::build (values), base + "?tl=-14&ugt=500");

    // Master On/Off is never written.
    values = defaults();
    // Power defaults to 1, so 0 would normally be written, yet the URL stays bare.
    values[0] = 0.0f;
    EXPECT_EQ (KRTPresetURL::build (values), base);

    // A right-channel partner is left out while the link is on.
    values = defaults();
    // rm (index 23) and rt (index 25) are written while lrl (index 16) is at its default 0.
    values[23] = 1.0f;
    values[25] = -3.5f;
    EXPECT_EQ (KRTPresetURL::build (values), base + "?rm=1&rt=-3.5");
    // Turning lrl on drops both rm=1 and rt=-3.5, so only lrl=1 remains.
    values[16] = 1.0f;
    EXPECT_EQ (KRTPresetURL::build (values), base + "?lrl=1");
}

// Each parameter from index 1 on (power is never written) is tried at its minimum, its maximum and
// a random inside value, one at a time, with all others at their defaults. The fixed seed makes
// the inside values the same on every run.
TEST (PresetURL, EveryValueAtEitherEndAndInBetweenSurvivesTheRoundTrip)
{
    std::mt19937 random (20261213);
    for (int round = 0; round < 3; ++round)
        for (std::uint32_t i = 1; i < QZParameterCount; ++i)
        {
            const QZParameter& row = QZ_Parameters[i];
            auto values = defaults();
            const float inside = std::uniform_real_distribution<float> (row.minimum, row.maximum) (random);
            // Coercing first makes the expected value one the parameter can actually hold.
            values[i] = TLM0029CoerceValue (i, round == 0 ? row.minimum : round == 1 ? row.maximum : inside);
            const auto url = KRTPresetURL::build (values);
            const auto parsed = KRTPresetURL::parse (url);
            // At its default the value writes no query, and a URL without one changes nothing.
            ASSERT_EQ (parsed.accepted, url.containsChar ('?')) << url;
            for (std::uint32_t k = 0; k < QZParameterCount; ++k)
            {
                // An absent key counts as the default, as apply treats it.
                const float got = parsed.values[k].isValid() ? parsed.values[k].get() : QZ_Parameters[k].defaultValue;
                // Six significant digits: the parameter's own coercion brings
                // the value back onto the same grid point. A trigger caught
                // pressed is not pressed again by the paste.
                const float expected = QZ_Parameters[k].trigger == 1 ? QZ_Parameters[k].defaultValue : values[k];
                EXPECT_EQ (TLM0029CoerceValue (k, got), expected) << "parameter " << k << " set " << i << " to " << values[i];
            }
        }
}

// Each case gives a text, whether parse accepts it, and which indices get a value. The cases show
// these rules: a value that is not a whole finite number drops only its own pair (nan keeps
// tp=-1); a finite value out of range is clamped (tl=5 gives the maximum, -1e39 the minimum); a
// later pair for the same key wins; a tiny value reads as zero. Texts not starting with the page
// plus a slash, with no query, or too long are rejected.
TEST (PresetURL, PastedTexts)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
        std::vector<std::pair<std::uint32_t, float>> set; // every other parameter stays absent
    };
    const std::vector<Case> cases {
        { "pairs", base + "?tl=-14&ugt=500", true, { { 1, -14.0f }, { 37, 500.0f } } },
        { "the slash and colon form", base + "?tl:-14/tp:-1", true, { { 1, -14.0f }, { 3, -1.0f } } },
        { "the second form wins", base + "?tl=-14&x/tl:-12", true, { { 1, -12.0f } } },
        { "the short domain", juce::String (KRTProductLinks::productPageShort) + "/3.9.4?tl=-14", true, { { 1, -14.0f } } },
        { "an unknown key", base + "?xx=3", true, {} },
        { "text after a second question mark", base + "?tl=-14?tp=-1", true, { { 1, -14.0f } } },
        { "an empty value", base + "?tl=", true, {} },
        { "nan", base + "?tl=nan&tp=-1", true, { { 3, -1.0f } } },
        { "inf", base + "?tl=inf", true, {} },
        { "a double overflow", base + "?tl=1e999", true, {} },
        { "an exponent beyond 32 bits", base + "?tl=-2e4294967297&tp=-1", true, { { 3, -1.0f } } },
        { "an exponent at the 32-bit edge", base + "?tl=-23.5e2147483648", true, {} },
        { "a tiny number", base + "?tl=-1e-4294967295&tp=-1e-400", true, { { 1, -0.0f }, { 3, 0.0f } } },
        { "a finite number beyond float", base + "?tl=-1e39", true, { { 1, QZ_Parameters[1].minimum } } },
        { "above the range", base + "?tl=5", true, { { 1, QZ_Parameters[1].maximum } } },
        { "a glide below its minimum", base + "?ugt=1", true, { { 37, QZ_Parameters[37].minimum } } },
        { "a negative glide", base + "?dgt=-100", true, { { 38, QZ_Parameters[38].minimum } } },
        { "trailing text", base + "?tl=-14dB", true, {} },
        { "hex", base + "?tl=0x10", true, {} },
        { "a quoted value", base + "?tl=\"-14\"", true, {} },
        { "a quoted key", base + "?\"tl\"=-14", true, {} },
        { "a quote hides the separator", base + "?tl=\"&tp=-1\"", true, {} },
        { "keys are case-sensitive", base + "?TL=-14", true, {} },
        { "an exponent without digits", base + "?tl=-1e", true, {} },
        { "no query", base, false, {} },
        { "an empty query", base + "?", false, {} },
        { "another address", "https://example.com/3.9.4?tl=-14", false, {} },
        { "the address inside a sentence", "see " + base + "?tl=-14", false, {} },
        { "the address without a slash", page + "?tl=-14", false, {} },
        { "plain text", "tl=-14", false, {} },
        { "empty", {}, false, {} },
        { "too long", base + "?tl=-14&" + juce::String::repeatedString ("x", KRTProductLinks::maxLength), false, {} },
    };
    for (const auto& c : cases)
    {
        const auto parsed = KRTPresetURL::parse (c.text);
        EXPECT_EQ (parsed.accepted, c.accepted) << c.what;
        // Every slot starts invalid and only the listed indices get values, so a parameter set
        // that should have stayed absent also fails.
        std::array<TLMChecked<float>, QZParameterCount> expected {};
        for (const auto& [index, value] : c.set)
            expected[index] = value;
        for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        {
            EXPECT_EQ (parsed.values[i].isValid(), expected[i].isValid()) << c.what << " parameter " << i;
            // Exact comparison. == treats -0 and 0 alike, so the sign in the tiny-number case is
            // checked only in ReadNumber.
            if (parsed.values[i].isValid() && expected[i].isValid())
            {
                EXPECT_EQ (parsed.values[i].get(), expected[i].get()) << c.what << " parameter " << i;
            }
        }
    }
}

// The accepted grammar is an optional sign, digits with an optional point on either side, and an
// optional exponent that has digits. There are no spaces, nan, inf, hex or commas. The double must
// be finite: 1e400 fails while -1e39, beyond float, passes. A huge negative exponent gives a
// signed zero, and leading zeros in an exponent do not make it overflow.
TEST (PresetURL, ReadNumber)
{
    // Correctly rounded, whatever the exponent: the framework's reader took
    // -2e4294967297 for -20 and -1e-4294967295 for -10.
    const std::vector<std::pair<const char*, double>> good {
        { "0", 0.0 }, { "-14", -14.0 }, { "+3", 3.0 }, { "1.5", 1.5 }, { ".5", 0.5 }, { "5.", 5.0 }, { "1e3", 1000.0 },
        { "1E-3", 0.001 }, { "-2.5e+1", -25.0 }, { "-14.1", -14.1 }, { "1e308", 1e308 }, { "-1e-4294967295", -0.0 },
        { "1e-400", 0.0 }, { "0.1e00000000000000000000000000000000000001", 1.0 }, { "-1e39", -1e39 },
    };
    for (const auto& [text, value] : good)
    {
        const auto read = KRTPresetURL::readNumber (text);
        ASSERT_TRUE (read.isValid()) << text;
        EXPECT_EQ (read.get(), value) << text;
        // signbit is compared separately because == cannot tell -0.0 from 0.0, and -1e-4294967295
        // must read as -0.0.
        EXPECT_EQ (std::signbit (read.get()), std::signbit (value)) << text;
    }
    for (const char* bad : { "", " 1", "1 ", "-", ".", "e3", "1e", "1e+", "nan", "inf", "-inf", "1,5", "1..2", "--1", "1e400",
                             "0x1", "-2e4294967297", "-23.5e2147483648", "1e99999999999999999999" })
        EXPECT_FALSE (KRTPresetURL::readNumber (bad).isValid()) << bad;

    // Longer texts are not read at all.
    const juce::String longest = "1." + juce::String::repeatedString ("0", KRTPresetURL::maxNumberLength - 2);
    // longest is exactly maxNumberLength characters ("1." plus maxNumberLength - 2 zeros). One
    // more zero makes it unreadable, even though the value is the same.
    EXPECT_TRUE (KRTPresetURL::readNumber (longest).isValid());
    EXPECT_FALSE (KRTPresetURL::readNumber (longest + "0").isValid());
}

// Starts from three non-default values (master off, trim 6, index 38 at 900). Pasting a URL that
// names only tl and ugt must reset all three, in one undo set that one undo reverses.
TEST (PresetURL, ApplyingIsOneUndoStepAndResetsWhatIsAbsent)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    setRaw (processor, 0, 0.0f);  // Master off
    setRaw (processor, 9, 6.0f);  // Trim Gain
    // Index 38 is dgt in the key table. 900 is far from its default of 150, so the reset is
    // visible.
    setRaw (processor, 38, 900.0f);
    const auto before = processor.getParameterValues();
    // The count taken before apply lets the test see exactly one added undo set.
    const auto steps = processor.undoManager.actionSets.size();

    ASSERT_TRUE (KRTPresetURL::apply (processor, base + "?tl=-14&ugt=500"));
    auto after = processor.getParameterValues();
    auto expected = defaults();
    expected[1] = -14.0f;
    expected[37] = 500.0f;
    EXPECT_EQ (after, expected) << "absent parameters (Master On/Off included) return to their defaults";
    EXPECT_EQ (processor.undoManager.actionSets.size(), steps + 1);

    processor.undoManager.undo();
    EXPECT_EQ (processor.getParameterValues(), before) << "one undo restores all 40";
}

// Rejected texts must change nothing and add no undo set. Then accepted texts carrying bad
// numbers, and random junk, must leave each value finite, in range, and normalised within 0..1.
TEST (PresetURL, HostilePastesLeaveEveryParameterFiniteAndInRange)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    setRaw (processor, 1, -16.0f);
    const auto before = processor.getParameterValues();
    const auto steps = processor.undoManager.actionSets.size();

    // Not a preset URL of this product, or without a query: nothing changes,
    // and no undo step appears.
    for (const juce::String& text : { juce::String(), base, base + "?", juce::String ("https://example.com/?tl=-14"),
                                     base + "?" + juce::String::repeatedString ("tl=-14&", 1000) })
    {
        // apply reports false for each of these, including the 7000-character repetition of a
        // valid pair.
        EXPECT_FALSE (KRTPresetURL::apply (processor, text));
        EXPECT_EQ (processor.getParameterValues(), before);
    }
    EXPECT_EQ (processor.undoManager.actionSets.size(), steps);

    // The fixed seed makes the junk repeatable. The alphabet holds digits, signs, exponent
    // letters, the separators of both query forms, quotes, percent, hash, letters of keys and of
    // nan and inf, and a space.
    std::mt19937 random (31);
    const std::string alphabet = "0123456789.-+eE=&:/?\"%#naitlugdp ";
    // Hand-picked hostile values: nan, inf, a double overflow, a glide below its minimum, a
    // subnormal, a value near float's limit, a negative zero and a far out-of-range offset.
    std::vector<juce::String> texts { base + "?tl=nan&tr=inf&tp=1e999&ugt=1&dgt=-1e-45&gr=3e38&lt=-0",
                                      base + "?ugt=0.000001&dgt=1e-320&tg=-1e38&lmof=99999" };
    for (int n = 0; n < 200; ++n)
    {
        std::string query;
        // From 0 to 60 characters. Zero gives an empty query, which apply rejects.
        for (int k = std::uniform_int_distribution<int> (0, 60) (random); k > 0; --k)
            query += alphabet[(size_t) std::uniform_int_distribution<int> (0, (int) alphabet.size() - 1) (random)];
        texts.push_back (base + "?" + juce::String (query));
    }
    for (const auto& text : texts)
    {
        // The result is ignored: accepted or not, the state must stay valid. The processor is not
        // reset between texts, so each paste starts from the state the previous one left.
        KRTPresetURL::apply (processor, text);
        expectAllFiniteAndInRange (processor, text);
        for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        {
            // The normalised value is checked on its own, since it must stay within 0..1 even
            // where the raw value is within range.
            const float normalised = processor.parameters[i]->getValue();
            EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << text << " parameter " << i;
        }
    }
}
