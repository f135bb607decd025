// The text button: states and clicks, modifiers, disabled states, the click
// pulse and the blink, and pixel checks of each shape in both themes. With
// TLM_DRAWING_PNG_DIR set the shapes are also written there as PNG files.
#include "KRTLookAndFeelWrapper.h"
#include "KRTTextButton.h"
#include "QZDrawingData.h"
#include "PngDump.h"
#include "skia/RasterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The look-and-feel is a shared resource, so the dark mode that ShapesInBothThemes sets would
// carry into later tests unless TearDown switches it back off.
class TextButtonTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    // Every SharedResourcePointer of this type shares one instance while any of them is alive, so
    // this is the look-and-feel the buttons use.
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> lookAndFeel;

    void TearDown() override { lookAndFeel->lookAndFeel.setDarkMode (KRTUserPrefs::DarkMode::Off); }
};

// Connects to the button's four signals in its constructor and keeps their arguments in arrival
// order.
struct Receiver : KRTSignals::Trackable
{
    explicit Receiver (KRTTextButton& b)
    {
        b.clicked.connectWithArgs (&Receiver::onClicked, this, std::placeholders::_1, std::placeholders::_2);
        b.optionClicked.connectWithArgs (&Receiver::onOption, this, std::placeholders::_1);
        b.commandClicked.connectWithArgs (&Receiver::onCommand, this, std::placeholders::_1);
        b.pulseFinished.connectWithArgs (&Receiver::onPulse, this, std::placeholders::_1);
    }
    // The clicked signal carries the new state first and the button's id second.
    void onClicked (unsigned state, unsigned id) { clicks.push_back ({ state, id }); }
    void onOption (unsigned id) { options.push_back (id); }
    void onCommand (unsigned id) { commands.push_back (id); }
    void onPulse (unsigned id) { pulses.push_back (id); }
    std::vector<std::pair<unsigned, unsigned>> clicks;
    std::vector<unsigned> options, commands, pulses;
};

// Counts the presses the button passes up to its parent, as it does with the right button.
struct Parent : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++received; }
    int received = 0;
};

// Builds a press at the button's origin with the given modifiers, a click count of 1 and default
// times, aimed at the button and started from it.
void press (KRTTextButton& b, juce::ModifierKeys mods)
{
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, mods,
                              juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &b, &b, juce::Time(), {},
                              juce::Time(), 1, false);
    b.mouseDown (e);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// The size comes from the scaffold's lastSize and not from the component bounds, so a test can
// paint at 0 by 0 into a 4 by 4 raster.
void paint (KRTTextButton& b, Raster& r, int w, int h)
{
    b.scaffold->lastSize = { w, h };
    b.painter->skPaint (r.canvas);
}

// The button after its first tick and frame: the start of construction
// (a jump) has ended.
void settle (KRTTextButton& b)
{
    b.update (false);
    Raster r (1, 1);
    paint (b, r, 1, 1);
    b.update (false);
}

// BGRA bytes of an opaque ARGB colour.
Bytes bgra (juce::Colour c) { return { c.getBlue(), c.getGreen(), c.getRed(), c.getAlpha() }; }

// A drawing of one filled square of side `side` with its bounds.
KRTDrawableComposite square (float side)
{
    // A black square from (0, 0) to (side, side), with bounds that match the path.
    KRTDrawablePath p;
    p.path.addRect (SkRect::MakeWH (side, side));
    p.bounds = { 0, 0, side, side };
    p.fillColour = 0xFF000000;
    KRTDrawableComposite c;
    c.add (p);
    return c;
}
} // namespace

TEST_F (TextButtonTest, OneStateButtonStaysAtZeroEmitsClickedAndPulses)
{
    // A count of 0 and a count of 1 both give a button with one state.
    for (unsigned count : { 0u, 1u })
    {
        KRTTextButton b (7, count);
        EXPECT_EQ (b.stateCount, 1u);
        Receiver r (b);
        settle (b);
        // settle has run past construction, so the pulse is idle before the presses.
        EXPECT_FALSE (b.painter->animations[0].running.load()); // construction jumped
        for (int i = 0; i < 3; ++i)
            press (b, left);
        EXPECT_EQ (b.getValue(), 0u);
        ASSERT_EQ (r.clicks.size(), 3u);
        for (const auto& c : r.clicks)
            EXPECT_EQ (c, std::make_pair (0u, 7u));
        // Presses start animation 0, the pulse, even though the state stays at 0.
        EXPECT_TRUE (b.painter->animations[0].running.load());
    }
}

TEST_F (TextButtonTest, TwoStatesAlternateAndANonCyclingButtonStays)
{
    KRTTextButton b (3, 2);
    Receiver r (b);
    press (b, left);
    press (b, left);
    press (b, left);
    // Each press moves to the other state and reports it: 1, 0, 1.
    EXPECT_EQ (r.clicks, (std::vector<std::pair<unsigned, unsigned>> { { 1, 3 }, { 0, 3 }, { 1, 3 } }));
    EXPECT_TRUE (b.painter->data.staged.on);
    // A button that no longer cycles keeps state 1 but still sends clicked with that state.
    b.cyclesOnClick = false;
    press (b, left);
    EXPECT_EQ (b.getValue(), 1u);
    EXPECT_EQ (r.clicks.back(), std::make_pair (1u, 3u));
    EXPECT_EQ (r.clicks.size(), 4u);
}

TEST_F (TextButtonTest, ModifierClicksNeverChangeTheState)
{
    Parent parent;
    KRTTextButton b (5, 2);
    parent.addChildComponent (b);
    Receiver r (b);
    // Command alone sends commandClicked and alt alone sends optionClicked; neither sends clicked.
    press (b, left.withFlags (juce::ModifierKeys::commandModifier));
    press (b, left.withFlags (juce::ModifierKeys::altModifier));
    EXPECT_EQ (r.commands, std::vector<unsigned> { 5 });
    EXPECT_EQ (r.options, std::vector<unsigned> { 5 });
    EXPECT_TRUE (r.clicks.empty());
    EXPECT_EQ (b.getValue(), 0u);

    // A right press goes to the parent's mouseDown and is counted there once.
    press (b, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (parent.received, 1);
    EXPECT_TRUE (r.clicks.empty());

    // Option and command together are a plain click.
    press (b, left.withFlags (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier));
    // The plain click moves the state from 0 to 1.
    EXPECT_EQ (r.clicks.size(), 1u);
    EXPECT_EQ (b.getValue(), 1u);
    // The earlier command and option counts stay at one each.
    EXPECT_EQ (r.commands.size() + r.options.size(), 2u);
}

TEST_F (TextButtonTest, SetValueBeyondTheStateCountChangesNothing)
{
    KRTTextButton b (1, 2);
    settle (b);
    // Both values are at or above the state count of 2, so the value, the pulse and the on flag
    // all stay as they were.
    b.setValue (2, true);
    b.setValue (100, true);
    EXPECT_EQ (b.getValue(), 0u);
    EXPECT_FALSE (b.painter->animations[0].running.load());
    EXPECT_FALSE (b.painter->data.staged.on);

    // The staged alpha comes from stateAlpha for the new state: 0.5 here.
    b.stateAlpha[1] = 0.5f;
    b.setValue (1, false);
    EXPECT_EQ (b.getValue(), 1u);
    EXPECT_FALSE (b.painter->animations[0].running.load());
    EXPECT_EQ (b.painter->data.staged.alpha, 0.5f);
    b.setValue (1, true); // the same state still pulses
    EXPECT_TRUE (b.painter->animations[0].running.load());
}

TEST_F (TextButtonTest, DisabledStatesMakeTheButtonTransparentToClicks)
{
    KRTTextButton b (1, 3);
    // Adding the same state twice keeps a single entry.
    b.setDisabledForValue (1);
    b.setDisabledForValue (1);
    EXPECT_EQ (b.disabledStates.size(), 1u);
    bool self = false, children = false;
    b.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);
    // While the button is in a disabled state it takes no clicks, for itself or for its children;
    // leaving that state restores both.
    b.setValue (1, false);
    b.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    b.setValue (2, false);
    b.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);
    b.setDisabledForValue (2); // the current state: at once
    b.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST_F (TextButtonTest, ReturnClicksOnlyWhenEnabledAndTabIsAlwaysTaken)
{
    juce::Component parent;
    KRTTextButton b (9, 2);
    parent.addChildComponent (b);
    Receiver r (b);
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (r.clicks.size(), 1u);
    // JUCE's isEnabled also checks the parents, so Return is still consumed but sends no click.
    parent.setEnabled (false);
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (r.clicks.size(), 1u);
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    // Tab and the backtick are consumed too, while a plain letter is not.
    EXPECT_TRUE (b.keyPressed (juce::KeyPress ('`', {}, '`')));
    EXPECT_FALSE (b.keyPressed (juce::KeyPress ('a', {}, 'a')));
    // The value stays at 1, from the one Return pressed while enabled.
    EXPECT_EQ (b.getValue(), 1u);
}

TEST_F (TextButtonTest, PulseScaleFollowsTheSizeAndAnEmptyButtonDoesNotPulse)
{
    KRTTextButton b (1, 1);
    struct Case { int w, h; float scale; };
    // The scale falls as the area grows: both non-zero expectations equal 5 divided by the square
    // root of width times height (5 / 20 and 5 / 44.72), and a zero side must give 0 rather than a
    // value that is not finite.
    for (const auto& c : { Case { 20, 20, 0.25f }, Case { 100, 20, 0.1118034f }, Case { 0, 0, 0.0f },
                           Case { 0, 20, 0.0f }, Case { 20, 0, 0.0f } })
    {
        b.setSize (c.w, c.h);
        const float s = b.painter->data.staged.pulseScale;
        EXPECT_TRUE (std::isfinite (s));
        EXPECT_NEAR (s, c.scale, 1e-6f) << c.w << "x" << c.h;
    }

    // An empty button paints at the pulse's peak without trouble.
    b.setButtonText (juce::AttributedString ("x"), false);
    b.painter->animations[0].running = true;
    b.painter->animations[0].progress = 1.0f / 3.0f;
    Raster r (4, 4);
    paint (b, r, 0, 0);
}

TEST_F (TextButtonTest, PulseScalesTheContentAtItsPeak)
{
    KRTTextButton b (1, 1);
    b.setSize (20, 20);
    auto content = std::make_shared<KRTTextButton::ButtonData>();
    content->drawing = square (8);
    // The 8 by 8 square becomes the content of state 0, and readLatest makes the render side pick
    // up what the button pushed.
    b.syncButtonCaches (0, content, false);
    b.painter->data.readLatest(); // render side: take the record the button pushed

    Raster still (20, 20);
    paint (b, still, 20, 20);
    // 64 fully opaque pixels give 64 times 255.
    EXPECT_EQ (still.totalAlpha(), 64.0 * 255.0);
    EXPECT_EQ (still.alpha (10, 10), 255);   // centred
    EXPECT_EQ (still.alpha (5, 10), 0);

    // At a third of the transition the pulse peaks: the 8-pixel square
    // grows by 25 % on each side to 10 pixels.
    b.painter->animations[0].running = true;
    b.painter->animations[0].progress = 1.0f / 3.0f;
    Raster peak (20, 20);
    paint (b, peak, 20, 20);
    // (10 / 8) squared is 1.5625, the growth in area when each side goes from 8 to 10 pixels.
    EXPECT_NEAR (peak.totalAlpha() / still.totalAlpha(), 1.5625, 0.01);
}

TEST_F (TextButtonTest, BlinkDimsTo35PercentHalfWayThenRestoresAndReports)
{
    KRTTextButton b (4, 1);
    Receiver r (b);
    settle (b);
    // Animation 1 is the blink; animation 0 is the pulse.
    auto& blink = b.painter->animations[1];
    blink.start();
    Raster canvas (1, 1);
    float lowest = 1.0f;
    int frames = 0, halfWay = 0;
    while (blink.running.load() && frames < 100)
    {
        b.update (false);
        // The pre-increment in the condition counts the frames that land within 1e-4 of half-way,
        // and exactly one must do so.
        if (std::abs (blink.progress.load() - 0.5f) < 1e-4f && ++halfWay)
        {
            EXPECT_NEAR (b.painter->data.staged.pulseOpacity, 0.35f, 1e-3f);
        }
        lowest = std::min (lowest, b.painter->data.staged.pulseOpacity);
        paint (b, canvas, 1, 1); // render side: one frame
        ++frames;
    }
    EXPECT_EQ (halfWay, 1);
    EXPECT_NEAR (frames, 31, 1); // 500 ms at 60 frames per second, and the frame that ends it
    EXPECT_NEAR (lowest, 0.35f, 1e-3f);
    // pulseFinished is still silent on the frame that ends the blink; the next update sends it
    // once with the button's id 4 and restores full opacity, and a further update does not repeat
    // it.
    EXPECT_TRUE (r.pulses.empty());
    b.update (false);
    EXPECT_EQ (r.pulses, std::vector<unsigned> { 4 });
    EXPECT_EQ (b.painter->data.staged.pulseOpacity, 1.0f);
    b.update (false);
    EXPECT_EQ (r.pulses.size(), 1u);
}

TEST_F (TextButtonTest, ShapesInBothThemes)
{
    const juce::Colour fill (0xFF2060A0), outline (0xFFE04020);
    struct Shape { int style; const char* name; };
    for (const auto mode : { KRTUserPrefs::DarkMode::Off, KRTUserPrefs::DarkMode::On })
    {
        lookAndFeel->lookAndFeel.setDarkMode (mode);
        for (const auto& shape : { Shape { KRTTextButton::circle, "circle" }, Shape { KRTTextButton::roundedRectangle, "rounded" },
                                   Shape { KRTTextButton::rectangle, "rectangle" }, Shape { KRTTextButton::tickBox, "tick" } })
        {
            KRTTextButton b (1, 2);
            b.setSize (20, 20);
            b.scaffold->setColorInPalette (KRTTextButton::fillOn, fill);
            b.scaffold->setColorInPalette (KRTTextButton::outlineOn, outline);
            b.painter->data.staged.style = shape.style;
            b.painter->data.staged.outline = true;
            b.setValue (1, false);
            // Pixel reads below reach 39, so the 20-unit button is read in this raster at twice
            // its size, with (20, 20) at its centre.
            Raster r (20, 20, 2);
            paint (b, r, 20, 20);
            writePng (r, std::string ("button-") + shape.name + "-" + QZDrawingData::modeName (mode));
            const auto tickColour = b.scaffold->findColorInPalette (juce::ToggleButton::tickColourId);
            const auto edgeColour = b.scaffold->findColorInPalette (juce::TextEditor::outlineColourId);
            switch (shape.style)
            {
                case KRTTextButton::circle:
                    EXPECT_EQ (r.bytes (20, 20), bgra (fill));
                    // The circle leaves the corner pixel empty.
                    EXPECT_EQ (r.alpha (1, 1), 0);
                    EXPECT_GT (r.bytes (20, 0)[2], 128); // outline at the top
                    break;
                case KRTTextButton::roundedRectangle:
                    EXPECT_EQ (r.bytes (20, 20), bgra (fill));
                    EXPECT_LT (r.alpha (0, 0), 255);     // rounded corner
                    EXPECT_EQ (r.bytes (20, 0), bgra (outline));
                    break;
                case KRTTextButton::rectangle:
                    // The plain rectangle is filled from corner to corner.
                    EXPECT_EQ (r.bytes (0, 0), bgra (fill));
                    EXPECT_EQ (r.bytes (39, 39), bgra (fill));
                    break;
                default:
                {
                    // s = min(15, 15) * 1.1 = 16.5 from y 1.75; the tick lies
                    // in (4.5, 6.75, 8.5 x 6.5).
                    EXPECT_EQ (r.bytes (1, 20), bgra (edgeColour)); // box edge, left
                    // Counts the pixels in the tick colour inside the box's interior window.
                    int tickPixels = 0;
                    for (int y = 14; y < 26; ++y)
                        for (int x = 10; x < 26; ++x)
                            tickPixels += r.bytes (x, y) == bgra (tickColour) ? 1 : 0;
                    EXPECT_GT (tickPixels, 10);
                    EXPECT_EQ (r.alpha (20, 38), 0); // below the box
                    break;
                }
            }
        }
    }
}

TEST_F (TextButtonTest, HoverLaysItsColourOverTheFillAndTextDrawsCentred)
{
    KRTTextButton b (1, 1);
    b.setSize (40, 20);
    b.scaffold->setColorInPalette (KRTTextButton::fillOff, juce::Colour (0xFFFFFFFF));
    // Half-transparent black is laid over white, so the blue byte checked below should be about
    // 127.
    b.scaffold->setColorInPalette (KRTTextButton::hoverFill, juce::Colour (0x80000000));
    b.painter->data.staged.style = KRTTextButton::rectangle;
    b.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                    juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &b, &b, juce::Time(), {},
                                    juce::Time(), 1, false));
    EXPECT_TRUE (b.mouseOver && b.tipShowing);
    Raster hovered (40, 20);
    paint (b, hovered, 40, 20);
    EXPECT_NEAR (hovered.bytes (2, 2)[0], 127, 1);

    // After mouseExit the fill is made transparent, so only the text makes ink.
    b.mouseExit();
    b.scaffold->setColorInPalette (KRTTextButton::fillOff, juce::Colours::transparentBlack);
    juce::AttributedString text ("Hi");
    text.setColour (juce::Colours::black);
    b.setButtonText (text, false);
    Raster r (40, 20);
    paint (b, r, 40, 20);
    EXPECT_EQ (r.alpha (2, 2), 0);
    // Sums mirrored columns from both ends of the 40-pixel width; a share near 0.5 means the text
    // is centred to within 15 %.
    double left = 0, right = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            left += r.alpha (x, y);
            right += r.alpha (39 - x, y);
        }
    EXPECT_GT (left + right, 0);
    EXPECT_NEAR (left / (left + right), 0.5, 0.15);
}
