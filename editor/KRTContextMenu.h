#pragma once

#include "QZDSPParameter.h"
#include "TLMChecked.h"
#include "standin/KRTPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class KRTAudioProcessor;
class KRTComponent;
class KRTControl;

/**
 * The editor's context menu: what a right click targets (a parameter
 * control, or the display element a sketch control belongs to) and the menu
 * itself: the target's section (manual, reset, lock), then the plug-in
 * settings, the presets, the general submenus and the manual link. Every item
 * id is a KRTMenuId with value 0.
 *
 * The clipboard is not read to build the menu (a slow selection owner would
 * stall the host's window on every right click): "Paste From Clipboard" is
 * always offered and the pasted text is checked when it is chosen.
 *
 * Message thread.
 */
class KRTContextMenu
{
public:
    /** What a click targets: a point in the coordinates of `component`
        (null when a button opens the menu). */
    struct ContextMenuData
    {
        juce::Point<int> position;
        juce::Component* component = nullptr;
    };

    /** What the result handler acts on. */
    struct PopupInfo
    {
        /** The clicked component when it is a toolkit component. */
        KRTComponent* component = nullptr;
        /** The target parameter; absent without a target section. */
        TLMChecked<unsigned int> parameter;
        /** The sketch id of a targeted display element. */
        TLMChecked<int> sketch;
    };

    /** The target section of a menu. */
    struct Target
    {
        PopupInfo info;
        juce::String header;
        /** The target came from a sketch control's own active area: no lock item. */
        bool fromSketchHit = false;
    };

    /** Everything else the menu shows. */
    struct State
    {
        bool resetEnabled = true;      ///< the target's control and its parents are enabled
        bool locked = false;           ///< the target parameter's lock flag
        juce::String quotedPresetName; ///< the last recorded preset's name in curly quotes
        bool presetDirty = false;
        bool factorySelection = false; ///< the current selection is a factory preset
        juce::String languageTitle;    ///< the language submenu's title
    };

    /** The general submenus, filled by the settings and diagnostics code. */
    struct SubMenus
    {
        std::function<void (KRTPopupMenu&)> language;
        std::function<void (KRTPopupMenu&)> preferences;
        std::function<void (KRTPopupMenu&)> diagnostics;
    };

    /** Searches `controls` (index = parameter; null entries are skipped) for
        the target of `data`, then the head-up display. Without a component
        there is no target: `info.parameter` is then absent. */
    static Target findTarget (const ContextMenuData& data, const std::array<KRTControl*, QZParameterCount>& controls);

    /** Reads the lock flag, the target control's enablement and the preset
        section's texts. */
    static State gather (const Target& target, const KRTAudioProcessor& processor,
                         const std::array<KRTControl*, QZParameterCount>& controls, const juce::String& languageTitle);

    /** The menu for `target` and `state`. */
    static KRTPopupMenu build (const Target& target, const State& state, const SubMenus& subMenus);

    /** A parameter's lock can be set: not Master On/Off, and not a selector
        whose value decides which other parameters show. */
    static bool canBeLocked (unsigned index);
};
