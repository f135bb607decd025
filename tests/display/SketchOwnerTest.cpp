// The sketch owner: draw order, theme and metering for all children, the
// parameter views, mouse events in sketch coordinates, the drawing-cost
// throttle and the per-frame list of the children to draw.
#include "KRTSketchAbstract.h"
#include "SkiaCanvasWithBackingTexture.h"

#include "TLM0029ParameterConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// A child whose only behaviour is counting resets; the draw order is set here because the owner
// sorts its children by it when they are added.
struct Counting : TLMSketch
{
    Counting (std::int32_t id, std::int32_t order) : TLMSketch (id) { drawOrder = order; }
    void reset() override
    {
        ++resets;
        // Records the metering flag at the moment of the reset, so the metering test can tell
        // whether the reset ran before or after the flag was switched on; it starts true so that
        // only a reset with metering off turns it false.
        meteringAtReset = meteringEnabled;
    }
    int resets = 0;
    bool meteringAtReset = true;
};

// Creates a child, hands it to the owner and keeps a pointer so the test can read the child's
// flags afterwards.
std::shared_ptr<Counting> add (KRTSketchAbstract& owner, std::int32_t id, std::int32_t order)
{
    auto s = std::make_shared<Counting> (id, order);
    owner.addSketch (s);
    return s;
}

TEST (SketchOwner, EqualDrawOrdersKeepTheirInsertionOrder)
{
    KRTSketchAbstract owner ({});
    // Orders 0, 0, -10, 10, 0 sort to c (-10), then a, b, e (the three zeros in the order they
    // were added), then d (10).
    auto a = add (owner, 1, 0), b = add (owner, 2, 0), c = add (owner, 3, -10), d = add (owner, 6, 10), e = add (owner, 11, 0);
    const std::vector<std::shared_ptr<TLMSketch>> expected { c, a, b, e, d };
    EXPECT_EQ (owner.sketches, expected);
    // Adding a child also leaves room in the per-frame list for every child.
    EXPECT_GE (owner.visibleSketches.capacity(), 5u);
}

TEST (SketchOwner, ThemeSkipsTheSidebarAndAutoReadsLight)
{
    KRTSketchAbstract owner ({});
    // Ids 1 and 8: the theme reaches the first but not the second.
    auto main = add (owner, 1, 0), sidebar = add (owner, 8, 0);
    owner.setDarkMode (KRTUserPrefs::DarkMode::On);
    EXPECT_TRUE (main->darkMode);
    EXPECT_FALSE (sidebar->darkMode);
    EXPECT_TRUE (main->needsRedraw);
    // Auto is read as light, so the main child leaves dark mode.
    owner.setDarkMode (KRTUserPrefs::DarkMode::Auto);
    EXPECT_FALSE (main->darkMode);
}

TEST (SketchOwner, MeteringOnResetsBeforeEnablingOffOnlyDisables)
{
    KRTSketchAbstract owner ({});
    // With metering off, id 1 stops drawing on its texture layer while id 0 still draws on the
    // OpenGL layer.
    auto hidden = add (owner, 1, 0), shown = add (owner, 0, 0);
    owner.setEnablement (KRTUserPrefs::Metering::Off);
    EXPECT_EQ (hidden->resets, 0);
    EXPECT_FALSE (hidden->meteringEnabled);
    EXPECT_TRUE (hidden->needsRedraw);
    EXPECT_FALSE (hidden->shouldDraw (TLMSketch::TextureLayer)) << "the row hides it while metering is off";
    EXPECT_TRUE (shown->shouldDraw (TLMSketch::OpenGLLayer));

    // Cleared so the next check proves that turning metering on asks for a redraw again.
    hidden->needsRedraw = false;
    owner.setEnablement (KRTUserPrefs::Metering::On);
    EXPECT_EQ (hidden->resets, 1);
    EXPECT_FALSE (hidden->meteringAtReset) << "reset while still disabled";
    EXPECT_TRUE (hidden->meteringEnabled);
    EXPECT_TRUE (hidden->needsRedraw);
    EXPECT_TRUE (hidden->shouldDraw (TLMSketch::TextureLayer));
}

TEST (SketchOwner, ParameterViewsFlagWhatChangedAndGlide)
{
    KRTSketchAbstract owner ({});
    std::array<float, 40> n {};
    n.fill (0.5f);
    // The first call flags every parameter as changed in both the current and the animated views.
    owner.updateParameterViews (n, false);
    for (unsigned i = 0; i < 40; ++i)
    {
        EXPECT_TRUE (owner.currentChanged[i] && owner.animatedChanged[i]) << i;
        EXPECT_EQ (*owner.currentView[i].first, TLM0029PercentageToParameterFloatValue (i, 0.5f)) << i;
        EXPECT_EQ (owner.currentView[i].second, &owner.currentChanged[i]);
    }

    // The same values again, with gliding on: nothing is flagged.
    owner.updateParameterViews (n, true);
    for (unsigned i = 0; i < 40; ++i)
        EXPECT_FALSE (owner.currentChanged[i] || owner.animatedChanged[i]) << i;

    // Only the trim moves. After one gliding frame its animated value lies strictly between 0.5
    // and 0.9, while its current raw value is already at 0.9.
    const unsigned trim = 9;
    n[trim] = 0.9f;
    owner.updateParameterViews (n, true);
    for (unsigned i = 0; i < 40; ++i)
        EXPECT_EQ (owner.currentChanged[i], i == trim) << i;
    EXPECT_EQ (owner.currentRaw[trim], TLM0029PercentageToParameterFloatValue (trim, 0.9f));
    EXPECT_TRUE (owner.animatedChanged[trim]);
    EXPECT_GT (owner.animatedNormalised[trim], 0.5f);
    EXPECT_LT (owner.animatedNormalised[trim], 0.9f);

    float last = owner.animatedNormalised[trim];
    int frames = 1;
    // At most 30 frames, stopping as soon as the animated value reaches its target; frames already
    // counts the first gliding frame.
    for (; frames < 30 && owner.animatedNormalised[trim] != 0.9f; ++frames)
    {
        // A call with false still advances the running glide. The trim's current value is
        // unchanged, so it is not flagged again.
        owner.updateParameterViews (n, false);
        EXPECT_FALSE (owner.currentChanged[trim]);
        EXPECT_GE (owner.animatedNormalised[trim], last);
        last = owner.animatedNormalised[trim];
    }
    EXPECT_EQ (owner.animatedNormalised[trim], 0.9f);
    EXPECT_EQ (owner.animatedRaw[trim], owner.currentRaw[trim]);
    EXPECT_LE (frames, 9) << "100 ms at 60 frames per second, and the frame that ends the glide";
}

TEST (SketchOwner, MouseEventsInSketchCoordinatesWithThePaneOffset)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component c;
    KRTSketchAbstract owner ({});
    Counting history (1, 0), goniometer (11, 0);
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 700.0f, 200.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                              0.0f, &c, &c, juce::Time (5), { 650.0f, 190.0f }, juce::Time (1), 2, true);
    // Id 1 is only shifted by its origin (90, 0): 700 − 90 = 610 and 650 − 90 = 560. Id 11 also
    // removes the offset: 700 − 600 + 100 = 200 and 200 − 183 = 17.
    owner.paneOffset = -100.0f;
    const auto h = owner.getMouseEventRelativeToSketch (e, history);
    EXPECT_EQ (h.position, juce::Point<float> (610.0f, 200.0f));
    EXPECT_EQ (h.mouseDownPosition, juce::Point<float> (560.0f, 190.0f));
    const auto g = owner.getMouseEventRelativeToSketch (e, goniometer);
    EXPECT_EQ (g.position, juce::Point<float> (200.0f, 17.0f));
    EXPECT_EQ (g.mouseDownPosition, juce::Point<float> (150.0f, 7.0f));
    EXPECT_EQ (g.x, 200);
    EXPECT_EQ (g.getNumberOfClicks(), 2);
    EXPECT_TRUE (g.mouseWasDraggedSinceMouseDown());
}

TEST (SketchOwner, ExpensiveBackgroundsWaitWhileTheirCostDecays)
{
    // A background that always takes 5 ms, redrawn every frame.
    const float smoothing = 0.7356422f;
    // The expected costs follow cost × smoothing + 5 × (1 − smoothing): 0 → 1.32 → 2.29 → 3.01.
    float cost = 0.0f;
    std::vector<float> costs;
    std::string pattern;
    for (int frame = 0; frame < 11; ++frame)
    {
        // Over the limit, the frame skips the draw and the cost only decays. The pattern shows
        // that the limit lies above 3.92 and at most 4.21: the skip comes after 4.21, decays it to
        // 3.10, and drawing resumes.
        if (cost >= SkiaCanvasWithBackingTexture::costLimitMs)
        {
            cost *= smoothing;
            pattern += '-';
        }
        else
        {
            cost = SkiaCanvasWithBackingTexture::foldCost (cost, 5.0f, smoothing);
            pattern += 'D';
        }
        costs.push_back (cost);
    }
    EXPECT_EQ (pattern, "DDDDDD-DDD-");
    const float expected[] = { 1.32f, 2.29f, 3.01f, 3.54f, 3.92f, 4.21f, 3.10f };
    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_NEAR (costs[i], expected[i], 0.006f) << i;
}
} // namespace

namespace
{
// Counts how often the owner lets go of the child's resources.
struct Releasing : TLMSketch
{
    explicit Releasing (std::int32_t id) : TLMSketch (id) {}
    void releaseResources() override { ++releases; }
    int releases = 0;
};

// Which children a frame draws: the advanced pane's only while it is open and,
// on its panel, only while some of them lies inside the pane at the offset
// its pages slid to; never a failed one. Skipped ones let go of their
// textures only on a rebuilt frame.
TEST (SketchOwner, TheVisibleListFollowsThePaneAndItsPages)
{
    KRTSketchAbstract owner ({});
    std::map<std::int32_t, std::shared_ptr<Releasing>> children;
    // Ids 1 and 8 are in the main area; 11, 12 and 13 are on the advanced pane.
    for (const std::int32_t id : { 1, 8, 11, 12, 13 })
    {
        children[id] = std::make_shared<Releasing> (id);
        owner.addSketch (children[id]);
    }
    // Reads the ids of the children to draw, in the order they are drawn.
    const auto visible = [&owner] {
        std::vector<std::int32_t> ids;
        for (const auto& s : owner.visibleSketches)
            ids.push_back (s->sketchId);
        return ids;
    };
    struct Case
    {
        bool open;
        float offset;  // the pages' slide, base units
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        { false, 0.0f, { 1, 8 } },
        { true, 0.0f, { 1, 8, 11, 12 } },           // the summary waits on the second page
        { true, -137.0f, { 1, 8, 11, 12, 13 } },     // halfway: both pages show a part
        { true, -270.0f, { 1, 8, 13 } },             // the first page's right edge at the pane's left
        { true, -269.0f, { 1, 8, 11, 12, 13 } },
    };
    for (const Case& c : cases)
    {
        owner.advancedPaneOpen.store (c.open);
        owner.paneOffset.store (c.offset);
        // False means this is not a rebuilt frame, so the children it skips keep their resources.
        owner.refillVisibleSketches (false);
        EXPECT_EQ (visible(), c.expected) << c.open << " " << c.offset;
    }
    EXPECT_EQ (children[11]->releases, 0) << "no release outside a rebuilt frame";

    // At offset −269 with the pane open, a failed child is dropped from the list. On the rebuilt
    // frame it is released once, while id 11, still visible, is not.
    owner.failedSketches.insert (12);
    owner.refillVisibleSketches (true);
    EXPECT_EQ (visible(), (std::vector<std::int32_t> { 1, 8, 11, 13 }));
    EXPECT_EQ (children[12]->releases, 1);
    EXPECT_EQ (children[11]->releases, 0);
    EXPECT_EQ (owner.visibleSketches.capacity(), 5u) << "the refill keeps the list's storage";
}
} // namespace
