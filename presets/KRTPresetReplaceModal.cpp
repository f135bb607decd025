/*
 * Confirms overwriting a listed preset with the settings of the moment. It uses the name, note and
 * default flag that the save dialog placed in the request, and shows only a title, an error line
 * and its buttons.
 */
#include "KRTPresetReplaceModal.h"

#include "KRTHelpers.h"
#include "KRTPresetController.h"

KRTPresetReplaceModal::KRTPresetReplaceModal (std::shared_ptr<KRTPresetController> c, Values v, juce::String url, KRTModalSettings s)
    : KRTPresetModal (std::move (c), v, std::move (url), std::move (s))
{
    addTitle ("Replace " + KRTHelpers::wrapWithCurlyQuotes (getPresetName()) + "?");
    addErrorMessageBox();
    addActionCancelButtons ("Replace");
    finishRows();
}

KRTPresetReplaceModal::~KRTPresetReplaceModal() = default;

void KRTPresetReplaceModal::handleActionClick()
{
    const auto uuid = requestUUID();
    const auto text = [this] (KRTModalSettings::Key key) {
        return juce::String::fromUTF8 (settings.getStringForKey (key).get().c_str());
    };
    const auto name = text (KRTModalSettings::Key::PresetName);
    const auto note = text (KRTModalSettings::Key::PresetNote);
    // Replace first, then the default flag. Either failure leaves the dialog open with the reason;
    // success closes this dialog and the save dialog beneath it.
    if (! controller->ReplacePreset (uuid, name, note, presetURL, values))
    {
        setErrorMessage (("The preset was not replaced: " + controller->userFileProblem() + ".").toStdString());
        return;
    }
    if (! controller->SetFavoritePreset (uuid, settings.getBoolForKey (KRTModalSettings::Key::MakeDefault).get()))
    {
        setErrorMessage ("The preset was replaced, but the default could not be changed.");
        return;
    }
    closeRequested (2);
}
