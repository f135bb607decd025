#pragma once

#include "KRTScrollBar.h"
#include "KRTSignals.h"
#include "KRTSkiaComponent.h"

#include <memory>

/**
 * The toolkit's scrolling container: shows part of a larger content
 * component, with a vertical bar on the right and a horizontal one at the
 * bottom (each 8 px thick, shown only while needed) and wheel scrolling.
 * The viewport itself draws nothing; its bars draw through their painters.
 *
 * Message thread. Moving the content re-runs the layout (the viewport
 * listens to the content's moves), which ends once the bars' ranges stop
 * changing.
 */
class KRTViewport : public KRTSkiaComponent, public KRTSignals::Trackable, private juce::ComponentListener
{
public:
    static constexpr int barThickness = 8;
    static constexpr int singleStep = 16;
    /** Pixels per unit of wheel delta. */
    static constexpr float wheelFactor = 224.0f;

    /** Builds the holder and both bars, wired to scrollBarMoved. */
    KRTViewport();
    /** Lets go of the content, then destroys the bars. */
    ~KRTViewport() override;

    /** Shows `component` (or nothing) from its top-left corner; the same
        component again changes nothing. The viewport shares ownership. */
    void setViewedComponent (const std::shared_ptr<juce::Component>& component);

    /** Lays out holder and bars for the viewport's size and the content's
        bounds, and keeps the view position within the content. */
    void updateVisibleArea();

    /** A bar's shown range moved to `start`: scrolls the content to it on
        that bar's axis. Ignored without content or for another bar. */
    void scrollBarMoved (KRTScrollBar* bar, double start);

    /** The part of the content shown, in content coordinates. */
    juce::Rectangle<int> getViewArea() const { return viewArea; }

    /** Scrolls by the wheel (224 px per unit, at least 1 px); passes the event
        to the parent with Alt or Ctrl held, or when no bar shows. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    std::unique_ptr<KRTScrollBar> verticalBar;
    std::unique_ptr<KRTScrollBar> horizontalBar;
    juce::Component contentHolder;
    std::shared_ptr<juce::Component> content;
    juce::Rectangle<int> viewArea;
    bool showHorizontalBar = true;
    bool showVerticalBar = true;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    /** Moves the content so that `position` (clamped to the content) is the
        view's top-left corner; true when the content moved. */
    bool setViewPosition (juce::Point<int> position);
    void releaseContent();
};
