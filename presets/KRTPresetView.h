#pragma once

#include "KRTMetaComponentWithBackground.h"
#include "KRTModalSettings.h"
#include "KRTPopupMenu.h"
#include "KRTPresetComponent.h"
#include "KRTPresetToolbar.h"
#include "KRTSignals.h"
#include "KRTTextButton.h"
#include "KRTViewport.h"
#include "TLMChecked.h"

#include <array>
#include <memory>
#include <string>

class KRTPresetController;

/**
 * The preset browser panel, laid over the main area of the window: a title
 * band with three glyph buttons (save, menu, close), the scrolling list of
 * sections and presets, the browser's keys and its right-click menu. It
 * selects and sets the default through the controller and asks the editor,
 * through its signals, for the preset dialogs and for closing.
 *
 * The editor makes one, connects the three signals and keeps it hidden;
 * `setVisible (true)` opens it (and reads the preset files again), so the
 * editor's browser state, and every button that opens the browser, needs
 * only to show it. Message thread; painters on the render thread.
 */
class KRTPresetView : public KRTMetaComponentWithBackground, public KRTSignals::Trackable, public juce::AsyncUpdater
{
public:
    /** One glyph button of the title band. */
    struct ToolbarButton
    {
        enum Alignment
        {
            Left = 0,
            Right = 1,
        };
        ToolbarButton (juce::AttributedString text, Alignment alignment, float size);

        Alignment alignment;
        std::shared_ptr<KRTTextButton> button;
        juce::AttributedString text;
        float size;
    };

    /** Fills the panel with the panel colour. */
    class Painter : public PainterBase
    {
    public:
        explicit Painter (KRTSkiaScaffold* scaffold);
        void skPaint (SkCanvas* canvas) override;
    };

    explicit KRTPresetView (std::shared_ptr<KRTPresetController> controller);
    ~KRTPresetView() override;

    /** Stops presses from reaching anything beneath the panel. */
    void mouseDown (const juce::MouseEvent&) override {}
    /** Showing resets the buttons and reads the preset files again. */
    void setVisible (bool visible) override;
    void lookAndFeelChanged() override;
    /** Escape, "n", "f", and for a user preset "e", "u", Delete, Backspace. */
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    bool update (bool force) override;
    void handleAsyncUpdate() override;

    /** Rebuilds the list now, or (with `async`) on a later message-loop turn. */
    void createPresetComponent (bool async);
    /** Scrolls the list so that the row of preset `index` is in view. */
    void scrollSelectionIntoView (unsigned index);
    void updateToolbarButtons();
    /** Ends every button animation and hover look. */
    void resetButtons();

    /** Asks for the save dialog. */
    void savePreset();
    /** Opens the preset menu for the selection under the menu button. */
    void handleGearClick();
    void closePresetView();
    /** Makes the first preset with `uuid` the default. */
    void setFavoritePreset (std::string uuid);
    /** Opens the preset menu for `uuid` at the mouse, or without one for the
        selection under the menu button. */
    void handlePresetRightClick (TLMChecked<std::string> uuid);
    /** The menu's result; nothing when `view` is gone. */
    static void presetViewPopupMenuFinishedCallback (int result, KRTPresetView* view, std::string uuid);

    /** The preset menu of preset `index` (out of range: a user preset with
        an empty name): header, "Make Default", and for a user preset
        "Edit", "Update", "Delete" (results 1 to 4). */
    KRTPopupMenu buildPresetMenu (std::uint32_t index) const;
    /** Shows a failed direct edit of the user file in the title band. */
    void showError (juce::String message);

    KRTSignals::Signal<void()> closeViewSignal;
    KRTSignals::Signal<void (KRTModalSettings)> modalRequestSignal;
    KRTSignals::Signal<void (bool)> popupShowingSignal;

    KRTViewport viewport;
    std::shared_ptr<KRTPresetToolbar> toolbar;
    std::array<ToolbarButton, 3> toolbarButtons;
    std::shared_ptr<KRTPresetComponent> presetComponent;
    std::shared_ptr<KRTPresetController> controller;
    std::shared_ptr<Painter> painter;

private:
    bool selectedIsUserPreset() const;
    void requestDialog (int type, const juce::String& uuid);
};
