#include "KRTGenericForm.h"

void KRTGenericForm::addComponents (std::vector<std::shared_ptr<juce::Component>> newRows)
{
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent (i);
    rows = std::move (newRows);
    for (const auto& row : rows)
    {
        if (auto widget = std::dynamic_pointer_cast<KRTComponent> (row))
            addKRTComponent (widget, true);
        else
        {
            row->setVisible (true);
            addChildComponent (row.get(), -1);
        }
    }
    skiaRepaintChildren();
}
