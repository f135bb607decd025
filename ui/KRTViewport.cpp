/*
 * Scrolls a shared content component inside a holder child that fills the viewport minus any shown
 * bars. updateVisibleArea does the layout: it runs on resize, on a new content and on every move
 * or resize of the content, decides which bars are needed, sets their ranges from the content's
 * position and records viewArea. Bars and the wheel both end in setViewPosition, which moves the
 * content. That move fires the content listener and so re-enters updateVisibleArea, and the cycle
 * stops once the position it computes matches the content's.
 */
#include "KRTViewport.h"

#include <algorithm>
#include <cmath>

namespace
{
// A wheel delta in pixels: at least one pixel either way, halves away from zero.
int wheelPixels (float delta)
{
    // Zero stays zero so an idle axis is not nudged; otherwise the scaled delta is at least 1 px,
    // e.g. 0.003 gives 0.672 and is raised to 1, and 0.01 gives 2.24 and rounds to 2.
    if (delta == 0.0f)
        return 0;
    float pixels = KRTViewport::wheelFactor * delta;
    if (std::abs (pixels) < 1.0f)
        pixels = pixels < 0.0f ? -1.0f : 1.0f;
    return (int) std::lround (pixels);
}
} // namespace

KRTViewport::KRTViewport()
{
    // Neither the viewport nor the holder takes clicks itself, but their children (content and
    // bars) still do.
    setInterceptsMouseClicks (false, true);
    contentHolder.setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);
    contentHolder.setVisible (true);
    addAndMakeVisible (contentHolder);

    verticalBar = std::make_unique<KRTScrollBar> (true);
    horizontalBar = std::make_unique<KRTScrollBar> (false);
    addChildComponent (*verticalBar);
    addChildComponent (*horizontalBar);
    // Each signal passes the bar and its new start, so one handler serves both axes.
    verticalBar->movedSignal.connectWithArgs (&KRTViewport::scrollBarMoved, this, ArgPlaceholder<1>(), ArgPlaceholder<2>());
    horizontalBar->movedSignal.connectWithArgs (&KRTViewport::scrollBarMoved, this, ArgPlaceholder<1>(), ArgPlaceholder<2>());
    resized();
}

KRTViewport::~KRTViewport()
{
    // The content is shared and can outlive the viewport, so it is released here first, which
    // stops it from reporting its moves to this viewport.
    releaseContent();
    horizontalBar.reset();
    verticalBar.reset();
}

void KRTViewport::releaseContent()
{
    if (content == nullptr)
        return;
    content->removeComponentListener (this);
    contentHolder.removeChildComponent (content.get());
    content.reset();
}

void KRTViewport::setViewedComponent (const std::shared_ptr<juce::Component>& component)
{
    if (component == content)
        return;
    releaseContent();
    content = component;
    if (content != nullptr)
    {
        content->setVisible (true);
        contentHolder.addChildComponent (*content);
        // A new content starts at its top-left corner, and it is listened to only after that move.
        content->setTopLeftPosition (0, 0);
        content->addComponentListener (this);
    }
    updateVisibleArea();
}

void KRTViewport::resized()
{
    updateVisibleArea();
}

void KRTViewport::componentMovedOrResized (juce::Component&, bool, bool)
{
    updateVisibleArea();
}

void KRTViewport::updateVisibleArea()
{
    const int w = getWidth(), h = getHeight();
    // Bars are possible only when the viewport is thicker than a bar on both axes; a viewport of 8
    // px or less either way shows none.
    const bool canShowBars = w > barThickness && h > barThickness;
    const bool canShowH = showHorizontalBar && canShowBars;
    const bool canShowV = showVerticalBar && canShowBars;

    // Decide the bars: one bar's thickness can make the other one necessary.
    bool hBar = false, vBar = false;
    if (content != nullptr && ! juce::Rectangle<int> (0, 0, w, h).contains (content->getBounds()))
    {
        const auto c = content->getBounds();
        // First pass: an axis needs a bar when the content reaches past either edge on it. Second
        // pass: that bar's thickness shrinks the area, which can make the content overflow the
        // other axis too. E.g. a 100x100 viewport with content 95x200 at 0,0 needs the vertical
        // bar, which leaves a width of 92; since 95 > 92, the horizontal bar is added as well.
        const bool vFirst = canShowV && (c.getY() < 0 || c.getBottom() > h);
        const bool hFirst = canShowH && (c.getX() < 0 || c.getRight() > w);
        const int areaW = vFirst ? w - barThickness : w;
        const int areaH = hFirst ? h - barThickness : h;
        if (c.getX() < 0 || c.getY() < 0 || c.getRight() > areaW || c.getBottom() > areaH)
        {
            hBar = canShowH && (hFirst || c.getRight() > areaW);
            vBar = canShowV && (vFirst || c.getBottom() > areaH);
        }
        else
        {
            hBar = hFirst;
            vBar = vFirst;
        }
    }
    const int areaW = vBar ? w - barThickness : w;
    const int areaH = hBar ? h - barThickness : h;
    contentHolder.setBounds (0, 0, areaW, areaH);

    const auto contentBounds = content != nullptr ? content->getBoundsInParent() : juce::Rectangle<int>();
    auto viewOrigin = -contentBounds.getPosition();

    horizontalBar->setBounds (0, areaH, areaW, barThickness);
    horizontalBar->setRangeLimits ({ 0.0, (double) std::max (0, contentBounds.getWidth()) });
    horizontalBar->setCurrentRange ({ (double) viewOrigin.x, (double) (viewOrigin.x + areaW) });
    horizontalBar->setSingleStepSize (singleStep);

    verticalBar->setBounds (areaW, 0, barThickness, areaH);
    verticalBar->setRangeLimits ({ 0.0, (double) std::max (0, contentBounds.getHeight()) });
    verticalBar->setCurrentRange ({ (double) viewOrigin.y, (double) (viewOrigin.y + areaH) });
    verticalBar->setSingleStepSize (singleStep);

    // Only after the ranges, so a bar never flickers at an edge.
    horizontalBar->setVisible (hBar);
    verticalBar->setVisible (vBar);

    // An axis that could show a bar but does not need one is scrolled back to 0; an axis whose bar
    // is switched off keeps its offset.
    if (canShowH && ! hBar)
        viewOrigin.x = 0;
    if (canShowV && ! vBar)
        viewOrigin.y = 0;

    if (content == nullptr)
    {
        viewArea = { viewOrigin.x, viewOrigin.y, 0, 0 };
        return;
    }

    // True means the content moved and the listener has already run this method again with the new
    // position, so finishing here would overwrite that result with stale values.
    if (setViewPosition (viewOrigin))
        return; // the move has run the layout again

    viewArea = { viewOrigin.x, viewOrigin.y, std::min (contentBounds.getWidth() - viewOrigin.x, areaW),
                 std::min (contentBounds.getHeight() - viewOrigin.y, areaH) };

    // Feeding each bar's shown start back lets the content follow the bars; when they agree with
    // viewArea nothing moves and the layout ends.
    scrollBarMoved (horizontalBar.get(), horizontalBar->shownRange.getStart());
    scrollBarMoved (verticalBar.get(), verticalBar->shownRange.getStart());
}

bool KRTViewport::setViewPosition (juce::Point<int> position)
{
    if (content == nullptr)
        return false;
    const auto bounds = content->getBoundsInParent();
    // Per axis, the holder offset is -view limited to [holder - content, 0], and 0 when the
    // content is smaller than the holder. E.g. with holder 100 and content 300, view 250 gives
    // -200 (the last 100 px) and view -10 gives 0.
    const auto axis = [] (int holderSize, int contentSize, int view) { return std::max (std::min (0, holderSize - contentSize), std::min (0, -view)); };
    const juce::Point<int> inHolder (axis (contentHolder.getWidth(), bounds.getWidth(), position.x),
                                     axis (contentHolder.getHeight(), bounds.getHeight(), position.y));
    // setTopLeftPosition works before the content's transform is applied, so the corner in holder
    // space is mapped back through the inverse transform.
    const auto target = inHolder.transformedBy (content->getTransform().inverted());
    // Skipping an unchanged position avoids a listener call, and that is what ends the layout
    // cycle.
    if (target == content->getPosition())
        return false;
    content->setTopLeftPosition (target);
    return true;
}

void KRTViewport::scrollBarMoved (KRTScrollBar* bar, double start)
{
    if (content == nullptr)
        return;
    auto position = viewArea.getPosition();
    const int pixel = (int) std::lround (start);
    if (bar == horizontalBar.get())
        position.x = pixel;
    else if (bar == verticalBar.get())
        position.y = pixel;
    else
        return;
    setViewPosition (position);
}

void KRTViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const bool hVisible = horizontalBar->isVisible(), vVisible = verticalBar->isVisible();
    if (e.mods.isAltDown() || e.mods.isCtrlDown() || e.mods.isCommandDown() || ! (hVisible || vVisible))
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }
    const int dx = wheelPixels (wheel.deltaX), dy = wheelPixels (wheel.deltaY);
    auto position = viewArea.getPosition();
    if (dx != 0 && dy != 0 && hVisible && vVisible)
    {
        position.x -= dx;
        position.y -= dy;
    }
    else if (hVisible && (dx != 0 || e.mods.isShiftDown() || ! vVisible))
    {
        // This is the horizontal case: a horizontal delta, Shift held, or no vertical bar. A
        // purely vertical delta then scrolls sideways, and with no delta at all the event goes to
        // the parent.
        if (dx == 0 && dy == 0)
        {
            Component::mouseWheelMove (e, wheel);
            return;
        }
        position.x -= dx != 0 ? dx : dy;
    }
    else if (vVisible && dy != 0)
        position.y -= dy;
    else
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }
    setViewPosition (position);
}
