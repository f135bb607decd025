#pragma once

#include "KRTHeaderElement.h"
#include "KRTMetaComponent.h"
#include "KRTSignals.h"

#include <memory>
#include <vector>

class KRTPresetController;

/**
 * The preset browser's list: one section header per section of the
 * controller, stacked from the top; the content of the browser's viewport.
 * Takes the keyboard focus and handles the arrow keys; every other key goes
 * on to the view. Rebuilt whole after every reload. Message thread.
 */
class KRTPresetComponent : public KRTMetaComponent, public KRTSignals::Trackable
{
public:
    explicit KRTPresetComponent (std::shared_ptr<KRTPresetController> controller);
    ~KRTPresetComponent() override;

    /** Down or right: the next preset (no wrap); up or left: the previous
        one. Handled when the selection changed. Any modifiers. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Stacks the headers from y 0. */
    void resized() override;

    /** Slot of the controller's selection signal: new heights, repaint all. */
    void OnSelectionChange();
    /** Slot of the headers' height signal: new heights. */
    void resizeIfNeeded();
    /** The sum of the headers' heights at `width`. */
    int heightForWidth (int width);

    std::shared_ptr<KRTPresetController> controller;
    std::vector<std::shared_ptr<KRTHeaderElement>> headers;
};
