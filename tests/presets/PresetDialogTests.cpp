// The preset dialogs: kinds, titles and focus order, Return and Cancel, the
// save, replace, edit and delete actions against real preset files (a failed
// action keeps the dialog open with its reason), the requests, the form
// layout, and pictures of the browser and a dialog in both themes.
#include "BrowserTestSupport.h"

#include "KRTPresetEditModal.h"
#include "KRTPresetModal.h"
#include "KRTPresetSaveModal.h"
#include "UiPictures.h"

#include <nlohmann/json.hpp>

using namespace PresetTest;
using json = nlohmann::json;

namespace
{
const juce::KeyPress returnKey (juce::KeyPress::returnKey);

/**
 * The editor's modal stack as far as the dialogs see it: each request opens
 * a dialog over the current one (which is dropped, kept only as its
 * request), and closing n levels rebuilds the request below with fresh
 * fields. Dialogs are destroyed while their own handlers run, as in the
 * window.
 */
struct ModalStack : KRTSignals::Trackable
{
    explicit ModalStack (std::shared_ptr<KRTPresetController> c) : controller (std::move (c)) {}

    void open (KRTModalSettings request)
    {
        stack.push_back (request);
        show();
    }

    void close (unsigned levels)
    {
        for (unsigned i = 0; i < levels && ! stack.empty(); ++i)
            stack.pop_back();
        show();
    }

    void show()
    {
        shown.reset();
        if (stack.empty())
            return;
        shown = KRTPresetModal::makeModal (controller, {}, "https://example.invalid/1.0?tl=-23", stack.back());
        using namespace std::placeholders;
        shown->closeRequested.connectWithArgs (&ModalStack::close, this, _1);
        shown->modalRequested.connectWithArgs (&ModalStack::open, this, _1);
    }

    std::shared_ptr<KRTPresetController> controller;
    std::vector<KRTModalSettings> stack;
    std::shared_ptr<KRTPresetModal> shown;
};

struct Dialogs : GuiRuntime
{
    explicit Dialogs (std::optional<std::string> user = std::string (kBrowserUser))
        : rig (std::string (kBrowserFactory), std::move (user)), modals (rig.processor->presetController)
    {
    }

    KRTModalSettings request (KRTPresetModal::ModalType type, const char* uuid = nullptr)
    {
        auto r = KRTPresetModal::getModalSettingsForType (type);
        if (uuid != nullptr)
            r.insertStringForKey (KRTModalSettings::Key::PresetUUID, uuid);
        return r;
    }

    KRTPresetController& controller() { return rig.controller(); }

    PresetRig rig;
    ModalStack modals;
};

/** The error line's text, empty when it shows none. */
std::string errorText (const KRTPresetModal& modal)
{
    if (modal.errorBox == nullptr || modal.errorBox->painter->graf.load() == nullptr)
        return {};
    return modal.errorBox->getHeight() > 18 ? "shown" : "";
}

/** Names of the user file's first section, in order. */
std::vector<std::string> userNames (const std::string& path)
{
    std::vector<std::string> names;
    const auto document = json::parse (readFile (path));
    for (const auto& entry : document["QV3W"]["sections"][0]["presets"])
        names.push_back (entry["name"].get<std::string>());
    return names;
}
} // namespace

TEST (PresetDialog, RequestsCompareByFlagKeysAndValues)
{
    auto del = KRTPresetModal::getModalSettingsForType (KRTPresetModal::Delete);
    del.insertStringForKey (KRTModalSettings::Key::PresetUUID, "abc");
    EXPECT_EQ (del.getStringForKey (KRTModalSettings::Key::PresetUUID).get(), "abc");
    EXPECT_FALSE (del.getStringForKey (KRTModalSettings::Key::PresetName).isValid());
    EXPECT_THROW (del.getStringForKey (KRTModalSettings::Key::PresetName).get(), std::runtime_error);
    del.insertStringForKey (KRTModalSettings::Key::PresetUUID, "xyz");
    EXPECT_EQ (del.getStringForKey (KRTModalSettings::Key::PresetUUID).get(), "xyz");

    EXPECT_EQ (KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save), KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
    auto edit = KRTPresetModal::getModalSettingsForType (KRTPresetModal::Edit);
    edit.insertStringForKey (KRTModalSettings::Key::PresetUUID, "xyz");
    EXPECT_NE (edit, del);
    auto unclosable = KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save);
    unclosable.closable = false;
    EXPECT_NE (unclosable, KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
}

TEST (PresetDialog, KindsTitlesAndFocusOrder)
{
    Dialogs d;
    struct Case
    {
        KRTPresetModal::ModalType type;
        const char* uuid;
        const char* title;
        std::size_t focusCount;
        bool textFieldFirst;
    };
    const Case cases[] = {
        { KRTPresetModal::Save, nullptr, "Create New Preset", 6, true },
        { KRTPresetModal::Update, "u-c", "Update \xe2\x80\x9c" "C\xe2\x80\x9d", 3, true },
        { KRTPresetModal::Edit, "u-a", "Edit \xe2\x80\x9c" "A\xe2\x80\x9d", 5, true },
        { KRTPresetModal::Delete, "u-d", "Delete \xe2\x80\x9c" "D\xe2\x80\x9d?", 2, false },
        { KRTPresetModal::Replace, "f-2", "Replace \xe2\x80\x9c" "Broadcast\xe2\x80\x9d?", 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto modal = KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "url", d.request (c.type, c.uuid));
        ASSERT_NE (modal, nullptr);
        EXPECT_EQ (modal->getTitle(), juce::String::fromUTF8 (c.title));
        ASSERT_EQ (modal->focusOrder.size(), c.focusCount);
        EXPECT_EQ (dynamic_cast<KRTTextEditor*> (modal->focusOrder.front().get()) != nullptr, c.textFieldFirst);

        // Tab wraps at both ends; the first entry takes the focus.
        auto traverser = modal->createKeyboardFocusTraverser();
        auto* first = modal->focusOrder.front().get();
        auto* last = modal->focusOrder.back().get();
        EXPECT_EQ (traverser->getDefaultComponent (modal.get()), first);
        EXPECT_EQ (traverser->getNextComponent (last), first);
        EXPECT_EQ (traverser->getPreviousComponent (first), last);
        EXPECT_EQ (traverser->getAllComponents (modal.get()).size(), c.focusCount);
    }

    // The edit dialog's toggle starts on only for the default preset.
    const auto editOf = [&] (const char* uuid) {
        auto modal = KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "", d.request (KRTPresetModal::Edit, uuid));
        return std::dynamic_pointer_cast<KRTPresetEditModal> (modal)->defaultToggleRow->component->getValue();
    };
    EXPECT_EQ (editOf ("u-a"), 0u);
    ASSERT_TRUE (d.controller().SetFavoritePreset (juce::String ("u-a"), true));
    EXPECT_EQ (editOf ("u-a"), 1u);

    // A type outside the kinds gives no dialog; missing keys and unlisted uuids throw.
    auto odd = KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save);
    odd.values[KRTModalSettings::Key::Type] = 7;
    EXPECT_EQ (KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "", odd), nullptr);
    EXPECT_THROW (KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "", KRTModalSettings()), std::runtime_error);
    EXPECT_THROW (KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "", d.request (KRTPresetModal::Edit)), std::runtime_error);
    EXPECT_THROW (KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "", d.request (KRTPresetModal::Delete, "u-b")),
                  std::runtime_error); // hidden by the channel layout
}

// "Make Default" is the toolkit's toggle over the whole field width (the
// tick box at its left), so a click anywhere beside the label flips it.
TEST (PresetDialog, TheMakeDefaultToggleTakesTheFieldsPlace)
{
    Dialogs d;
    for (const auto type : { KRTPresetModal::Save, KRTPresetModal::Edit })
    {
        const auto modal = KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "", d.request (type, "u-a"));
        const auto& toggle = type == KRTPresetModal::Save ? *std::dynamic_pointer_cast<KRTPresetSaveModal> (modal)->defaultToggleRow->component
                                                          : *std::dynamic_pointer_cast<KRTPresetEditModal> (modal)->defaultToggleRow->component;
        EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (108, 4, 192, 26)) << type;
        EXPECT_EQ (toggle.painter->data.staged.style, 2) << type;
    }
}

// Save under an existing name, Replace by click and by Return, Cancel in
// each dialog: the stack ends where it started and the file holds the
// replaced preset once.
TEST (PresetDialog, SaveAndReplaceFlow)
{
    for (const bool byReturn : { false, true })
    {
        SCOPED_TRACE (byReturn ? "Return" : "click");
        Dialogs d;
        auto& modals = d.modals;
        modals.open (d.request (KRTPresetModal::Save));
        auto* save = dynamic_cast<KRTPresetSaveModal*> (modals.shown.get());
        ASSERT_NE (save, nullptr);

        // Empty name: a message, nothing saved, still open.
        const auto before = readFile (d.rig.home.userFile());
        save->handleActionClick();
        EXPECT_EQ (errorText (*save), "shown");
        EXPECT_EQ (modals.shown.get(), save);
        EXPECT_EQ (readFile (d.rig.home.userFile()), before);

        // A listed name opens the replace dialog over the save dialog.
        save->nameRow->editor->text = "C";
        save->noteRow->editor->text = "new note";
        save->keyPressed (returnKey);
        ASSERT_EQ (modals.stack.size(), 2u);
        EXPECT_EQ (modals.stack.back().getStringForKey (KRTModalSettings::Key::PresetUUID).get(), "u-c");
        EXPECT_EQ (modals.shown->getTitle(), juce::String::fromUTF8 ("Replace \xe2\x80\x9c" "C\xe2\x80\x9d?"));

        // Cancel there returns to a fresh save dialog.
        modals.shown->handleCancelClick();
        ASSERT_EQ (modals.stack.size(), 1u);
        save = dynamic_cast<KRTPresetSaveModal*> (modals.shown.get());
        ASSERT_NE (save, nullptr);
        EXPECT_TRUE (save->nameRow->editor->text.isEmpty());

        save->nameRow->editor->text = "C";
        save->noteRow->editor->text = "new note";
        save->handleActionClick();
        ASSERT_EQ (modals.stack.size(), 2u);
        if (byReturn)
            modals.shown->keyPressed (returnKey);
        else
            modals.shown->handleActionClick();
        EXPECT_TRUE (modals.stack.empty()); // both dialogs closed
        EXPECT_EQ (modals.shown, nullptr);
        EXPECT_EQ (userNames (d.rig.home.userFile()), (std::vector<std::string> { "A", "B", "C", "D" }));
        EXPECT_EQ (d.controller().GetPresetNoteForUUID ("u-c").get(), "new note");
    }
}

TEST (PresetDialog, SavingANewNameAndCancel)
{
    Dialogs d;
    d.modals.open (d.request (KRTPresetModal::Save));
    auto* save = dynamic_cast<KRTPresetSaveModal*> (d.modals.shown.get());
    save->nameRow->editor->text = "c"; // differs from "C" only in case: a new preset
    save->defaultToggleRow->component->setValue (1, false);
    save->handleActionClick();
    EXPECT_TRUE (d.modals.stack.empty());
    EXPECT_EQ (userNames (d.rig.home.userFile()), (std::vector<std::string> { "A", "B", "C", "D", "c" }));
    EXPECT_EQ (d.controller().presets[d.controller().favoriteIndex].name, "c");

    d.modals.open (d.request (KRTPresetModal::Delete, "u-a"));
    d.modals.shown->handleCancelClick();
    EXPECT_TRUE (d.modals.stack.empty());
    EXPECT_EQ (userNames (d.rig.home.userFile()).size(), 5u);
}

TEST (PresetDialog, EditAndDeleteWriteTheUserFile)
{
    Dialogs d;
    d.controller().SetCurrentSelection (std::string ("u-d"));
    struct Names : KRTSignals::Trackable
    {
        void name (juce::String n, bool fromSelection) { seen.push_back (n.toStdString() + (fromSelection ? " selected" : " edited")); }
        std::vector<std::string> seen;
    } names;
    using namespace std::placeholders;
    d.controller().presetNameChanged.connectWithArgs (&Names::name, &names, _1, _2);

    d.modals.open (d.request (KRTPresetModal::Edit, "u-d"));
    auto* edit = dynamic_cast<KRTPresetEditModal*> (d.modals.shown.get());
    edit->nameRow->editor->text = "";
    edit->handleActionClick();
    EXPECT_EQ (errorText (*edit), "shown");
    edit->nameRow->editor->text = "Dee";
    edit->handleActionClick();
    EXPECT_TRUE (d.modals.stack.empty());
    EXPECT_EQ (userNames (d.rig.home.userFile()), (std::vector<std::string> { "A", "B", "C", "Dee" }));
    EXPECT_NE (std::find (names.seen.begin(), names.seen.end(), "Dee edited"), names.seen.end());
    EXPECT_EQ (d.controller().presets[d.controller().currentSelection.get()].uuid, "u-d"); // still selected

    d.modals.open (d.request (KRTPresetModal::Delete, "u-a"));
    d.modals.shown->keyPressed (returnKey);
    EXPECT_TRUE (d.modals.stack.empty());
    EXPECT_EQ (userNames (d.rig.home.userFile()), (std::vector<std::string> { "B", "C", "Dee" }));
}

// A file that stopped parsing since it was read: edit and delete show why
// and stay open, and the bytes stay as they are.
TEST (PresetDialog, FailedEditsStayOpen)
{
    Dialogs d;
    const std::string broken = "{\"QV3W\": ";
    for (const auto type : { KRTPresetModal::Edit, KRTPresetModal::Delete })
    {
        d.modals.open (d.request (type, "u-c"));
        writeFile (d.rig.home.userFile(), broken);
        if (auto* edit = dynamic_cast<KRTPresetEditModal*> (d.modals.shown.get()))
            edit->nameRow->editor->text = "renamed";
        auto* shown = d.modals.shown.get();
        shown->handleActionClick();
        EXPECT_EQ (d.modals.shown.get(), shown);
        EXPECT_EQ (errorText (*shown), "shown");
        EXPECT_EQ (readFile (d.rig.home.userFile()), broken);
        d.modals.close (1);
    }
}

TEST (PresetDialog, FormLayout)
{
    GuiRuntime runtime;
    KRTGenericForm form;
    auto row = std::make_shared<juce::Component>();
    row->setBounds (0, 0, 296, 34);
    auto floating = std::make_shared<juce::Component>();
    floating->setBounds (326, -28, 30, 24);
    floating->getProperties().set ("floating", true);
    auto next = std::make_shared<juce::Component>();
    next->setBounds (0, 10, 296, 20);
    form.addComponents ({ row, floating, next });
    form.setSize (538, 320);
    const auto at = [] (const juce::Component& c) {
        return juce::Point<float> (c.getTransform().getTranslationX(), c.getTransform().getTranslationY());
    };
    // Block 296 wide and 34 + 30 high: right by 121, down by round(256 * 0.382).
    EXPECT_EQ (at (*row), juce::Point<float> (121.0f, 98.0f));
    EXPECT_EQ (at (*floating), juce::Point<float> (121.0f - 30.0f, 98.0f + 34.0f));
    EXPECT_EQ (at (*next), juce::Point<float> (121.0f, 98.0f + 34.0f));

    form.goldenSection = false;
    form.addComponents ({ row });
    form.resized();
    EXPECT_EQ (at (*row), juce::Point<float> (121.0f, 0.0f));
    form.goldenSection = true;
    form.resized();
    EXPECT_EQ (at (*row), juce::Point<float> (121.0f, 109.0f));

    // Tab skips what cannot take the focus and never loops.
    auto a = std::make_shared<juce::Component>(), b = std::make_shared<juce::Component>(), off = std::make_shared<juce::Component>();
    a->setWantsKeyboardFocus (true);
    b->setWantsKeyboardFocus (true);
    form.addComponents ({ a, off, b });
    auto traverser = form.createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getNextComponent (a.get()), b.get());
    EXPECT_EQ (traverser->getNextComponent (b.get()), a.get());
    EXPECT_EQ (traverser->getPreviousComponent (a.get()), b.get());
    form.addComponents ({ off });
    EXPECT_EQ (form.createKeyboardFocusTraverser()->getNextComponent (off.get()), nullptr);
}

// Writes the browser and the save dialog in both themes at scales 1 and 2
// to $TLM_UI_PICTURES/presets, and checks that each drew something.
TEST (PresetDialog, Pictures)
{
    Dialogs d;
    const UiPictures pictures ("presets");
    for (const bool dark : { false, true })
    {
        d.lookAndFeel->lookAndFeel.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
        KRTPresetView view (d.rig.processor->presetController);
        view.setBounds (0, 0, 538, 320);
        view.setVisible (true);
        view.handleUpdateNowIfNeeded();
        d.controller().SetCurrentSelection (std::string ("f-2"));
        d.controller().SetFavoritePreset (juce::String ("u-c"), true);
        view.handleUpdateNowIfNeeded();
        if (! d.controller().sections[0].open)
            view.presetComponent->headers[0]->toggleSectionOpenness();
        view.resized();

        auto modal = KRTPresetModal::makeModal (d.rig.processor->presetController, {}, "https://tallowmere.invalid/3.9.4?tl=-23.1",
                                                d.request (KRTPresetModal::Save));
        modal->setBounds (0, 0, 538, 320);
        modal->setVisible (true);
        modal->setErrorMessage ("Preset name is required");
        const auto backdrop = modal->scaffold->findColorInPalette (0x3000002).withAlpha ((juce::uint8) 0xFF);

        for (const float scale : { 1.0f, 2.0f })
        {
            const auto suffix = juce::String (dark ? "-dark-" : "-light-") + juce::String ((int) scale) + "x";
            const auto browserImage = picture (view, scale, juce::Colours::grey);
            const auto dialogImage = picture (*modal, scale, backdrop);
            pictures.write ("browser" + suffix, browserImage);
            pictures.write ("save-dialog" + suffix, dialogImage);
            EXPECT_TRUE (UiPictures::differsFrom (browserImage, juce::Colours::grey));
            EXPECT_TRUE (UiPictures::differsFrom (dialogImage, backdrop));
        }
    }
}
