#pragma once

#include "KRTComponent.h"

#include <memory>
#include <vector>

/**
 * A widget made of widgets: owns its children as shared objects (the JUCE
 * child list holds the same ones), updates them on every tick and lets
 * them lay themselves out. Message thread.
 */
class KRTMetaComponent : public KRTComponent
{
public:
    /** Appends `child`, shows it when `visible`, and adds it on top. */
    void addKRTComponent (std::shared_ptr<KRTComponent> child, bool visible);

    /** Marks every widget reachable through `children`, and this one, for repaint. */
    void skiaRepaintChildren();

    /** Updates every child (never forced) while showing, or when `force`;
        true when any child changed. */
    bool update (bool force) override;

    /** Calls `resized` on every JUCE child; lays nothing out itself. */
    void resized() override;

    std::vector<std::shared_ptr<KRTComponent>> children;
};
