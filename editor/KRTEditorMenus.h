#pragma once

#include "KRTDiagnostic.h"
#include "KRTLanguage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KRTAudioProcessorEditor;

/**
 * The window's settings and diagnostics menus, built from the window's
 * state: the preferences menu, the language menu, the diagnostics menu and
 * the full report it copies. What they hold is decided in KRTSettingsMenus
 * and KRTDiagnostic; these functions only read the window and its
 * processor. Message thread; every call builds anew.
 */
namespace KRTEditorMenus
{
/** Gives the preset URL of the window's current parameter values. Called
    only while the window exists. */
using PresetURL = std::function<juce::String (KRTAudioProcessorEditor&)>;

/** The diagnostics map of `editor` (menu form, or the full form that also
    describes the host and the machine). `presetURL` may be empty: the
    settings line then stays empty. Runs the preference-store self-test. */
KRTDiagnostic::Info getDiagnosticInfo (KRTAudioProcessorEditor& editor, bool menuForm, const PresetURL& presetURL = {});

/** Puts the full report on the clipboard; nothing when the system has no
    display to own a clipboard. Reports no failure. */
void copyDiagnosticInfoToClipboard (KRTAudioProcessorEditor& editor, const PresetURL& presetURL = {});

/** The diagnostics menu of `editor`: its row copies the full report while
    the window exists and does nothing once it was closed, since the menu
    may stay open longer. Switches the CPU meter on. */
juce::PopupMenu buildDiagSubMenu (KRTAudioProcessorEditor& editor, const PresetURL& presetURL = {});

/** The preferences menu of `editor`'s preferences, window size and GPU
    setting in effect. */
juce::PopupMenu buildPrefSubMenu (KRTAudioProcessorEditor& editor);

/** The language menu with `current` ticked. */
juce::PopupMenu buildLangSubMenu (KRTLanguage::Language current);
} // namespace KRTEditorMenus
