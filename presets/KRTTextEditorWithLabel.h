#pragma once

#include "KRTComponentWithLabel.h"
#include "KRTTextEditor.h"

#include <memory>

/** A labelled single-line text field row; `editor` is the field. Message thread. */
class KRTTextEditorWithLabel : public KRTComponentWithLabel<KRTTextEditor>
{
public:
    KRTTextEditorWithLabel (std::shared_ptr<KRTTextEditor> field, std::string label, bool optional,
                            juce::Rectangle<int> labelArea)
        : KRTComponentWithLabel<KRTTextEditor> (field, std::move (label), optional, labelArea), editor (std::move (field))
    {
    }

    std::shared_ptr<KRTTextEditor> editor;
};
