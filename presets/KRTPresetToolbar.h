#pragma once

#include "KRTComponent.h"

#include <atomic>
#include <memory>
#include <string>

#include "TLMAtomicSharedPtr.h"

/**
 * The preset browser's title band: a shadowed 24-pixel bar with the title
 * "Presets", or the last error of a direct edit of the user file while one
 * is shown. Ignores the mouse; lays nothing out. Message thread; the painter
 * draws on the render thread.
 */
class KRTPresetToolbar : public KRTComponent
{
public:
    /** Draws the shadow, the band and its text. */
    class Painter : public PainterBase
    {
    public:
        explicit Painter (KRTSkiaScaffold* scaffold);
        void skPaint (SkCanvas* canvas) override;
        /** An error to show instead of the title; empty: none. */
        TLMAtomicSharedPtr<const std::string> error;
    };

    KRTPresetToolbar();
    ~KRTPresetToolbar() override;

    /** Shows `message` in place of the title (empty: the title again). */
    void setError (const std::string& message);

    std::shared_ptr<Painter> painter;
};
