#pragma once

#include "KRTMetaComponent.h"

#include <memory>
#include <vector>

/**
 * The components the frame-path tests and the UI benchmark draw, in one tree: a wash background, a
 * theme-coloured panel with a white card, a disc, and a red square at half
 * opacity that turns blue when clicked. Its layout is fixed, in pixels from
 * its top-left corner, so that tests and benchmarks know what it draws.
 * Message thread.
 */
class KRTTestTree : public KRTMetaComponent
{
public:
    KRTTestTree();

    /** Fills the background over the whole tree; the rest keeps its place. */
    void resized() override;

private:
    std::vector<std::shared_ptr<KRTComponent>> widgets;
};
