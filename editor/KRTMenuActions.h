#pragma once

#include "KRTContextMenu.h"
#include "KRTLanguage.h"
#include "KRTLinkOpener.h"
#include "KRTModalStack.h"
#include "KRTUserPrefs.h"

#include <array>
#include <functional>

class KRTAudioProcessor;
class KRTControl;

/**
 * What the items of the editor's menus do, once the result handler has
 * decoded an item id into an action and a value (KRTMenuId): the preset
 * URL on the clipboard and back, resets, presets, the manual, locks and the
 * preferences. Effects on the rest of the window go through `Hooks`, so the
 * actions can run against a processor alone.
 *
 * Message thread.
 */
class KRTMenuActions
{
public:
    /** The window around the actions. Unset functions are skipped. */
    struct Hooks
    {
        /** Parameter control `index`, or null when there is none. */
        std::function<KRTControl* (unsigned index)> control;
        /** Opens a modal surface, pushing the current one. */
        std::function<void (KRTModalStack::KRTModalState, const KRTModalViewer::ModalSettings&)> openModal;
        /** Puts text on the system clipboard. */
        std::function<void (const juce::String&)> copyText;
        /** Reads the system clipboard's text. */
        std::function<juce::String()> clipboardText;
        /** The window size in percent. */
        std::function<void (float)> setUIScale;
        /** Applies a dark-mode preference. */
        std::function<void (KRTUserPrefs::DarkMode)> setDarkMode;
        /** The interface language changed (already stored). */
        std::function<void (KRTLanguage::Language)> languageChanged;
        /** The metering switch changed (already stored): hand it to the render thread. */
        std::function<void (bool)> meteringChanged;
        /** The key-entry preference changed (already stored): the editor's own focus. */
        std::function<void (KRTUserPrefs::DoubleClickKeyEntry)> keyEntryChanged;
        /** The tooltip preference changed (already stored): buttons and cells. */
        std::function<void (bool)> tooltipsChanged;
        /** Hover markers changed: refresh the controls' display preferences. */
        std::function<void()> displayPrefsChanged;
    };

    KRTMenuActions (KRTAudioProcessor& processor, KRTUserPrefs& prefs, const KRTLinkOpener& opener, Hooks hooks);

    /** Performs action `action` (a KRTMenuId::Action) with `value` for the
        menu's target `info`; nothing for an action the menus do not have. */
    void perform (int action, int value, const KRTContextMenu::PopupInfo& info);

    /** Applies the current preset again: locked parameters keep their values. */
    void reloadCurrentPreset();

    /** Flips parameter `index`'s lock flag and gives its linked partner the
        same new state; nothing for a parameter that cannot be locked. An
        unlock also clears the flags that would lock the two again when the
        flags are read back (see KRTPluginState::getParameterLockStates).
        Throws std::out_of_range for an index of 40 or more. */
    void toggleParameterLockState (unsigned index);

    /** The lock flags after toggling `index` in `flags`: the flag flips, and
        the partner that a selector row's lock groups pair with it (entry j of
        a source group with entry j of its target group) takes the same state. */
    static std::array<bool, QZParameterCount> toggledLocks (std::array<bool, QZParameterCount> flags, unsigned index);

    /** Visits every lock link (source, target): entry j of a selector row's
        source group with entry j of its target group. */
    static void forEachLockLink (const std::function<void (unsigned source, unsigned target)>& visit);

    /** The preset URL of the current values. */
    juce::String currentURL() const;

private:
    void setToDefault (unsigned index);
    void forEachControl (const std::function<void (KRTControl&)>& apply);
    void openManual (const KRTContextMenu::PopupInfo& info);

    KRTAudioProcessor& processor;
    KRTUserPrefs& prefs;
    const KRTLinkOpener& opener;
    Hooks hooks;
};
