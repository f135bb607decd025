// The editor's modal surfaces, menus, menu actions and the preset URL. The
// logic lives in KRTModalStack, KRTContextMenu, KRTMenuActions and
// KRTPresetURL; this file joins them to the window.

#include "KRTAudioProcessorEditor.h"
#include "KRTEditorMenus.h"

#include "KRTBoundary.h"
#include "KRTControl.h"
#include "KRTMenuId.h"
#include "KRTPresetModal.h"
#include "KRTPresetURL.h"
#include "KRTPresetView.h"
#include "KRTProductLinks.h"

namespace
{
constexpr int kMenuItemHeight = 22;
// The preset browser covers the main area's display, in content coordinates.
constexpr int kPresetViewWidth = 538;
constexpr int kPresetViewHeight = 320;

void collectControls (juce::Component& parent, std::array<KRTControl*, QZParameterCount>& out)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* control = dynamic_cast<KRTControl*> (child); control != nullptr && control->getIndex() < QZParameterCount)
            out[control->getIndex()] = control;
        collectControls (*child, out);
    }
}
} // namespace

void KRTAudioProcessorEditor::addModalViewer()
{
    // Above everything else in the content container, hidden until a dialog
    // shows; among the container's widgets so that the timer updates it. The
    // editor owns it: the container's entry does not.
    contentContainer.addKRTComponent (std::shared_ptr<KRTComponent> (std::shared_ptr<KRTComponent>(), &modalViewer), false);
}

std::array<KRTControl*, QZParameterCount> KRTAudioProcessorEditor::parameterControls()
{
    std::array<KRTControl*, QZParameterCount> controls {};
    collectControls (contentContainer, controls);
    return controls;
}

// ---------------------------------------------------------------------------
// The modal stack.

KRTModalStack::Surfaces KRTAudioProcessorEditor::modalSurfaces()
{
    return { [this] (bool show) { showPresetView (show); },
             [this] { releaseToolbarButton (QZTaskPresetName); },
             [this] (unsigned index, bool covered) {
                 if (auto* control = parameterControls()[index])
                     control->setCoveredByModal (covered);
             },
             [this] (const KRTModalViewer::ModalSettings& settings) { return makePresetDialog (settings); },
             [this] { return advancedPaneOpen; } };
}

std::shared_ptr<KRTPresetModal> KRTAudioProcessorEditor::makePresetDialog (const KRTModalViewer::ModalSettings& settings)
{
    const auto values = processor.getParameterValues();
    try
    {
        return KRTPresetModal::makeModal (processor.presetController, values, buildStateRepresentationURLStringFromValues (values),
                                          settings);
    }
    catch (const std::runtime_error&)
    {
        // A request without a kind, or for a preset the list no longer has
        // (deleted by another instance): nothing to show.
        return nullptr;
    }
}

void KRTAudioProcessorEditor::changeModalState (KRTModalState state, bool push, const KRTModalViewer::ModalSettings& settings)
{
    modalStack.changeModalState (state, push, settings);
}

void KRTAudioProcessorEditor::openModal (KRTModalState state, const KRTModalViewer::ModalSettings& settings)
{
    modalStack.openModal (state, settings);
}

void KRTAudioProcessorEditor::closeModal() { modalStack.closeModal(); }

void KRTAudioProcessorEditor::closeMultipleModals (unsigned int count) { modalStack.closeMultipleModals (count); }

// ---------------------------------------------------------------------------
// The preset browser: one panel over the main area, hidden until the modal
// stack's browser state shows it.

void KRTAudioProcessorEditor::addPresetView()
{
    presetView = std::make_shared<KRTPresetView> (processor.presetController);
    presetView->setBounds (0, 0, kPresetViewWidth, kPresetViewHeight);
    // The dialogs it asks for stack above it; closing it goes back to
    // whatever was open before.
    presetView->modalRequestSignal.connectWithArgs (&KRTModalStack::openModal, &modalStack, KRTModalStack::PresetDialog,
                                                    std::placeholders::_1);
    presetView->closeViewSignal.connectWithArgs (&KRTModalStack::closeModal, &modalStack);
    presetView->popupShowingSignal.connectWithArgs (&KRTAudioProcessorEditor::setPopupShowing, this, std::placeholders::_1);
    contentContainer.addKRTComponent (presetView, false);
}

void KRTAudioProcessorEditor::showPresetView (bool show)
{
    if (presetView == nullptr || presetView->isVisible() == show)
        return;
    presetView->setVisible (show);
    if (show && presetView->isShowing())
        presetView->grabKeyboardFocus();
}

void KRTAudioProcessorEditor::presetViewRequested (bool open)
{
    // Through the stack, so that every way of closing releases the button.
    if (open)
        openModal (KRTModalStack::PresetBrowser, {});
    else if (getModalState() == KRTModalStack::PresetBrowser)
        closeModal();
}

// ---------------------------------------------------------------------------
// Slots for the parts other code builds: the toolbars and the settings and
// diagnostics submenus.

void KRTAudioProcessorEditor::releaseToolbarButton (QZTaskButtonId id)
{
    for (const auto* bar : { (const KRTToolbar*) mainBanner.get(), (const KRTToolbar*) advancedBanner.get(),
                             (const KRTToolbar*) mainToolbar.get() })
        if (bar != nullptr)
            if (auto* button = bar->getButton (id))
                button->setValue (0, false);
}

void KRTAudioProcessorEditor::buildLangSubMenu (KRTPopupMenu& menu)
{
    static_cast<juce::PopupMenu&> (menu) = KRTEditorMenus::buildLangSubMenu (prefs.language.value);
}

void KRTAudioProcessorEditor::buildPrefSubMenu (KRTPopupMenu& menu)
{
    static_cast<juce::PopupMenu&> (menu) = KRTEditorMenus::buildPrefSubMenu (*this);
}

void KRTAudioProcessorEditor::buildDiagSubMenu (KRTPopupMenu& menu)
{
    static_cast<juce::PopupMenu&> (menu) = KRTEditorMenus::buildDiagSubMenu (
        *this, [] (KRTAudioProcessorEditor& editor) { return editor.getMenuActions().currentURL(); });
}

// ---------------------------------------------------------------------------
// The preset URL.

juce::String KRTAudioProcessorEditor::buildStateRepresentationURLStringFromValues (const std::array<float, QZParameterCount>& values)
{
    return KRTPresetURL::build (values);
}

void KRTAudioProcessorEditor::applyStateRepresentationURLString (const juce::String& text)
{
    KRTPresetURL::apply (processor, text);
}

// ---------------------------------------------------------------------------
// Menus.

KRTMenuActions::Hooks KRTAudioProcessorEditor::menuHooks()
{
    KRTMenuActions::Hooks hooks;
    hooks.control = [this] (unsigned index) { return parameterControls().at (index); };
    hooks.openModal = [this] (KRTModalState state, const KRTModalViewer::ModalSettings& settings) {
        changeModalState (state, true, settings);
    };
    hooks.copyText = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };
    hooks.clipboardText = [] {
        // Only the start of a huge clipboard can be a preset URL.
        return juce::SystemClipboard::getTextFromClipboard().substring (0, KRTProductLinks::maxLength + 1);
    };
    hooks.setUIScale = [this] (float percent) { setUIScale (percent); };
    hooks.setDarkMode = [this] (KRTUserPrefs::DarkMode mode) { setDarkMode (mode); };
    hooks.languageChanged = [this] (KRTLanguage::Language language) {
        // Everything that draws text relabels: the display's sketches on the
        // render thread, the layouts, the head-up display and every control.
        sketchHost.setLanguage (language);
        mainLayout.setDisplay (language, resolvedDarkMode());
        advancedLayout.setDisplay (language, resolvedDarkMode());
        if (hud != nullptr)
            hud->setLanguage (language);
        updateControlDisplayPrefs();
        imagesDirty.exchange (true);
    };
    hooks.keyEntryChanged = [this] (KRTUserPrefs::DoubleClickKeyEntry mode) {
        const bool doubleClick = mode == KRTUserPrefs::DoubleClickKeyEntry::DoubleClick;
        if (doubleClick && (hasKeyboardFocus (true)))
            juce::Component::unfocusAllComponents();
        setWantsKeyboardFocus (! doubleClick);
    };
    // The open window follows each of these at once: the display on its next
    // drawn frame, the buttons and controls on their next hover.
    hooks.meteringChanged = [this] (bool on) {
        sketchHost.setMetering (on ? KRTUserPrefs::Metering::On : KRTUserPrefs::Metering::Off);
    };
    hooks.tooltipsChanged = [this] (bool on) { setButtonTooltips (on); };
    hooks.displayPrefsChanged = [this] { updateControlDisplayPrefs(); };
    return hooks;
}

void KRTAudioProcessorEditor::reloadCurrentPreset() { menuActions.reloadCurrentPreset(); }

void KRTAudioProcessorEditor::toggleParameterLockState (unsigned int index) { menuActions.toggleParameterLockState (index); }

KRTPopupMenu KRTAudioProcessorEditor::buildContextMenu (const ContextMenuData& data, PopupInfo& info)
{
    const auto controls = parameterControls();
    const auto target = KRTContextMenu::findTarget (data, controls);
    info = target.info;
    const auto languageEntry = prefs.prefs.find (KRTUserPrefs::Prefs::Language);
    const juce::String languageTitle = languageEntry != prefs.prefs.end() ? juce::String (languageEntry->second->getName()) : juce::String();
    KRTContextMenu::SubMenus subMenus { [this] (KRTPopupMenu& m) { buildLangSubMenu (m); },
                                        [this] (KRTPopupMenu& m) { buildPrefSubMenu (m); },
                                        [this] (KRTPopupMenu& m) { buildDiagSubMenu (m); } };
    return KRTContextMenu::build (target, KRTContextMenu::gather (target, processor, controls, languageTitle), subMenus);
}

void KRTAudioProcessorEditor::triggerContextMenu (ContextMenuData data)
{
    PopupInfo info;
    auto menu = buildContextMenu (data, info);
    showMenu (std::move (menu), data.position, info);
}

void KRTAudioProcessorEditor::triggerSubMenu (ContextMenuData data, KRTPopupMenu menu)
{
    showMenu (std::move (menu), data.position, {});
}

void KRTAudioProcessorEditor::showMenu (KRTPopupMenu menu, juce::Point<int> position, PopupInfo info)
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (menu.getNumItems() == 0)
    {
        // The framework shows no window for an empty menu and drops its
        // callback: the window would ignore the mouse from then on. End it
        // here as a dismissed menu.
        popupMenuFinishedCallback (0, this, info);
        return;
    }
    setPopupShowing (true);
    const auto screen = contentContainer.localPointToGlobal (position);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&contentContainer)
                             .withTargetScreenArea ({ screen.x, screen.y, 0, 0 })
                             .withItemThatMustBeVisible (0)
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (kMenuItemHeight);
    juce::Component::SafePointer<KRTAudioProcessorEditor> editor (this);
    menu.showMenuAsync (options, [editor, info] (int result) { popupMenuFinishedCallback (result, editor.getComponent(), info); });
}

void popupMenuFinishedCallback (int result, KRTAudioProcessorEditor* editor, KRTAudioProcessorEditor::PopupInfo info)
{
    if (editor == nullptr)
        return;
    KRTAtBoundary (editor->failureLogged, "menu", [editor, result, &info] {
        if (editor->cpuUsage != nullptr)
        {
            editor->cpuUsage->enabled.exchange (false);
            editor->cpuUsage->figure.exchange (-1.0f);
        }
        editor->setPopupShowing (false);
        editor->releaseToolbarButton (QZTaskPreferences);
        editor->releaseToolbarButton (QZTaskDiagnostics);
        editor->releaseToolbarButton (QZTaskLanguage);
        if (info.component != nullptr)
            info.component->mouseExit();
        const auto decoded = KRTMenuId::decode (result);
        if (decoded.action != KRTMenuId::None)
            editor->menuActions.perform (decoded.action, decoded.value, info);
    });
}

// ---------------------------------------------------------------------------
// Toolbar and task buttons.

void KRTAudioProcessorEditor::showToolbarMenu (QZTaskButtonId id)
{
    void (KRTAudioProcessorEditor::*build) (KRTPopupMenu&) = nullptr;
    switch (id)
    {
        case QZTaskPreferences: build = &KRTAudioProcessorEditor::buildPrefSubMenu; break;
        case QZTaskDiagnostics: build = &KRTAudioProcessorEditor::buildDiagSubMenu; break;
        case QZTaskLanguage: build = &KRTAudioProcessorEditor::buildLangSubMenu; break;
        default: return;
    }
    KRTPopupMenu menu;
    (this->*build) (menu);
    const auto& row = QZ_TaskButtons.at (id);
    triggerSubMenu ({ { (int) row.bounds.getX(), (int) row.bounds.getY() }, nullptr }, std::move (menu));
}

void KRTAudioProcessorEditor::openProductLink (QZTaskButtonId id)
{
    if (id == QZTaskManual)
        linkOpener.open (KRTProductLinks::manual());
    else if (id == QZTaskSettingsURL || id == QZTaskProductPage)
        linkOpener.open (menuActions.currentURL());
}

void KRTAudioProcessorEditor::copyCurrentURL()
{
    menuActions.perform (KRTMenuId::CopyURL, 0, {});
}

void KRTAudioProcessorEditor::showPluginOptions()
{
    const auto& row = QZ_TaskButtons.at (QZTaskPluginMenu);
    triggerContextMenu ({ { (int) row.bounds.getX(), (int) (row.bounds.getY() + row.bounds.getHeight()) }, nullptr });
}

void KRTAudioProcessorEditor::presetReloadRequested() { reloadCurrentPreset(); }
// The menus open at their button's row, where the toolbar also points.
void KRTAudioProcessorEditor::subMenuRequested (QZTaskButtonId id, juce::Point<int>) { showToolbarMenu (id); }
void KRTAudioProcessorEditor::contextMenuRequested (juce::Point<int>) { showPluginOptions(); }
void KRTAudioProcessorEditor::manualRequested() { openProductLink (QZTaskManual); }

void KRTAudioProcessorEditor::settingsURLRequested (bool toClipboard)
{
    if (toClipboard)
        copyCurrentURL();
    else
        openProductLink (QZTaskSettingsURL);
}

// ---------------------------------------------------------------------------
// Mouse.

void KRTAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    KRTAtBoundary (failureLogged, "click", [this, &e] {
        const auto event = e.getEventRelativeTo (&contentContainer);
        // Control is the command key here, so only the right button opens
        // the menu; any modifier key keeps it closed.
        const auto mods = event.mods;
        if (mods.isRightButtonDown() && ! mods.isShiftDown() && ! mods.isAltDown() && ! mods.isCommandDown())
        {
            triggerContextMenu ({ event.getPosition(), &contentContainer });
            return;
        }
        if (getWantsKeyboardFocus() && isEnabled())
            grabKeyboardFocus();
        else
            juce::Component::unfocusAllComponents();
    });
}

bool KRTAudioProcessorEditor::hitTest (int x, int y)
{
    return ! popupShowing && juce::Component::hitTest (x, y);
}

int KRTAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.withoutMouseButtons() == juce::ModifierKeys::altModifier)
        return -1;
    if (auto* control = dynamic_cast<KRTControl*> (&component))
        return (int) control->getIndex();
    return -1;
}
