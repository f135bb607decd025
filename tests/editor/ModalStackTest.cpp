// The modal stack and viewer without a window: which surface each state
// shows, which controls it covers, the stack through dialogs opened from
// dialogs, the viewer's geometry, its keys, and when removed dialogs go.
#include "KRTModalStack.h"

#include "QZParameter.h"
#include "KRTPresetModal.h"

#include <gtest/gtest.h>

namespace
{
using Settings = KRTModalViewer::ModalSettings;
using Type = KRTPresetModal::ModalType;

/** A dialog that builds no rows: it counts its action and keeps a typed
    name, so the stack's handling of dialogs shows without a controller. */
class StackTestDialog : public KRTPresetModal
{
public:
    // Only the settings differ between test dialogs; the controller is null and the other base
    // arguments are the same for every instance.
    explicit StackTestDialog (const Settings& s) : KRTPresetModal (nullptr, {}, "url", s) {}
    // Counts instead of acting, so a test can see that a key reached the dialog: one Return press
    // in EscapeAndOtherKeys leaves actionsRun at 1.
    void handleActionClick() override { ++actionsRun; }

    // Written only by the tests. DialogsOpenedFromDialogs reads it back after a nested dialog
    // closes, to show the very same object returned with its state intact.
    juce::String typedName;
    int actionsRun = 0;
};

/** As makeModal: throws without a kind, nothing for a kind outside 0 to 4. */
std::shared_ptr<KRTPresetModal> makeStackTestDialog (const Settings& s)
{
    // get() on the optional Type value is the step that throws when the settings carry no kind.
    // ARequestWithoutADialogChangesNothing relies on this for its default-constructed Settings.
    const int kind = s.getIntForKey (Settings::Key::Type).get();
    // For example, a kind of 7 is above Type::Replace, so no dialog is returned and the stack must
    // treat the request as unbuildable.
    if (kind < Type::Save || kind > Type::Replace)
        return nullptr;
    return std::make_shared<StackTestDialog> (s);
}

// Wires a real viewer and stack to lambdas that record each callback, so every effect of a stack
// call can be read back from plain fields.
class ModalStack : public ::testing::Test
{
protected:
    // Declared first so it is constructed before, and destroyed after, the components below.
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared before stack because the stack is constructed with a reference to it.
    KRTModalViewer viewer;
    bool presetViewShown = false;
    int presetsButtonReleases = 0;
    bool paneOpen = false;
    // Indexed by parameter number; at() throws if the stack reports an index at or past
    // QZParameterCount.
    std::array<bool, QZParameterCount> covered {};
    int dialogsBuilt = 0;
    // The five callbacks, in order: show or hide the preset view, release the presets button,
    // cover or uncover one control, build a dialog from settings, and report whether the advanced
    // pane is open.
    KRTModalStack stack { viewer,
                          { [this] (bool show) { presetViewShown = show; }, [this] { ++presetsButtonReleases; },
                            [this] (unsigned i, bool c) { covered.at (i) = c; },
                            [this] (const Settings& s) {
                                // Counting builds lets a test prove that a repeated request made
                                // no second dialog.
                                ++dialogsBuilt;
                                return makeStackTestDialog (s);
                            },
                            [this] { return paneOpen; } } };

    // Returns covered indices in ascending order, so the result compares directly with range().
    std::vector<unsigned> coveredControls() const
    {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < QZParameterCount; ++i)
            if (covered[i])
                out.push_back (i);
        return out;
    }

    // Null when nothing is shown or when the content is not a StackTestDialog.
    std::shared_ptr<StackTestDialog> dialog() const { return std::dynamic_pointer_cast<StackTestDialog> (viewer.getContent()); }

    // Equal calls give equal settings, so the result can also be compared against
    // currentModalSettings.
    static Settings request (Type type, const char* uuid = nullptr)
    {
        auto s = KRTPresetModal::getModalSettingsForType (type);
        if (uuid != nullptr)
            s.insertStringForKey (Settings::Key::PresetUUID, uuid);
        return s;
    }
};

// Both ends are included: range (1, 14) holds the 14 values 1 to 14.
std::vector<unsigned> range (unsigned from, unsigned to)
{
    std::vector<unsigned> out;
    for (unsigned i = from; i <= to; ++i)
        out.push_back (i);
    return out;
}
} // namespace

// Inserting a key twice replaces its value, and an absent key reads as invalid. Settings compare
// equal only when type, stored strings and closable all match.
TEST (ModalSettings, EqualityAndTexts)
{
    auto a = KRTPresetModal::getModalSettingsForType (Type::Delete);
    a.insertStringForKey (Settings::Key::PresetUUID, "abc");
    ASSERT_TRUE (a.getStringForKey (Settings::Key::PresetUUID).isValid());
    EXPECT_EQ (a.getStringForKey (Settings::Key::PresetUUID).get(), "abc");
    EXPECT_FALSE (a.getStringForKey (Settings::Key::PresetName).isValid());
    a.insertStringForKey (Settings::Key::PresetUUID, "def");
    EXPECT_EQ (a.getStringForKey (Settings::Key::PresetUUID).get(), "def");

    EXPECT_EQ (KRTPresetModal::getModalSettingsForType (Type::Save), KRTPresetModal::getModalSettingsForType (Type::Save));
    auto edit = KRTPresetModal::getModalSettingsForType (Type::Edit);
    edit.insertStringForKey (Settings::Key::PresetUUID, "def");
    // Both carry UUID "def", so the type alone makes them differ.
    EXPECT_NE (edit, a);
    auto notClosable = KRTPresetModal::getModalSettingsForType (Type::Save);
    notClosable.closable = false;
    // Only the closable flag differs here.
    EXPECT_NE (notClosable, KRTPresetModal::getModalSettingsForType (Type::Save));
    EXPECT_EQ (Settings(), Settings());
}

TEST_F (ModalStack, StatesAndTheControlsTheyCover)
{
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::None);

    // Entering Presets covers only the main area's controls, 1 to 14, and shows no viewer.
    stack.changeModalState (KRTModalStack::Presets, true, {});
    EXPECT_TRUE (presetViewShown);
    EXPECT_EQ (coveredControls(), range (1, 14)) << "the main area only";
    EXPECT_FALSE (viewer.isVisible());

    // A dialog opened over Presets hides the preset view and covers all 40 controls. The stack
    // records the states beneath it, oldest first: None, then Presets.
    stack.openModal (KRTModalStack::PresetDialog, request (Type::Save));
    EXPECT_FALSE (presetViewShown);
    EXPECT_TRUE (viewer.isVisible());
    EXPECT_TRUE (viewer.showing.load());
    EXPECT_EQ (coveredControls(), range (0, 39));
    ASSERT_EQ (stack.modalStack.size(), 2u);
    EXPECT_EQ (stack.modalStack.front().state, KRTModalStack::None);
    EXPECT_EQ (stack.modalStack.back().state, KRTModalStack::Presets);

    // Closing the dialog restores the state beneath it, together with that state's cover set.
    stack.closeModal();
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::Presets);
    EXPECT_TRUE (presetViewShown);
    EXPECT_FALSE (viewer.isVisible());
    EXPECT_FALSE (viewer.showing.load());
    EXPECT_EQ (coveredControls(), range (1, 14));

    // Leaving Presets releases the presets button. It happens exactly once, on this close.
    stack.closeModal();
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::None);
    EXPECT_FALSE (presetViewShown);
    EXPECT_EQ (presetsButtonReleases, 1);
    EXPECT_TRUE (coveredControls().empty());

    // Closing with nothing open changes nothing further.
    stack.closeMultipleModals (5);
    // Closing several levels on an empty stack must not reach the presets callback again.
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::None);
    EXPECT_EQ (presetsButtonReleases, 1);
}

// A request equal to the one showing is dropped: the stack stays at its single None entry and no
// dialog is built.
TEST_F (ModalStack, ASecondEqualRequestChangesNothing)
{
    stack.openModal (KRTModalStack::PresetDialog, request (Type::Update, "u1"));
    const auto first = dialog();
    stack.openModal (KRTModalStack::PresetDialog, request (Type::Update, "u1"));
    EXPECT_EQ (stack.modalStack.size(), 1u);
    EXPECT_EQ (dialog(), first);
    EXPECT_EQ (dialogsBuilt, 1);
}

TEST_F (ModalStack, DialogsOpenedFromDialogs)
{
    stack.changeModalState (KRTModalStack::Presets, true, {});
    stack.openModal (KRTModalStack::PresetDialog, request (Type::Save));
    auto save = dialog();
    save->typedName = "Warm";

    // The save dialog asks for the replace dialog; Cancel there goes back to
    // the same save dialog, with what was typed.
    save->modalRequested (request (Type::Replace, "u2"));
    // The replace dialog is pushed on top; the stack now holds None, Presets and the save level.
    EXPECT_NE (dialog(), save);
    EXPECT_EQ (stack.modalStack.size(), 3u);
    // Closing one level pops back to the save dialog object itself, not a rebuilt one.
    dialog()->closeRequested (1);
    ASSERT_EQ (dialog(), save);
    EXPECT_EQ (dialog()->typedName, "Warm");
    // The settings in force are the save request again, without the replace dialog's UUID.
    EXPECT_EQ (stack.currentModalSettings, request (Type::Save));

    // Replacing closes both levels: the preset list is back.
    save->modalRequested (request (Type::Replace, "u2"));
    // Closing two levels pops both dialogs at once, back to Presets.
    dialog()->closeRequested (2);
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::Presets);
    // Only the None entry beneath Presets remains.
    EXPECT_TRUE (stack.modalStack.size() == 1u && stack.modalStack.back().state == KRTModalStack::None);
    EXPECT_EQ (coveredControls(), range (1, 14));
}

TEST_F (ModalStack, ARequestWithoutADialogChangesNothing)
{
    // A closable request whose kind is 7, outside the range the builder accepts, so it returns
    // null.
    Settings unknown;
    unknown.closable = true;
    unknown.values[Settings::Key::Type] = 7;
    stack.openModal (KRTModalStack::PresetDialog, unknown);
    stack.openModal (KRTModalStack::PresetDialog, Settings {}); // no kind at all: the builder throws
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::None);
    EXPECT_TRUE (stack.modalStack.empty());
    EXPECT_FALSE (viewer.isVisible());
    EXPECT_TRUE (coveredControls().empty());
    EXPECT_EQ (presetsButtonReleases, 0);

    // A state outside the three builds nothing, but is entered.
    stack.changeModalState ((KRTModalStack::KRTModalState) 5, true, {});
    EXPECT_EQ (stack.currentModalState.load(), 5);
    EXPECT_EQ (stack.modalStack.size(), 1u);
}

// The two passes use different types so that the second request is not dropped as equal to the
// first.
TEST_F (ModalStack, ViewerGeometry)
{
    for (bool open : { false, true })
    {
        paneOpen = open;
        stack.openModal (KRTModalStack::PresetDialog, request (open ? Type::Save : Type::Delete, "u"));
        // Width is 870 with the pane open and 600 with it closed. The close button sits 32 in from
        // the right, at x 838 or 568, as a 28 by 28 square.
        const int width = open ? 870 : 600;
        EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (0, 0, width, 372));
        EXPECT_EQ (viewer.getCloseButton().getBounds(), juce::Rectangle<int> (width - 32, 4, 28, 28));
        EXPECT_EQ (dialog()->getBounds(), viewer.getLocalBounds());
        // Exactly two children, the dialog and the close button. The button comes later in child
        // order, so it is drawn above the dialog.
        ASSERT_EQ (viewer.getNumChildComponents(), 2);
        EXPECT_EQ (viewer.getChildComponent (1), &viewer.getCloseButton()) << "above the dialog";
        EXPECT_EQ (viewer.painter->opacity.load(), 0.925f);
    }
}

TEST_F (ModalStack, EscapeAndOtherKeys)
{
    auto request = KRTPresetModal::getModalSettingsForType (Type::Save);
    // A dialog that is not closable gets no close button, and Escape is left unconsumed.
    request.closable = false;
    stack.openModal (KRTModalStack::PresetDialog, request);
    EXPECT_EQ (viewer.getNumChildComponents(), 1) << "no close button";
    EXPECT_FALSE (viewer.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "the dialog's to handle";
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::PresetDialog);
    // Return is consumed and runs the dialog's action once.
    EXPECT_TRUE (viewer.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (dialog()->actionsRun, 1);

    // A second, closable dialog is opened over the first; Escape closes only this top one.
    stack.openModal (KRTModalStack::PresetDialog, KRTPresetModal::getModalSettingsForType (Type::Save));
    EXPECT_TRUE (viewer.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::PresetDialog) << "back to the first dialog";
    // The first dialog's settings, with closable false, are in force again.
    EXPECT_EQ (stack.currentModalSettings, request);

    // clicked() is called on the button directly; it takes the stack all the way to None.
    viewer.getCloseButton().clicked (0, 0);
    EXPECT_EQ (stack.currentModalState.load(), KRTModalStack::None);
}

TEST_F (ModalStack, ADialogClosedInsideItsOwnHandlerLivesUntilTheHandlerReturns)
{
    stack.openModal (KRTModalStack::PresetDialog, request (Type::Delete, "u"));
    // Observes the dialog without keeping it alive, so expiry shows when the viewer lets go of it.
    std::weak_ptr<StackTestDialog> watched = dialog();
    // A raw pointer stays usable after closeRequested only while the viewer holds the dialog
    // pending release.
    StackTestDialog* self = dialog().get();

    // As the dialog's Delete button would: close, then go on using itself.
    self->closeRequested (1);
    self->actionsRun += 1;
    self->typedName = "still here";
    EXPECT_FALSE (watched.expired());
    // The closed dialog is held in one pending release instead of being destroyed inside its own
    // call.
    EXPECT_EQ (viewer.pendingReleaseCount(), 1u);

    // Running the pending update now drops the last reference and empties the pending list.
    viewer.handleUpdateNowIfNeeded();
    EXPECT_TRUE (watched.expired());
    EXPECT_EQ (viewer.pendingReleaseCount(), 0u);
}

TEST (ModalViewer, DimmingAlpha)
{
    // Consistent with scaling by 255 and rounding: 0.5 gives 127.5, expected as 128, and 0.925
    // gives 235.875, expected as 236. Values below 0 and NaN give 0, and 1 gives 255.
    EXPECT_EQ (KRTModalViewer::Painter::alphaFor (0.5f), 128u);
    EXPECT_EQ (KRTModalViewer::Painter::alphaFor (0.925f), 236u);
    EXPECT_EQ (KRTModalViewer::Painter::alphaFor (0.0f), 0u);
    EXPECT_EQ (KRTModalViewer::Painter::alphaFor (-1.0f), 0u);
    EXPECT_EQ (KRTModalViewer::Painter::alphaFor (1.0f), 255u);
    EXPECT_EQ (KRTModalViewer::Painter::alphaFor (std::nanf ("")), 0u);
}
