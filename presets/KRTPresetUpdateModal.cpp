/*
 * Stores the settings of the moment into a listed user preset and shows its URL with share text.
 * The title reads the name through getPresetName, so an unlisted uuid throws while the dialog is
 * being built.
 */
#include "KRTPresetUpdateModal.h"

#include "KRTHelpers.h"
#include "KRTPresetController.h"

KRTPresetUpdateModal::KRTPresetUpdateModal (std::shared_ptr<KRTPresetController> c, Values v, juce::String url, KRTModalSettings s)
    : KRTPresetModal (std::move (c), v, std::move (url), std::move (s))
{
    addTitle ("Update " + KRTHelpers::wrapWithCurlyQuotes (getPresetName()));
    urlRow = makeUrlRow();
    rowList.push_back (urlRow);
    addHelpLink();
    addShareText();
    addErrorMessageBox();
    addActionCancelButtons ("Save");
    finishRows();
}

KRTPresetUpdateModal::~KRTPresetUpdateModal() = default;

void KRTPresetUpdateModal::handleActionClick()
{
    // A failure keeps the dialog open with the controller's reason.
    if (! controller->UpdatePresetSettings (requestUUID(), presetURL, values))
    {
        setErrorMessage (("The preset was not updated: " + controller->userFileProblem() + ".").toStdString());
        return;
    }
    closeRequested (1);
}
