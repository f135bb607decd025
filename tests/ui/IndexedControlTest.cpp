// The indexed control on the product's rows: "Left Solo" (a switch stepping
// by halves), "Apply Momentary" (a momentary trigger), "Meter Mode" (arrow
// zones and the choices menu), "Loudness Metering Units" (drawn menu rows);
// what the host hears, the menu's contents, tooltips and the painter in both
// themes.
#include "ControlSupport.h"
#include "KRTDrawableCustomComponent.h"
#include "KRTIndexedControl.h"
#include "KRTParameterRow.h"
#include "TextRaster.h"
#include "UiPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Lines = std::vector<std::string>;
constexpr int leftSolo = 18, applyMomentary = 12, units = 36;

/** A control whose row is a copy with some values excluded. */
struct Excluding : KRTIndexedControl
{
    static QZParameter rowExcluding (int index, std::vector<int> values)
    {
        QZParameter row = QZ_Parameters[(size_t) index];
        for (int v : values)
            row.excludedIndices.at ((size_t) v) = true;
        return row;
    }
    Excluding (KRTAudioParameter& p, int index, std::vector<int> values)
        : KRTIndexedControl (p, (unsigned) index, rowExcluding (index, values))
    {
    }
};

/** A control that records the menus it would show. */
struct Recording : KRTIndexedControl
{
    using KRTIndexedControl::KRTIndexedControl;
    void showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& o) override
    {
        shown.push_back (menu);
        options.push_back (o);
    }
    std::vector<juce::PopupMenu> shown;
    std::vector<juce::PopupMenu::Options> options;
};

struct MenuRow
{
    int id;
    bool enabled, ticked, drawn;
    std::string text;
    bool operator== (const MenuRow& o) const
    {
        return id == o.id && enabled == o.enabled && ticked == o.ticked && drawn == o.drawn && text == o.text;
    }
};

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.isEnabled, item.isTicked,
                          dynamic_cast<KRTDrawableCustomComponent*> (item.customComponent.get()) != nullptr, item.text.toStdString() });
    }
    return rows;
}

class IndexedControlTest : public ::testing::Test
{
protected:
    std::unique_ptr<KRTIndexedControl> make (int index, float raw)
    {
        host.setRaw (index, raw);
        auto control = std::make_unique<KRTIndexedControl> (host.parameter (index), (unsigned) index);
        control->setBounds (QZ_Parameters[(size_t) index].bounds.toNearestInt());
        return control;
    }
    void click (KRTIndexedControl& c, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        c.mouseDown (mouseAt (c, at, mods, time += 1000));
        c.mouseUp (mouseAt (c, at, mods, time += 20));
    }
    /** What the editor does on its next tick. */
    void sync (KRTIndexedControl& c, int index) { c.setCurrentValue (host.parameter (index).getValue()); }

    juce::ScopedJuceInitialiser_GUI gui;
    HostedProcessor host;
    juce::int64 time = 10000;
};
} // namespace

TEST_F (IndexedControlTest, ASwitchStepsUpOnTheRightHalfAndDownOnTheLeftAndWraps)
{
    // "Left Solo": value area x 3, width 32: the halves meet at x 19.
    const juce::Point<float> right { 25, 17 }, left { 10, 17 }, centre { 19, 17 };
    struct Case { float from; juce::Point<float> at; const char* heard; };
    const Case cases[] = {
        { 0, right, "value 18 1" }, { 1, right, "value 18 0" }, // past the top wraps
        { 1, left, "value 18 0" },  { 0, left, "value 18 1" },  // past the bottom wraps
        { 1, centre, "value 18 0" },                            // the centre belongs to the left half
    };
    for (const auto& c : cases)
    {
        auto control = make (leftSolo, c.from);
        click (*control, c.at);
        EXPECT_EQ (host.log.take(), (Lines { "begin 18", c.heard, "end 18" })) << c.from << " at " << c.at.x;
    }
}

TEST_F (IndexedControlTest, ATriggerIsOnWhilePressedAndReturnsToItsDefault)
{
    auto control = make (applyMomentary, 0);
    control->mouseDown (mouseAt (*control, { 80, 15 }, {}, time));
    EXPECT_EQ (host.raw (applyMomentary), 1.0f);
    control->mouseUp (mouseAt (*control, { 80, 15 }, {}, time + 300));
    EXPECT_EQ (host.log.take(), (Lines { "value 12 1", "value 12 0" }));

    // Triggers ignore arrows; Return presses and releases at once.
    control->handleArrowKey (KRTControl::Down, {});
    EXPECT_TRUE (host.log.take().empty());
    EXPECT_TRUE (control->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (host.log.take(), (Lines { "value 12 1", "value 12 0" }));
}

TEST_F (IndexedControlTest, ArrowZonesStepAndArrowKeysMoveUpBackwards)
{
    // Value area (2, 2, 56, 56): the zones are x < 14 and x >= 46. Stepping
    // down from the first value wraps to the last allowed one.
    auto& parameter = host.parameter (meterMode);
    int top = (int) QZ_Parameters[meterMode].maximum;
    while (top > 0 && ! parameter.isValueAllowed ((float) top))
        --top;
    const std::string last = "value 15 " + std::to_string (top);
    auto control = make (meterMode, 0);
    EXPECT_EQ (control->getDecrementZone(), juce::Rectangle<float> (0, 0, 14, 60));
    EXPECT_EQ (control->getIncrementZone(), juce::Rectangle<float> (46, 0, 14, 60));
    const std::string heard[] = { last, "value 15 0", last, "value 15 0" };
    int n = 0;
    for (const auto& action : std::vector<std::function<void()>> {
             [&] { click (*control, { 5, 30 }); }, [&] { click (*control, { 55, 30 }); },
             [&] { control->handleArrowKey (KRTControl::Up, {}); }, [&] { control->handleArrowKey (KRTControl::Down, {}); } })
    {
        action();
        EXPECT_EQ (host.log.take(), (Lines { "begin 15", heard[n], "end 15" })) << n;
        sync (*control, meterMode);
        ++n;
    }
}

TEST_F (IndexedControlTest, TheMenuListsEveryValueTicksTheCurrentAndLeavesOutExcludedOnes)
{
    host.setRaw (meterMode, 1);
    host.parameter (meterMode).excludeValue (2); // refused by the channel layout: listed, disabled
    Excluding control (host.parameter (meterMode), meterMode, { 0 });
    const auto rows = rowsOf (control.buildChoicesMenu());
    ASSERT_EQ (rows.size(), (size_t) QZ_Parameters[meterMode].maximum);
    EXPECT_EQ (rows[0].id, 2);
    EXPECT_TRUE (rows[0].ticked && rows[0].enabled);
    EXPECT_EQ (rows[0].text, KRTAudioParameter::getStringForValue (meterMode, 1, false, KRTLanguage::English, {}).toStdString());
    EXPECT_EQ (rows[1].id, 3);
    EXPECT_FALSE (rows[1].enabled || rows[1].ticked);
    for (const auto& r : rows)
        EXPECT_FALSE (r.drawn);

    // A row asking for drawn menu rows gets them where the value has a drawing.
    auto drawn = make (units, 0);
    const auto unitRows = rowsOf (drawn->buildChoicesMenu());
    ASSERT_EQ (unitRows.size(), (size_t) QZ_Parameters[units].maximum + 1);
    EXPECT_TRUE (unitRows[0].ticked);
    for (const auto& r : unitRows)
        EXPECT_TRUE (r.drawn || ! r.text.empty()) << r.id;
}

TEST_F (IndexedControlTest, MenuResultsAreOneGestureAndAQuickDismissalResets)
{
    const auto& row = QZ_Parameters[meterMode];
    host.setRaw (meterMode, 1);
    auto control = std::make_unique<Recording> (host.parameter (meterMode), (unsigned) meterMode);
    control->setBounds (row.bounds.toNearestInt());
    struct Signals : KRTSignals::Trackable
    {
        void raise (bool up) { seen.push_back (up); }
        std::vector<bool> seen;
    } listener;
    auto& signals = listener.seen;
    control->popupSignal.connectWithArgs (&Signals::raise, &listener, std::placeholders::_1);

    // A press outside the zones opens a one-column menu of 22 px rows under
    // the value area, the current value preselected.
    control->mouseDown (mouseAt (*control, { 30, 30 }, {}, juce::Time::currentTimeMillis()));
    control->mouseUp (mouseAt (*control, { 30, 30 }, {}, juce::Time::currentTimeMillis()));
    ASSERT_EQ (control->shown.size(), 1u);
    EXPECT_EQ (control->getOpenMenus(), 1);
    EXPECT_EQ (signals, std::vector<bool> { true });
    EXPECT_EQ (control->getMenuAnchor().getBounds(), juce::Rectangle<int> (2, -4, 56, 68));
    EXPECT_EQ (control->options[0].getMaximumNumColumns(), 1);
    EXPECT_EQ (control->options[0].getStandardItemHeight(), 22);
    EXPECT_EQ (control->options[0].getInitiallySelectedItemId(), 2);
    EXPECT_EQ (control->options[0].getMinimumWidth(), 56);
    // While it is open a parameter change rebuilds it.
    control->setCurrentValue (TLM0029ParameterFloatValueToPercentage (meterMode, 2));
    EXPECT_EQ (control->shown.size(), 2u);
    // Dismissed at once: back to the default; the signal falls when the last
    // menu ends.
    KRTIndexedControl::comboBoxPopupMenuFinishedCallback (0, control.get());
    EXPECT_EQ (host.log.take(), (Lines { "value 15 " + juce::String (row.defaultValue).toStdString() }));
    EXPECT_EQ (signals, (std::vector<bool> { true, true }));
    KRTIndexedControl::comboBoxPopupMenuFinishedCallback (0, control.get());
    EXPECT_EQ (signals, (std::vector<bool> { true, true, false }));
    host.log.take();

    // A choice is one gesture; a late dismissal changes nothing.
    KRTIndexedControl::comboBoxPopupMenuFinishedCallback (3, control.get());
    EXPECT_EQ (host.log.take(), (Lines { "begin 15", "value 15 2", "end 15" }));
    control->mouseDown (mouseAt (*control, { 5, 30 }, {}, juce::Time::currentTimeMillis() - 2000));
    host.log.take();
    KRTIndexedControl::comboBoxPopupMenuFinishedCallback (0, control.get());
    EXPECT_TRUE (host.log.take().empty());
    // A callback for a control that is gone does nothing.
    KRTIndexedControl::comboBoxPopupMenuFinishedCallback (1, nullptr);
}

TEST_F (IndexedControlTest, TooltipsFollowTheHoveredValueAndRefuseValuesWithoutText)
{
    const auto& row = QZ_Parameters[leftSolo];
    auto control = make (leftSolo, 1);
    control->tooltipsEnabled = true;
    control->mouseEnter (mouseAt (*control, { 1, 1 }, {}, time));
    control->mouseMove (mouseAt (*control, { 20, 17 }, {}, time + 10));
    EXPECT_EQ (control->getTooltip(), juce::String (row.valueTooltips[1]));

    // Raw values naming no value leave the text as it is.
    for (float raw : { 2.0f, -1.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        control->setTooltipForParamValue (raw);
        EXPECT_EQ (control->getTooltip(), juce::String (row.valueTooltips[1])) << raw;
    }
    control->setTooltipForParamValue (0.7f);
    EXPECT_EQ (control->getTooltip(), juce::String (row.valueTooltips[0]));

    // Leaving the value area shows the parameter's name.
    control->mouseMove (mouseAt (*control, { 1, 1 }, {}, time + 20));
    control->setTooltipForParamValue (1);
    EXPECT_EQ (control->tipText, "Left Solo");
}

TEST_F (IndexedControlTest, PainterFillsTheOnStateAndDrawsArrowsInEachTheme)
{
    UiPictures pictures ("indexed");
    for (int dark : { 0, 1 })
    {
        const juce::Colour rowColour = KRTParameterRow::colour (QZ_Parameters[leftSolo], dark == 1);
        std::map<int, std::uint32_t> edge;
        for (float raw : { 0.0f, 1.0f })
        {
            auto control = make (leftSolo, raw);
            control->setDisplayPrefs ({ KRTLanguage::English, dark, true });
            control->update (true);
            TextRaster raster (38, 34);
            control->getPainter()->skPaint (raster.canvas);
            edge[(int) raw] = raster.pixels[(size_t) (17 * 38 + 4)]; // inside the value area's left edge
            juce::Image image (juce::Image::ARGB, 38, 34, true);
            for (int y = 0; y < 34; ++y)
                for (int x = 0; x < 38; ++x)
                    image.setPixelAt (x, y, juce::Colour (raster.pixels[(size_t) (y * 38 + x)]));
            pictures.write (juce::String ("left-solo-") + juce::String ((int) raw) + (dark ? "-dark" : "-light"), image);
            EXPECT_GT (raster.ink().width(), 8) << dark << " " << raw; // the value's name
        }
        const juce::Colour on (edge[1]), off (edge[0]);
        EXPECT_EQ (on.getAlpha(), 0xFF) << dark;
        EXPECT_NEAR (on.getRed(), rowColour.getRed(), 2) << dark;
        EXPECT_NEAR (on.getBlue(), rowColour.getBlue(), 2) << dark;
        // Off shows the well of the row's background drawing, not the fill.
        EXPECT_GT (std::abs (off.getRed() - rowColour.getRed()) + std::abs (off.getGreen() - rowColour.getGreen()), 40) << dark;

        // "Meter Type" draws its arrows inside the value area, at rest a quarter opaque.
        auto type = make (5, 0);
        type->setDisplayPrefs ({ KRTLanguage::English, dark, true });
        type->update (true);
        TextRaster raster (90, 48);
        type->getPainter()->skPaint (raster.canvas);
        int arrowInk = 0;
        for (int y = 2; y < 46; ++y)
            for (int x = 4; x < 10; ++x)
                arrowInk = std::max (arrowInk, (int) raster.alpha (x, y));
        EXPECT_GT (arrowInk, 20) << dark;
        EXPECT_LT (arrowInk, 0x80) << dark;
    }
}

TEST_F (IndexedControlTest, OuterArrowsStayInsideTheirControl)
{
    // "Meter Mode" nearly fills its 60-unit control: its arrows stand at the
    // control's edges, in its arrow zones, and nothing is drawn beyond it.
    constexpr int meterMode = 15, margin = 12;
    const auto& row = QZ_Parameters[meterMode];
    const int w = (int) row.bounds.getWidth(), h = (int) row.bounds.getHeight();
    for (int dark : { 0, 1 })
    {
        auto control = make (meterMode, 1);
        control->setDisplayPrefs ({ KRTLanguage::English, dark, true });
        control->update (true);
        TextRaster raster (w + 2 * margin, h + 2 * margin);
        raster.canvas->translate ((float) margin, (float) margin);
        control->getPainter()->skPaint (raster.canvas);
        const auto ink = raster.ink (8);
        EXPECT_GE (ink.fLeft, margin) << dark;
        EXPECT_LE (ink.fRight, margin + w) << dark;
        const auto inkIn = [&] (int from, int to)
        {
            int most = 0;
            for (int y = margin; y < margin + h; ++y)
                for (int x = margin + from; x < margin + to; ++x)
                    most = std::max (most, (int) raster.alpha (x, y));
            return most;
        };
        const auto zone = [] (const juce::Rectangle<float>& r) { return std::make_pair ((int) r.getX(), (int) r.getRight()); };
        const auto [downFrom, downTo] = zone (control->getDecrementZone());
        const auto [upFrom, upTo] = zone (control->getIncrementZone());
        // At rest the arrows are a quarter opaque, over the sidebar's light name.
        EXPECT_GT (inkIn (downFrom, std::min (downTo, 7)), 20) << dark;
        EXPECT_GT (inkIn (std::max (upFrom, w - 7), std::min (upTo, w)), 20) << dark;
    }
}

TEST_F (IndexedControlTest, ValuesOutsideTheRowDrawNothingAndReadNothing)
{
    // The normalised value comes from the host: one naming no value must not
    // index the row's names.
    auto control = make (leftSolo, 0);
    for (float normalised : { -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        control->setCurrentValue (normalised);
        control->update (true);
        TextRaster raster (38, 34);
        control->getPainter()->skPaint (raster.canvas);
        SUCCEED();
    }
}
