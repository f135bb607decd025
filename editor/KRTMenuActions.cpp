/*
 * Turns a decoded menu action and value into changes on the processor, the user preferences and,
 * through the optional Hooks, the window. perform dispatches on the action. Preference toggles
 * store the new value first, then push it to every control through forEachControl and to the
 * matching hook. Resets go through setToDefault. Lock changes are computed by toggledLocks over
 * the parameter table's lock links and written to the plugin state. They are then reconciled with
 * what the state reads back, and only after that are the controls updated from the read-back.
 */
#include "KRTMenuActions.h"

#include "KRTAudioProcessor.h"
#include "KRTControl.h"
#include "KRTMenuId.h"
#include "KRTPresetController.h"
#include "KRTPresetURL.h"
#include "KRTProductLinks.h"
#include "QZParameter.h"
#include "QZProductTables.h"
#include "TLM0029ParameterConversions.h"
#include "KRTPresetModal.h"

#include <algorithm>

namespace
{
// Indexed by action minus UIScale80, so the order must follow UIScale80 to UIScale200: UIScale120
// (19) minus 17 gives index 2, which is 120 percent.
constexpr float kMenuScales[] = { 80.0f, 100.0f, 120.0f, 140.0f, 200.0f };

// Flips an on/off preference, writes it, and tells whether it is now on.
template <typename Pref>
bool toggle (Pref& pref)
{
    using Value = decltype (pref.value);
    // The stored value decides the new one, and the menu's value is not used; any stored value
    // other than Off becomes Off.
    pref.set (pref.value == Value::Off ? Value::On : Value::Off);
    return pref.value == Value::On;
}

// Scrolling is enabled only on controls whose table row has one of these three control kinds;
// every other kind stays off even while the preference is on.
bool acceptsScroll (const KRTControl& control)
{
    const auto kind = control.getRow().controlKind;
    return kind == 0 || kind == 6 || kind == 13;
}
} // namespace

KRTMenuActions::KRTMenuActions (KRTAudioProcessor& p, KRTUserPrefs& userPrefs, const KRTLinkOpener& linkOpener, Hooks h)
    : processor (p), prefs (userPrefs), opener (linkOpener), hooks (std::move (h))
{
}

// Built from the processor's values at each call, so it always reflects the current settings.
juce::String KRTMenuActions::currentURL() const
{
    return KRTPresetURL::build (processor.getParameterValues());
}

// The table default is converted to a percentage and clamped to 0 to 1 before it reaches the host,
// so an out-of-range default still gives a valid normalised value; an empty parameter slot is
// skipped.
void KRTMenuActions::setToDefault (unsigned index)
{
    if (auto* parameter = processor.parameters.at (index))
        parameter->setValueNotifyingHost (
            std::clamp (TLM0029ParameterFloatValueToPercentage (index, QZ_Parameters[index].defaultValue), 0.0f, 1.0f));
}

// Does nothing when no control hook is set; indices that have no control are skipped.
void KRTMenuActions::forEachControl (const std::function<void (KRTControl&)>& apply)
{
    if (! hooks.control)
        return;
    for (unsigned i = 0; i < QZParameterCount; ++i)
        if (auto* control = hooks.control (i))
            apply (*control);
}

// A sketch target takes precedence over a parameter target. A sketch with an empty category opens
// nothing, while a parameter opens the manual at its key.
void KRTMenuActions::openManual (const KRTContextMenu::PopupInfo& info)
{
    if (info.sketch.isValid())
    {
        const juce::String anchor = QZ_Sketches.at (info.sketch.get()).category;
        if (anchor.isNotEmpty())
            opener.open (KRTProductLinks::manualAt (anchor));
    }
    else if (info.parameter.isValid())
    {
        opener.open (KRTProductLinks::manualAt (QZ_Parameters.at (info.parameter.get()).key));
    }
}

// Actions that carry a value check its range before storing it, so an id decoded with an
// unexpected value changes nothing; actions not listed here fall through to default.
void KRTMenuActions::perform (int action, int value, const KRTContextMenu::PopupInfo& info)
{
    using Settings = KRTModalViewer::ModalSettings;
    switch (action)
    {
        case KRTMenuId::CopyURL:
            if (hooks.copyText)
                hooks.copyText (currentURL());
            break;
        case KRTMenuId::PasteURL:
            if (hooks.clipboardText)
                KRTPresetURL::apply (processor, hooks.clipboardText());
            break;
        case KRTMenuId::FactoryReset:
            // Every parameter goes back to its default and its control is unlocked; the stored
            // lock flags are then emptied, so no lock survives the reset.
            for (unsigned i = 0; i < QZParameterCount; ++i)
            {
                setToDefault (i);
                if (auto* control = hooks.control ? hooks.control (i) : nullptr)
                    control->setLocked (false);
            }
            processor.pluginState.setParameterLockStates ({});
            break;
        case KRTMenuId::ReloadPreset:
            reloadCurrentPreset();
            break;
        case KRTMenuId::CreatePreset:
            if (hooks.openModal)
                hooks.openModal (KRTModalStack::PresetDialog, KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
            break;
        case KRTMenuId::UpdatePreset:
            // Without a preset controller nothing opens; otherwise the update dialog receives the
            // current preset's UUID under PresetUUID.
            if (hooks.openModal && processor.presetController != nullptr)
            {
                Settings settings = KRTPresetModal::getModalSettingsForType (KRTPresetModal::Update);
                settings.insertStringForKey (Settings::Key::PresetUUID, processor.presetController->GetCurrentPresetUUID().toStdString());
                hooks.openModal (KRTModalStack::PresetDialog, settings);
            }
            break;
        case KRTMenuId::ResetValue:
            // Locks keep a parameter through preset changes, not through this.
            if (info.sketch.isValid())
                for (const auto index : QZ_Sketches.at (info.sketch.get()).controlParameters)
                    setToDefault (index);
            else if (info.parameter.isValid())
                setToDefault (info.parameter.get());
            break;
        case KRTMenuId::ShowInManual:
            openManual (info);
            break;
        case KRTMenuId::AlwaysOpenAdvPane:
            toggle (prefs.alwaysOpenAdvPane);
            break;
        case KRTMenuId::DoubleClickKeyEntry:
        {
            // Only 0 and 1 are accepted. Each control stores the mode, and a mouse click grabs
            // keyboard focus unless the value is 1.
            if (value != 0 && value != 1)
                break;
            const auto mode = (KRTUserPrefs::DoubleClickKeyEntry) value;
            prefs.doubleClickKeyEntry.set (mode);
            if (hooks.keyEntryChanged)
                hooks.keyEntryChanged (mode);
            forEachControl ([value] (KRTControl& c) {
                c.keyEntryOnDoubleClick.exchange (value);
                c.setMouseClickGrabsKeyboardFocus (value != 1);
            });
            break;
        }
        case KRTMenuId::Metering:
        {
            const bool on = toggle (prefs.metering);
            if (hooks.meteringChanged)
                hooks.meteringChanged (on);
            break;
        }
        case KRTMenuId::Scrolling:
        {
            // A control is enabled only when the preference is on and its kind accepts scrolling.
            const bool on = toggle (prefs.scrolling);
            forEachControl ([on] (KRTControl& c) { c.scrollEnabled.exchange (on && acceptsScroll (c)); });
            break;
        }
        case KRTMenuId::Tooltips:
        {
            const bool on = toggle (prefs.tooltips);
            forEachControl ([on] (KRTControl& c) {
                c.tooltipsEnabled.exchange (on);
                // Hiding the tip here means no tip already on screen stays visible after the
                // preference is turned off.
                if (! on)
                    c.hideTip();
            });
            if (hooks.tooltipsChanged)
                hooks.tooltipsChanged (on);
            break;
        }
        case KRTMenuId::Granularity:
            if (value != 0 && value != 1)
                break;
            prefs.granularity.set ((KRTUserPrefs::Granularity) value);
            // Value 1 sets each control's coarse flag and 0 clears it, matching the stored
            // preference.
            forEachControl ([value] (KRTControl& c) { c.coarseByDefault.exchange (value == 1 ? 1 : 0); });
            break;
        case KRTMenuId::HoverMarkers:
            toggle (prefs.hoverMarkers);
            if (hooks.displayPrefsChanged)
                hooks.displayPrefsChanged();
            break;
        case KRTMenuId::UIScale80:
        case KRTMenuId::UIScale100:
        case KRTMenuId::UIScale120:
        case KRTMenuId::UIScale140:
        case KRTMenuId::UIScale200:
            if (hooks.setUIScale)
                hooks.setUIScale (kMenuScales[action - KRTMenuId::UIScale80]);
            break;
        case KRTMenuId::Language:
        {
            // The value is cast first and stored only when the supported-language table lists it,
            // so an unlisted number leaves the language unchanged.
            const auto language = (KRTLanguage::Language) value;
            if (std::find (QZ_LanguageSupport.begin(), QZ_LanguageSupport.end(), language) == QZ_LanguageSupport.end())
                break;
            prefs.language.set (language);
            if (hooks.languageChanged)
                hooks.languageChanged (language);
            break;
        }
        case KRTMenuId::Lock:
            if (info.sketch.isValid())
                for (const auto index : QZ_Sketches.at (info.sketch.get()).controlParameters)
                    toggleParameterLockState (index);
            else if (info.parameter.isValid())
                toggleParameterLockState (info.parameter.get());
            break;
        case KRTMenuId::DarkMode:
            // Only values from 0 up to the Auto enumerator are passed on; without the hook,
            // nothing happens.
            if (hooks.setDarkMode && value >= 0 && value <= (int) KRTUserPrefs::DarkMode::Auto)
                hooks.setDarkMode ((KRTUserPrefs::DarkMode) value);
            break;
        case KRTMenuId::Manual:
            opener.open (KRTProductLinks::manual());
            break;
        case KRTMenuId::GPUAcceleration:
            if (value == 0 || value == 1)
                prefs.setGPUAcceleration ((KRTUserPrefs::GPUAcceleration) value);
            break;
        default:
            break;
    }
}

void KRTMenuActions::reloadCurrentPreset()
{
    // Selecting the current preset by its own UUID makes the controller apply it again; without a
    // controller nothing happens.
    auto& controller = processor.presetController;
    if (controller == nullptr)
        return;
    try
    {
        controller->SetCurrentSelection (controller->GetCurrentPresetUUID().toStdString());
    }
    catch (const std::runtime_error&)
    {
        // The recorded preset is no longer listed: there is nothing to apply.
    }
}

// Pairs are formed position by position. When a row's source and target group lists, or a source
// group and its target group, differ in length, the extra entries are ignored.
void KRTMenuActions::forEachLockLink (const std::function<void (unsigned source, unsigned target)>& visit)
{
    for (const QZParameter& row : QZ_Parameters)
        for (std::size_t v = 0; v < row.lockSourceGroups.size() && v < row.lockTargetGroups.size(); ++v)
        {
            const auto& sources = row.lockSourceGroups[v];
            const auto& targets = row.lockTargetGroups[v];
            for (std::size_t j = 0; j < sources.size() && j < targets.size(); ++j)
                visit (sources[j], targets[j]);
        }
}

// Links are followed one step from index only. With links (5, 7) and (7, 9), toggling 5 from false
// sets 5 and 7 true but leaves 9 as it was.
std::array<bool, QZParameterCount> KRTMenuActions::toggledLocks (std::array<bool, QZParameterCount> flags, unsigned index)
{
    const bool state = ! flags.at (index);
    flags[index] = state;
    forEachLockLink ([&flags, index, state] (unsigned source, unsigned target) {
        if (source == index)
            flags.at (target) = state;
    });
    return flags;
}

// The order matters. The flags are written first, then, on an unlock, corrected against the
// state's read-back. Controls are set last from the read-back, so they show what the state
// reports.
void KRTMenuActions::toggleParameterLockState (unsigned index)
{
    if (index >= QZParameterCount)
        throw std::out_of_range ("parameter index");
    // The range check comes first, so an index that is out of range throws even when it could
    // never be locked.
    if (! KRTContextMenu::canBeLocked (index))
        return;
    auto& state = processor.pluginState;
    auto flags = toggledLocks (state.getParameterLockStates(), index);
    state.setParameterLockStates (flags);

    if (! flags[index])
    {
        // The stored flags are read back with every link's source locking its
        // target, so a partner left locked would lock again what was just
        // unlocked (unlocking Target Peak would leave Target LUFS locked
        // through Target RMS). Clear the sources of every flag that is to be
        // clear, until reading back agrees.
        std::array<bool, QZParameterCount> clear {};
        // clear marks every flag that must end up false: the toggled parameter and each direct
        // target of it.
        clear[index] = true;
        forEachLockLink ([&clear, index] (unsigned source, unsigned target) {
            if (source == index)
                clear[target] = true;
        });
        // Each pass clears the source of any link whose target should be clear but reads back
        // locked, writes the flags and reads again. A change always turns a true flag false, so
        // the loop ends after at most one changing pass per parameter and a final pass with no
        // change.
        for (bool changed = true; changed;)
        {
            changed = false;
            const auto read = state.getParameterLockStates();
            forEachLockLink ([&] (unsigned source, unsigned target) {
                // Example: unlocking 5 with a link (9, 5) and flag 9 set. The read-back shows 5
                // locked, so 9 is cleared and marked clear, which then reaches any link whose
                // target is 9.
                if (clear[target] && read[target] && flags[source])
                {
                    flags[source] = false;
                    clear[source] = true;
                    changed = true;
                }
            });
            state.setParameterLockStates (flags);
        }
    }

    // Every control is refreshed, not only the toggled one, because linked partners and cleared
    // sources may also have changed.
    const auto shown = state.getParameterLockStates();
    for (unsigned k = 0; k < QZParameterCount; ++k)
        if (auto* control = hooks.control ? hooks.control (k) : nullptr)
            control->setLocked (shown[k]);
}
