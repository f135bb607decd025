/*
 * Tests the parameters of a KRTAudioProcessor as a host and editor meet them: how raw values
 * convert to and from the host's 0 to 1 range and to texts, how bad host values are clamped, and
 * how linked parameters pass changes to their followers and to the DSP. Most tests use the
 * fixture's one processor and address parameters by their index in processor.parameters.
 * Expectations are written in raw units and converted with the same function the parameters use.
 * HostChanges and RecordingDSP record what reaches the processor's listeners and the DSP, so tests
 * can check what was sent and in what order.
 */
#include "common/FloatLimits.h"
#include "KRTAudioProcessor.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"
#include "dsp/TLMPublicDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// Converts a raw value of the parameter at index to its host value, so tests compare against the
// conversion itself instead of hard-coded curve points.
float normalised (std::uint32_t index, float raw) { return TLM0029ParameterFloatValueToPercentage (index, raw); }

// Hears what the processor's listeners hear.
struct HostChanges : juce::AudioProcessorListener
{
    // Keeps every notification in arrival order, so a test can check both that none arrived and
    // which index and value came first.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }
    // Structural changes are not recorded; only value changes matter to these tests.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> changes;
};

// A DSP that processes nothing and records each meta parameter change as a (target, source) pair
// of metaIds, so a test can see which links fired and in what order.
struct RecordingDSP : TLMAbstractDSP
{
    RecordingDSP() : TLMAbstractDSP (64, 48000.0, 2, 2, 0, 0) {}
    void process (TLMAudioBuffer<float>*, TLMAudioBuffer<float>*, TLMAudioBuffer<float>*, unsigned, bool) override {}
    void handleMetaParameterChange (KRTMetaParameter* target, const KRTMetaParameter* source) override
    {
        calls.push_back ({ target->metaId, source->metaId });
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
};

// Each test gets its own processor, so values and links set in one test never carry into another.
class AudioParameter : public ::testing::Test
{
protected:
    KRTAudioParameter& p (std::uint32_t index) { return *processor.parameters[index]; }
    // Goes through setValue as a host would, so clamping, rounding and linking all apply.
    void setRaw (std::uint32_t index, float raw) { p (index).setValue (normalised (index, raw)); }

    KRTAudioProcessor processor;
};

TEST_F (AudioParameter, HostTexts)
{
    struct Case
    {
        std::uint32_t index;
        float raw;
        const char* text;
    };
    // Each case gives the text for a raw value. Trim Gain (9) at -96 reads "-Inf", parameter 37
    // switches from milliseconds to seconds with three decimals at 1500, and parameter 38 reads
    // "Off" at 10.
    const Case cases[] = {
        { 9, -96.0f, "-Inf" },        { 9, -12.0f, "-12.0 dB" },     { 9, 24.0f, "24.0 dB" },
        { 37, 1500.0f, "1.500 s" },   { 37, 150.0f, "150 ms" },      { 38, 10.0f, "Off" },
        { 37, 10000.0f, "10.000 s" }, { 38, 999.0f, "999 ms" },      { 1, -23.0f, "-23.0 LUFS" },
        { 2, -0.0f, "0.0 dBFS" },     { 24, -3.25f, "-3.25 dB" },    { 35, 0.01f, "0.01 dB" },
        { 5, 3.0f, "True Peak" },     { 10, 2.0f, "Long Term" },     { 29, 1.0f, "+-24 dB" },
        { 0, 0.0f, "Off" },           { 16, 1.0f, "On" },            { 39, 1.0f, "Summary" },
        { 6, 2.0f, "-48 dB" },        { 15, 1.0f, "Max True Peak" }, { 8, 1.0f, "RTL" },
    };
    for (const auto& c : cases)
    {
        // A 1024-character limit rules out truncation, and the stored value's text must match the
        // text computed from the host value.
        EXPECT_EQ (p (c.index).getText (normalised (c.index, c.raw), 1024), c.text) << c.index << " at " << c.raw;
        setRaw (c.index, c.raw);
        EXPECT_EQ (p (c.index).getCurrentValueAsText(), c.text);
    }
    // Even an 8-character limit leaves "-Inf" whole.
    EXPECT_EQ (p (9).getText (0.0f, 8), "-Inf");
    EXPECT_EQ (p (37).getStringValueRepresentation (10.0f, false, KRTLanguage::Korean), "Off ");
    // Negative zero prints without a minus sign.
    EXPECT_EQ (p (1).getStringValueRepresentation (-0.0f, false, KRTLanguage::English), "0.0 LUFS");
}

// Steps 201 host values from 0 to 1 in 0.005 steps for every parameter.
TEST_F (AudioParameter, EveryHostTextFitsTheHostBuffer)
{
    // The VST2 wrapper hands the host at most 24 characters.
    for (auto* parameter : processor.parameters)
        for (int k = 0; k <= 200; ++k)
            EXPECT_LE (parameter->getText ((float) k / 200.0f, 24).length(), 24) << parameter->getName (64);
}

// Japanese and Korean have their own texts here, while Arabic, Hebrew, Asemic and None fall back
// to the English text.
TEST_F (AudioParameter, TranslatedValueTexts)
{
    using KRTLanguage::Language;
    EXPECT_EQ (KRTAudioParameter::getStringForValue (5, 3.0f, false, KRTLanguage::Japanese, KRTAudioParameter::ControlText),
               juce::String::fromUTF8 ("トゥルー ピーク"));
    EXPECT_EQ (KRTAudioParameter::getStringForValue (15, 4.0f, false, KRTLanguage::Korean, KRTAudioParameter::ControlText),
               juce::String::fromUTF8 ("음량 범위"));
    for (const auto language : { KRTLanguage::Arabic, KRTLanguage::Hebrew, KRTLanguage::Asemic, KRTLanguage::None })
        EXPECT_EQ (KRTAudioParameter::getStringForValue (5, 2.0f, false, language, KRTAudioParameter::ControlText), "Peak");
    // Rows without translations ignore the language.
    EXPECT_EQ (KRTAudioParameter::getStringForValue (10, 0.0f, false, KRTLanguage::French, KRTAudioParameter::ControlText),
               "Momentary");
}

TEST_F (AudioParameter, TextLookupsNeverThrow)
{
    // Every row gets negative, fractional, huge and non-finite raw values, and none of them may
    // throw.
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        for (const float raw : { -1.0f, 2.5f, 99.0f, 1e9f, kNaN, kInf, -kInf })
            EXPECT_NO_THROW (KRTAudioParameter::getStringForValue (i, raw, false, KRTLanguage::Japanese,
                                                                   KRTAudioParameter::ControlText));
    // A position past the value texts shows the number.
    EXPECT_EQ (KRTAudioParameter::getStringForValue (5, 7.0f, false, KRTLanguage::English, KRTAudioParameter::HostText), "7");
    EXPECT_EQ (KRTAudioParameter::getStringForValue (40, 1.0f, false, KRTLanguage::English, KRTAudioParameter::HostText), "");
}

TEST_F (AudioParameter, ValuesFromText)
{
    EXPECT_EQ (p (9).getValueForText ("-12 dB"), normalised (9, -12.0f));
    // Text that does not parse reads as raw 0 and is then normalised like any other raw value.
    EXPECT_EQ (p (9).getValueForText ("abc"), normalised (9, 0.0f));
    EXPECT_EQ (p (9).getValueForText ("-Inf"), 0.0f);
    // For parameter 37 the same raw 0 clamps up to its minimum, which is host value 0.
    EXPECT_EQ (p (37).getValueForText ("abc"), 0.0f); // raw 0 is below the 10 ms minimum
    EXPECT_EQ (p (37).getValueForText ("Off"), 0.0f);
    // A huge number clamps to the top of the range, and "nan" on the next line reads as the
    // bottom.
    EXPECT_EQ (p (1).getValueForText ("1e30"), 1.0f);
    EXPECT_EQ (p (1).getValueForText ("nan"), 0.0f);
    EXPECT_EQ (p (16).getValueForText ("On"), 1.0f);
    // Matching a value text ignores surrounding spaces and letter case.
    EXPECT_EQ (p (16).getValueForText (" off "), 0.0f);
    EXPECT_EQ (p (10).getValueForText ("Long Term"), 1.0f);

    // A host's text round trip lands where it started, for every value text.
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        for (std::size_t k = 0; k < QZ_Parameters[i].valueStrings.size(); ++k)
        {
            // For each value-text position k, the host text at 24 characters must parse back to
            // exactly the same host value.
            const auto text = p (i).getText (normalised (i, (float) k), 24);
            EXPECT_EQ (p (i).getValueForText (text), normalised (i, (float) k)) << text;
        }

    // Any text, including infinities, NaN and the denormal 5e-40, must give a host value within 0
    // and 1.
    for (auto* parameter : processor.parameters)
        for (const char* text : { "", "-1e38", "1e38", "-inf", "inf", "nan", "-999999", "5e-40", "x" })
        {
            const float n = parameter->getValueForText (text);
            EXPECT_GE (n, 0.0f) << text;
            EXPECT_LE (n, 1.0f) << text;
        }
}

// Host values below 0, NaN included, must store the row minimum exactly, and those above 1 must
// store the maximum.
TEST (AudioParameterRange, BadHostValuesStayInRange)
{
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        // A fresh processor each: a linked switch would make followers ignore values.
        KRTAudioProcessor processor;
        // Does the same as the fixture's p, but for this loop's fresh processor.
        const auto p = [&processor] (std::uint32_t index) -> KRTAudioParameter& { return *processor.parameters[index]; };
        const auto& row = QZ_Parameters[i];
        struct Case
        {
            float host;
            float raw;
        };
        const Case cases[] = { { -kInf, row.minimum }, { -1e30f, row.minimum }, { -1.0f, row.minimum },
                               { -0.5f, row.minimum }, { kNaN, row.minimum },   { 1.5f, row.maximum },
                               { 2.0f, row.maximum },  { 1e30f, row.maximum },  { kInf, row.maximum } };
        for (const auto& c : cases)
        {
            p (i).setValue (c.host);
            EXPECT_EQ (p (i).getRawValue(), c.raw) << row.name << " at " << c.host;
            const float n = p (i).getValue();
            EXPECT_TRUE (n >= 0.0f && n <= 1.0f) << row.name;
            // getText gets the unclamped host value, so the text path must cope with it too.
            EXPECT_NO_THROW (p (i).getText (c.host, 24));
        }
    }
}

TEST_F (AudioParameter, HostValuesAtTheEnds)
{
    // Trim Gain at -Inf is exactly 0 to the host, not a hair below.
    p (9).setValue (0.0f);
    EXPECT_EQ (p (9).getValue(), 0.0f);
    // Host value 1e30 reads as the top of parameter 1's range, and -inf on the next line reads as
    // parameter 37's "Off".
    EXPECT_EQ (p (1).getText (1e30f, 24), "0.0 LUFS");
    EXPECT_EQ (p (37).getText (-kInf, 24), "Off");
    // A default of -96 on Trim Gain maps to exactly 0 to the host.
    p (9).setDefaultRawValue (-96.0f);
    EXPECT_EQ (p (9).getDefaultValue(), 0.0f);
}

TEST_F (AudioParameter, APresetAtTheEndOfACurveReachesTheHostWithinZeroAndOne)
{
    // The preset stores the curve's value for Trim Gain at -Inf, -1.3e-9.
    KRTPreset preset;
    preset.values.resize (QZParameterCount);
    preset.values[9] = normalised (9, -96.0f);
    processor.presetController->presets.push_back (preset);
    // Starting at 0.5 makes selecting the preset a change the host must hear.
    p (9).setValue (0.5f);
    HostChanges host;
    processor.addListener (&host);
    processor.presetController->SetCurrentSelection (0, KRTPresetController::Quiet, true);
    processor.removeListener (&host);
    // Exactly one notification arrives, and it carries exactly 0 while the raw value is -96.
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes.front(), std::make_pair (9, 0.0f));
    EXPECT_EQ (p (9).getRawValue(), -96.0f);
}

TEST_F (AudioParameter, ASwitchStoresTheNearestValue)
{
    // A switch rounds to the nearest stored value: 0.7 stores 1 and 0.3 stores 0.
    p (17).setValue (0.7f);
    EXPECT_EQ (p (17).getRawValue(), 1.0f);
    p (17).setValue (0.3f);
    EXPECT_EQ (p (17).getRawValue(), 0.0f);
}

TEST_F (AudioParameter, ATriggerPressSentTwiceStaysAPress)
{
    // Reset Meters pressed, then the same press again as a host value that
    // also stores On: the block still sees the rise from Off.
    p (11).setValue (1.0f);
    p (11).setValue (0.9f);
    // The first call reports Off, the value before the first press, and only the next call reports
    // On, so the second setValue did not hide the rise.
    EXPECT_EQ (p (11).rearmPreviousValue(), 0.0f);
    EXPECT_EQ (p (11).rearmPreviousValue(), 1.0f);
}

TEST_F (AudioParameter, TheEditorSeesEachChangeOnce)
{
    float value = -1.0f;
    // getValueIfUpdated reports each change once and then returns false until the next one, while
    // getValueForced always returns the current value.
    EXPECT_FALSE (p (1).getValueIfUpdated (value));
    setRaw (1, -16.0f);
    EXPECT_TRUE (p (1).getValueIfUpdated (value));
    EXPECT_EQ (value, normalised (1, -16.0f));
    EXPECT_FALSE (p (1).getValueIfUpdated (value));
    EXPECT_EQ (p (1).getValueForced(), normalised (1, -16.0f));
}

TEST_F (AudioParameter, AllowedValues)
{
    // Raw -50 lies outside parameter 1's range and -48 inside, while parameter 5 accepts index 2
    // but neither 4 nor NaN.
    EXPECT_FALSE (p (1).isValueAllowed (-50.0f));
    EXPECT_TRUE (p (1).isValueAllowed (-48.0f));
    EXPECT_TRUE (p (5).isValueAllowed (2.0f));
    EXPECT_FALSE (p (5).isValueAllowed (kNaN));
    EXPECT_FALSE (p (5).isValueAllowed (4.0f));
}

TEST (AudioParameterFlags, TheNearestIndexMustLieWithinTheFlags)
{
    // Three flags, 0 and 2 set; the storage past them holds set bits, as a
    // shrunk bit vector keeps them, so a read past the end shows.
    std::vector<bool> flags (64, true);
    // Shrinking to three keeps the set bits in storage, so an index of 3 read without a bounds
    // check would show as set.
    flags.resize (3);
    flags[1] = false;
    // Raw values round to the nearest index with halves going up: 0.5 goes to 1 (unset), 1.5 and
    // 2.49 go to 2 (set), 2.5 goes to 3 (past the end) and -0.6 goes to -1, while non-finite
    // values never match.
    const std::pair<float, bool> cases[] = {
        { -0.6f, false }, { -0.4f, true }, { 0.0f, true },   { 0.5f, false }, { 1.49f, false },
        { 1.5f, true },   { 2.0f, true },  { 2.49f, true },  { 2.5f, false }, { 2.99f, false },
        { 3.0f, false },  { 1e30f, false }, { kInf, false }, { -kInf, false }, { kNaN, false },
    };
    for (const auto& [raw, flagged] : cases)
        EXPECT_EQ (KRTAudioParameter::isFlaggedIndex (flags, raw), flagged) << raw;
}

TEST_F (AudioParameter, HostFacingProperties)
{
    // 481 steps are -48 to 0 in steps of 0.1, and 9991 are 10 to 10000 in steps of 1.
    EXPECT_EQ (p (1).getNumSteps(), 481);
    EXPECT_EQ (p (37).getNumSteps(), 9991);
    EXPECT_TRUE (p (5).isDiscrete());
    EXPECT_FALSE (p (1).isDiscrete());
    EXPECT_FALSE (p (6).isDiscrete());
    EXPECT_EQ (p (3).getLabel(), "");
    // The parameter ID is the index written as text.
    EXPECT_EQ (p (3).getParameterID(), "3");
    EXPECT_EQ (p (32).getName (64), "Loudness Metering Playback Only");
    EXPECT_EQ (p (1).getDefaultValue(), normalised (1, -23.0f));
}

TEST_F (AudioParameter, MetaLinksOfTheProduct)
{
    struct Links
    {
        std::uint32_t index;
        std::int32_t kind;
        std::vector<std::uint32_t> targets;
        std::vector<std::uint32_t> sources;
    };
    // Each row gives metaKind and the metaIds of the targets and sources in map order, and the
    // index 0 row is a parameter with no links.
    const Links expected[] = {
        { 9, 0, {}, { 12, 13, 14 } },       { 12, 3, { 9 }, {} },        { 14, 3, { 9 }, {} },
        { 16, 2, { 21, 22, 23, 25 }, {} }, { 17, 1, { 21 }, {} },       { 19, 1, { 23 }, {} },
        { 21, 0, {}, { 16, 17 } },          { 22, 0, {}, { 16, 18 } },   { 24, 1, { 25 }, { 27, 28 } },
        { 25, 0, {}, { 16, 24, 27, 28 } },  { 28, 3, { 24, 25 }, {} },   { 0, 0, {}, {} },
    };
    const auto keys = [] (const std::map<std::uint32_t, KRTMetaParameter*>& m) {
        std::vector<std::uint32_t> k;
        for (const auto& [id, parameter] : m)
        {
            // Every map key must equal the metaId of the parameter it holds.
            EXPECT_EQ (parameter->metaId, id);
            k.push_back (id);
        }
        return k;
    };
    for (const auto& e : expected)
    {
        EXPECT_EQ (p (e.index).metaKind, e.kind) << e.index;
        EXPECT_EQ (keys (p (e.index).metaTargets), e.targets) << e.index;
        EXPECT_EQ (keys (p (e.index).metaSources), e.sources) << e.index;
    }
    int metaParameters = 0;
    // The count covers all parameters, not only those in the table.
    for (auto* parameter : processor.parameters)
        metaParameters += parameter->isMetaParameter() ? 1 : 0;
    EXPECT_EQ (metaParameters, 10);
}

TEST_F (AudioParameter, RightChannelIgnoresTheLeftWhileUnlinked)
{
    // With switch 16 off, 19 leaves 23 alone.
    p (19).setValue (1.0f);
    EXPECT_EQ (p (23).getRawValue(), 0.0f);
}

TEST_F (AudioParameter, RightChannelFollowsTheLeftWhileLinked)
{
    HostChanges host;
    processor.addListener (&host);
    p (16).setValue (1.0f);
    float ignored;
    // Clears 25's pending update, so the next check sees only the change that comes from 24.
    p (25).getValueIfUpdated (ignored);

    // Host value 0.5 on 24 drives its follower 25 to raw -12, and the host is not told.
    p (24).setValue (0.5f);
    EXPECT_EQ (p (25).getRawValue(), -12.0f);
    EXPECT_TRUE (p (25).getValueIfUpdated (ignored));
    EXPECT_TRUE (host.changes.empty());

    // While linked, a host write to follower 25 is ignored and 25 is not automatable.
    p (25).setValue (1.0f);
    EXPECT_EQ (p (25).getRawValue(), -12.0f);
    EXPECT_FALSE (p (25).isAutomatable());
    EXPECT_TRUE (p (24).isAutomatable());
    processor.removeListener (&host);
}

TEST_F (AudioParameter, LinkingCopiesAtOnceAndUnlinkingTellsTheHost)
{
    HostChanges host;
    processor.addListener (&host);
    // Turning the link on copies 17's value to 21 at once, without telling the host.
    p (17).setValue (1.0f);
    p (16).setValue (1.0f);
    EXPECT_EQ (p (21).getRawValue(), 1.0f);
    EXPECT_TRUE (host.changes.empty());

    // Setting the switch to the value it holds leaves the followers alone.
    p (21).metaEnabled.store (true);
    p (16).setValue (1.0f);
    EXPECT_TRUE (p (21).metaEnabled.load());
    p (21).metaEnabled.store (false);

    // Unlinking makes 21 automatable again and sends the host its current value, 1.
    p (16).setValue (0.0f);
    EXPECT_TRUE (p (21).metaEnabled.load());
    EXPECT_TRUE (p (21).isAutomatable());
    ASSERT_FALSE (host.changes.empty());
    EXPECT_EQ (host.changes.front(), std::make_pair (21, 1.0f));
    processor.removeListener (&host);
}

TEST_F (AudioParameter, AHostValueThatStoresOffDoesNotLink)
{
    p (17).setValue (1.0f);
    // 0.3 rounds to Off, so no link forms and 21 keeps its own 0.
    p (16).setValue (0.3f); // stored as Off
    EXPECT_EQ (p (16).getRawValue(), 0.0f);
    EXPECT_EQ (p (21).getRawValue(), 0.0f);
    EXPECT_TRUE (p (21).isAutomatable());
}

TEST_F (AudioParameter, ApplyTriggersReachTheDSP)
{
    // With no DSP holder stored, triggering does nothing and must not fail.
    p (13).setValue (1.0f); // no DSP yet: nothing happens
    p (13).setValue (0.0f);

    auto dsp = std::make_shared<RecordingDSP>();
    auto holder = std::make_shared<TLMPublicDSP> (dsp, std::vector<TLMAbstractDSP::KRTChannelType> {},
                                                  TLMAbstractDSP::KRTWrapperType::VST);
    for (auto* parameter : processor.parameters)
        parameter->dspHolder.store (holder);

    p (13).setValue (1.0f);
    p (28).setValue (1.0f);
    // Trigger 13 calls handleMetaParameterChange once for target 9, and trigger 28 calls it for 24
    // and then 25, the order of its targets in the link table.
    EXPECT_EQ (dsp->calls, (std::vector<std::pair<std::uint32_t, std::uint32_t>> { { 9, 13 }, { 24, 28 }, { 25, 28 } }));
    // lastChange keeps both the new value and the value it replaced.
    EXPECT_EQ (p (13).lastChange.load().value, 1.0f);
    EXPECT_EQ (p (13).lastChange.load().replaced, 0.0f);

    // Once the test's holder is released, the parameters no longer reach the DSP, so their stored
    // reference does not keep it alive.
    holder.reset();
    dsp->calls.clear();
    p (13).setValue (0.0f);
    EXPECT_TRUE (dsp->calls.empty());
}

TEST_F (AudioParameter, DefaultsFollowTheFavouritePreset)
{
    KRTPreset preset;
    preset.values.resize (QZParameterCount);
    preset.values[1] = normalised (1, -16.0f);
    // A value stored beyond the range gives a clamped default of 0.
    preset.values[2] = -0.5f;  // stored beyond the range
    processor.presetController->presets.push_back (preset);
    setRaw (1, -20.0f);

    // favoriteChanged takes the defaults from the preset but leaves current raw values alone, so
    // parameter 1 keeps -20.
    processor.presetController->favoriteChanged();
    EXPECT_EQ (p (1).getDefaultValue(), normalised (1, -16.0f));
    EXPECT_EQ (p (1).getRawValue(), -20.0f);
    EXPECT_EQ (p (2).getDefaultValue(), 0.0f);
    // Parameter 3 was left at 0 in the resized preset, so its default is normalised raw 0.
    EXPECT_EQ (p (3).getDefaultValue(), normalised (3, 0.0f));

    // With no presets, defaults go back to each row's own default, -23 for parameter 1.
    processor.presetController->presets.clear();
    processor.presetController->favoriteChanged();
    EXPECT_EQ (p (1).getDefaultValue(), normalised (1, -23.0f));
}
} // namespace
