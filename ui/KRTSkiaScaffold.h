#pragma once

#include "KRTColorPalette.h"
#include "KRTRenderTarget.h"
#include "KRTTexture.h"
#include "TLMAtomicSharedPtr.h"
#include "TLMChecked.h"
#include "vector/TLMArray.h"

#include "include/core/SkRefCnt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class KRTLookAndFeelWrapper;
class KRTRenderer;
class KRTSkiaPainterBase;
class SkCanvas;
class SkSurface;

/**
 * The render record of one on-screen element, shared by its component
 * (message thread) and the render thread. The message thread touches only
 * `dirty`, `painter` and `palette`; everything else belongs to the render
 * thread, which turns frame descriptions into textures, repaints what is
 * dirty and composites (UpdateData, UpdateChild, DrawChild, in three passes
 * per frame). GPU objects are owned by the renderer; the scaffold holds weak
 * references and flags them for release.
 */
class KRTSkiaScaffold
{
public:
    struct ScaffoldWithData;

    /** The description of the element in one frame. */
    struct Data
    {
        float alpha = 1.0f;                     ///< own opacity, 0 ... 1, not multiplied by parents'
        bool visible = false;
        int focusState = 0;                     ///< 0 none, 1 focused, 2 focus inside
        juce::Rectangle<int> boundsInParent;
        juce::Point<float> position;            ///< editor coordinates in unscaled layout units
        juce::Rectangle<float> visibleArea;     ///< own coordinates
        std::vector<ScaffoldWithData> children; ///< drawn after it, in its group
    };

    /** One entry of a frame description. */
    struct ScaffoldWithData
    {
        std::shared_ptr<KRTSkiaScaffold> scaffold;
        Data data;
    };

    /** Arguments of one repaint. */
    struct InternalPaintData
    {
        std::shared_ptr<KRTTexture>& texture;
        std::shared_ptr<KRTRenderTarget>& renderTarget;
        SkCanvas* canvas;
        bool resetMatrix;
    };

    KRTSkiaScaffold();
    /** Flags the texture and render target for release; the look-and-feel
        reference is let go on the message thread. */
    ~KRTSkiaScaffold();

    KRTSkiaScaffold (const KRTSkiaScaffold&) = delete;
    KRTSkiaScaffold& operator= (const KRTSkiaScaffold&) = delete;

    /** The colour of `key` from this element's overrides, else from the
        look-and-feel, else transparent black. Any thread; no lock. */
    juce::Colour findColorInPalette (int key) const;
    /** Overrides the colour of `key`: in place when the key is known, else by
        a new palette. Does not repaint. Message thread. */
    void setColorInPalette (int key, juce::Colour colour);

    /** Takes this frame's description of the element and its descendants. Render thread. */
    void UpdateData (const Data& next);
    /** Texture, render-target and repaint upkeep of the element, then of its
        descendants. Nothing without a renderer. Render thread, context current. */
    void UpdateChild (KRTRenderer* renderer);
    /** Repaints the element into `pixels` and uploads them. Render thread. */
    void skiaPaintInternal (InternalPaintData& paint);
    /** True when this element or one below it changed since it was last drawn. */
    bool TextureNeedsRepaint() const;
    /** Composites the element and its descendants. Render thread. */
    void DrawChild (KRTRenderer* renderer);

    /** One frame of a description, inside a frame the caller opened: all
        entries' UpdateData, then all UpdateChild, then all DrawChild.
        Render thread, context current. */
    static void RenderDescription (const std::vector<ScaffoldWithData>& description, KRTRenderer* renderer);

    bool forceRenderTarget = false;
    bool changed = true;
    std::atomic<bool> dirty { true };
    Data data;
    TLMArray<char> pixels;
    sk_sp<SkSurface> surface;
    juce::Point<int> lastSize;
    float lastAlpha = 1.0f;
    float lastScale = 1.0f;
    int settleFrames = 0;
    TLMChecked<juce::Point<float>> lastPosition;
    TLMChecked<juce::Rectangle<float>> lastVisibleArea;
    TLMChecked<juce::Point<float>> paintOffset;
    TLMAtomicSharedPtr<KRTSkiaPainterBase> painter;
    std::weak_ptr<KRTTexture> texture;
    std::weak_ptr<KRTRenderTarget> renderTarget;
    std::mutex paletteMutex;
    TLMAtomicSharedPtr<KRTColorPalette> palette;
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> lookAndFeel;

private:
    bool resize (KRTRenderer& renderer, std::shared_ptr<KRTTexture>& ownTexture, std::shared_ptr<KRTRenderTarget>& ownTarget,
                 bool& resetMatrix);
    void applyAlpha (KRTRenderer& renderer, std::shared_ptr<KRTTexture>& ownTexture, std::shared_ptr<KRTRenderTarget>& ownTarget);
};
