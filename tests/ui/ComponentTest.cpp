// Component bases and their render records on the message thread: colour
// lookups through the element's overrides and the look-and-feel, widget
// updates, forms, click forwarding and the dirty flag.
#include "ui/KRTGenericForm.h"
#include "ui/KRTLookAndFeelWrapper.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// Declared here so the test can empty JUCE's system message queue itself, since nothing else runs
// a loop; passing true makes it return false once no message is waiting, which ends the drain loop
// below.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // JUCE's, for hosts without a loop of their own
}

namespace
{
// Every test here builds components, so the fixture holds a ScopedJuceInitialiser_GUI that sets up
// JUCE's GUI state before any component exists and tears it down after the test.
class ComponentTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// Counts update calls and clicks and returns `changes` from update, so a test chooses what a
// parent sees as this child's result.
struct Counting : KRTComponent
{
    bool update (bool force) override
    {
        ++updates;
        // Once any call passes force this stays true, so a single check shows whether any call in
        // a series was forced.
        forced = forced || force;
        return changes;
    }
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }
    int updates = 0, clicks = 0;
    bool forced = false, changes = false;
};

// Stores the address of the event it receives, so a test can tell that a child passed on the very
// same event object rather than a copy.
struct Parent : juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { received = &e; }
    const juce::MouseEvent* received = nullptr;
};
} // namespace

TEST_F (ComponentTest, PaletteLooksUpOverridesThenTheLookAndFeelThenTransparent)
{
    KRTComponent c;
    auto& scaffold = *c.scaffold;
    // An unset key falls through to the look-and-feel; a key neither side knows gives ARGB 0.
    EXPECT_EQ (scaffold.findColorInPalette (0x3000001).getARGB(), 0xFF694D80u); // from the look-and-feel
    EXPECT_EQ (scaffold.findColorInPalette (0x7777).getARGB(), 0u);

    scaffold.setColorInPalette (0x3000001, juce::Colour (0xFF010203));
    // Kept to compare against after the later writes, to tell an in-place write from a swapped
    // palette.
    const auto first = scaffold.palette.load();
    EXPECT_EQ (scaffold.findColorInPalette (0x3000001).getARGB(), 0xFF010203u);

    scaffold.setColorInPalette (0x3000001, juce::Colour (0xFF040506)); // known key: in place
    EXPECT_EQ (scaffold.palette.load(), first);
    EXPECT_EQ (first->getColor (0x3000001).getARGB(), 0xFF040506u);

    scaffold.setColorInPalette (0x42, juce::Colour (0xFF0000FF)); // new key: new palette
    const auto second = scaffold.palette.load();
    EXPECT_NE (second, first);
    // A reader that loaded the palette before the new key was added keeps a consistent set of
    // colours.
    EXPECT_EQ (first->getColor (0x42).getARGB(), 0u); // the copy loaded earlier stays as it was
    EXPECT_EQ (scaffold.findColorInPalette (0x42).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (scaffold.findColorInPalette (0x3000001).getARGB(), 0xFF040506u);
}

TEST_F (ComponentTest, MetaComponentUpdatesEveryChildOnlyWhileShowingOrForced)
{
    KRTMetaComponent meta;
    auto a = std::make_shared<Counting>(), b = std::make_shared<Counting>();
    a->changes = true;
    // The second argument decides whether the child is shown; children keep the order they were
    // added in, so b gets index 1.
    meta.addKRTComponent (a, true);
    meta.addKRTComponent (b, false);
    EXPECT_TRUE (a->isVisible());
    EXPECT_FALSE (b->isVisible());
    EXPECT_EQ (meta.getIndexOfChildComponent (b.get()), 1);

    // The meta component has no window, so an unforced update reaches no child and reports no
    // change.
    EXPECT_FALSE (meta.update (false)); // not on screen
    EXPECT_EQ (a->updates, 0);
    // Here a reports a change, so the forced call returns true, and each child is updated
    // unforced.
    EXPECT_TRUE (meta.update (true));   // forced: every child, none of them forced
    EXPECT_EQ (a->updates, 1);
    EXPECT_EQ (b->updates, 1);
    EXPECT_FALSE (a->forced || b->forced);
}

TEST_F (ComponentTest, RepaintingChildrenMarksEveryDescendantDirty)
{
    KRTMetaComponent outer;
    auto inner = std::make_shared<KRTMetaComponent>();
    auto leaf = std::make_shared<Counting>();
    inner->addKRTComponent (leaf, true);
    outer.addKRTComponent (inner, true);
    // The flags are cleared first, so only the repaint can have set them on all three levels,
    // including the leaf inside the nested meta component.
    for (auto* s : { outer.scaffold.get(), inner->scaffold.get(), leaf->scaffold.get() })
        s->dirty = false;

    outer.skiaRepaintChildren();
    EXPECT_TRUE (outer.scaffold->dirty && inner->scaffold->dirty && leaf->scaffold->dirty);
}

TEST_F (ComponentTest, FormReplacesItsRowsAndShowsThem)
{
    KRTGenericForm form;
    auto widget = std::make_shared<Counting>();
    auto plain = std::make_shared<juce::Component>();
    form.addComponents ({ widget, plain });
    EXPECT_EQ (form.getNumChildComponents(), 2);
    EXPECT_TRUE (widget->isVisible() && plain->isVisible());
    // Both components become visible children, but only the KRT one lands in `children`.
    ASSERT_EQ (form.children.size(), 1u);

    // A second call replaces the earlier rows instead of appending to them.
    form.addComponents ({ plain });
    EXPECT_EQ (form.getNumChildComponents(), 1);
    EXPECT_EQ (form.rows.size(), 1u);
}

TEST_F (ComponentTest, ClicksGoOnToTheParentUnchanged)
{
    Parent parent;
    KRTComponent child;
    parent.addAndMakeVisible (child);
    // Built by hand with the child as both event and original component, zero positions and one
    // click.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                              0, 0, 0, 0, &child, &child, juce::Time(), {}, juce::Time(), 1, false);
    child.mouseDown (e);
    EXPECT_EQ (parent.received, &e);

    KRTComponent orphan;
    // Without a parent the call has nowhere to forward to and must simply return.
    orphan.mouseDown (e); // no parent: nothing happens
}

TEST_F (ComponentTest, VisibilityAlphaAndPainterMarkTheScaffoldDirty)
{
    KRTComponent c;
    auto& dirty = c.scaffold->dirty;
    dirty = false;
    c.setVisible (true);
    // exchange(false) reads and clears in one step, so each check sees only the call just before
    // it.
    EXPECT_TRUE (dirty.exchange (false));
    c.setAlpha (0.5f);
    EXPECT_TRUE (dirty.exchange (false));
    c.setPainter (nullptr);
    EXPECT_TRUE (dirty.exchange (false));
    EXPECT_TRUE (c.isOpaque());
}

TEST_F (ComponentTest, LastScaffoldGoingOnAnotherThreadLeavesTheLookAndFeelToTheMessageThread)
{
    std::shared_ptr<KRTSkiaComponent::Scaffold> kept;
    const juce::LookAndFeel* shared = nullptr;
    {
        KRTComponent c;
        kept = c.scaffold;
        // The address goes through the scaffold's wrapper; ending the block drops the component's
        // own reference, so `kept` is the last one.
        shared = &kept->lookAndFeel->lookAndFeel;
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    }
    std::thread render ([&kept] { kept.reset(); }); // the render thread drops the last reference
    render.join();
    // Dropping the last reference off the message thread must not release the look-and-feel there,
    // so the default is still the same object.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared); // still alive: not destroyed off the message thread

    // Runs pending messages one at a time until none remain; this runs the release posted from the
    // other thread, after which asking for the default gives a different object.
    while (juce::dispatchNextMessageOnSystemQueue (true)) // what the host's idle calls do
        ;
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), shared); // gone, on the message thread
}
