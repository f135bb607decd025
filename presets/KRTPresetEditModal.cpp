/*
 * Shows a user preset's name, note and default toggle, filled in from the controller. On Save it
 * writes only the text that changed, by a direct edit of the user file, and then sets the default
 * status.
 */
#include "KRTPresetEditModal.h"

#include "KRTHelpers.h"
#include "KRTPresetController.h"

KRTPresetEditModal::KRTPresetEditModal (std::shared_ptr<KRTPresetController> c, Values v, juce::String url, KRTModalSettings s)
    : KRTPresetModal (std::move (c), v, std::move (url), std::move (s))
{
    const auto name = getPresetName();
    const auto uuid = requestUUID();
    addTitle ("Edit " + KRTHelpers::wrapWithCurlyQuotes (name));
    nameRow = makeNameEditor (name.toStdString(), "");
    noteRow = makeNoteEditor (controller->GetPresetNoteForUUID (uuid).get().toStdString());
    defaultToggleRow = makeToggleWithLabel ("Make Default");
    // The bounds check guards the indexing when favoriteIndex is past the end of the list.
    const bool isDefault = controller->favoriteIndex < controller->presets.size()
                           && controller->presets[controller->favoriteIndex].uuid == uuid;
    defaultToggleRow->component->setValue (isDefault ? 1u : 0u, false);
    for (const auto& row : std::initializer_list<std::shared_ptr<juce::Component>> { nameRow, noteRow, defaultToggleRow })
        rowList.push_back (row);
    addErrorMessageBox();
    addActionCancelButtons ("Save");
    finishRows();
}

KRTPresetEditModal::~KRTPresetEditModal() = default;

void KRTPresetEditModal::handleActionClick()
{
    const auto uuid = requestUUID();
    const auto name = nameRow->editor->text;
    const auto note = noteRow->editor->text;
    if (name.isEmpty())
    {
        setErrorMessage ("Preset name is required");
        return;
    }
    // Text is written only for a listed preset whose name or note differs from the stored one, so
    // a Save with no text changes skips the file edit.
    if (isListed (uuid) && (name != controller->GetPresetNameForUUID (uuid).get() || note != controller->GetPresetNoteForUUID (uuid).get()))
    {
        if (const auto error = controller->SetUserPresetText (uuid, name, note); error.isNotEmpty())
        {
            setErrorMessage (error.toStdString());
            return;
        }
        // The current preset's name is passed on only when the edited preset is the one currently
        // loaded.
        if (uuid == controller->GetCurrentPresetUUID())
            controller->presetNameChanged (name, false);
    }
    // This runs even when no text changed, and a toggle value of 1 means "make default". On
    // failure the dialog stays open with the reason taken from userFileProblem.
    if (! controller->SetFavoritePreset (uuid, defaultToggleRow->component->getValue() == 1))
    {
        setErrorMessage (("The default preset could not be changed: " + controller->userFileProblem() + ".").toStdString());
        return;
    }
    closeRequested (1);
}
