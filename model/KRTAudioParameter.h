#pragma once

#include "KRTAudioParameterUI.h"
#include "KRTLanguage.h"
#include "KRTMetaParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

/**
 * One of the product's 40 host parameters: the row of the parameter table with
 * the same index, seen by the host through the framework's parameter interface.
 *
 * It keeps the raw value (display units, on the step grid) as an atomic float
 * and answers the host in the normalised domain. Any thread may set it (host
 * automation, the audio thread, the message thread); every value it takes is
 * coerced into the parameter's range first, so no host value (outside 0 to 1,
 * not a number, infinite) can leave the range. Setting a value never allocates
 * and takes no lock, except that a change of an apply trigger briefly locks the
 * weak DSP reference to hand the change to the DSP.
 */
class KRTAudioParameter : public juce::AudioProcessorParameterWithID,
                          public KRTAudioParameterUI,
                          public KRTMetaParameter
{
public:
    /** Purpose of a text: for the editor's controls or for the host. */
    enum StringMode
    {
        ControlText = 0,
        HostText = 1,
    };

    /** Parameter `index` (0 to 39) with value and default at raw `startValue`,
        stored as given. Message thread. */
    KRTAudioParameter (std::uint32_t index, float startValue);
    ~KRTAudioParameter() override;

    // Host-facing operations.
    float getValue() const override;
    /** Coerces and stores a normalised value; ignored while disabled or while
        following a leader. Notifies the meta targets on this thread. */
    void setValue (float normalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    /** The value text with its unit ("-23.0 LUFS", "150 ms", "1.500 s", "-Inf",
        "On"); never throws. `maximumLength` is not applied. */
    juce::String getText (float normalised, int maximumLength) const override;
    /** The normalised value for a text: a value text of the row ("On",
        "Momentary") gives its value, otherwise the number at the start of the
        text (no number reads 0, "-inf" the minimum), limited to the range.
        Always within 0 to 1. */
    float getValueForText (const juce::String& text) const override;
    /** False for display settings, for a follower while its link is on, and for
        good once a channel layout forces the value. */
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    // Editor-facing operations.
    bool getValueIfUpdated (float& value) override;
    float getValueForced() override;

    /** English host text of a raw value with its unit, always with a blank
        before the (possibly empty) unit. */
    juce::String getStringValueRepresentation (float raw, bool, KRTLanguage::Language) const;

    /** Whether raw value `raw` may be chosen in the current channel layout. */
    bool isValueAllowed (float raw) const;

    /** Whether the index nearest to raw value `raw` (ties away from zero) is
        one of `flags` and set there; not-a-number and indices outside the
        flags are not. Any thread; never allocates. */
    static bool isFlaggedIndex (const std::vector<bool>& flags, float raw);

    /** The value text of raw value `raw` of row `index`, by the first rule that
        gives one: translated value text, value text, value label, frequency,
        time, number. A position past the value texts falls through to the
        number. Any thread; allocates. */
    static juce::String getStringForValue (unsigned index, float raw, bool preferSingleText,
                                           KRTLanguage::Language language, StringMode mode);

    /** The unit suffix for raw value `raw` of row `index` ("LUFS", "ms", "s",
        or empty). */
    static juce::String getSuffixForValue (unsigned index, float raw, StringMode mode);

    // Meta operations.
    void setMetaValue (float normalised, bool notifyHost) override;
    void handleMetaChange (std::uint32_t sourceId) override;

    /** The parameter index. */
    std::uint32_t getIndex() const noexcept { return index; }

    /** The host (normalised) value of raw value `raw` of row `index`, always
        within 0 to 1. Any thread; never allocates. */
    static float hostValue (std::uint32_t index, float raw);

    /** The current raw value. Any thread; lock-free. */
    float getRawValue() const noexcept { return value.load(); }

    /** Sets the raw default that getDefaultValue reports, limited to the range
        (not-a-number gives the minimum). Message thread. */
    void setDefaultRawValue (float raw);

    // Audio preparation and blocks.

    /** Trigger parameters: stores the current raw value as the previous one and
        returns the previous value it replaces (one atomic exchange), so each
        block sees a press that came and went since the last. Audio thread;
        lock-free. */
    float rearmPreviousValue() noexcept { return previousValue.exchange (value.load()); }

    /** True while both enable flags are set: the parameter's own and the
        meta-link flag, which is cleared while a leader drives this parameter.
        Any thread; lock-free. */
    bool isEnabled() const noexcept { return enabled.load() && metaEnabled.load(); }

    /** Disables the parameter for good (a value that the channel layout forces):
        it then ignores every value set on it. Any thread. */
    void disable() noexcept { enabled.exchange (false); }

    /** Empties the set of choices that the channel layout excludes. Any
        thread; never allocates. */
    void clearExcludedValues() noexcept { excludedChoices.store (0); }

    /** Adds choice `raw` (0 to kExcludableChoices - 1) to those that the
        channel layout excludes; others are ignored. Any thread; never
        allocates. */
    void excludeValue (float raw) noexcept;

    /** How many choices, from the first, the channel layout can exclude. */
    static constexpr int kExcludableChoices = 64;

private:
    void followSilently (float normalised);
    /** Stores coerced raw value `raw`, marks the parameter updated and returns
        the raw value it replaced. */
    float store (float raw) noexcept;
    KRTMetaParameter* firstSourceOfKind (std::int32_t kind) const;
    bool isExcludedIndex (float raw) const;

    const std::uint32_t index;
    const int numSteps;
    const std::optional<std::vector<bool>> excludedIndices;
    std::atomic<float> defaultValue;
    /** One bit per choice that the channel layout excludes: a resume sets
        them while the editor, on another thread, may read them. */
    std::atomic<std::uint64_t> excludedChoices { 0 };
    const bool automatable;
    std::atomic<bool> enabled { true };
    std::atomic<float> value;
    std::atomic<float> previousValue;
};
