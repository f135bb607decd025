#pragma once

#include "KRTComponent.h"
#include "KRTLinkOpener.h"
#include "KRTShapedText.h"

#include <atomic>
#include <memory>
#include <string>

/** An underlined text that opens a web address in the desktop's browser
    when clicked, through the product's link opener: only the product's own
    addresses, no shell, the opener process reaped. Message thread; the
    painter re-shapes the text on the render thread after each change. */
class KRTClickableLink : public KRTComponent
{
public:
    /** Draws the text centred with a line under it. */
    class Painter : public PainterBase
    {
    public:
        explicit Painter (KRTSkiaScaffold* scaffold);
        void skPaint (SkCanvas* canvas) override;

        std::atomic<bool> textChanged { false };
        std::shared_ptr<const std::string> text; ///< atomic loads and stores only
        KRTShapedText shaped;                    ///< render thread
    };

    KRTClickableLink();
    ~KRTClickableLink() override;

    void setTextAndLink (std::string text, std::string link);
    /** The pointing hand. */
    void mouseMove (const juce::MouseEvent&) override;
    /** Opens the address unless it is empty (or not one of the product's). */
    void mouseDown (const juce::MouseEvent&) override;

    std::shared_ptr<Painter> painter;
    juce::URL link;
    /** What opens the address. */
    KRTLinkOpener opener;
};
