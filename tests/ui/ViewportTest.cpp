// The viewport and its scroll bars: which bars show, wheel steps, page
// clicks, thumb drags, and what the bar's painter draws.
#include "UiPictures.h"

#include "ui/KRTLookAndFeelWrapper.h"
#include "ui/KRTViewport.h"

#include <gtest/gtest.h>

namespace
{
using Mode = KRTUserPrefs::DarkMode;

// Builds a one-click event at (x, y) in c, with c as both event and originating component, the
// same point as the press position, the current time for event and press, zero pressure and tilt,
// and no drag.
juce::MouseEvent eventAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, { x, y }, now, 1, false);
}

// Only the two deltas are set; the other fields stay zero or false, so the wheel is neither
// reversed, smooth nor inertial.
juce::MouseWheelDetails wheel (float dx, float dy)
{
    juce::MouseWheelDetails w {};
    w.deltaX = dx;
    w.deltaY = dy;
    return w;
}

// Receives the wheel events the viewport passes on.
struct Parent : juce::Component
{
    // Counts the wheel events that reach the parent, so tests can tell scrolled wheels from
    // passed-on ones.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

class ViewportTest : public ::testing::Test
{
protected:
    ViewportTest()
    {
        // The parent gives unhandled wheel events somewhere to go; 200 × 200 is the area every
        // case below sizes its content against.
        parent.addAndMakeVisible (viewport);
        viewport.setBounds (0, 0, 200, 200);
    }

    std::shared_ptr<juce::Component> show (int w, int h)
    {
        auto content = std::make_shared<juce::Component>();
        content->setSize (w, h);
        // The viewport takes shared ownership; the returned pointer lets the test check where the
        // content sits.
        viewport.setViewedComponent (content);
        return content;
    }

    void wheelBy (float dx, float dy, juce::ModifierKeys mods = {})
    {
        viewport.mouseWheelMove (eventAt (viewport, 50, 50, mods), wheel (dx, dy));
    }

    // Members initialise in declaration order and are destroyed in reverse: the GUI is set up
    // first, and the viewport is destroyed before the parent holding it.
    juce::ScopedJuceInitialiser_GUI gui;
    Parent parent;
    KRTViewport viewport;
};
} // namespace

TEST_F (ViewportTest, WhichBarsShow)
{
    struct Case
    {
        int w, h;
        bool vertical, horizontal;
        int holderW, holderH;
    };
    // Bars are 8 px thick, so a shown bar leaves 192 px: content 190 wide fits beside a vertical
    // bar, but 195 does not, which then adds the horizontal bar too and shrinks the holder both
    // ways.
    const Case cases[] = {
        { 150, 80, false, false, 200, 200 },
        { 200, 200, false, false, 200, 200 },
        { 190, 1000, true, false, 192, 200 },
        { 195, 1000, true, true, 192, 192 }, // the vertical bar makes it too wide
        { 1000, 150, false, true, 200, 192 },
        { 1000, 1000, true, true, 192, 192 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " x " << c.h);
        const auto content = show (c.w, c.h);
        EXPECT_EQ (viewport.verticalBar->isVisible(), c.vertical);
        EXPECT_EQ (viewport.horizontalBar->isVisible(), c.horizontal);
        EXPECT_EQ (viewport.contentHolder.getWidth(), c.holderW);
        EXPECT_EQ (viewport.contentHolder.getHeight(), c.holderH);
        // Whatever bars show, new content starts at the top-left with the view at 0, 0.
        EXPECT_EQ (content->getPosition(), juce::Point<int> (0, 0));
        EXPECT_EQ (viewport.getViewArea().getPosition(), juce::Point<int> (0, 0));
    }
    show (100, 100);
    wheelBy (0.0f, -0.5f);
    EXPECT_EQ (parent.wheels, 1); // nothing to scroll: the parent gets the wheel
}

TEST_F (ViewportTest, WheelStepsAreAtLeastOnePixel)
{
    const auto content = show (190, 1000);
    // A tiny delta still moves at least 1 px.
    wheelBy (0.0f, -0.001f);
    EXPECT_EQ (viewport.getViewArea().getY(), 1);
    wheelBy (0.0f, -0.1f); // 22.4 px
    // 0.1 of a wheel unit is 22.4 px, which moves 22 from the 1 already scrolled, to 23; the
    // content moves the opposite way.
    EXPECT_EQ (viewport.getViewArea().getY(), 23);
    EXPECT_EQ (content->getY(), -23);
    // The bar shows the 200 px view from 23 to 223 of the 1000 px content.
    EXPECT_EQ (viewport.verticalBar->shownRange, juce::Range<double> (23, 223));
    wheelBy (0.0f, 1.0f); // back past the top stops at 0
    EXPECT_EQ (viewport.getViewArea().getY(), 0);
    wheelBy (0.0f, -100.0f); // and past the bottom at the end
    // The lowest top is 1000 − 200 = 800; neither over-scroll passed anything to the parent.
    EXPECT_EQ (viewport.getViewArea().getY(), 800);
    EXPECT_EQ (parent.wheels, 0);

    // With Alt or Ctrl held the viewport does not scroll and passes each wheel to the parent, so
    // the view stays at 800.
    wheelBy (0.0f, 0.5f, juce::ModifierKeys::altModifier);
    wheelBy (0.0f, 0.5f, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (viewport.getViewArea().getY(), 800);

    // With only a horizontal bar the vertical wheel scrolls sideways.
    show (1000, 150);
    // With only a horizontal bar, the same 0.1 moves 22 px along x.
    wheelBy (0.0f, -0.1f);
    EXPECT_EQ (viewport.getViewArea().getPosition(), juce::Point<int> (22, 0));
}

TEST_F (ViewportTest, PageClicksAndThumbDrag)
{
    show (190, 1000);
    KRTScrollBar& bar = *viewport.verticalBar;
    // The vertical bar sits in the last 8 px column, 192 to 200, full height since no horizontal
    // bar shows.
    ASSERT_EQ (bar.getBounds(), juce::Rectangle<int> (192, 0, 8, 200));
    EXPECT_EQ (bar.trackLength, 200);
    EXPECT_EQ (bar.thumbLength, 40); // 200 × 200 / 1000
    EXPECT_EQ (bar.thumbStart, 0);

    // Y 150 lies below the thumb at 0..40, so the press pages down by one view height.
    bar.mouseDown (eventAt (bar, 4, 150));
    EXPECT_EQ (viewport.getViewArea().getY(), 200); // exactly one page
    // The thumb start scales with the view: 200 × 200 / 1000 = 40.
    EXPECT_EQ (bar.thumbStart, 40);
    bar.mouseUp (eventAt (bar, 4, 150));
    bar.mouseDown (eventAt (bar, 4, 150));
    // The release and second press below the thumb, now at 40..80, page again; y 10 then lies
    // above the thumb at 80..120 and pages back up.
    EXPECT_EQ (viewport.getViewArea().getY(), 400);
    bar.mouseDown (eventAt (bar, 4, 10));
    EXPECT_EQ (viewport.getViewArea().getY(), 200);
    // Page presses never start a drag.
    EXPECT_FALSE (bar.dragging);

    // Dragging the thumb: 160 px of track for 800 px of content.
    bar.mouseDown (eventAt (bar, 4, 50));
    // At view 200 the thumb spans 40..80, so y 50 lands on it and starts a drag.
    EXPECT_TRUE (bar.dragging);
    bar.mouseDrag (eventAt (bar, 4, 60));
    // A 10 px drag moves 10 × 800 / 160 = 50 px of content, 200 to 250, where 160 is the 200 px
    // track less the 40 px thumb.
    EXPECT_EQ (viewport.getViewArea().getY(), 250);
    bar.mouseDrag (eventAt (bar, 4, 5000));
    // Dragging far past the end stops at the last position, 800.
    EXPECT_EQ (viewport.getViewArea().getY(), 800);
    bar.mouseUp (eventAt (bar, 4, 5000));
    EXPECT_FALSE (bar.dragging);
}

TEST_F (ViewportTest, ScrollBarRangesAndWheel)
{
    // A vertical bar: below, the vertical wheel delta moves it and the horizontal one does not.
    KRTScrollBar bar (true);
    bar.setBounds (0, 0, 8, 100);
    std::vector<double> moves;
    struct Receiver : KRTSignals::Trackable
    {
        void moved (KRTScrollBar*, double start) { seen->push_back (start); }
        std::vector<double>* seen;
    } receiver;
    receiver.seen = &moves;
    // Each movedSignal call reaches Receiver::moved with the bar and the new start, collected in
    // moves.
    bar.movedSignal.connectWithArgs (&Receiver::moved, &receiver, ArgPlaceholder<1>(), ArgPlaceholder<2>());

    bar.setRangeLimits ({ 0, 100 });
    bar.setCurrentRange ({ 10, 30 });
    bar.setCurrentRange ({ 10, 30 }); // unchanged: no signal
    bar.setCurrentRange ({ 90, 110 }); // kept inside
    bar.setCurrentRange ({ -50, 500 }); // longer than the total: the total
    // The starts trace: 10; then 90..110 pushed back inside to 80..100; then the 550-long range
    // cut to the whole 0..100, start 0. The repeated 10..30 added nothing.
    EXPECT_EQ (moves, (std::vector<double> { 10, 80, 0 }));
    EXPECT_EQ (bar.shownRange, juce::Range<double> (0, 100));

    bar.setCurrentRange ({ 50, 70 });
    bar.setSingleStepSize (2.0);
    // With step 2, a wheel delta too small for a whole step still moves one step: 50 to 52.
    bar.mouseWheelMove (eventAt (bar, 4, 4), wheel (0.0f, -0.01f)); // below one increment: one step
    EXPECT_EQ (bar.shownRange.getStart(), 52.0);
    bar.mouseWheelMove (eventAt (bar, 4, 4), wheel (0.0f, 0.5f)); // five steps back
    // 0.5 counts as five steps of 2 back: 52 − 10 = 42.
    EXPECT_EQ (bar.shownRange.getStart(), 42.0);
    bar.mouseWheelMove (eventAt (bar, 4, 4), wheel (5.0f, 0.0f)); // the other axis
    EXPECT_EQ (bar.shownRange.getStart(), 42.0);

    // Shrinking the total re-fits the shown range without a signal.
    moves.clear();
    bar.setRangeLimits ({ 0, 50 });
    // The shown 42..62 keeps its length 20 and is pushed inside 0..50, to 30..50.
    EXPECT_EQ (bar.shownRange, juce::Range<double> (30, 50));
    EXPECT_TRUE (moves.empty());
}

TEST_F (ViewportTest, BarPainterDrawsTrackAndThumbOnlyOnALongEnoughBar)
{
    // Holds the shared look-and-feel whose palette the loop reads and whose dark mode it sets.
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    UiPictures pictures ("viewport");
    // Paints one bar alone into a transparent image scale times its size, scaling the graphics so
    // the painter keeps working in the bar's own units; the scaffold bounds are refreshed first
    // from the bar's current bounds.
    const auto paint = [] (KRTScrollBar& bar, int scale) {
        bar.scaffold->data.boundsInParent = bar.getBounds();
        juce::Image image (juce::Image::ARGB, bar.getWidth() * scale, bar.getHeight() * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        KRTSkiaComponent::simpleSkiaPaintOnce (g, bar.getLocalBounds().toFloat(),
                                               [&] (SkCanvas* canvas) { bar.scrollPainter->skPaint (canvas); });
        return image;
    };

    KRTScrollBar shortBar (true);
    shortBar.setBounds (0, 0, 8, 47); // shorter than 32 + 2 × 8
    shortBar.setRangeLimits ({ 0, 1000 });
    shortBar.setCurrentRange ({ 0, 47 });
    // Below 48 px the bar gets no track, and the painter leaves every pixel transparent.
    EXPECT_EQ (shortBar.trackLength, 0);
    EXPECT_FALSE (UiPictures::differsFrom (paint (shortBar, 1), juce::Colour()));
    shortBar.setSize (8, 48);
    // At 48 px the track takes the whole length and something is drawn.
    EXPECT_EQ (shortBar.trackLength, 48);
    EXPECT_TRUE (UiPictures::differsFrom (paint (shortBar, 1), juce::Colour()));

    std::map<bool, juce::Image> byTheme;
    for (const bool dark : { false, true })
    {
        shared->lookAndFeel.setDarkMode (dark ? Mode::On : Mode::Off);
        // Read after setDarkMode, so both colours belong to the theme being drawn.
        const juce::Colour wash = shared->lookAndFeel.palette.getColor (0x300000b);
        const juce::Colour thumbColour = shared->lookAndFeel.palette.getColor (juce::ScrollBar::thumbColourId);
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << (dark ? "dark" : "light") << " x" << scale);
            show (1000, 1000);
            // 1000 × 1000 content puts both bars up and leaves a 192 × 192 view, so each range is
            // 192 long.
            viewport.verticalBar->setCurrentRange ({ 300, 492 });
            viewport.horizontalBar->setCurrentRange ({ 400, 592 });
            // Only the horizontal bar is hovered, so its thumb can be compared with the vertical
            // one.
            viewport.horizontalBar->scrollPainter->hovering = true;

            // The viewport with its two bars over the window's wash.
            juce::Image picture (juce::Image::ARGB, 200 * scale, 200 * scale, true);
            {
                juce::Graphics g (picture);
                g.fillAll (wash);
                // Each bar is painted on its own and placed, scaled, at its position over the
                // wash.
                for (KRTScrollBar* bar : { viewport.verticalBar.get(), viewport.horizontalBar.get() })
                {
                    const auto image = paint (*bar, scale);
                    g.drawImageAt (image, bar->getX() * scale, bar->getY() * scale);
                }
            }
            const auto& v = *viewport.verticalBar;
            EXPECT_EQ (v.thumbLength, 37); // 192 × 192 / 1000, rounded
            EXPECT_EQ (v.thumbStart, 58);  // 300 × (192 - 37) / 808, rounded
            // Column 196 is the middle of the vertical bar, and row 76 lies 18 px into the thumb
            // running from 58 to 95.
            const juce::Colour thumb = picture.getPixelAt ((192 + 4) * scale, (58 + 18) * scale);
            EXPECT_EQ (thumb, wash.overlaidWith (thumbColour));
            // Row 20 is above the thumb; the track leaves the wash unchanged there.
            EXPECT_EQ (picture.getPixelAt ((192 + 4) * scale, 20 * scale), wash); // above the thumb
            // Horizontal thumb: 400 × 155 / 808 rounds to 77, so 77..114 covers column 100.
            const juce::Colour hovered = picture.getPixelAt (100 * scale, (192 + 4) * scale);
            EXPECT_NE (hovered, thumb);
            EXPECT_GT (hovered.getRed(), thumb.getRed());
            pictures.write (juce::String ("viewport-") + (dark ? "dark" : "light") + "-x" + juce::String (scale), picture);
            // Only the scale 1 pictures are kept for the theme comparison.
            if (scale == 1)
                byTheme[dark] = picture;
        }
    }
    // Returns the shared look-and-feel to light mode before the final comparison.
    shared->lookAndFeel.setDarkMode (Mode::Off);
    EXPECT_FALSE (UiPictures::same (byTheme[false], byTheme[true]));
}
