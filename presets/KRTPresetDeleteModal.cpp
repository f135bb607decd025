/*
 * Asks to confirm deleting the requested user preset, then removes it through the controller; an
 * error text is shown in the dialog and keeps it open.
 */
#include "KRTPresetDeleteModal.h"

#include "KRTHelpers.h"
#include "KRTPresetController.h"

KRTPresetDeleteModal::KRTPresetDeleteModal (std::shared_ptr<KRTPresetController> c, Values v, juce::String url, KRTModalSettings s)
    : KRTPresetModal (std::move (c), v, std::move (url), std::move (s))
{
    addTitle ("Delete " + KRTHelpers::wrapWithCurlyQuotes (getPresetName()) + "?");
    addErrorMessageBox();
    addActionCancelButtons ("Delete");
    finishRows();
}

KRTPresetDeleteModal::~KRTPresetDeleteModal() = default;

void KRTPresetDeleteModal::handleActionClick()
{
    const auto uuid = requestUUID();
    // A uuid that is not listed is not removed, and the dialog still closes as if the delete
    // succeeded.
    if (isListed (uuid))
        if (const auto error = controller->RemoveUserPreset (uuid); error.isNotEmpty())
        {
            setErrorMessage (error.toStdString());
            return;
        }
    closeRequested (1);
}
