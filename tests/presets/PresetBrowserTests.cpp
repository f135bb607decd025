// The preset browser panel on real preset files: sections and rows built
// from the controller's list, header heights, the panel's layout, drag
// reordering (the drop rule and what lands in the user file), the keys and
// the right-click menu.
#include "BrowserTestSupport.h"

#include "KRTPresetModal.h"

#include <nlohmann/json.hpp>

using namespace PresetTest;
using json = nlohmann::json;

namespace
{
struct Browser : GuiRuntime
{
    explicit Browser (std::optional<std::string> user = std::string (kBrowserUser))
        : rig (std::string (kBrowserFactory), std::move (user)), view (rig.processor->presetController)
    {
        using namespace std::placeholders;
        view.modalRequestSignal.connectWithArgs (&Browser::Log::request, &log, _1);
        view.closeViewSignal.connectWithArgs (&Browser::Log::close, &log);
        view.setBounds (0, 0, 538, 320);
        view.setVisible (true);
        rebuild();
    }

    /** The rebuild that the reload scheduled, now. */
    void rebuild() { view.handleUpdateNowIfNeeded(); }

    KRTPresetController& controller() { return rig.controller(); }
    KRTHeaderElement& header (std::size_t i) { return *view.presetComponent->headers.at (i); }

    struct Log : KRTSignals::Trackable
    {
        void request (KRTModalSettings s) { requests.push_back (s); }
        void close() { ++closes; }
        std::vector<KRTModalSettings> requests;
        int closes = 0;
    };

    PresetRig rig;
    KRTPresetView view;
    Log log;
};

std::vector<std::string> userFileOrder (const std::string& path)
{
    std::vector<std::string> names;
    const auto document = json::parse (readFile (path));
    for (const auto& entry : document["QV3W"]["sections"][0]["presets"])
        names.push_back (entry["name"].get<std::string>());
    return names;
}

/** Drags row `d` of `header` by `dy` pixels and releases it. */
void drag (KRTHeaderElement& header, unsigned d, float dy)
{
    auto& row = *header.rows.at (d);
    row.mouseDown (rowEvent (row, 5.0f, 5.0f, false));
    row.mouseDrag (rowEvent (row, 5.0f, 5.0f + dy * 0.5f, true));
    row.mouseDrag (rowEvent (row, 5.0f, 5.0f + dy, true));
    row.mouseUp (rowEvent (row, 5.0f, 5.0f + dy, true));
}
} // namespace

TEST (PresetBrowser, SectionsAndRowsFollowTheControllersList)
{
    Browser b;
    const auto& c = b.controller();
    ASSERT_EQ (b.view.presetComponent->headers.size(), c.sections.size());
    for (std::size_t s = 0; s < c.sections.size(); ++s)
    {
        const auto& header = b.header (s);
        EXPECT_EQ (header.factory, c.sections[s].source == Factory);
        ASSERT_EQ (header.rows.size(), c.sections[s].count);
        for (std::size_t r = 0; r < header.rows.size(); ++r)
        {
            EXPECT_EQ (header.rows[r]->index, c.sections[s].first + r);
            EXPECT_EQ (header.rows[r]->preset.uuid, c.presets[c.sections[s].first + r].uuid);
        }
        // Only user sections carry the drag overlay.
        EXPECT_EQ (header.overlay->getParentComponent() == &header, ! header.factory);
    }
    // Stacked from the top, each header below the previous one.
    EXPECT_EQ (b.header (0).getY(), 0);
    EXPECT_EQ (b.header (1).getY(), b.header (0).getBottom());
}

TEST (PresetBrowser, HeaderHeightsFollowOpenness)
{
    Browser b;
    auto& header = b.header (1); // the factory section, closed
    b.controller().sections[1].open = false;
    header.handleHeaderOpennessChange (1);
    EXPECT_EQ (header.getHeightForWidth (538), 21);
    EXPECT_FALSE (header.rows[0]->isVisible());

    header.toggleSectionOpenness();
    EXPECT_TRUE (b.controller().sections[1].open);
    int expected = 22;
    for (const auto& row : header.rows)
    {
        EXPECT_TRUE (row->isVisible());
        EXPECT_GT (row->textHeight, 0);
        expected += row->textHeight + 3;
    }
    EXPECT_EQ (header.getHeightForWidth (538), expected);

    // The same width lays nothing out again; another width does.
    const auto laidOut = header.rows[1]->painter->graf.load();
    header.getHeightForWidth (538);
    EXPECT_EQ (header.rows[1]->painter->graf.load(), laidOut);
    header.getHeightForWidth (300);
    EXPECT_NE (header.rows[1]->painter->graf.load(), laidOut);

    // A click on the title bar closes it again; the record keeps it.
    header.mouseDown (rowEvent (header, 5.0f, 5.0f, false));
    EXPECT_FALSE (b.controller().sections[1].open);
    EXPECT_EQ (header.getHeightForWidth (538), 21);
}

TEST (PresetBrowser, LayoutOfTheBandAndTheList)
{
    Browser b;
    EXPECT_EQ (b.view.toolbarButtons[0].button->getBounds(), juce::Rectangle<int> (2, 2, 20, 20));
    EXPECT_EQ (b.view.toolbarButtons[1].button->getBounds(), juce::Rectangle<int> (26, 2, 20, 20));
    EXPECT_EQ (b.view.toolbarButtons[2].button->getBounds(), juce::Rectangle<int> (516, 2, 20, 20));
    EXPECT_EQ (b.view.toolbar->getBounds(), juce::Rectangle<int> (0, 0, 538, 48));
    EXPECT_EQ (b.view.viewport.getBounds(), juce::Rectangle<int> (0, 24, 538, 296));
    EXPECT_EQ (b.view.presetComponent->getWidth(), 538);

    b.view.setBounds (0, 0, 538, 20);
    EXPECT_EQ (b.view.viewport.getHeight(), 0);
    EXPECT_EQ (b.view.toolbar->getHeight(), 48);
}

TEST (PresetBrowser, DropRule)
{
    // Four rows 20 high below the title bar.
    const std::vector<juce::Range<int>> rows { { 21, 41 }, { 41, 61 }, { 61, 81 }, { 81, 101 } };
    struct Case
    {
        unsigned d;
        int dy;
        int slot; // -1: none
    };
    const Case cases[] = {
        { 0, 10, -1 },  // half a row down: stays
        { 0, 11, 2 },   // more than half: one place down
        { 0, 30, 2 },   // at most one and a half
        { 0, 31, 3 },
        { 0, 70, 4 },   // the top at the middle of the last row: last place
        { 0, 71, -1 },  // below it: nothing
        { 2, -9, -1 },  // less than half up: stays
        { 2, -10, 1 },  // half or more up: one place up
        { 2, -29, 1 },
        { 2, -30, 0 },  // one and a half up: the top
        { 2, -200, 0 }, // past the title bar: still the top
        { 2, 10, -1 },
        { 1, 11, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.d) + " by " + std::to_string (c.dy));
        const auto slot = KRTHeaderElement::dropSlot (rows, c.d, c.dy);
        EXPECT_EQ (slot.isValid() ? (int) slot.get() : -1, c.slot);
    }

    // The third of four moved to index 0 goes before the first.
    const std::vector<std::string> uuids { "1", "2", "3", "4" };
    EXPECT_EQ (KRTHeaderElement::dropAnchor (uuids, 2, 0), std::make_pair (std::string ("1"), false));
    EXPECT_EQ (KRTHeaderElement::dropAnchor (uuids, 0, 4), std::make_pair (std::string ("4"), true));
    EXPECT_EQ (KRTHeaderElement::dropAnchor (uuids, 0, 2), std::make_pair (std::string ("3"), false));
}

TEST (PresetBrowser, DraggingMovesTheFileEntryByUuid)
{
    Browser b;
    auto& user = b.header (0);
    user.toggleSectionOpenness(); // make sure it is open with rows laid out
    if (! b.controller().sections[0].open)
        user.toggleSectionOpenness();
    b.view.resized();
    ASSERT_EQ (user.rows.size(), 3u); // A, C, D: B is for mono only
    const int h = user.rows[0]->getHeight();

    // C above the middle of A: C, A, B, D in the file, the old bytes in ".bak".
    drag (user, 1, -(float) h);
    EXPECT_EQ (userFileOrder (b.rig.home.userFile()), (std::vector<std::string> { "C", "A", "B", "D" }));
    EXPECT_EQ (readFile (b.rig.home.userFile() + ".bak"), kBrowserUser);
    EXPECT_EQ (b.controller().presets[b.controller().currentSelection.get()].uuid, "u-c"); // still selected
    EXPECT_FALSE (user.overlay->isVisible());
    EXPECT_FALSE (user.overlay->dragging);

    // The list is rebuilt on a later turn, never under the release.
    b.rebuild();
    auto& rebuilt = b.header (0);
    ASSERT_EQ (rebuilt.rows.size(), 3u);
    EXPECT_EQ (rebuilt.rows[0]->preset.uuid, "u-c");
}

TEST (PresetBrowser, DragsThatMoveNothing)
{
    Browser b;
    b.view.resized();
    const auto before = readFile (b.rig.home.userFile());

    // A factory row, a drag of less than half a row, and one below the last row.
    auto& factory = b.header (1);
    if (! b.controller().sections[1].open)
        factory.toggleSectionOpenness();
    b.view.resized();
    drag (factory, 2, -60.0f);
    EXPECT_FALSE (factory.overlay->dragging);
    auto& user = b.header (0);
    if (! b.controller().sections[0].open)
        user.toggleSectionOpenness();
    b.view.resized();
    drag (user, 0, 3.0f);
    drag (user, 0, 500.0f);
    EXPECT_EQ (readFile (b.rig.home.userFile()), before);
}

TEST (PresetBrowser, FailedDropShowsAnErrorAndKeepsTheFile)
{
    Browser b;
    auto& user = b.header (0);
    if (! b.controller().sections[0].open)
        user.toggleSectionOpenness();
    b.view.resized();
    // Another program broke the file after the list was read.
    const std::string broken = R"({"QV3W": {"sections": [)";
    writeFile (b.rig.home.userFile(), broken);

    drag (user, 2, -2.0f * (float) user.rows[0]->getHeight());
    EXPECT_EQ (readFile (b.rig.home.userFile()), broken);
    const auto error = b.view.toolbar->painter->error.load();
    ASSERT_NE (error, nullptr);
    EXPECT_NE (error->find ("not changed"), std::string::npos) << *error;
}

TEST (PresetBrowser, RightClickOpensTheMenuWithoutSelecting)
{
    Browser b;
    b.view.resized();
    std::vector<std::string> clicked;
    struct Catch : KRTSignals::Trackable
    {
        std::vector<std::string>* out;
        void take (std::string uuid) { out->push_back (uuid); }
    } catcher;
    catcher.out = &clicked;
    using namespace std::placeholders;
    // A header of its own: the view's would open a real menu.
    KRTHeaderElement user (0, b.rig.processor->presetController);
    user.presetRightClickSignal.connectWithArgs (&Catch::take, &catcher, _1);
    const auto selected = b.controller().currentSelection.get();
    auto& row = *user.rows.back();
    row.mouseDown (rowEvent (row, 5.0f, 5.0f, false, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (clicked, std::vector<std::string> { "u-d" });
    EXPECT_EQ (b.controller().currentSelection.get(), selected);

    row.mouseDown (rowEvent (row, 5.0f, 5.0f, false));
    EXPECT_EQ (b.controller().presets[b.controller().currentSelection.get()].uuid, "u-d");
}

// What each key does on a factory preset, a user preset, the first and the
// last preset of the list, and an empty list.
TEST (PresetBrowser, KeyTable)
{
    const juce::KeyPress down (juce::KeyPress::downKey), up (juce::KeyPress::upKey), left (juce::KeyPress::leftKey),
        right (juce::KeyPress::rightKey), del (juce::KeyPress::deleteKey), back (juce::KeyPress::backspaceKey),
        escape (juce::KeyPress::escapeKey);
    const auto letter = [] (char c, juce::ModifierKeys mods = {}) { return juce::KeyPress ((int) c, mods, (juce::juce_wchar) c); };
    // Flat order: A, C, D (user), Start, Broadcast, Streaming (factory).
    struct Case
    {
        const char* name;
        bool emptyList;
        unsigned selection;
        juce::KeyPress key;
        bool handled;
        int requestType;      // -1: none
        int selectionAfter;   // -1: unchanged
    };
    const Case cases[] = {
        { "down on a user preset", false, 0, down, true, -1, 1 },
        { "right on a user preset", false, 0, right, true, -1, 1 },
        { "up on the first", false, 0, up, false, -1, -1 },
        { "left in the middle", false, 4, left, true, -1, 3 },
        { "down on the last", false, 5, down, false, -1, -1 },
        { "e on a user preset", false, 1, letter ('e'), true, KRTPresetModal::Edit, -1 },
        { "u on a user preset", false, 1, letter ('u'), true, KRTPresetModal::Update, -1 },
        { "delete on a user preset", false, 2, del, true, KRTPresetModal::Delete, -1 },
        { "backspace on a user preset", false, 2, back, true, KRTPresetModal::Delete, -1 },
        { "e on a factory preset", false, 3, letter ('e'), false, -1, -1 },
        { "u on a factory preset", false, 4, letter ('u'), false, -1, -1 },
        { "delete on a factory preset", false, 5, del, false, -1, -1 },
        { "E with shift", false, 1, letter ('E', juce::ModifierKeys::shiftModifier), false, -1, -1 },
        { "n on a factory preset", false, 3, letter ('n'), true, KRTPresetModal::Save, -1 },
        { "escape", false, 3, escape, true, -1, -1 },
        { "down in an empty list", true, 0, down, false, -1, -1 },
        { "e in an empty list", true, 0, letter ('e'), false, -1, -1 },
        { "delete in an empty list", true, 0, del, false, -1, -1 },
        { "f in an empty list", true, 0, letter ('f'), true, -1, -1 },
        { "n in an empty list", true, 0, letter ('n'), true, KRTPresetModal::Save, -1 },
        { "delete past the end", true, 7, del, false, -1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Browser b (c.emptyList ? std::optional<std::string> (R"({"QV3W": {"sections": []}})") : std::string (kBrowserUser));
        if (c.emptyList)
        {
            b.controller().presets.clear();
            b.controller().sections.clear();
            b.controller().currentSelection.set (c.selection);
            b.view.createPresetComponent (false);
        }
        else
            b.controller().SetCurrentSelection (c.selection, KRTPresetController::Broadcast, true);
        const bool handled = b.view.presetComponent->keyPressed (c.key) || b.view.keyPressed (c.key);
        EXPECT_EQ (handled, c.handled);
        ASSERT_EQ (b.log.requests.size(), c.requestType < 0 ? 0u : 1u);
        if (c.requestType >= 0)
        {
            const auto& request = b.log.requests.front();
            EXPECT_TRUE (request.closable);
            EXPECT_EQ (request.getIntForKey (KRTModalSettings::Key::Type).get(), c.requestType);
            const auto uuid = request.getStringForKey (KRTModalSettings::Key::PresetUUID);
            EXPECT_EQ (uuid.isValid(), c.requestType != KRTPresetModal::Save);
            if (uuid.isValid())
            {
                EXPECT_EQ (uuid.get(), b.controller().presets[c.selection].uuid.toStdString());
            }
        }
        EXPECT_EQ (b.log.closes, c.key == escape ? 1 : 0);
        if (c.selectionAfter >= 0)
        {
            EXPECT_EQ ((int) b.controller().currentSelection.get(), c.selectionAfter);
        }
        else if (! c.emptyList)
        {
            EXPECT_EQ (b.controller().currentSelection.get(), c.selection);
        }
    }
}

TEST (PresetBrowser, MenuItemsAndResults)
{
    Browser b;
    const auto items = [&] (std::uint32_t index) {
        std::vector<std::pair<int, std::string>> all;
        const auto menu = b.view.buildPresetMenu (index);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            all.push_back ({ it.getItem().itemID, it.getItem().text.toStdString() });
        return all;
    };
    using Items = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ (items (3), (Items { { -1, "\xe2\x80\x9cStart\xe2\x80\x9d" }, { 1, "Make Default" } }));
    EXPECT_EQ (items (1), (Items { { -1, "\xe2\x80\x9c" "C\xe2\x80\x9d" }, { 1, "Make Default" }, { 2, "Edit" }, { 3, "Update" }, { 4, "Delete" } }));
    EXPECT_EQ (items (99).size(), 5u); // out of range counts as a user preset, with an empty name

    // The header row measures itself in the look-and-feel's header style and
    // is never triggered by a click.
    const auto menu = b.view.buildPresetMenu (4);
    juce::PopupMenu::MenuItemIterator first (menu);
    ASSERT_TRUE (first.next());
    auto* header = first.getItem().customComponent.get();
    ASSERT_NE (header, nullptr);
    EXPECT_FALSE (header->isTriggeredAutomatically());
    int w = 0, h = 0, expectedW = 0, expectedH = 0;
    header->getIdealSize (w, h);
    b.lookAndFeel->lookAndFeel.getIdealPopupMenuItemSize (header->getName(), false, 22, expectedW, expectedH, true);
    EXPECT_EQ (std::make_pair (w, h), std::make_pair (expectedW, expectedH));
    EXPECT_GT (w, 0);

    struct Popups : KRTSignals::Trackable
    {
        void shown (bool s) { states.push_back (s); }
        std::vector<bool> states;
    } popups;
    using namespace std::placeholders;
    b.view.popupShowingSignal.connectWithArgs (&Popups::shown, &popups, _1);

    const struct
    {
        int result;
        int requestType;
    } results[] = { { 0, -1 }, { -1, -1 }, { 2, KRTPresetModal::Edit }, { 3, KRTPresetModal::Update }, { 4, KRTPresetModal::Delete } };
    for (const auto& r : results)
    {
        b.log.requests.clear();
        KRTPresetView::presetViewPopupMenuFinishedCallback (r.result, &b.view, "u-c");
        ASSERT_EQ (b.log.requests.size(), r.requestType < 0 ? 0u : 1u);
        if (r.requestType >= 0)
        {
            EXPECT_EQ (b.log.requests[0].getIntForKey (KRTModalSettings::Key::Type).get(), r.requestType);
            EXPECT_EQ (b.log.requests[0].getStringForKey (KRTModalSettings::Key::PresetUUID).get(), "u-c");
        }
    }
    EXPECT_EQ (popups.states, std::vector<bool> (5, false));

    // "Make Default" writes the default; a second time changes nothing.
    KRTPresetView::presetViewPopupMenuFinishedCallback (1, &b.view, "u-c");
    EXPECT_EQ (b.controller().presets[b.controller().favoriteIndex].uuid, "u-c");
    const auto written = readFile (b.rig.home.userFile());
    KRTPresetView::presetViewPopupMenuFinishedCallback (1, &b.view, "u-c");
    EXPECT_EQ (readFile (b.rig.home.userFile()), written);

    // A gone view, or a uuid nobody lists, does nothing.
    b.log.requests.clear();
    KRTPresetView::presetViewPopupMenuFinishedCallback (1, nullptr, "u-c");
    for (const int result : { 1, 2, 3, 4 })
        KRTPresetView::presetViewPopupMenuFinishedCallback (result, &b.view, "nobody");
    EXPECT_TRUE (b.log.requests.empty());
    b.view.handlePresetRightClick (std::string ("nobody"));
}

TEST (PresetBrowser, SeveralReloadsGiveOneRebuild)
{
    Browser b;
    const auto* before = b.view.presetComponent.get();
    b.controller().ReparseCurrentFiles();
    b.controller().ReparseCurrentFiles();
    EXPECT_EQ (b.view.presetComponent.get(), before); // not yet
    b.rebuild();
    const auto* after = b.view.presetComponent.get();
    EXPECT_NE (after, before);
    b.rebuild();
    EXPECT_EQ (b.view.presetComponent.get(), after);
}

TEST (PresetBrowser, SelectionScrollsIntoView)
{
    // One factory section of 40 presets: far taller than the panel.
    std::string factory = R"({"QV3W": {"sections": [{"section": "Long", "presets": [)";
    for (int i = 0; i < 40; ++i)
        factory += std::string (i > 0 ? "," : "") + R"({"name": "P)" + std::to_string (i) + R"(", "uuid": "p-)" + std::to_string (i)
                   + R"(", "values": {}})";
    factory += "]}]}}";
    GuiRuntime runtime;
    PresetRig rig (factory);
    auto& controller = rig.controller();
    controller.SetCurrentSelection (std::string ("p-35"));
    KRTPresetView view (rig.processor->presetController);
    view.setBounds (0, 0, 538, 320);
    view.setVisible (true);
    view.handleUpdateNowIfNeeded();

    const auto& list = *view.presetComponent;
    const auto rowBottom = [&] (int i) { return list.headers[0]->getY() + list.headers[0]->rows[(size_t) i]->getBottom(); };
    const auto rowTop = [&] (int i) { return list.headers[0]->getY() + list.headers[0]->rows[(size_t) i]->getY(); };
    const int visible = view.viewport.getViewArea().getHeight();
    ASSERT_EQ (visible, 296);
    // The selected row's bottom touches the bottom edge.
    EXPECT_EQ (-list.getY(), rowBottom (35) - visible);

    // A visible row does not scroll; a row above the view brings its top to the top edge.
    const int before = list.getY();
    controller.SetCurrentSelection (34u, KRTPresetController::Broadcast, true);
    EXPECT_EQ (list.getY(), before);
    controller.SetCurrentSelection (3u, KRTPresetController::Broadcast, true);
    EXPECT_EQ (-list.getY(), rowTop (3));
}
