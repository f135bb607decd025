/*
 * Collects a name, a note and a default flag for a new preset, and either saves it or hands over
 * to the replace dialog. The constructor pushes the four field rows into rowList itself, because
 * the builders only return them, then adds the help link, the error line and the buttons.
 */
#include "KRTPresetSaveModal.h"

#include "KRTPresetController.h"

KRTPresetSaveModal::KRTPresetSaveModal (std::shared_ptr<KRTPresetController> c, Values v, juce::String url, KRTModalSettings s)
    : KRTPresetModal (std::move (c), v, std::move (url), std::move (s))
{
    addTitle ("Create New Preset");
    nameRow = makeNameEditor ("", "New Preset");
    noteRow = makeNoteEditor ("");
    defaultToggleRow = makeToggleWithLabel ("Make Default");
    urlRow = makeUrlRow();
    for (const auto& row : std::initializer_list<std::shared_ptr<juce::Component>> { nameRow, noteRow, defaultToggleRow, urlRow })
        rowList.push_back (row);
    addHelpLink();
    addErrorMessageBox();
    addActionCancelButtons ("Save");
    finishRows();
}

KRTPresetSaveModal::~KRTPresetSaveModal() = default;

void KRTPresetSaveModal::handleActionClick()
{
    const auto name = nameRow->editor->text;
    if (name.isEmpty())
    {
        setErrorMessage ("Preset name is required");
        return;
    }
    const auto note = noteRow->editor->text;
    const bool makeDefault = defaultToggleRow->component->getValue() == 1;
    // Only listed presets are offered for replacing; an entry of that name
    // that this channel layout hides is kept, and the new preset is added.
    for (const auto& preset : controller->presets)
        if (preset.name == name)
        {
            // A listed preset with exactly this name opens the replace dialog instead, carrying
            // what was typed. This dialog stays open beneath it, so Cancel there returns here and
            // Replace closes both.
            auto request = getModalSettingsForType (Replace);
            request.insertStringForKey (KRTModalSettings::Key::PresetUUID, preset.uuid.toStdString());
            request.insertStringForKey (KRTModalSettings::Key::PresetName, name.toStdString());
            request.insertStringForKey (KRTModalSettings::Key::PresetNote, note.toStdString());
            request.values[KRTModalSettings::Key::MakeDefault] = makeDefault;
            modalRequested (request);
            return;
        }
    // An empty uuid means the save failed; the default is set only once the preset exists.
    const auto uuid = controller->SaveCurrent (name, note, presetURL, values);
    if (uuid.isEmpty())
    {
        setErrorMessage (("The preset was not saved: " + controller->userFileProblem() + ".").toStdString());
        return;
    }
    if (! controller->SetFavoritePreset (uuid, makeDefault))
    {
        setErrorMessage ("The preset was saved, but the default could not be changed.");
        return;
    }
    closeRequested (1);
}
