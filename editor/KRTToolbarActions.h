#pragma once

#include "KRTAudioProcessor.h"
#include "KRTBannerToolbar.h"
#include "KRTControl.h"
#include "KRTMainToolbar.h"
#include "KRTSignals.h"
#include "KRTTaskButtons.h"
#include "QZProductTables.h"

#include <memory>
#include <optional>
#include <vector>

/**
 * What the toolbar and task buttons do, and the wiring between them and the
 * model: undo and redo go to the processor's undo manager, preset stepping
 * to its preset controller, A/B to its parameter manager; the interface
 * size and the advanced pane go to the window through `Host`. Menus, modal
 * views, web links and the clipboard are the window's own: they reach it
 * through `Host`'s request hooks, which do nothing unless overridden.
 *
 * The window owns one of these next to its toolbars and attaches them once;
 * the bars are held weakly, so either may go first. Message thread only.
 */
class KRTToolbarActions : public KRTSignals::Trackable
{
public:
    /** The window as the buttons need it. Message thread. */
    struct Host
    {
        virtual ~Host() = default;

        /** The interface size in whole percent (the UIScale preference). */
        virtual int getInterfaceSizePercent() const = 0;
        /** Stores a new interface size and resizes the window. */
        virtual void setUIScale (float percent) = 0;
        /** Opens or closes the advanced pane. */
        virtual void setAdvancedPaneOpen (bool open, bool force) = 0;

        /** Presets button: open (true) or close (false) the preset view. */
        virtual void presetViewRequested (bool open) { juce::ignoreUnused (open); }
        /** Option-click on the presets button: apply the selected preset again. */
        virtual void presetReloadRequested() {}
        /** Preferences, diagnostics or language button (`id`): show its menu
            with its target point at `at` (base window units). */
        virtual void subMenuRequested (QZTaskButtonId id, juce::Point<int> at) { juce::ignoreUnused (id, at); }
        /** Plug-in options task button: the editor's context menu at `at`. */
        virtual void contextMenuRequested (juce::Point<int> at) { juce::ignoreUnused (at); }
        /** Manual button: open the manual in the web browser. */
        virtual void manualRequested() {}
        /** Settings-URL button or current-settings task button: the preset URL
            of the current values, opened in the web browser, or, with
            `toClipboard` (command-click), copied and not opened. */
        virtual void settingsURLRequested (bool toClipboard) { juce::ignoreUnused (toClipboard); }
    };

    /** Acts on `processor`'s model and on `host`; both outlive this object. */
    KRTToolbarActions (KRTAudioProcessor& processor, Host& host);
    ~KRTToolbarActions() override;

    /** Connects the preset bar's buttons here and the model to the bar: the
        undo availability, the preset name and modified mark. Shows the
        current A/B state, undo availability and the current preset's name
        (no pulse). */
    void attachMainToolbar (const std::shared_ptr<KRTMainToolbar>& toolbar);
    /** Connects a banner's buttons here and enables its zoom buttons for the
        current interface size. */
    void attachBanner (const std::shared_ptr<KRTBannerToolbar>& banner);
    /** Connects the task buttons here. */
    void attachTaskButtons (KRTTaskButtons& strip);

    /** Enables enlarging below 200 % and shrinking from 81 % on every
        attached banner; the window calls it whenever it sets the size. */
    void interfaceSizeChanged (int percent);

    /** A plain click on toolbar button `id`; `value` is its value after the click. */
    void toolbarButtonClicked (QZTaskButtonId id, int value);
    /** An option-click (Alt) on toolbar button `id`. */
    void toolbarOptionClicked (QZTaskButtonId id);
    /** A command-click (Ctrl) on toolbar button `id`. */
    void toolbarCommandClicked (QZTaskButtonId id);
    /** A click on task button `id`; `value` is its value after the click. */
    void taskButtonClicked (QZTaskButtonId id, int value);
    /** A control's A/B request: 0 toggles like the A and B buttons, 1 copies
        like the copy button; other values do nothing. */
    void handleABAction (KRTControl::ABAction action);

    /** The interface size after enlarging from `percent`, or nothing at the top. */
    static std::optional<int> enlargedSize (int percent);
    /** The interface size after shrinking from `percent`, or nothing at the bottom. */
    static std::optional<int> shrunkSize (int percent);

private:
    void connectButtons (KRTToolbar& toolbar);
    void stepPreset (bool forward);
    void toggleAB (KRTParameterManager::ToggleABMode mode);

    KRTAudioProcessor& processor;
    Host& host;
    std::weak_ptr<KRTMainToolbar> mainToolbar;
    std::vector<std::weak_ptr<KRTBannerToolbar>> banners;
};
