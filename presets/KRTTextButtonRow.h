#pragma once

#include "KRTMetaComponent.h"
#include "KRTTextButton.h"

#include <memory>
#include <vector>

/** A row of two-state text buttons of one size, left to right, with a gap
    between them and a margin above and below. Message thread. */
class KRTTextButtonRow : public KRTMetaComponent
{
public:
    /** `count` buttons with ids 0 ... count-1, placed and shown; the row
        takes its size from them. */
    KRTTextButtonRow (unsigned count, int buttonWidth, int buttonHeight, int gap, int margin);
    ~KRTTextButtonRow() override;

    std::vector<std::shared_ptr<KRTTextButton>> buttons;
    const int buttonWidth, buttonHeight, gap, margin;
};
