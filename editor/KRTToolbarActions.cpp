/*
 * Routes clicks from the toolbars and the sidebar strip to the processor's model and to the
 * window's Host. The attach methods connect each button's signals to one handler per click kind.
 * Each connection binds the button id, so a single switch dispatches every button. The attach
 * methods also push the model's current state into the bar. Toolbars are kept as weak pointers and
 * locked at each use, so a bar that is gone is simply skipped.
 */
#include "KRTToolbarActions.h"

namespace
{
juce::Point<int> origin (QZTaskButtonId id)
{
    const auto& r = QZ_TaskButtons.at (id).bounds;
    // Returns the table rectangle's top-left corner, truncated to whole units; it is passed on as
    // a submenu's target point.
    return { (int) r.getX(), (int) r.getY() };
}
} // namespace

KRTToolbarActions::KRTToolbarActions (KRTAudioProcessor& owner, Host& window)
    : processor (owner), host (window)
{
}

KRTToolbarActions::~KRTToolbarActions() = default;

void KRTToolbarActions::connectButtons (KRTToolbar& toolbar)
{
    using namespace std::placeholders;
    for (const auto& [id, button] : toolbar.buttons)
    {
        // Only clicked carries the value after the click; option and command clicks bind just the
        // id.
        button->clicked.connectWithArgs (&KRTToolbarActions::toolbarButtonClicked, this, id, _1);
        button->optionClicked.connectWithArgs (&KRTToolbarActions::toolbarOptionClicked, this, id);
        button->commandClicked.connectWithArgs (&KRTToolbarActions::toolbarCommandClicked, this, id);
    }
}

void KRTToolbarActions::attachMainToolbar (const std::shared_ptr<KRTMainToolbar>& toolbar)
{
    using namespace std::placeholders;
    mainToolbar = toolbar;
    connectButtons (*toolbar);

    auto& undo = processor.undoManager;
    undo.undoRedoChanged.connectWithArgs (&KRTMainToolbar::updateUndoRedoEnable, toolbar.get(), _1, _2);
    // Undo is available once position is past 0, and redo while action sets remain beyond it. For
    // example, position 2 of 3 enables both, while 3 of 3 enables only undo.
    toolbar->updateUndoRedoEnable (undo.position != 0, undo.actionSets.size() > undo.position);
    toolbar->setABState (processor.parameterManager.abState);

    // A processor without a preset controller leaves the name and the dirty mark untouched.
    if (const auto& presets = processor.presetController)
    {
        presets->presetNameChanged.connectWithArgs (&KRTMainToolbar::setPresetName, toolbar.get(), _1, _2);
        presets->dirtyChanged.connectWithArgs (&KRTMainToolbar::setPresetDirty, toolbar.get(), _1);
        toolbar->setPresetDirty (presets->isDirty);
        toolbar->setPresetName (presets->GetPresetNameForUUID (presets->GetCurrentPresetUUID()).get(), false);
    }
}

void KRTToolbarActions::attachBanner (const std::shared_ptr<KRTBannerToolbar>& banner)
{
    banners.push_back (banner);
    connectButtons (*banner);
    const int percent = host.getInterfaceSizePercent();
    // At 100 % both zoom buttons are enabled; at 200 % only shrinking is, and at 80 % only
    // enlarging is.
    banner->updateZoomEnable (percent < 200, percent > 80);
}

void KRTToolbarActions::attachTaskButtons (KRTTaskButtons& strip)
{
    using namespace std::placeholders;
    for (const auto& [id, button] : strip.buttons)
        button->clicked.connectWithArgs (&KRTToolbarActions::taskButtonClicked, this, id, _1);
}

void KRTToolbarActions::interfaceSizeChanged (int percent)
{
    for (const auto& weak : banners)
        if (const auto banner = weak.lock())
            banner->updateZoomEnable (percent < 200, percent > 80);
}

std::optional<int> KRTToolbarActions::enlargedSize (int p)
{
    // Steps are 20 below 140 and 60 above it: 100 gives 120, 140 gives 200, 180 gives 240, and
    // anything above 199 gives nothing.
    if (p > 139)
        return p > 199 ? std::nullopt : std::optional<int> (p + 60);
    return p + 20;
}

std::optional<int> KRTToolbarActions::shrunkSize (int p)
{
    // Mirrors enlargedSize: 200 gives 140, 141 gives 81, 140 gives 120, 81 gives 61, and anything
    // below 81 gives nothing.
    if (p < 141)
        return p < 81 ? std::nullopt : std::optional<int> (p - 20);
    return p - 60;
}

void KRTToolbarActions::toolbarButtonClicked (QZTaskButtonId id, int value)
{
    switch (id)
    {
        case QZTaskUndo: processor.undoManager.undo(); break;
        case QZTaskRedo: processor.undoManager.redo(); break;
        case QZTaskPreviousPreset: stepPreset (false); break;
        case QZTaskNextPreset: stepPreset (true); break;
        // The presets button cycles, so value 1 after the click opens the view and 0 closes it.
        case QZTaskPresetName: host.presetViewRequested (value == 1); break;
        case QZTaskA:
        case QZTaskB: toggleAB (KRTParameterManager::Switch); break;
        case QZTaskABCopy: toggleAB (KRTParameterManager::CopyToBoth); break;
        case QZTaskPreferences:
        case QZTaskDiagnostics:
        case QZTaskLanguage: host.subMenuRequested (id, origin (id)); break;
        case QZTaskManual: host.manualRequested(); break;
        case QZTaskSettingsURL: host.settingsURLRequested (false); break;
        case QZTaskEnlarge:
        case QZTaskShrink:
        {
            const int now = host.getInterfaceSizePercent();
            // No next size means the limit is reached, and the click changes nothing.
            if (const auto next = id == QZTaskEnlarge ? enlargedSize (now) : shrunkSize (now))
                host.setUIScale ((float) *next);
            break;
        }
        default: break;
    }
}

void KRTToolbarActions::toolbarOptionClicked (QZTaskButtonId id)
{
    if (id == QZTaskPresetName)
        host.presetReloadRequested();
}

void KRTToolbarActions::toolbarCommandClicked (QZTaskButtonId id)
{
    if (id == QZTaskSettingsURL)
        host.settingsURLRequested (true);
}

void KRTToolbarActions::taskButtonClicked (QZTaskButtonId id, int value)
{
    switch (id)
    {
        case QZTaskAdvancedPane: host.setAdvancedPaneOpen (value != 0, false); break;
        case QZTaskPluginMenu:
        {
            const auto& r = QZ_TaskButtons.at (id).bounds;
            // The menu opens at the button's bottom-left corner: a rectangle at (10, 20) with
            // height 30 gives (10, 50).
            host.contextMenuRequested ({ (int) r.getX(), (int) r.getY() + (int) r.getHeight() });
            break;
        }
        case QZTaskProductPage: host.settingsURLRequested (false); break;
        default: break;
    }
}

void KRTToolbarActions::handleABAction (KRTControl::ABAction action)
{
    // Action 0 acts like a click on A, and 1 like the copy button; those cases ignore the value
    // passed.
    if ((std::int32_t) action == 0)
        toolbarButtonClicked (QZTaskA, 0);
    else if ((std::int32_t) action == 1)
        toolbarButtonClicked (QZTaskABCopy, 0);
}

void KRTToolbarActions::stepPreset (bool forward)
{
    // Without a listed, selected preset there is nothing to step from; the
    // controller would throw, and a click must never end the host.
    const auto& presets = processor.presetController;
    if (presets == nullptr || presets->presets.empty() || ! presets->currentSelection.isValid())
        return;
    if (forward)
    {
        presets->SelectNextPreset (true);
        return;
    }
    const unsigned i = presets->currentSelection.get();
    const unsigned count = (unsigned) presets->presets.size();
    // Stepping backward wraps: with 5 presets, index 0 selects 4 and index 3 selects 2.
    presets->SetCurrentSelection ((i > 0 ? i : count) - 1, KRTPresetController::Broadcast, true);
}

void KRTToolbarActions::toggleAB (KRTParameterManager::ToggleABMode mode)
{
    const juce::String uuid = processor.presetController != nullptr ? processor.presetController->GetCurrentPresetUUID()
                                                                     : juce::String();
    const auto state = processor.parameterManager.ToggleABState (uuid, mode);
    // The new state is shown only while the main toolbar still exists.
    if (const auto toolbar = mainToolbar.lock())
        toolbar->setABState (state);
}
