/*
 * Keeps a shared-owning list of child widgets beside JUCE's own child list and passes repaint,
 * update and resize calls on to them.
 */
#include "KRTMetaComponent.h"

void KRTMetaComponent::addKRTComponent (std::shared_ptr<KRTComponent> child, bool visible)
{
    children.push_back (child);
    if (visible)
        child->setVisible (true);
    addChildComponent (child.get(), -1);
}

void KRTMetaComponent::skiaRepaintChildren()
{
    for (const auto& child : children)
    {
        if (auto meta = std::dynamic_pointer_cast<KRTMetaComponent> (child))
            meta->skiaRepaintChildren();
        else
            child->skiaRepaint();
    }
    skiaRepaint();
}

bool KRTMetaComponent::update (bool force)
{
    if (! isShowing() && ! force)
        return false;
    bool any = false;
    // The call is placed before ||, so every child's update still runs after one has reported a
    // change.
    for (const auto& child : children)
        any = child->update (false) || any;
    return any;
}

void KRTMetaComponent::resized()
{
    for (auto* child : getChildren())
        child->resized();
}
