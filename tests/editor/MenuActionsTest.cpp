// The context menu's rows and what its items do to the model: resets,
// locks and their links, preset requests, the clipboard and the manual.
#include "KRTContextMenu.h"
#include "KRTMenuActions.h"
#include "KRTMenuId.h"

#include "KRTAudioProcessor.h"
#include "KRTHelpers.h"
#include "KRTPresetController.h"
#include "KRTPresetURL.h"
#include "KRTProductLinks.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"
#include "KRTPresetModal.h"

#include <gtest/gtest.h>

namespace
{
using Info = KRTContextMenu::PopupInfo;

// Popup info that names one parameter and no sketch, as a click on a plain control would.
Info parameterInfo (unsigned index)
{
    Info info;
    info.parameter = index;
    return info;
}

// Popup info for a sketch, aimed at the first of its control parameters; QZ_Sketches.at throws for
// an unknown id.
Info sketchInfo (int id)
{
    Info info;
    info.parameter = QZ_Sketches.at (id).controlParameters.front();
    info.sketch = id;
    return info;
}

class MenuActions : public ::testing::Test
{
protected:
    // Declared first, so the framework is set up before the processor and the other members are
    // built.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    KRTUserPrefs prefs;
    KRTLinkOpener opener;
    std::vector<std::string> opened;
    std::vector<std::pair<KRTModalStack::KRTModalState, KRTModalViewer::ModalSettings>> modals;
    juce::String clipboard;
    std::vector<float> scales;
    // Built last, so that hooks(), called here during construction, can write into opener and
    // capture the recording members declared above it, which already exist.
    KRTMenuActions actions { processor, prefs, opener, hooks() };

    // Replaces every outside effect with a record: addresses the opener would start, modal
    // requests, clipboard text and requested UI scales.
    KRTMenuActions::Hooks hooks()
    {
        opener.spawner = [this] (const std::vector<std::string>& arguments) {
            // Argument 0 is the opener's name, so argument 1 is the address.
            opened.push_back (arguments.at (1));
            return true;
        };
        KRTMenuActions::Hooks h;
        h.openModal = [this] (KRTModalStack::KRTModalState s, const KRTModalViewer::ModalSettings& settings) { modals.push_back ({ s, settings }); };
        h.copyText = [this] (const juce::String& text) { clipboard = text; };
        h.clipboardText = [this] { return clipboard; };
        h.setUIScale = [this] (float percent) { scales.push_back (percent); };
        return h;
    }

    void setRaw (unsigned i, float raw)
    {
        // The raw value is converted by TLM0029ParameterFloatValueToPercentage into the form the
        // parameter takes, then set as a host change would be; raw() reads it back in raw units.
        processor.parameters[i]->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (i, raw));
    }
    float raw (unsigned i) const { return processor.getParameterValues()[i]; }
    // Takes an id as the menu would return it and decodes it, so each test also exercises
    // KRTMenuId's encoding; the default info has no target.
    void perform (int id, const Info& info = {})
    {
        const auto decoded = KRTMenuId::decode (id);
        actions.perform (decoded.action, decoded.value, info);
    }
    // The indices of the locked parameters in ascending order, so a test can compare them with a
    // literal list.
    std::vector<unsigned> locked() const
    {
        std::vector<unsigned> out;
        const auto flags = processor.pluginState.getParameterLockStates();
        for (unsigned i = 0; i < QZParameterCount; ++i)
            if (flags[i])
                out.push_back (i);
        return out;
    }
};

struct MenuRow
{
    std::string text;
    // Negative and zero ids stand for rows without an item id, so operator== can treat them apart.
    int id; // 0: header, -1: separator, -2: submenu
    bool enabled;
    bool ticked;
};

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    // The iterator is made without its recursion flag, so only top-level rows are listed and a
    // submenu shows as a single row.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // A header can be a section header or a custom KRTPopupMenu::Header component; both kinds
        // count as a header.
        const bool header = item.isSectionHeader || dynamic_cast<KRTPopupMenu::Header*> (item.customComponent.get()) != nullptr;
        // The separator test comes first, then the header test, then the submenu test, and only a
        // plain item keeps its itemID.
        const int id = item.isSeparator ? -1 : header ? 0 : item.subMenu != nullptr ? -2 : item.itemID;
        rows.push_back ({ item.text.toStdString(), id, item.isEnabled, item.isTicked });
    }
    return rows;
}

bool operator== (const MenuRow& a, const MenuRow& b)
{
    // Enabled and ticked states are compared only for real items, with an id above 0; headers,
    // separators and submenus compare by text and id alone.
    return a.text == b.text && a.id == b.id && (a.id <= 0 || (a.enabled == b.enabled && a.ticked == b.ticked));
}

std::ostream& operator<< (std::ostream& out, const MenuRow& r)
{
    // Lets gtest print the rows of a failed comparison.
    return out << "{" << r.text << ", " << r.id << ", " << r.enabled << ", " << r.ticked << "}";
}
} // namespace

TEST (ContextMenu, TheRowsForAParameter)
{
    KRTContextMenu::Target target;
    target.info.parameter = 1u;
    target.header = "Target LUFS";
    KRTContextMenu::State state;
    state.locked = true;
    state.resetEnabled = false;
    state.quotedPresetName = KRTHelpers::wrapWithCurlyQuotes ("Warm");
    state.presetDirty = true;
    state.factorySelection = true;
    state.languageTitle = "Language";
    const std::string warm = KRTHelpers::wrapWithCurlyQuotes ("Warm").toStdString();
    // The ticked lock row follows from state.locked and the disabled reset row from resetEnabled
    // being false; with factorySelection set, the update row is expected to be disabled even
    // though the preset is dirty.
    const std::vector<MenuRow> expected {
        { "Target LUFS", 0, true, false },
        { "Show in Plugin Manual", 36, true, false },
        { "Reset to Factory Default Value", 28, false, false },
        { "Lock When Switching Presets", 276, true, true },
        { "", -1, true, false },
        { "Plugin Settings", 0, true, false },
        { "Copy as URL to Clipboard", 1, true, false },
        { "Paste From Clipboard", 3, true, false },
        { "Reset to Factory Defaults", 6, true, false },
        { "", -1, true, false },
        { "Presets", 0, true, false },
        { "Reset to " + warm + " Preset", 10, true, false },
        { "Update " + warm + " Preset", 21, false, false },
        { "Create New Preset", 15, true, false },
        { "", -1, true, false },
        { "General", 0, true, false },
        { "Language", -2, true, false },
        { "Preferences", -2, true, false },
        { "Diagnostics", -2, true, false },
        { "", -1, true, false },
        { "Read Quarvel Manual", 351, true, false },
    };
    // The submenu builders are empty, yet the three submenu rows still appear, each with id -2.
    EXPECT_EQ (rowsOf (KRTContextMenu::build (target, state, {})), expected);
}

TEST (ContextMenu, TargetVariants)
{
    KRTContextMenu::State state;
    // No target: the menu starts with the settings header.
    auto rows = rowsOf (KRTContextMenu::build ({}, state, {}));
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (rows.front().text, "Plugin Settings");
    // 16 rows: the 21 rows of the parameter menu minus its five-row parameter block (header,
    // manual, reset, lock, separator).
    EXPECT_EQ (rows.size(), 16u);

    // A display element with two parameters: the plural reset, and its lock.
    KRTContextMenu::Target history;
    // Sketch 1 controls two parameters (6 and 7, as the lock test shows), hence the plural reset
    // text.
    history.info = sketchInfo (1);
    history.header = QZ_Sketches.at (1).name;
    rows = rowsOf (KRTContextMenu::build (history, state, {}));
    EXPECT_EQ (rows[0].text, "Loudness History");
    EXPECT_EQ (rows[2].text, "Reset to Factory Default Values");
    EXPECT_EQ (rows[3].id, 276);

    // A sketch control's own active area: no lock item.
    KRTContextMenu::Target gain;
    gain.info.parameter = 6u;
    gain.header = "Gain Range";
    // A hit on the sketch control itself puts the separator at row 3 where the lock row would be.
    gain.fromSketchHit = true;
    rows = rowsOf (KRTContextMenu::build (gain, state, {}));
    EXPECT_EQ (rows[2].text, "Reset to Factory Default Value");
    EXPECT_EQ (rows[3].id, -1);

    // Parameters whose control offers no lock.
    for (unsigned index = 0; index < QZParameterCount; ++index)
    {
        KRTContextMenu::Target t;
        t.info.parameter = index;
        // Parameters 0, 5, 10 and 26 offer no lock; canBeLocked and the built menu must agree on
        // every index.
        const bool lockable = index != 0 && index != 5 && index != 10 && index != 26;
        EXPECT_EQ (KRTContextMenu::canBeLocked (index), lockable) << index;
        EXPECT_EQ (rowsOf (KRTContextMenu::build (t, state, {}))[3].id == 276, lockable) << index;
    }

    // Without a component there is no target.
    EXPECT_FALSE (KRTContextMenu::findTarget ({ { 10, 10 }, nullptr }, {}).info.parameter.isValid());
}

TEST (ContextMenu, SubMenusAreFilledByTheirBuilders)
{
    KRTContextMenu::SubMenus subMenus;
    subMenus.preferences = [] (KRTPopupMenu& m) { m.addItem (KRTMenuId::encode (KRTMenuId::Tooltips, 0), "Tooltips"); };
    const auto menu = KRTContextMenu::build ({}, {}, subMenus);
    bool found = false;
    // The second argument makes the iterator descend into submenus, where the preferences builder
    // placed its item.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        found = found || it.getItem().itemID == KRTMenuId::encode (KRTMenuId::Tooltips, 0);
    EXPECT_TRUE (found);
}

TEST (LockLinks, EachToggleReachesItsPartner)
{
    // Toggling 1 or 2 sets both. Toggling 3 or 4 brings 1 along, and toggling 12, 13 or 14 works
    // the same way with 12. Parameters 9 and 39 stand alone.
    const std::vector<std::pair<unsigned, std::vector<unsigned>>> links {
        { 1, { 1, 2 } }, { 2, { 1, 2 } }, { 3, { 1, 3 } }, { 4, { 1, 4 } }, { 12, { 12, 13 } },
        { 13, { 12, 13 } }, { 14, { 12, 14 } }, { 27, { 27, 28 } }, { 28, { 27, 28 } }, { 9, { 9 } }, { 39, { 39 } },
    };
    for (const auto& [toggled, expected] : links)
    {
        const auto flags = KRTMenuActions::toggledLocks ({}, toggled);
        std::vector<unsigned> set;
        for (unsigned i = 0; i < QZParameterCount; ++i)
            if (flags[i])
                set.push_back (i);
        EXPECT_EQ (set, expected) << toggled;
        // Toggling the same index again on the flags it produced clears every flag, partners
        // included.
        EXPECT_EQ (KRTMenuActions::toggledLocks (flags, toggled), (std::array<bool, QZParameterCount> {})) << toggled;
    }
}

TEST_F (MenuActions, LockingThroughTheModel)
{
    actions.toggleParameterLockState (1);
    EXPECT_EQ (locked(), (std::vector<unsigned> { 1, 2 })) << "Target LUFS takes Target RMS along";
    actions.toggleParameterLockState (1);
    EXPECT_TRUE (locked().empty());

    // Flags read back lock their partners too (a locked Apply Momentary
    // locks Apply Short Term), and unlocking undoes all that locking did.
    actions.toggleParameterLockState (14);
    EXPECT_EQ (locked(), (std::vector<unsigned> { 12, 13, 14 }));
    actions.toggleParameterLockState (14);
    EXPECT_TRUE (locked().empty());
    actions.toggleParameterLockState (3);
    EXPECT_EQ (locked(), (std::vector<unsigned> { 1, 2, 3 }));
    actions.toggleParameterLockState (3);
    EXPECT_TRUE (locked().empty()) << "unlocking Target Peak also unlocks Target LUFS";

    // Unlocking an unrelated parameter leaves the others as they were.
    actions.toggleParameterLockState (1);
    // Toggled twice, so parameter 19 ends unlocked, and the lock on 1 and 2 is checked to be
    // untouched.
    actions.toggleParameterLockState (19);
    actions.toggleParameterLockState (19);
    EXPECT_EQ (locked(), (std::vector<unsigned> { 1, 2 }));
    actions.toggleParameterLockState (2);
    EXPECT_TRUE (locked().empty());

    for (unsigned fixed : { 0u, 5u, 10u, 26u })
        actions.toggleParameterLockState (fixed);
    EXPECT_TRUE (locked().empty()) << "these cannot be locked";
    // An index past the table throws std::out_of_range instead of being ignored.
    EXPECT_THROW (actions.toggleParameterLockState (40), std::out_of_range);

    // Id 276 is the lock item; for a sketch target it locks each of the sketch's parameters, not
    // only the one named in the info.
    perform (276, sketchInfo (1));
    EXPECT_EQ (locked(), (std::vector<unsigned> { 6, 7 })) << "a display element locks each of its parameters";
    perform (276, parameterInfo (19));
    EXPECT_EQ (locked(), (std::vector<unsigned> { 6, 7, 19 }));
    perform (276, {});
    EXPECT_EQ (locked(), (std::vector<unsigned> { 6, 7, 19 })) << "no target, no change";
}

TEST_F (MenuActions, Resets)
{
    setRaw (0, 0.0f);
    setRaw (1, -14.0f);
    setRaw (6, 0.0f);
    setRaw (7, 3.0f);
    setRaw (37, 900.0f);
    actions.toggleParameterLockState (1);
    actions.toggleParameterLockState (37);

    // Id 28 is the value reset; for sketch 1 it sets 6 and 7 to their defaults of 2 and 1 and
    // leaves parameter 1 alone.
    perform (28, sketchInfo (1));
    EXPECT_EQ (raw (6), 2.0f);
    EXPECT_EQ (raw (7), 1.0f);
    EXPECT_EQ (raw (1), -14.0f);
    perform (28, parameterInfo (1));
    EXPECT_EQ (raw (1), -23.0f) << "a lock does not keep a parameter from its own reset";

    setRaw (1, -14.0f);
    // The factory reset also clears the locks set above on 1 and 37, and a locked parameter is
    // reset like any other.
    perform (6); // factory reset
    for (unsigned i = 0; i < QZParameterCount; ++i)
        EXPECT_EQ (raw (i), QZ_Parameters[i].defaultValue) << i;
    EXPECT_EQ (raw (0), 1.0f);
    EXPECT_EQ (raw (37), 150.0f);
    EXPECT_TRUE (locked().empty());

    perform (0);
    perform (-1);
    // Id 0, a negative id and encode (9, 0) all reach perform, but none of them carries an action.
    perform (KRTMenuId::encode (9, 0));
    for (unsigned i = 0; i < QZParameterCount; ++i)
        EXPECT_EQ (raw (i), QZ_Parameters[i].defaultValue) << "ids without an action change nothing";
}

TEST_F (MenuActions, PresetRequests)
{
    // Id 15 asks for the save dialog and id 21 for the update dialog; both are only recorded
    // through the openModal hook.
    perform (15);
    perform (21);
    ASSERT_EQ (modals.size(), 2u);
    EXPECT_EQ (modals[0].first, KRTModalStack::PresetDialog);
    EXPECT_EQ (modals[0].second, KRTPresetModal::getModalSettingsForType (KRTPresetModal::Save));
    auto update = KRTPresetModal::getModalSettingsForType (KRTPresetModal::Update);
    // The update request also carries the UUID of the current preset, so the dialog knows which
    // preset to overwrite.
    update.insertStringForKey (KRTModalSettings::Key::PresetUUID, processor.presetController->GetCurrentPresetUUID().toStdString());
    EXPECT_EQ (modals[1].second, update);
}

TEST_F (MenuActions, CopyAndPaste)
{
    setRaw (1, -14.0f);
    setRaw (37, 500.0f);
    perform (1);
    // Id 1 copies the settings as a product-page address; here parameter 1 appears as tl=-14 and
    // parameter 37 as ugt=500.
    EXPECT_EQ (clipboard, juce::String (KRTProductLinks::productPage) + "/3.9.4?tl=-14&ugt=500");

    setRaw (1, -20.0f);
    setRaw (9, 3.0f);
    perform (3);
    EXPECT_EQ (raw (1), -14.0f);
    // After the paste, parameter 9, which the address does not name, is expected to be 0 rather
    // than the 3 set just before.
    EXPECT_EQ (raw (9), 0.0f);
    EXPECT_EQ (raw (37), 500.0f);

    const auto before = processor.getParameterValues();
    clipboard = "some unrelated text tl=-3";
    perform (3);
    // Text that is not a product address leaves every value as it was, even though it contains a
    // tl= field.
    EXPECT_EQ (processor.getParameterValues(), before);
}

TEST_F (MenuActions, LinksAndSizes)
{
    perform (36, parameterInfo (1));
    perform (36, sketchInfo (1));
    perform (36, {});
    perform (351);
    // The three ShowInManual calls give two addresses, a parameter's anchor and the sketch's
    // visualization anchor, because the call without a target opens nothing; the last address
    // comes from the Manual item.
    EXPECT_EQ (opened, (std::vector<std::string> { KRTProductLinks::manualAt ("TargetLUFS").toStdString(),
                                                   KRTProductLinks::manualAt ("visualization").toStdString(),
                                                   KRTProductLinks::manual().toStdString() }));
    // The scale actions are consecutive from UIScale80 to UIScale200, giving 80, 100, 120, 140 and
    // 200 percent.
    for (int action = KRTMenuId::UIScale80; action <= KRTMenuId::UIScale200; ++action)
        perform (KRTMenuId::encode (action, 0));
    EXPECT_EQ (scales, (std::vector<float> { 80, 100, 120, 140, 200 }));
    EXPECT_EQ (KRTMenuId::encode (KRTMenuId::UIScale140, 0), 210);
}

TEST_F (MenuActions, LanguagesOutsideTheListAreIgnored)
{
    prefs.language.set (KRTLanguage::English);
    const auto other = QZ_LanguageSupport.back();
    perform (KRTMenuId::encode (KRTMenuId::Language, (int) other));
    EXPECT_EQ (prefs.language.value, other);
    // Values 7 and 1000 are not in QZ_LanguageSupport, so the language set just before is kept.
    perform (KRTMenuId::encode (KRTMenuId::Language, 7));
    perform (KRTMenuId::encode (KRTMenuId::Language, 1000));
    EXPECT_EQ (prefs.language.value, other);
    // Put back to English because the preferences are written to a store that later KRTUserPrefs
    // instances read, as the tooltips check below shows.
    prefs.language.set (KRTLanguage::English);
}

TEST_F (MenuActions, Preferences)
{
    prefs.tooltips.set (KRTUserPrefs::Tooltips::On);
    prefs.granularity.set (KRTUserPrefs::Granularity::Standard);
    prefs.doubleClickKeyEntry.set (KRTUserPrefs::DoubleClickKeyEntry::SingleClick);
    // The Tooltips item ignores its value and flips the setting, so two performs bring it back to
    // On.
    perform (KRTMenuId::encode (KRTMenuId::Tooltips, 0));
    EXPECT_EQ (prefs.tooltips.value, KRTUserPrefs::Tooltips::Off);
    EXPECT_EQ (KRTUserPrefs().tooltips.value, KRTUserPrefs::Tooltips::Off) << "written to the store";
    perform (KRTMenuId::encode (KRTMenuId::Tooltips, 0));
    EXPECT_EQ (prefs.tooltips.value, KRTUserPrefs::Tooltips::On);

    perform (KRTMenuId::encode (KRTMenuId::Granularity, 1));
    EXPECT_EQ (prefs.granularity.value, KRTUserPrefs::Granularity::Coarse);
    // Values 7 and 5 are beyond the options the menus offer, so neither preference changes.
    perform (KRTMenuId::encode (KRTMenuId::Granularity, 7));
    perform (KRTMenuId::encode (KRTMenuId::DoubleClickKeyEntry, 5));
    EXPECT_EQ (prefs.granularity.value, KRTUserPrefs::Granularity::Coarse) << "values no menu offers are ignored";
    EXPECT_EQ (prefs.doubleClickKeyEntry.value, KRTUserPrefs::DoubleClickKeyEntry::SingleClick);
    prefs.granularity.set (KRTUserPrefs::Granularity::Standard);
}
