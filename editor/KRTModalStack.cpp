/*
 * Keeps one current modal state with its settings, plus a stack of earlier states together with
 * the dialog each one showed. Every transition goes through enter. It returns early for a repeat
 * of the current pair, shows the new surface through the Surfaces callbacks, pushes the pair being
 * left when asked, and then makes the new pair current. closeModal pops the top entry and
 * re-enters it without pushing, reusing its stored dialog. The viewer's close request and a
 * dialog's close and open requests are wired to these methods.
 */
#include "KRTModalStack.h"

#include "QZParameter.h"
#include "KRTPresetModal.h"

namespace
{
constexpr int kClosedWidth = 600;
constexpr int kOpenWidth = 870;
constexpr int kCloseButtonSize = 28;
constexpr int kCloseButtonInset = 4;
constexpr std::int32_t kMainPane = 0; // the pane of parameters 1 to 14
} // namespace

KRTModalStack::KRTModalStack (KRTModalViewer& modalViewer, Surfaces s) : viewer (modalViewer), surfaces (std::move (s))
{
    viewer.closeRequested.connectWithArgs (&KRTModalStack::closeModal, this);
}

KRTModalStack::~KRTModalStack() = default;

void KRTModalStack::changeModalState (KRTModalState state, bool push, const ModalSettings& settings)
{
    enter (state, settings, nullptr, push);
}

void KRTModalStack::openModal (KRTModalState state, ModalSettings settings)
{
    changeModalState (state, true, settings);
}

void KRTModalStack::closeModal()
{
    // An empty stack leads to None; if the state is already None with equal settings, enter
    // returns at once and nothing changes.
    if (modalStack.empty())
    {
        changeModalState (None, false, {});
        return;
    }
    // The entry is copied before it is popped, so its dialog stays alive while it is re-entered;
    // because push is false, the stack ends one entry shorter.
    Entry top = modalStack.back();
    modalStack.pop_back();
    enter (top.state, top.settings, top.dialog, false);
}

void KRTModalStack::closeMultipleModals (unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        closeModal();
}

void KRTModalStack::enter (KRTModalState state, const ModalSettings& settings, std::shared_ptr<KRTPresetModal> kept, bool push)
{
    if ((int) state == currentModalState.load() && settings == currentModalSettings)
        return;

    std::shared_ptr<KRTPresetModal> shownDialog;
    switch (state)
    {
        case None:
            surfaces.showPresetView (false);
            hideModal();
            surfaces.releasePresetsButton();
            break;
        case Presets:
            hideModal();
            surfaces.showPresetView (true);
            for (unsigned i = 0; i < QZParameterCount; ++i)
                if (QZ_Parameters[i].pane == kMainPane)
                    surfaces.setControlCovered (i, true);
            break;
        case PresetDialog:
        {
            // A kept dialog is shown as it was and is not connected again, because it was
            // connected when it was built.
            shownDialog = std::move (kept);
            if (shownDialog == nullptr)
            {
                // A request that names no dialog (or one the controller does
                // not know) must not leave an empty viewer over the window.
                try
                {
                    shownDialog = surfaces.makeDialog (settings);
                }
                catch (const std::exception&)
                {
                    shownDialog.reset();
                }
                // Nothing has changed before this point, so a failed build leaves the state, the
                // stack and the surfaces as they were.
                if (shownDialog == nullptr)
                    return;
                // The close signal carries a count, which lets a dialog close several levels with
                // one request.
                shownDialog->closeRequested.connectWithArgs (&KRTModalStack::closeMultipleModals, this, std::placeholders::_1);
                shownDialog->modalRequested.connectWithArgs (&KRTModalStack::openModal, this, PresetDialog, std::placeholders::_1);
            }
            surfaces.showPresetView (false);
            showModalViewer (shownDialog, 0.0f, settings);
            break;
        }
        default:
            break;
    }

    // The pushed entry holds the state, settings and dialog being left, read before the lines
    // below replace them.
    if (push)
        modalStack.push_back ({ (KRTModalState) currentModalState.load(), currentModalSettings, currentDialog });
    currentDialog = std::move (shownDialog);
    currentModalState.exchange ((int) state);
    if (&settings != &currentModalSettings)
        currentModalSettings = settings;
}

void KRTModalStack::hideModal()
{
    viewer.setVisible (false);
    viewer.showing.exchange (false);
    viewer.removeModal (true);
    coverAll (false);
}

void KRTModalStack::showModalViewer (std::shared_ptr<KRTComponent> content, float, const ModalSettings& settings)
{
    viewer.showContent (std::move (content), settings);
    const int width = surfaces.advancedPaneOpen() ? kOpenWidth : kClosedWidth;
    viewer.setBounds (0, 0, width, viewerHeight);
    viewer.getCloseButton().setBounds (width - kCloseButtonSize - kCloseButtonInset, kCloseButtonInset, kCloseButtonSize, kCloseButtonSize);
    viewer.setVisible (true);
    viewer.showing.exchange (true);
    // Focus is taken only when the viewer is actually on screen: the content gets it if there is
    // any, otherwise the viewer.
    if (viewer.isShowing())
    {
        if (auto* shown = viewer.getContent().get())
            shown->grabKeyboardFocus();
        else
            viewer.grabKeyboardFocus();
    }
    coverAll (true);
}

void KRTModalStack::coverAll (bool covered)
{
    for (unsigned i = 0; i < QZParameterCount; ++i)
        surfaces.setControlCovered (i, covered);
}
