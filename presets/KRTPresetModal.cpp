/*
 * Builds the shared parts of the preset dialogs and picks which dialog a request opens. makeModal
 * reads the request's Key::Type and constructs one of five subclasses. Each subclass constructor
 * calls the row builders here, which append rows to rowList and focusable controls to focusOrder,
 * and ends with finishRows to hand rowList to the form. The traverser walks focusOrder for Tab,
 * and keyPressed sends Return to the subclass action. Actions report failures through
 * setErrorMessage, which re-lays out the error row in place, and ask the editor to close through
 * closeRequested.
 */
#include "KRTPresetModal.h"

#include "KRTClickableLink.h"
#include "KRTHelpers.h"
#include "KRTPresetController.h"
#include "KRTPresetDeleteModal.h"
#include "KRTPresetEditModal.h"
#include "KRTPresetReplaceModal.h"
#include "KRTPresetSaveModal.h"
#include "KRTPresetUpdateModal.h"
#include "KRTProductLinks.h"
#include "KRTTextButtonRow.h"

#include "modules/skparagraph/include/Paragraph.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// Right edge of a field row: a 96-pixel label, an 8-pixel gap and a 192-pixel editor starting at x
// 104 end at 296. The help link and share text are placed from it too.
constexpr int fieldRowWidth = 296;

// The laid-out height of a block's paragraph; 0 when there is none.
int paragraphHeight (const KRTTextBlock& block)
{
    // Checking laidOut keeps the height from being read before layout; each builder lays out
    // before calling this.
    return block.graf != nullptr && block.graf->laidOut && block.graf->paragraph != nullptr
               ? (int) block.graf->paragraph->getHeight()
               : 0;
}
} // namespace

// Keeps a reference to the list rather than a copy, so it sees the list as it stands when Tab is
// pressed.
KRTPresetModal::PresetKeyboardFocusTraverser::PresetKeyboardFocusTraverser (const std::vector<std::shared_ptr<juce::Component>>& o)
    : order (o)
{
}

juce::Component* KRTPresetModal::PresetKeyboardFocusTraverser::getDefaultComponent (juce::Component*)
{
    // With no focusable controls there is no default, and nullptr is returned.
    return order.empty() ? nullptr : order.front().get();
}

juce::Component* KRTPresetModal::PresetKeyboardFocusTraverser::getNextComponent (juce::Component* current)
{
    // An empty list leaves focus where it is.
    if (order.empty())
        return current;
    // Stops one short of the end, so the last control, like a control not in the list, falls
    // through to the first: with [name, note, Save, Cancel], Tab from Cancel goes to name.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (order[i].get() == current)
            return order[i + 1].get();
    return order.front().get();
}

juce::Component* KRTPresetModal::PresetKeyboardFocusTraverser::getPreviousComponent (juce::Component* current)
{
    if (order.empty())
        return current;
    // Starts at 1, so the first control, or one not in the list, wraps to the last: Shift-Tab from
    // name goes to Cancel.
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i].get() == current)
            return order[i - 1].get();
    return order.back().get();
}

std::vector<juce::Component*> KRTPresetModal::PresetKeyboardFocusTraverser::getAllComponents (juce::Component*)
{
    std::vector<juce::Component*> all;
    // Raw pointers in focus order; the shared pointers in focusOrder keep them alive.
    for (const auto& component : order)
        all.push_back (component.get());
    return all;
}

KRTPresetModal::KRTPresetModal (std::shared_ptr<KRTPresetController> c, Values v, juce::String url, KRTModalSettings s)
    : controller (std::move (c)), values (v), presetURL (std::move (url)), settings (std::move (s))
{
    // Lets the dialog itself hold focus, so Return can run the action when no field has it.
    setWantsKeyboardFocus (true);
}

KRTPresetModal::~KRTPresetModal() = default;

KRTModalSettings KRTPresetModal::getModalSettingsForType (ModalType type)
{
    // Only closable and Type are set; callers add uuid, name, note and the default flag as the
    // dialog needs them.
    KRTModalSettings request;
    request.closable = true;
    request.values[KRTModalSettings::Key::Type] = (int) type;
    return request;
}

std::shared_ptr<KRTPresetModal> KRTPresetModal::makeModal (std::shared_ptr<KRTPresetController> controller, Values values,
                                                           juce::String presetURL, const KRTModalSettings& settings)
{
    std::shared_ptr<KRTPresetModal> modal;
    // A value outside Save to Replace gives an empty pointer rather than a throw. Subclass
    // constructors read the rest of the request, so a throw for a bad uuid comes from inside
    // make_shared.
    switch (settings.getIntForKey (KRTModalSettings::Key::Type).get())
    {
        case Save: modal = std::make_shared<KRTPresetSaveModal> (controller, values, presetURL, settings); break;
        case Update: modal = std::make_shared<KRTPresetUpdateModal> (controller, values, presetURL, settings); break;
        case Edit: modal = std::make_shared<KRTPresetEditModal> (controller, values, presetURL, settings); break;
        case Delete: modal = std::make_shared<KRTPresetDeleteModal> (controller, values, presetURL, settings); break;
        case Replace: modal = std::make_shared<KRTPresetReplaceModal> (controller, values, presetURL, settings); break;
        default: return nullptr;
    }
    return modal;
}

juce::String KRTPresetModal::requestUUID() const
{
    // Converted from UTF-8 so it compares with the juce::String uuids the controller holds.
    return juce::String::fromUTF8 (settings.getStringForKey (KRTModalSettings::Key::PresetUUID).get().c_str());
}

bool KRTPresetModal::isListed (const juce::String& uuid) const
{
    // Linear scan of the listed presets with exact string comparison; an empty list gives false.
    return std::any_of (controller->presets.begin(), controller->presets.end(), [&] (const KRTPreset& p) { return p.uuid == uuid; });
}

juce::String KRTPresetModal::getPresetName() const
{
    const auto uuid = requestUUID();
    // Checked here so an unknown uuid fails with the same runtime_error as a missing key, before
    // the controller is asked for a name.
    if (! isListed (uuid))
        throw std::runtime_error ("TLMChecked: value not valid");
    return controller->GetPresetNameForUUID (uuid).get();
}

bool KRTPresetModal::keyPressed (const juce::KeyPress& key)
{
    // Only the key code is compared, so Return with modifiers also acts; other keys return false
    // and are left to other listeners.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    handleActionClick();
    return true;
}

std::unique_ptr<juce::ComponentTraverser> KRTPresetModal::createKeyboardFocusTraverser()
{
    // A new traverser on each call, reading focusOrder through its reference.
    return std::make_unique<PresetKeyboardFocusTraverser> (focusOrder);
}

void KRTPresetModal::handleCancelClick()
{
    // One level, this dialog only; the replace dialog closes two on success instead.
    closeRequested (1);
}

void KRTPresetModal::setErrorMessage (const std::string& message)
{
    // Dialogs without an error row ignore messages.
    if (errorBox == nullptr)
        return;
    auto& box = *errorBox;
    // A fresh paragraph on each call, so the new message replaces the old one instead of appending
    // to it.
    box.graf = std::make_shared<KRTParagraph>();
    box.graf->reset (false);
    box.style = { KRTTextItalic, 14.0f, 0xFFFFFFFF, KRTAlignCentre };
    box.append (message);
    // Laid out at the box's current width, 220 from addErrorMessageBox unless the form has resized
    // it. The box then grows to the text: a paragraph 34 pixels high gives a box 52 high.
    const int width = box.getWidth();
    box.graf->layout ((float) width);
    box.setBounds (0, 6, width, paragraphHeight (box) + 18);
    box.painter->setGraf (box.graf);
    box.skiaRepaint();
    // resized runs so the form lays out again with the box's new height.
    resized();
}

void KRTPresetModal::addTitle (const juce::String& title)
{
    auto block = std::make_shared<KRTTextBlock>();
    block->style = { KRTTextBold, 17.0f, 0xFFFFFFFF, KRTAlignCentre };
    block->append (title.toStdString());
    // Titles wrap at 280 pixels and take the paragraph height plus 12 pixels of padding.
    block->graf->layout (280.0f);
    setTitle (title); // what screen readers announce
    block->setBounds (0, 0, 280, paragraphHeight (*block) + 12);
    block->painter->setGraf (block->graf);
    // Goes into rowList only; a title takes no focus.
    rowList.push_back (block);
}

std::shared_ptr<KRTTextEditorWithLabel> KRTPresetModal::makeNewTextEditorWithLabel (std::string label, bool optional)
{
    auto field = std::make_shared<KRTTextEditor>();
    field->style = { KRTTextRegular, 18.0f, 0xFFFFFFFF, KRTAlignLeft };
    field->scaffold->setColorInPalette (juce::TextEditor::backgroundColourId, scaffold->findColorInPalette (0x3000002));
    field->consumeEscapeAndReturn = false;
    // Field from x 104 to 296 and 26 high at y 4 in a 34-high row, leaving 4 pixels above and
    // below, with the label from 0 to 96.
    field->setBounds (104, 4, 192, 26);
    auto row = std::make_shared<KRTTextEditorWithLabel> (field, std::move (label), optional, juce::Rectangle<int> (0, 4, 96, 26));
    row->setSize (fieldRowWidth, 34);
    // The editor, not the row, goes into focusOrder, so Tab moves between fields in build order;
    // the caller still has to put the row into rowList.
    focusOrder.push_back (field);
    return row;
}

std::shared_ptr<KRTTextEditorWithLabel> KRTPresetModal::makeNameEditor (std::string text, std::string placeholder)
{
    auto row = makeNewTextEditorWithLabel ("Preset Name", false);
    auto& field = *row->editor;
    // The text is set directly, so the caret is moved back to the start and the cache refreshed
    // for the editor to draw it.
    field.text = juce::String::fromUTF8 (text.c_str());
    field.placeholder = juce::String::fromUTF8 (placeholder.c_str());
    field.placeholderColour = scaffold->findColorInPalette (0x3000004).getARGB();
    field.moveCaretTo (0, false);
    field.updateTextCache();
    return row;
}

std::shared_ptr<KRTTextEditorWithLabel> KRTPresetModal::makeNoteEditor (std::string text)
{
    // Notes is built as optional; the name row is not.
    auto row = makeNewTextEditorWithLabel ("Notes", true);
    row->editor->text = juce::String::fromUTF8 (text.c_str());
    row->editor->moveCaretTo (0, false);
    row->editor->updateTextCache();
    return row;
}

std::shared_ptr<KRTComponentWithLabel<KRTTextButton>> KRTPresetModal::makeToggleWithLabel (std::string label)
{
    auto toggle = std::make_shared<KRTTextButton> (0, 2);
    // The toggle takes the field's place, so a click anywhere on it flips
    // it; its tick box sits at its left.
    toggle->painter->data.staged.style = KRTTextButton::toggle;
    toggle->painter->data.staged.outline = true;
    toggle->pushData();
    // The outline is the same white at alpha 0xB2, about 70%, whether on or off, so only the fill
    // shows the state.
    toggle->scaffold->setColorInPalette (KRTTextButton::outlineOff, juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    toggle->scaffold->setColorInPalette (KRTTextButton::outlineOn, juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    toggle->scaffold->setColorInPalette (KRTTextButton::fillOn, scaffold->findColorInPalette (0x3000001));
    // Each click cycles the value; the save dialog reads a value of 1 as on.
    toggle->cyclesOnClick = true;
    toggle->setWantsKeyboardFocus (true);
    toggle->setMouseClickGrabsKeyboardFocus (true);
    // Spans x 108 to 300, four pixels right of the fields, inside a 300-wide row instead of
    // fieldRowWidth.
    toggle->setBounds (108, 4, 192, 26);
    auto row = std::make_shared<KRTComponentWithLabel<KRTTextButton>> (toggle, std::move (label), false,
                                                                       juce::Rectangle<int> (0, 4, 96, 26));
    row->setSize (300, 34);
    focusOrder.push_back (toggle);
    return row;
}

std::shared_ptr<KRTTextEditorWithLabel> KRTPresetModal::makeUrlRow()
{
    auto row = makeNewTextEditorWithLabel ("Preset URL", false);
    auto& field = *row->editor;
    field.style = { KRTTextItalic, 16.0f, 0xFFFFFFFF, KRTAlignLeft };
    // The URL as it was when the dialog opened. It is read-only and fully selected on focus, so it
    // can be copied but not edited.
    field.text = presetURL;
    field.readOnly = true;
    field.selectAllOnFocus = true;
    field.moveCaretTo (0, false);
    field.updateTextCache();
    return row;
}

void KRTPresetModal::addHelpLink()
{
    auto link = std::make_shared<KRTClickableLink>();
    link->setTextAndLink ("?", KRTProductLinks::presetURLHelp().toStdString());
    // x 326 sits past the field rows, and y -28 lifts the link above its own slot, beside the row
    // added before it; the "floating" property marks it for the form.
    link->setBounds (fieldRowWidth + 30, -28, 30, 24);
    link->getProperties().set ("floating", true);
    rowList.push_back (link);
}

void KRTPresetModal::addShareText()
{
    auto block = std::make_shared<KRTTextBlock>();
    // A piece ending in a newline is kept as it is and the others get a trailing space, so the
    // sentence reads on across the middle piece.
    for (const std::string piece : { "Copy and paste this URL into any\n", "Quarvel", "to instantly set all controls to this preset." })
        block->append (piece.back() == '\n' ? piece : piece + " ");
    // Wrapped 40 pixels narrower than its row (256 of 296), and exactly as tall as the wrapped
    // text.
    block->graf->layout ((float) (fieldRowWidth - 40));
    block->setBounds (0, 12, fieldRowWidth, paragraphHeight (*block));
    block->painter->setGraf (block->graf);
    rowList.push_back (block);
}

void KRTPresetModal::addErrorMessageBox()
{
    // An empty 220 by 30 slot until setErrorMessage fills it; errorBox keeps it reachable for
    // later messages.
    errorBox = std::make_shared<KRTTextBlock>();
    errorBox->setBounds (0, 10, 220, 30);
    rowList.push_back (errorBox);
}

void KRTPresetModal::addActionCancelButtons (const std::string& actionText)
{
    auto row = std::make_shared<KRTTextButtonRow> (2u, 80, 24, 6, 8);
    const auto background = scaffold->findColorInPalette (0x3000002);
    for (unsigned i = 0; i < 2; ++i)
    {
        auto& button = *row->buttons[i];
        juce::AttributedString text;
        // Button 0 is the action, labelled actionText; button 1 is Cancel.
        text.append (i == 0 ? juce::String::fromUTF8 (actionText.c_str()) : juce::String ("Cancel"),
                     juce::Font (17.0f), juce::Colours::white);
        button.setButtonText (text, false);
        button.painter->data.staged.style = KRTTextButton::roundedRectangle;
        button.pushData();
        button.cyclesOnClick = false;
        button.setWantsKeyboardFocus (true);
        button.scaffold->setColorInPalette (1, juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
        // The action button takes the palette background moved 20% toward white, which sets it
        // apart from Cancel on the plain background.
        button.scaffold->setColorInPalette (0, i == 0 ? background.interpolatedWith (juce::Colours::white, 0.2f) : background);
        // Pushed after any fields, so Tab reaches the action and then Cancel last.
        focusOrder.push_back (row->buttons[i]);
    }
    // A click on the action button and Return both run handleActionClick.
    row->buttons[0]->clicked.connectWithArgs (&KRTPresetModal::handleActionClick, this);
    row->buttons[1]->clicked.connectWithArgs (&KRTPresetModal::handleCancelClick, this);
    rowList.push_back (row);
}

void KRTPresetModal::finishRows()
{
    // Call this after the last builder; rows pushed to rowList later are not handed to the form.
    addComponents (rowList);
}
