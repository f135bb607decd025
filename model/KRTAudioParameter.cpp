/*
 * Connects one row of the parameter table to the host as a parameter. The host's 0-to-1 value is
 * clamped, converted to a raw value, coerced and kept in atomic slots, and raw values go back
 * through hostValue, clamped to 0..1. setValue stores a change and, when this parameter leads
 * others, records it in lastChange and calls handleMetaChange on each target. That call, by the
 * kind of its source, forwards the change to the DSP, copies a leader's value, or turns following
 * on and off through metaEnabled. getStringForValue and getSuffixForValue build display text from
 * the row's strings, labels, unit and format, and getValueForText reads it back.
 */
#include "KRTAudioParameter.h"

#include "QZParameter.h"
#include "QZText.h"
#include "TLM0029ParameterConversions.h"
#include "dsp/TLMPublicDSP.h"

#include <cmath>

namespace
{
// at() throws std::out_of_range for an index past the table, unlike the unchecked reads further
// down.
const QZParameter& rowOf (std::uint32_t index) { return QZ_Parameters.at (index); }

// An empty flag list gives no optional, so isExcludedIndex skips the lookup for rows without
// exclusions.
std::optional<std::vector<bool>> excludedIndicesOf (const QZParameter& row)
{
    if (row.excludedIndices.empty())
        return std::nullopt;
    return row.excludedIndices;
}

// The text at position `raw` (truncated), or null when `raw` is no position
// of the list (negative, not a number, past the end).
const char* textAt (const std::vector<const char*>& texts, float raw)
{
    // The negated comparison also rejects NaN; a fractional position truncates, e.g. raw 2.7 reads
    // texts[2].
    if (! (raw >= 0.0f) || raw >= (float) texts.size())
        return nullptr;
    return texts[(std::size_t) raw];
}

const QZParameter::ValueLabel* labelFor (const QZParameter& row, float raw)
{
    // The first label within 0.01 of raw wins, in the row's order.
    for (const auto& label : row.valueLabels)
        if (std::abs ((double) label.value - (double) raw) <= 0.01)
            return &label;
    return nullptr;
}

juce::String formatNumber (const char* format, double value)
{
    return juce::String::formatted (juce::String (format), value);
}

// -0.0 compares equal to 0.0 and becomes +0.0, so a printf format does not print a minus sign for
// zero.
float withoutNegativeZero (float raw) { return raw == 0.0f ? 0.0f : raw; }

// The coerced raw value of a host value. A host value below 0 or above 1 means
// the nearer end of the range (extrapolating could land on the far end: the
// glide-time curve turns minus infinity into plus infinity); not-a-number
// coerces to the minimum.
float rawFromNormalised (std::uint32_t index, float normalised)
{
    const float n = normalised < 0.0f ? 0.0f : (normalised > 1.0f ? 1.0f : normalised);
    return TLM0029CoerceValue (index, TLM0029PercentageToRawParameterFloatValue (index, n));
}
} // namespace

// numSteps is at least 1 even for a row whose stepCount is 0; value, previousValue and
// defaultValue all start at startValue, and the meta base gets its clamped host value.
KRTAudioParameter::KRTAudioParameter (std::uint32_t i, float startValue)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (juce::String (i)), QZLatin1 (rowOf (i).name)),
      KRTMetaParameter (i, hostValue (i, startValue)),
      index (i),
      numSteps (std::max (1, (int) rowOf (i).stepCount)),
      excludedIndices (excludedIndicesOf (rowOf (i))),
      defaultValue (startValue),
      automatable (rowOf (i).automationKind != QZParameter::AutomationDisplaySetting),
      value (startValue),
      previousValue (startValue)
{
}

KRTAudioParameter::~KRTAudioParameter() = default;

// The curves meet 0 and 1 only within rounding (Trim Gain at -96 dB gives
// -1.3e-9); the host is never shown a value outside 0 to 1.
float KRTAudioParameter::hostValue (std::uint32_t index, float raw)
{
    return juce::jlimit (0.0f, 1.0f, TLM0029ParameterFloatValueToPercentage (index, raw));
}

float KRTAudioParameter::getValue() const
{
    return hostValue (index, value.load());
}

void KRTAudioParameter::setValue (float normalised)
{
    // Ignored while disabled or while a link makes this parameter follow a leader (metaEnabled
    // false): nothing is stored or forwarded.
    if (! enabled.load() || ! metaEnabled.load())
        return;

    const float raw = rawFromNormalised (index, normalised);
    const float old = store (raw);
    // Without targets no lastChange is recorded, so only leading parameters publish changes.
    if (metaTargets.empty())
        return;
    // Links see the value that was stored, so a host value of 0.3 on a switch
    // reads as Off to its followers and to the DSP, as it does to everyone else.
    lastChange.store ({ hostValue (index, raw), old });
    // Each target finds this parameter by metaId among its own sources.
    for (auto& [id, target] : metaTargets)
        target->handleMetaChange (metaId);
}

float KRTAudioParameter::getDefaultValue() const
{
    return hostValue (index, defaultValue.load());
}

int KRTAudioParameter::getNumSteps() const { return numSteps; }

bool KRTAudioParameter::isDiscrete() const
{
    return rowOf (index).automationKind == QZParameter::AutomationDiscrete;
}

juce::String KRTAudioParameter::getText (float normalised, int) const
{
    // The same clamp and coercion as setValue, so the text describes the value that would be
    // stored.
    const float raw = withoutNegativeZero (rawFromNormalised (index, normalised));
    auto text = getStringForValue (index, raw, false, KRTLanguage::English, HostText);
    const auto suffix = getSuffixForValue (index, raw, HostText);
    if (suffix.isNotEmpty())
        text << " " << suffix;
    // An excluded choice is shown in parentheses, e.g. "(Off)".
    if (isExcludedIndex (raw))
        text = "(" + text + ")";
    return text;
}

float KRTAudioParameter::getValueForText (const juce::String& text) const
{
    const auto trimmed = text.trim();
    const auto& texts = rowOf (index).valueStrings;
    // The trimmed text is compared case-insensitively with each value string; a match returns the
    // host value of that string's position, e.g. the third string gives hostValue of raw 2.
    for (std::size_t position = 0; position < texts.size(); ++position)
        if (trimmed.equalsIgnoreCase (juce::String::fromUTF8 (texts[position])))
            return hostValue (index, (float) position);

    // Otherwise the text is read as a number, limited to the row's range and converted to a host
    // value.
    auto characters = text.getCharPointer();
    const auto number = (float) juce::CharacterFunctions::readDoubleValue (characters);
    return hostValue (index, TLM0029LimitValue (index, number));
}

bool KRTAudioParameter::isAutomatable() const
{
    return automatable && enabled.load() && metaEnabled.load();
}

bool KRTAudioParameter::isMetaParameter() const { return ! metaTargets.empty(); }

bool KRTAudioParameter::getValueIfUpdated (float& out)
{
    // The exchange clears the flag in the same step, so each store is reported to a single reader.
    if (! updated.exchange (false))
        return false;
    out = getValue();
    return true;
}

float KRTAudioParameter::getValueForced() { return getValue(); }

juce::String KRTAudioParameter::getStringValueRepresentation (float raw, bool, KRTLanguage::Language) const
{
    // The language is ignored: the text is always English, followed by a space and the suffix even
    // when the suffix is empty.
    raw = withoutNegativeZero (raw);
    return getStringForValue (index, raw, false, KRTLanguage::English, HostText) + " "
         + getSuffixForValue (index, raw, HostText);
}

bool KRTAudioParameter::isFlaggedIndex (const std::vector<bool>& flags, float raw)
{
    // Bound the index that is read, not the raw value: 2.5 rounds to 3.
    const float nearest = std::round (raw);
    // The negated comparisons also reject NaN and a rounded index past the end.
    if (! (nearest >= 0.0f) || ! (nearest < (float) flags.size()))
        return false;
    return flags[(std::size_t) nearest];
}

bool KRTAudioParameter::isExcludedIndex (float raw) const
{
    return excludedIndices.has_value() && isFlaggedIndex (*excludedIndices, raw);
}

namespace
{
/** The bit of choice `raw` among the excludable ones; 0 for other values. */
std::uint64_t choiceBit (float raw)
{
    // Only whole values below kExcludableChoices get a bit: raw 3 gives 8, while 2.5, -1 or NaN
    // give 0 and exclude nothing.
    if (! (raw >= 0.0f && raw < (float) KRTAudioParameter::kExcludableChoices) || raw != std::floor (raw))
        return 0;
    return std::uint64_t { 1 } << (int) raw;
}
} // namespace

void KRTAudioParameter::excludeValue (float raw) noexcept
{
    // Bits only accumulate here; no method shown clears them.
    excludedChoices.fetch_or (choiceBit (raw));
}

bool KRTAudioParameter::isValueAllowed (float raw) const
{
    if (isExcludedIndex (raw) || (excludedChoices.load() & choiceBit (raw)) != 0)
        return false;
    // Past both exclusion checks, the raw value must also lie within the DSP table's minimum and
    // maximum.
    const QZDSPParameter& p = TLM0029KRTDSP_Parameters[index];
    return p.minimum <= raw && raw <= p.maximum;
}

juce::String KRTAudioParameter::getStringForValue (unsigned i, float raw, bool preferSingleText,
                                                   KRTLanguage::Language language, StringMode mode)
{
    if (i >= QZParameterCount)
        return {};
    const QZParameter& row = QZ_Parameters[i];

    // The steps below run in order and the first that yields a text wins; a missing language or an
    // out-of-range raw falls through to the next step.
    if (! row.localizedValueStrings.empty())
    {
        const auto translated = row.localizedValueStrings.find (KRTLanguage::code (language));
        if (translated != row.localizedValueStrings.end())
            if (const char* text = textAt (translated->second, raw))
                return juce::String::fromUTF8 (text);
    }

    if (row.valueStrings.size() == 1)
    {
        // A control of kind 1 with a single string reads On for any raw above 0 unless
        // preferSingleText asks for the string itself.
        if (row.controlKind == 1 && ! preferSingleText)
            return raw > 0.0f ? "On" : "Off";
        return juce::String::fromUTF8 (row.valueStrings.front());
    }
    if (const char* text = textAt (row.valueStrings, raw))
        return juce::String::fromUTF8 (text);

    if (const auto* label = labelFor (row, raw))
        if (*label->text != 0)
            return QZLatin1 (label->text);

    // Shown in kilohertz, e.g. 12500 gives "12.5" and 2500 gives "2.50"; getSuffixForValue adds
    // "kHz" under the same test.
    if (row.taper == 1 && row.unitKind == QZParameter::UnitFrequency && raw >= 1000.0f)
        return formatNumber (raw >= 10000.0f ? "%0.1f" : "%0.2f", (double) (raw / 1000.0f));

    bool numberOnly = false; // unit-driven zero and large values skip the time rule
    // For unit kinds 1 and 7 with unitDrivenFormat, values under 10 in magnitude get one decimal,
    // zero only on rows 9, 24, 25 and 35; everything else skips the time rule and reaches the row
    // format.
    if (row.unitDrivenFormat && (row.unitKind == 1 || row.unitKind == 7))
    {
        const bool trimRow = i == 9 || i == 24 || i == 25 || i == 35;
        if ((raw != 0.0f || trimRow) && std::fabs (raw) < 10.0f)
            return formatNumber ("%0.1f", (double) raw);
        numberOnly = true;
    }

    if (! numberOnly && row.unitKind == QZParameter::UnitTime)
    {
        // As many decimals as the grid step at this value has; seconds from 1000 ms.
        const QZStepRatio step = TLM0029CoercionStep (i, raw, TLMGranularityFine);
        // Decimals come from the grid step: a step of 1/10 gives 1, a step of 2 gives -0.3, raised
        // to 0; raw 1500 with step 1 gives 0 + 3 decimals, "1.500", with suffix "s".
        int decimals = (int) std::ceil (std::fmax (-std::log10 ((float) step.numerator / (float) step.denominator), 0.0f));
        float shown = raw;
        if (raw >= 1000.0f)
        {
            shown = raw / 1000.0f;
            decimals += 3;
        }
        return formatNumber (("%0." + std::to_string (decimals) + "f").c_str(), (double) shown);
    }

    // Style 10 shows zero as a bare "0" in control text.
    if (row.style == 10 && mode == ControlText && raw == 0.0f)
        return formatNumber ("%0.0f", (double) raw);

    if (row.format == nullptr)
        return {};
    const char* format = row.format;
    // A leading '+' is dropped for zero and negative values; a negative number still prints its
    // own minus sign.
    if (format[0] == '+' && raw <= 0.0f)
        ++format;
    return formatNumber (format, (double) raw);
}

juce::String KRTAudioParameter::getSuffixForValue (unsigned i, float raw, StringMode mode)
{
    if (i >= QZParameterCount)
        return {};
    const QZParameter& row = QZ_Parameters[i];

    // A value with a non-empty label text gets no suffix, since the label replaced the number.
    if (const auto* label = labelFor (row, raw))
        if (*label->text != 0)
            return {};
    if (row.taper == 1 && row.unitKind == QZParameter::UnitFrequency && raw >= 1000.0f)
        return "kHz";
    if (row.unitKind == QZParameter::UnitTime && raw >= 1000.0f)
        return "s";
    // In control text, style 10 drops the unit when the value's text is two or more characters
    // long.
    if (mode == ControlText && row.style == 10
        && getStringForValue (i, raw, true, KRTLanguage::English, ControlText).length() >= 2)
        return {};
    return row.unit != nullptr ? juce::String::fromUTF8 (row.unit) : juce::String();
}

void KRTAudioParameter::setMetaValue (float normalised, bool notifyHost)
{
    if (notifyHost)
        setValueNotifyingHost (normalised);
    else
        setValue (normalised);
}

KRTMetaParameter* KRTAudioParameter::firstSourceOfKind (std::int32_t kind) const
{
    // Returns the first source of that kind in the map's key order.
    for (const auto& [id, source] : metaSources)
        if (source->metaKind == kind)
            return source;
    return nullptr;
}

void KRTAudioParameter::handleMetaChange (std::uint32_t sourceId)
{
    // A source that is not registered with this parameter is ignored.
    const auto found = metaSources.find (sourceId);
    if (found == metaSources.end())
        return;
    KRTMetaParameter* const source = found->second;

    switch (source->metaKind)
    {
        // The DSP receives the change only while the holder is alive and holds a DSP.
        case DSPTrigger:
        {
            // Hold the DSP for the call, so a replaced holder cannot take it away.
            if (const auto holder = dspHolder.lock())
                if (const std::shared_ptr<TLMAbstractDSP> dsp = holder->mDsp)
                    dsp->handleMetaParameterChange (this, source);
            return;
        }
        case Leader:
        {
            // A leader's change is copied only while some link-switch source exists and its last
            // value is not 0 (linked).
            const auto* linkSwitch = firstSourceOfKind (LinkSwitch);
            if (linkSwitch == nullptr || linkSwitch->lastChange.load().value == 0.0f)
                return;
            followSilently (source->lastChange.load().value);
            return;
        }
        case LinkSwitch:
        {
            const auto* leader = firstSourceOfKind (Leader);
            if (leader == nullptr)
                return;
            // Nothing happens when the stored value equals the one it replaced.
            const Change change = source->lastChange.load();
            if (change.value == change.replaced)
                return;
            if (change.value == 0.0f)
            {
                // Link off: tell the host the copied value, then accept values again.
                setValueNotifyingHost (leader->lastChange.load().value);
                metaEnabled.store (true);
            }
            else
            {
                // Link on: copy the leader's value without telling the host, then block setValue
                // so only the leader drives this parameter.
                followSilently (leader->lastChange.load().value);
                metaEnabled.store (false);
            }
            return;
        }
        default:
            return;
    }
}

void KRTAudioParameter::followSilently (float normalised)
{
    // Skips the enabled checks, lastChange and the targets; store still sets updated, so readers
    // see the copied value.
    store (rawFromNormalised (index, normalised));
}

// The previous slot keeps the value before the latest change: a host that
// sends a press twice (1.0, then 0.9, both On) must not hide the press.
float KRTAudioParameter::store (float raw) noexcept
{
    const float old = value.exchange (raw);
    // NaN compares unequal even to itself, so storing NaN always moves the old value into
    // previousValue.
    if (! (old == raw))
        previousValue.exchange (old);
    // Set even when the value did not change, so a repeated press still reaches getValueIfUpdated.
    updated.exchange (true);
    return old;
}

void KRTAudioParameter::setDefaultRawValue (float raw)
{
    // The default is kept limited to the row's range; getDefaultValue converts it to a host value.
    defaultValue.store (TLM0029LimitValue (index, raw));
}
