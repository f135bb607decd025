/*
 * Gathers the editor's and its processor's state into a `KRTDiagnostic::Sources` record and builds
 * the diagnostics, preferences and language submenus from it and from the preferences.
 * `getDiagnosticInfo` is the common start. The diagnostics menu uses its menu form. The copied
 * report uses the full form, which adds the host name. The menu's copy row holds only a safe
 * pointer to the editor, so a click after the window has closed does nothing.
 */
#include "KRTEditorMenus.h"

#include "KRTAudioProcessorEditor.h"
#include "KRTClipboard.h"
#include "KRTHelpers.h"
#include "KRTSettingsMenus.h"

namespace KRTEditorMenus
{
namespace
{
KRTAudioProcessor& processorOf (KRTAudioProcessorEditor& editor)
{
    // Treats the editor's processor as a `KRTAudioProcessor`; the functions below read its wrapper
    // type, preset controller and CPU usage through it.
    return *static_cast<KRTAudioProcessor*> (editor.getAudioProcessor());
}
} // namespace

KRTDiagnostic::Info getDiagnosticInfo (KRTAudioProcessorEditor& editor, bool menuForm, const PresetURL& presetURL)
{
    auto& processor = processorOf (editor);
    KRTDiagnostic::Sources sources;
    sources.wrapperType = processor.wrapperType;
    // Audio settings are passed only when the editor has them; otherwise the pointer stays null.
    sources.audioSettings = editor.hasAudioSettings() ? &editor.getAudioSettings() : nullptr;
    sources.scale = KRTHelpers::getScaleForComponent (&editor);
    if (processor.presetController != nullptr)
        std::tie (sources.factoryPresets, sources.userPresets) = KRTDiagnostic::presetCounts (*processor.presetController);
    sources.prefs = &editor.getPrefs();
    if (presetURL)
        sources.presetURL = [&] { return presetURL (editor); };
    if (! menuForm)
        sources.host = KRTDiagnostic::hostName();
    return KRTDiagnostic::gatherInfo (sources, menuForm);
}

void copyDiagnosticInfoToClipboard (KRTAudioProcessorEditor& editor, const PresetURL& presetURL)
{
    const auto text = KRTDiagnostic::getReportText (getDiagnosticInfo (editor, false, presetURL), processorOf (editor).cpuUsage);
    KRTClipboard::copyText (text);
}

juce::PopupMenu buildDiagSubMenu (KRTAudioProcessorEditor& editor, const PresetURL& presetURL)
{
    // The row's action runs later, when the row is clicked, so it holds a safe pointer and its own
    // copy of `presetURL` rather than references.
    auto copy = [safe = juce::Component::SafePointer<KRTAudioProcessorEditor> (&editor), presetURL] {
        // A mouse click of the framework's menu: nothing may escape, and the
        // copy reports no failure.
        try
        {
            if (auto* window = safe.getComponent())
                copyDiagnosticInfoToClipboard (*window, presetURL);
        }
        catch (...)
        {
        }
    };
    // The menu is built from the menu form without `presetURL`; only the copied report carries the
    // preset URL.
    return KRTDiagnostic::getPopupMenu (getDiagnosticInfo (editor, true), processorOf (editor).cpuUsage,
                                        editor.getLookAndFeel(), std::move (copy));
}

juce::PopupMenu buildPrefSubMenu (KRTAudioProcessorEditor& editor)
{
    juce::PopupMenu menu;
    auto& prefs = editor.getPrefs();
    KRTSettingsMenus::fillPreferencesMenu (menu, prefs, prefs.uiScale.value, editor.getGPUAccelerationInEffect(),
                                           KRTSettingsMenus::darkAppearanceAvailable());
    return menu;
}

juce::PopupMenu buildLangSubMenu (KRTLanguage::Language current)
{
    juce::PopupMenu menu;
    KRTSettingsMenus::fillLanguageMenu (menu, current);
    return menu;
}
} // namespace KRTEditorMenus
