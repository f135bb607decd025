/*
 * Links JUCE components to the render thread: each component's shared scaffold holds its painter
 * and a dirty flag, and changes that affect drawing set that flag. `buildScaffoldCollection` walks
 * the component tree, nesting records of Skia components, looking through plain ones, and
 * computing for each its clipped visible area, editor position, alpha and focus state.
 * `simpleSkiaPaintOnce` is a separate path that runs a paint callback into an offscreen image and
 * draws that image into a JUCE Graphics context.
 */
#include "KRTSkiaComponent.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkImageInfo.h"
#include "include/core/SkSurface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

KRTSkiaComponent::KRTSkiaComponent()
    : scaffold (std::make_shared<Scaffold>())
{
    setOpaque (true);
}

void KRTSkiaComponent::setPainter (std::shared_ptr<PainterBase> painter)
{
    // Stored in the scaffold rather than the component, because the scaffold is what the render
    // thread holds.
    scaffold->painter.store (std::move (painter));
    skiaRepaint();
}

void KRTSkiaComponent::visibilityChanged()
{
    skiaRepaint();
}

void KRTSkiaComponent::alphaChanged()
{
    skiaRepaint();
}

namespace
{
// The scale that the ancestors' component transforms apply to `child`.
float transformScale (const juce::Component& child)
{
    float scale = 1.0f;
    for (auto* ancestor = child.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        if (ancestor->isTransformed())
        {
            const auto t = ancestor->getTransform();
            // Each transformed ancestor divides by the square root of its determinant: an ancestor
            // scaling by 2 gives 1 / √4 = 0.5.
            scale /= std::sqrt (std::abs (t.mat00 * t.mat11 - t.mat01 * t.mat10));
        }
    return scale;
}

int focusStateOf (const juce::Component& child)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == &child)
        return 1;
    // 1 when the child itself has focus, 2 when one of its descendants has it, 0 otherwise.
    return focused != nullptr && child.isParentOf (focused) ? 2 : 0;
}
} // namespace

void KRTSkiaComponent::buildScaffoldCollection (std::vector<Scaffold::ScaffoldWithData>& out, juce::Component* parent,
                                                TLMChecked<juce::Rectangle<float>> clip)
{
    const juce::Rectangle<float> parentClip =
        clip.isValid() ? clip.get() : juce::Rectangle<float> (0.0f, 0.0f, (float) parent->getWidth(), (float) parent->getHeight());

    for (auto* child : parent->getChildren())
    {
        const auto r = child->getLocalArea (parent, parentClip);
        const float x = std::max (0.0f, r.getX()), y = std::max (0.0f, r.getY());
        // The clip is converted to the child and cut to its own bounds. Example: clip 0, 0, 100,
        // 100 and a child at x 80 that is 50 wide: r starts at −80, so x = 0 and w = min (50, 20)
        // − 0 = 20.
        const float w = std::min ((float) child->getWidth(), r.getRight()) - x;
        const float h = std::min ((float) child->getHeight(), r.getBottom()) - y;
        // The negated comparisons also drop NaN sizes.
        if (! child->isVisible() || ! (w > 0.0f) || ! (h > 0.0f))
            continue;
        const juce::Rectangle<float> visibleArea (x, y, w, h);

        auto* skia = dynamic_cast<KRTSkiaComponent*> (child);
        if (skia == nullptr)
        {
            // A plain component adds nothing itself: its Skia descendants go into the same `out`,
            // clipped by its visible area.
            buildScaffoldCollection (out, child, visibleArea);
            continue;
        }

        Scaffold::ScaffoldWithData record { skia->scaffold, {} };
        // Children go into this record's own list, so the records form a tree of Skia components
        // only.
        buildScaffoldCollection (record.data.children, child, visibleArea);

        // Editor coordinates; a tree without an editor measures from its top.
        juce::Component* editor = child->findParentComponentOfClass<juce::AudioProcessorEditor>();
        if (editor == nullptr)
            editor = child->getTopLevelComponent();
        // The child's origin in editor (or top-level) coordinates, then scaled back by the
        // ancestors' transforms.
        const auto origin = editor->getLocalPoint (child, juce::Point<float>());

        Scaffold::Data& d = record.data;
        d.alpha = child->getAlpha();
        d.visible = child->isVisible();
        d.focusState = focusStateOf (*child);
        d.boundsInParent = child->getBounds();
        d.position = origin * transformScale (*child);
        d.visibleArea = visibleArea;
        out.push_back (std::move (record));
    }
}

void KRTSkiaComponent::simpleSkiaPaintOnce (juce::Graphics& g, juce::Rectangle<float> area,
                                            const std::function<void (SkCanvas*)>& paint)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (area.getWidth() == 0.0f || area.getHeight() == 0.0f)
        return;

    // Each side is rounded up twice, to whole units and then to whole pixels: 10.2 wide at scale
    // 1.5 becomes 11 × 1.5 = 16.5, so 17 px.
    const int width = (int) std::ceil (std::ceil (area.getWidth()) * scale);
    const int height = (int) std::ceil (std::ceil (area.getHeight()) * scale);
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        // The bitmap data lives only in this block, so the image's pixels are released before the
        // image is drawn.
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
        auto surface = SkSurface::MakeRasterDirect (SkImageInfo::Make (width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                                    bitmap.data, (size_t) bitmap.lineStride);
        if (surface == nullptr)
            return;
        // The canvas is scaled so `paint` draws in area units, with the area's top-left at 0, 0.
        surface->getCanvas()->scale (scale, scale);
        paint (surface->getCanvas());
    }

    juce::Graphics::ScopedSaveState saved (g);
    if (g.getClipBounds().isEmpty())
        return;
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Scales the pixel image back down to the area's size and moves it to the area's position.
    g.drawImageTransformed (image, juce::AffineTransform::scale (area.getWidth() / (float) width, area.getHeight() / (float) height)
                                       .translated (area.getX(), area.getY()));
}
