/*
 * Hosts the preset browser: a title band with three glyph buttons above a scrolling list rebuilt
 * from the controller's sections. Controller reloads rebuild the list asynchronously, and
 * selection changes scroll the selected row into view. Right-clicks on rows and the gear button
 * open a popup menu. Keys, buttons and menu items end in requestDialog, which sends a modal
 * request for the editor to build, or in closeViewSignal.
 */
#include "KRTPresetView.h"

#include "KRTHelpers.h"
#include "KRTPresetController.h"
#include "KRTPresetModal.h"
#include "KRTSkiaScaffold.h"

#include "include/core/SkCanvas.h"


namespace
{
// Text with no font or colour yet; updateToolbarButtons sets both.
juce::AttributedString glyph (const char* utf8)
{
    juce::AttributedString text;
    text.append (juce::String::fromUTF8 (utf8));
    return text;
}

// Position of uuid in controller.presets, or an invalid value when no listed preset has it.
TLMChecked<std::uint32_t> findUUID (const KRTPresetController& controller, const juce::String& uuid)
{
    for (std::uint32_t i = 0; i < controller.presets.size(); ++i)
        if (controller.presets[i].uuid == uuid)
            return i;
    return {};
}
} // namespace

KRTPresetView::ToolbarButton::ToolbarButton (juce::AttributedString t, Alignment a, float s)
    : alignment (a), text (std::move (t)), size (s)
{
}

KRTPresetView::Painter::Painter (KRTSkiaScaffold* s) : PainterBase (0, s) {}

void KRTPresetView::Painter::skPaint (SkCanvas* canvas)
{
    // Covers the whole view with the palette background at alpha 0xF2, nearly opaque, over what
    // lies beneath.
    canvas->drawColor (scaffold->findColorInPalette (0x3000008).withAlpha ((juce::uint8) 0xF2).getARGB(), SkBlendMode::kSrcOver);
}

KRTPresetView::KRTPresetView (std::shared_ptr<KRTPresetController> c)
    : toolbar (std::make_shared<KRTPresetToolbar>()),
      toolbarButtons { ToolbarButton (glyph ("\xee\x88\xbb"), ToolbarButton::Left, 18.0f),
                       ToolbarButton (glyph ("\xee\x84\x84"), ToolbarButton::Left, 20.0f),
                       ToolbarButton (glyph ("\xee\xa4\x86"), ToolbarButton::Right, 18.0f) },
      controller (std::move (c)), painter (std::make_shared<Painter> (scaffold.get()))
{
    viewport.showHorizontalBar = false;
    setPainter (painter);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (false);
    // Bound with true, so a reload defers the rebuild through the async updater instead of
    // replacing the list inside the controller's signal.
    controller->presetsReloaded.connectWithArgs (&KRTPresetView::createPresetComponent, this, true);
    // Once for the view's life: a connection per rebuild would pile up with
    // every reload. Scrolling sizes the list itself, so it does not matter
    // that a list made later is told of the selection after the view.
    using namespace std::placeholders;
    controller->selectionChanged.connectWithArgs (&KRTPresetView::scrollSelectionIntoView, this, _1);
    addAndMakeVisible (viewport);
    // Creates the three buttons, so it must run before their clicked signals are connected;
    // buttons 0, 1 and 2 are save, gear menu and close.
    updateToolbarButtons();
    toolbarButtons[0].button->clicked.connectWithArgs (&KRTPresetView::savePreset, this);
    toolbarButtons[1].button->clicked.connectWithArgs (&KRTPresetView::handleGearClick, this);
    toolbarButtons[2].button->clicked.connectWithArgs (&KRTPresetView::closePresetView, this);
    addKRTComponent (toolbar, true);
    for (auto& record : toolbarButtons)
        addKRTComponent (record.button, true);
    // The first list is built at once rather than deferred.
    createPresetComponent (false);
}

KRTPresetView::~KRTPresetView()
{
    // No pending rebuild may run on a destroyed view; the viewport also lets go of the list first.
    cancelPendingUpdate();
    viewport.setViewedComponent (nullptr);
}

void KRTPresetView::setVisible (bool visible)
{
    if (visible)
    {
        // Each showing starts with the buttons unhovered, no error in the band and the user files
        // read again, which may reload the list.
        resetButtons();
        toolbar->setError ({});
        controller->ReparseCurrentFiles();
    }
    KRTMetaComponentWithBackground::setVisible (visible);
}

void KRTPresetView::lookAndFeelChanged()
{
    // Palette colours may have changed, so the buttons are restyled and the list rebuilt to take
    // the new colours.
    skiaRepaintChildren();
    updateToolbarButtons();
    createPresetComponent (false);
}

void KRTPresetView::createPresetComponent (bool async)
{
    if (async)
    {
        // JUCE merges triggerAsyncUpdate calls made before the message loop gets to them, so
        // several reloads give one rebuild.
        triggerAsyncUpdate();
        return;
    }
    using namespace std::placeholders;
    auto list = std::make_shared<KRTPresetComponent> (controller);
    // Each new list connects itself to selectionChanged; the view's own connection stays the
    // single one made in the constructor.
    controller->selectionChanged.connectWithArgs (&KRTPresetComponent::OnSelectionChange, list.get());
    for (unsigned i = 0; i < controller->sections.size(); ++i)
    {
        auto header = std::make_shared<KRTHeaderElement> (i, controller);
        list->headers.push_back (header);
        list->addKRTComponent (header, true);
        // One header per controller section; a change in any header's height makes the list
        // recompute its size.
        header->heightChangedSignal.connectWithArgs (&KRTPresetComponent::resizeIfNeeded, list.get());
    }
    presetComponent = list;
    for (const auto& header : list->headers)
    {
        // Right-clicks and failed edits from every header reach the view, as a menu or as an error
        // in the band.
        header->presetRightClickSignal.connectWithArgs (&KRTPresetView::handlePresetRightClick, this, _1);
        header->editFailedSignal.connectWithArgs (&KRTPresetView::showError, this, _1);
    }
    viewport.setViewedComponent (list);
    // With no width yet, sizing waits for resized; otherwise the list takes its height for the
    // view's width and the selection is scrolled into view.
    if (getWidth() > 0)
    {
        list->setSize (getWidth(), list->heightForWidth (getWidth()));
        list->resized();
        if (controller->currentSelection.isValid())
            scrollSelectionIntoView (controller->currentSelection.get());
    }
    // Focus goes to the list only when it is on screen, so keys reach it while visible.
    if (list->isShowing())
        list->grabKeyboardFocus();
    skiaRepaint();
}

void KRTPresetView::handleAsyncUpdate()
{
    createPresetComponent (false);
}

void KRTPresetView::resized()
{
    const auto area = getBounds();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The toolbar is 48 high but paints a 24-pixel band; the viewport starts 24 below the top,
    // under the band.
    toolbar->setBounds (x, y, w, 48);
    int right = 0, left = 0;
    // Left buttons step right from x+2 and right ones step left from x+w-22, 24 apart: with w 300,
    // save sits at 2, gear at 26 and close at 278.
    for (auto& record : toolbarButtons)
    {
        if (record.alignment == ToolbarButton::Right)
            record.button->setBounds (x + w - 22 - 24 * right++, y + 2, 20, 20);
        else
            record.button->setBounds (x + 2 + 24 * left++, y + 2, 20, 20);
    }
    // Clamped so a view shorter than the band gives a zero-height viewport instead of a negative
    // one.
    viewport.setBounds (x, y + 24, w, std::max (h - 24, 0));
    if (presetComponent != nullptr)
    {
        presetComponent->setSize (w, presetComponent->heightForWidth (w));
        presetComponent->resized();
    }
    viewport.updateVisibleArea();
    if (controller->currentSelection.isValid())
        scrollSelectionIntoView (controller->currentSelection.get());
}

void KRTPresetView::scrollSelectionIntoView (unsigned index)
{
    // Nothing to scroll before a list is in the viewport.
    if (presetComponent == nullptr || viewport.content == nullptr)
        return;
    presetComponent->resizeIfNeeded();
    int top = 0, height = 0;
    // The row is searched only within its section's header. An index past the list, or a section
    // with no header, leaves top and height at 0, which scrolls to the top when the view sits
    // lower.
    if (index < controller->presets.size() && controller->presets[index].section < presetComponent->headers.size())
    {
        const auto& header = presetComponent->headers[controller->presets[index].section];
        for (const auto& row : header->rows)
            if (row->index == index)
            {
                top = header->getY() + row->getY();
                height = row->getHeight();
            }
    }
    viewport.updateVisibleArea();
    const auto visible = viewport.getViewArea();
    int newTop;
    // Scrolls only as far as needed: a row below the view is aligned to its bottom, a row above to
    // its top, and a visible row changes nothing. With the view at y 100, 200 high, and a row at
    // 320, 20 high, 340 exceeds 300 and newTop is 140.
    if (visible.getY() + visible.getHeight() < top + height)
        newTop = top + height - visible.getHeight();
    else if (top < visible.getY())
        newTop = top;
    else
        return;
    const int listHeight = presetComponent->getHeight();
    // Clamped so the list never scrolls past its end, and pinned at 0 when shorter than the view.
    // Scrolling moves the list itself, to y -140 in the example.
    const int y = listHeight < visible.getHeight() ? 0 : std::clamp (newTop, 0, listHeight - visible.getHeight());
    presetComponent->setTopLeftPosition (0, -y);
    viewport.updateVisibleArea();
}

void KRTPresetView::updateToolbarButtons()
{
    const auto text = scaffold->findColorInPalette (0x3000005);
    for (unsigned i = 0; i < toolbarButtons.size(); ++i)
    {
        auto& record = toolbarButtons[i];
        // Buttons are made on the first run only; later runs restyle the same buttons, so their
        // clicked connections survive.
        if (record.button == nullptr)
            record.button = std::make_shared<KRTTextButton> (i, 1);
        record.text.setFont (juce::Font ("Tlm Symbols", record.size, juce::Font::plain));
        record.text.setColour (text);
        record.button->setButtonText (juce::AttributedString (record.text), false);
        record.button->painter->data.staged.style = KRTTextButton::roundedRectangle;
        record.button->pushData();
        record.button->cyclesOnClick = false;
        record.button->needsUpdate = true;
    }
}

void KRTPresetView::resetButtons()
{
    for (auto& record : toolbarButtons)
    {
        auto& button = *record.button;
        // Finishes every animation and clears hover, so a button does not stay drawn as hovered
        // from before the view was hidden or a menu opened.
        for (auto& animation : button.painter->animations)
        {
            animation.running.store (false);
            animation.progress.store (1.0f);
        }
        button.painter->data.staged.hovered = false;
        button.pushData();
        button.needsUpdate = true;
    }
}

bool KRTPresetView::update (bool force)
{
    bool changed = false;
    // Children update only when showing or forced; the list always updates, with force passed on.
    if (isShowing() || force)
        for (const auto& child : children)
            changed = child->update (false) || changed;
    if (presetComponent != nullptr)
        changed = presetComponent->update (force) || changed;
    return changed;
}

bool KRTPresetView::selectedIsUserPreset() const
{
    if (! controller->currentSelection.isValid())
        return false;
    const auto index = controller->currentSelection.get();
    // The index is checked against the list, since a selection can point past its end; factory
    // presets are not user presets.
    return index < controller->presets.size() && controller->presets[index].source != Factory;
}

void KRTPresetView::requestDialog (int type, const juce::String& uuid)
{
    auto settings = KRTPresetModal::getModalSettingsForType ((KRTPresetModal::ModalType) type);
    // Save needs no preset. The other kinds get Key::PresetUUID only when the uuid is listed, and
    // an unlisted one sends no request at all.
    if (type != KRTPresetModal::Save)
    {
        // A dialog for a preset that is not listed could not be built.
        if (! findUUID (*controller, uuid).isValid())
            return;
        settings.insertStringForKey (KRTModalSettings::Key::PresetUUID, uuid.toStdString());
    }
    modalRequestSignal (settings);
}

bool KRTPresetView::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        closeViewSignal();
        return true;
    }
    const auto c = key.getTextCharacter();
    // The typed character is compared, so a modifier that changes it, such as Shift giving 'N',
    // does not match.
    if (c == 'n')
    {
        savePreset();
        return true;
    }
    if (c == 'f')
    {
        // Marks the current preset as the default; an unknown uuid does nothing in
        // setFavoritePreset.
        setFavoritePreset (controller->GetCurrentPresetUUID().toStdString());
        return true;
    }
    // The remaining keys act on the selected user preset: none without one
    // (an empty list, or a selection past the end, names no preset to act on).
    if (! selectedIsUserPreset())
        return false;
    // selectedIsUserPreset has checked this index against the list.
    const auto uuid = controller->presets[controller->currentSelection.get()].uuid;
    if (c == 'e')
        requestDialog (KRTPresetModal::Edit, uuid);
    else if (c == 'u')
        requestDialog (KRTPresetModal::Update, uuid);
    else if (key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey)
        requestDialog (KRTPresetModal::Delete, uuid);
    else
        return false;
    return true;
}

void KRTPresetView::savePreset()
{
    requestDialog (KRTPresetModal::Save, {});
}

void KRTPresetView::closePresetView()
{
    closeViewSignal();
}

void KRTPresetView::handleGearClick()
{
    // An invalid uuid makes the menu act on the current selection and anchor to the gear button.
    handlePresetRightClick ({});
}

void KRTPresetView::setFavoritePreset (std::string uuid)
{
    // An unknown uuid is ignored.
    const auto index = findUUID (*controller, juce::String::fromUTF8 (uuid.c_str()));
    if (index.isValid())
        controller->SetFavoritePreset (index.get());
}

void KRTPresetView::showError (juce::String message)
{
    // Stays until another error replaces it or the next showing clears it in setVisible.
    toolbar->setError (message.toStdString());
}

KRTPopupMenu KRTPresetView::buildPresetMenu (std::uint32_t index) const
{
    const bool known = index < controller->presets.size();
    KRTPopupMenu menu;
    // An index past the list gives an empty quoted name and all four items.
    menu.addHeader (KRTHelpers::wrapWithCurlyQuotes (known ? controller->presets[index].name : juce::String()));
    menu.addItem (1, "Make Default");
    // Factory presets offer only Make Default; ids 1 to 4 match the ones
    // presetViewPopupMenuFinishedCallback checks.
    if (! known || controller->presets[index].source != Factory)
    {
        menu.addItem (2, "Edit");
        menu.addItem (3, "Update");
        menu.addItem (4, "Delete");
    }
    return menu;
}

void KRTPresetView::handlePresetRightClick (TLMChecked<std::string> uuid)
{
    TLMChecked<std::uint32_t> index;
    std::string menuUUID;
    // A row's right-click names its preset; the gear uses the current selection, and only while
    // the list is not empty.
    if (uuid.isValid())
    {
        index = findUUID (*controller, juce::String::fromUTF8 (uuid.get().c_str()));
        menuUUID = uuid.get();
    }
    else if (controller->currentSelection.isValid() && ! controller->presets.empty())
    {
        index = controller->currentSelection.get();
        menuUUID = controller->GetCurrentPresetUUID().toStdString();
    }
    // A row whose preset left the list, or no selection: no menu.
    if (! index.isValid())
        return;

    auto menu = buildPresetMenu (index.get());
    // Any open menu is closed first; popupShowingSignal(true) is paired with false in the
    // callback.
    juce::PopupMenu::dismissAllActiveMenus();
    popupShowingSignal (true);
    auto options = juce::PopupMenu::Options().withMaximumNumColumns (1).withStandardItemHeight (22);
    // A row menu opens at the mouse point, and the gear menu at the gear button.
    if (uuid.isValid())
        options = options.withTargetComponent (this).withTargetScreenArea (
            juce::Rectangle<int> (juce::Desktop::getMousePosition(), juce::Desktop::getMousePosition()));
    else
        options = options.withTargetComponent (toolbarButtons[1].button.get());
    // SafePointer yields nullptr when the view is destroyed before the menu ends, and the callback
    // checks for it; the uuid is captured by value for the same reason.
    juce::Component::SafePointer<KRTPresetView> safe (this);
    menu.showMenuAsync (options, [safe, menuUUID] (int result) { presetViewPopupMenuFinishedCallback (result, safe.getComponent(), menuUUID); });
}

void KRTPresetView::presetViewPopupMenuFinishedCallback (int result, KRTPresetView* view, std::string uuid)
{
    if (view == nullptr)
        return;
    view->popupShowingSignal (false);
    // JUCE reports 0 when the menu is dismissed; only the popup flag is reset and resetButtons is
    // skipped.
    if (result < 1)
        return;
    const auto id = juce::String::fromUTF8 (uuid.c_str());
    if (result == 1)
        view->setFavoritePreset (uuid);
    else if (result == 2)
        view->requestDialog (KRTPresetModal::Edit, id);
    else if (result == 3)
        view->requestDialog (KRTPresetModal::Update, id);
    else if (result == 4)
        view->requestDialog (KRTPresetModal::Delete, id);
    // Clears hover left on the toolbar buttons while the menu was open.
    view->resetButtons();
}
