/*
 * Implements the menu's header row and its component-hosting row. `Header` paints and measures
 * itself through `KRTLookAndFeel` when the menu uses one. `CustomComponent` owns its content,
 * repaints on its own timer and paints the highlight with Skia. On a click it asks the
 * `MenuDismissal` singleton to close every menu after a delay. Because that timer lives in the
 * singleton, menus still close if the row is destroyed first.
 */
#include "KRTPopupMenu.h"

#include "KRTLookAndFeel.h"
#include "KRTSkiaComponent.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

namespace
{
// Closes every open menu once, some time after a click on a custom row. It
// belongs to no row, so it fires even when the row is gone by then, and the
// framework deletes it at shutdown, so a dismissal still pending then is
// dropped without leaking.
class MenuDismissal : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    // Stops the timer, then clears the singleton pointer so a later `getInstance` does not return
    // this deleted object.
    ~MenuDismissal() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    /** The first request of a burst of clicks sets the time. */
    void after (int delayMs)
    {
        if (! isTimerRunning())
            startTimer (delayMs);
    }

    // `false` lets `getInstance` make a new instance after an earlier one was deleted.
    JUCE_DECLARE_SINGLETON (MenuDismissal, false)

private:
    void timerCallback() override
    {
        // One-shot: stopped before dismissing so the next `after` starts a fresh delay.
        stopTimer();
        juce::PopupMenu::dismissAllActiveMenus();
    }
};

JUCE_IMPLEMENT_SINGLETON (MenuDismissal)
} // namespace

// The ideal size is read from the content here, so later resizing of the content does not change
// it.
KRTPopupMenu::CustomComponent::CustomComponent (std::unique_ptr<juce::Component> c, int dismissDelay, int repaintPeriodMs)
    : juce::PopupMenu::CustomComponent (false),
      content (std::move (c)),
      idealWidth (content != nullptr ? content->getWidth() : 0),
      idealHeight (content != nullptr ? content->getHeight() : 0),
      dismissDelayMs (dismissDelay)
{
    if (content != nullptr)
    {
        content->setVisible (true);
        addAndMakeVisible (*content);
    }
    if (repaintPeriodMs > 0)
        startTimer (repaintPeriodMs);
}

KRTPopupMenu::CustomComponent::~CustomComponent()
{
    stopTimer();
    // Deletes the content while the row is still a complete object, before the base-class
    // destructors run.
    content.reset();
}

void KRTPopupMenu::CustomComponent::mouseDown (const juce::MouseEvent&)
{
    // A delay of 0 means clicks never close the menus.
    if (dismissDelayMs != 0)
        MenuDismissal::getInstance()->after (dismissDelayMs);
}

void KRTPopupMenu::CustomComponent::paint (juce::Graphics& g)
{
    if (! isItemHighlighted())
        return;
    const auto clip = g.getClipBounds();
    const int w = getWidth(), h = getHeight();
    const juce::Colour highlight = findColour (juce::PopupMenu::highlightedBackgroundColourId);
    // The Skia area spans the clip's size. The highlight is inset by one pixel, so a 100×20 row
    // fills (1, 1) to (99, 19). Rows narrower or shorter than 3 pixels draw nothing.
    KRTSkiaComponent::simpleSkiaPaintOnce (g, juce::Rectangle<int> (0, 0, clip.getWidth(), clip.getHeight()).toFloat(),
                                           [&] (SkCanvas* canvas) {
                                               if (w < 3 || h < 3)
                                                   return;
                                               SkPaint fill;
                                               fill.setColor (highlight.getARGB());
                                               canvas->drawRect (SkRect::MakeLTRB (1.0f, 1.0f, (float) w - 1.0f, (float) h - 1.0f), fill);
                                           });
}

void KRTPopupMenu::CustomComponent::getIdealSize (int& width, int& height)
{
    width = idealWidth;
    height = idealHeight;
}

void KRTPopupMenu::CustomComponent::timerCallback()
{
    repaint();
}

KRTPopupMenu::Header::Header() : juce::PopupMenu::CustomComponent (false) {}

KRTPopupMenu::Header::~Header() = default;

void KRTPopupMenu::Header::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<KRTLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto area = getLocalBounds();
    KRTSkiaComponent::simpleSkiaPaintOnce (g, area.toFloat(), [&] (SkCanvas* canvas) {
        // Without a menu item, the row is drawn as a plain item built from the component's name.
        lf->drawSkiaPopupMenuItem (canvas, area, false, getItem() != nullptr ? *getItem() : juce::PopupMenu::Item (getName()), true);
    });
}

std::unique_ptr<juce::AccessibilityHandler> KRTPopupMenu::Header::createAccessibilityHandler()
{
    return nullptr;
}

void KRTPopupMenu::Header::getIdealSize (int& width, int& height)
{
    if (auto* lf = dynamic_cast<KRTLookAndFeel*> (&getLookAndFeel()))
        lf->getIdealPopupMenuItemSize (getName(), false, 22, width, height, true);
}

void KRTPopupMenu::addHeader (const juce::String& text)
{
    auto* header = new Header();
    header->setName (text);
    // No submenu; the text also serves as the item's title.
    addCustomItem (-1, std::unique_ptr<juce::PopupMenu::CustomComponent> (header), nullptr, text);
}
