#pragma once

#include "KRTComponent.h"
#include "KRTParagraph.h"
#include "TLMAtomicSharedPtr.h"

#include <memory>
#include <string>

/**
 * A passive element showing one paragraph: a title or a message of several
 * lines, wrapped at the block's width. No input and no state beyond the
 * paragraph being built and the style of the next run.
 *
 * The owner, on the message thread, sets `style`, appends runs, lays `graf`
 * out at the block's width, sizes the block from the paragraph's height,
 * hands `graf` to `painter` with `Painter::setGraf` and marks the block
 * dirty. The painter then shows that paragraph until the next hand-over.
 */
class KRTTextBlock : public KRTComponent
{
public:
    /**
     * Paints the paragraph it was last given at the block's origin.
     * `setGraf` on the message thread, `skPaint` on the render thread; the
     * hand-over is one atomic shared-pointer store and load.
     */
    class Painter : public PainterBase
    {
    public:
        /** A painter with no paragraph, drawing into `scaffold`'s element. */
        explicit Painter (KRTSkiaScaffold* scaffold);

        /** Publishes `graf` (complete and laid out; never changed afterwards)
            and empties the caller's pointer. Message thread; no allocation
            beyond releasing the paragraph it replaces. */
        void setGraf (std::shared_ptr<KRTParagraph>& graf);

        /** Paints the published paragraph at (0, 0); nothing when there is
            none, it is empty or it was never laid out. Render thread. */
        void skPaint (SkCanvas* canvas) override;

        /** The paragraph to paint; empty at first. */
        TLMAtomicSharedPtr<KRTParagraph> graf;
    };

    /** Makes the painter and installs it in the scaffold. Message thread. */
    KRTTextBlock();

    /** Adds `text` (UTF-8) as one run in the current `style`, starting a
        fresh paragraph (no ellipsis) when `graf` is empty or holds one with
        nothing appended since its reset. Message thread; allocates. */
    void append (const std::string& text);

    /** This block's painter, also installed in its scaffold. */
    std::shared_ptr<Painter> painter;
    /** The paragraph being built; emptied when handed to the painter. */
    std::shared_ptr<KRTParagraph> graf;
    /** Style of the next appended run. */
    KRTTextStyle style { KRTTextItalic, 14.0f, 0xFFFFFFFF, KRTAlignLeft };
};
