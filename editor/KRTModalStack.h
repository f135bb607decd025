#pragma once

#include "KRTModalViewer.h"
#include "KRTSignals.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class KRTPresetModal;

/**
 * The editor's modal surfaces: at most one at a time, either the preset
 * list over the main area or a preset dialog in the modal viewer over the
 * whole window, with a stack of the states left behind so that closing
 * returns to the list, or closes several dialog levels at once.
 *
 * A dialog that is left for another one stays on the stack as it is, so
 * that going back shows it with what the user typed. A request for a dialog
 * that cannot be built changes nothing.
 *
 * Message thread. `currentModalState` is atomic for readers elsewhere.
 */
class KRTModalStack : public KRTSignals::Trackable
{
public:
    using ModalSettings = KRTModalViewer::ModalSettings;

    /** The surfaces. */
    enum KRTModalState : int
    {
        None = 0,         ///< nothing shown
        Presets = 1,      ///< the preset view over the main area
        PresetBrowser = Presets,
        PresetDialog = 2, ///< a preset dialog in the modal viewer
    };

    /** What the editor provides: its preset view, toolbar, controls and
        dialogs. Every function must be set. */
    struct Surfaces
    {
        /** Shows or hides the preset view. */
        std::function<void (bool)> showPresetView;
        /** Puts the toolbar's Presets button back to 0 without animation. */
        std::function<void()> releasePresetsButton;
        /** Marks parameter control `index` (0 to 39) covered or uncovered. */
        std::function<void (unsigned index, bool covered)> setControlCovered;
        /** Builds the dialog for a request from the current values; empty
            (or throwing) when the request names no dialog that can be built. */
        std::function<std::shared_ptr<KRTPresetModal> (const ModalSettings&)> makeDialog;
        /** Whether the advanced pane is open (the viewer is then 870 wide). */
        std::function<bool()> advancedPaneOpen;
    };

    /** A stack over `viewer`, whose close request it connects to closeModal. */
    KRTModalStack (KRTModalViewer& viewer, Surfaces surfaces);
    ~KRTModalStack() override;

    /** The only transition: nothing when `state` and `settings` are the
        current ones; otherwise builds the new surface, pushes the state left
        when `push`, and makes the new pair current. */
    void changeModalState (KRTModalState state, bool push, const ModalSettings& settings);
    /** changeModalState (state, true, settings). */
    void openModal (KRTModalState state, ModalSettings settings);
    /** Back to the pair on top of the stack, or to None with an empty stack. */
    void closeModal();
    /** closeModal `count` times. */
    void closeMultipleModals (unsigned count);
    /** Hides and empties the viewer and uncovers every control. */
    void hideModal();
    /** Shows `content` in the viewer with `settings` over the whole window
        and covers every control. The float has no effect. */
    void showModalViewer (std::shared_ptr<KRTComponent> content, float, const ModalSettings& settings);

    /** One state left behind. */
    struct Entry
    {
        KRTModalState state = None;
        ModalSettings settings;
        /** The dialog that was shown, kept to be shown again. */
        std::shared_ptr<KRTPresetModal> dialog;
    };

    std::atomic<int> currentModalState { None };
    ModalSettings currentModalSettings;
    std::deque<Entry> modalStack;

    /** Base height of the viewer; its width is 600, or 870 with the pane open. */
    static constexpr int viewerHeight = 372;

private:
    void enter (KRTModalState state, const ModalSettings& settings, std::shared_ptr<KRTPresetModal> kept, bool push);
    void coverAll (bool covered);

    KRTModalViewer& viewer;
    Surfaces surfaces;
    /** The dialog now shown, if any. */
    std::shared_ptr<KRTPresetModal> currentDialog;
};
