/*
 * Keeps one element's raster surface and GPU texture in step with each frame's description, and
 * composites the element tree. RenderDescription first copies every record down the tree. It then
 * runs upkeep: UpdateChild rebuilds the texture when the size or scale changes, adds or drops a
 * render target as alpha requires, and either repaints or just shifts the last texture. Last comes
 * drawing, where DrawChild draws a grouped element and its children into its render target first.
 * The texture and render target are held weakly, so resize and applyAlpha take the caller's strong
 * pointers by reference and any replacement reaches it. `changed` marks work for
 * TextureNeedsRepaint and is cleared when drawn.
 */
#include "KRTSkiaScaffold.h"

#include "KRTLookAndFeelWrapper.h"
#include "KRTRenderer.h"
#include "KRTSkiaPainterBase.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkImageInfo.h"
#include "include/core/SkRect.h"
#include "include/core/SkSurface.h"

#include <cmath>

KRTSkiaScaffold::KRTSkiaScaffold() = default;

KRTSkiaScaffold::~KRTSkiaScaffold()
{
    // Only objects still alive are flagged; the renderer owns them, so the scaffold can only ask
    // for their release.
    if (auto own = texture.lock())
        own->requestRelease();
    if (auto own = renderTarget.lock())
        own->requestRelease();

    // The last reference may go on the render thread; the look-and-feel is a
    // message-thread object, so its last holder is let go there.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && ! messages->isThisTheMessageThread())
    {
        // A heap copy of the shared pointer keeps the look-and-feel alive until the posted lambda
        // deletes it on the message thread; if posting fails it is deleted here instead. On the
        // message thread, or with no manager, the member simply lets go during destruction.
        auto* keep = new juce::SharedResourcePointer<KRTLookAndFeelWrapper> (lookAndFeel);
        if (! juce::MessageManager::callAsync ([keep] { delete keep; }))
            delete keep;
    }
}

juce::Colour KRTSkiaScaffold::findColorInPalette (int key) const
{
    // Overrides are read through an atomic snapshot without the mutex; a key missing from the
    // overrides falls back to the shared look-and-feel palette.
    if (const auto own = palette.load(); own != nullptr && own->contains (key))
        return own->getColor (key);
    return lookAndFeel->lookAndFeel.palette.getColor (key);
}

void KRTSkiaScaffold::setColorInPalette (int key, juce::Colour colour)
{
    // The mutex serialises writers, so two additions cannot both build a palette from the same
    // snapshot and lose one key.
    const std::lock_guard<std::mutex> lock (paletteMutex);
    const auto current = palette.load();
    // A known key is changed inside the current palette object, while a new key publishes a fresh
    // palette holding the old entries plus the new one, so readers never see the entry list grow
    // under them.
    if (current != nullptr && current->contains (key))
    {
        current->setColor (key, colour);
        return;
    }
    auto entries = current != nullptr ? current->getAllColors() : std::vector<KRTColorPalette::Entry> {};
    entries.emplace_back (key, colour);
    palette.store (std::make_shared<KRTColorPalette> (entries));
}

void KRTSkiaScaffold::UpdateData (const Data& next)
{
    data.alpha = next.alpha;
    data.visible = next.visible;
    data.focusState = next.focusState;
    data.boundsInParent = next.boundsInParent;
    data.position = next.position;
    data.visibleArea = next.visibleArea;
    // Children are copied only when `next` is another object; each child then takes its record
    // from this element's list, which recurses through the whole tree.
    if (&next != &data)
        data.children = next.children;
    for (const auto& child : data.children)
        child.scaffold->UpdateData (child.data);
}

bool KRTSkiaScaffold::resize (KRTRenderer& renderer, std::shared_ptr<KRTTexture>& ownTexture,
                              std::shared_ptr<KRTRenderTarget>& ownTarget, bool& resetMatrix)
{
    // Called only when there is no texture, or when the bounds size or scale changed. It records
    // the new size and scale and marks the element changed and dirty so a paint follows. It
    // returns false when nothing can be painted.
    const float scale = renderer.displayScale * renderer.interfaceScale;
    const int w = data.boundsInParent.getWidth(), h = data.boundsInParent.getHeight();
    changed = true;
    lastSize = { w, h };
    lastScale = scale;
    dirty.exchange (true);

    // A zero width or height drops the surface and flags both GPU objects for release. It also
    // clears the caller's strong pointers and the weak members.
    if (w == 0 || h == 0)
    {
        surface.reset();
        if (ownTexture != nullptr)
            ownTexture->requestRelease();
        if (ownTarget != nullptr)
            ownTarget->requestRelease();
        ownTexture.reset();
        ownTarget.reset();
        texture.reset();
        renderTarget.reset();
        return false;
    }

    // The texture is the scaled bounds plus one pixel each way, rounded up, leaving room for the
    // sub-pixel translate of the paint; e.g. 100×40 at scale 1.5 gives 151×61.
    auto made = std::make_shared<KRTTexture> ((int) std::ceil ((float) w * scale + 1.0f), (int) std::ceil ((float) h * scale + 1.0f));
    if (ownTexture != nullptr)
        ownTexture->requestRelease();
    ownTexture = made;
    texture = made;
    renderer.AttachGPUReleasable (made);
    // An existing render target keeps its object and re-creates its texture at the new size.
    if (ownTarget != nullptr)
    {
        ownTarget->width = (float) made->width;
        ownTarget->height = (float) made->height;
        ownTarget->CreateTexture();
    }

    // Four bytes per RGBA pixel, with a row stride of exactly the texture width, so the buffer
    // matches the texture it is uploaded to.
    pixels = TLMArray<char> ((unsigned) (made->width * made->height * 4));
    surface = SkSurface::MakeRasterDirect (SkImageInfo::Make (made->width, made->height, kRGBA_8888_SkColorType, kPremul_SkAlphaType),
                                           pixels.data(), (size_t) made->width * 4);
    if (surface == nullptr || surface->getCanvas() == nullptr)
        return false;
    // A new surface starts with an identity matrix, so the paint must apply offset and scale
    // again.
    resetMatrix = true;
    return true;
}

void KRTSkiaScaffold::applyAlpha (KRTRenderer& renderer, std::shared_ptr<KRTTexture>& ownTexture,
                                  std::shared_ptr<KRTRenderTarget>& ownTarget)
{
    changed = true;
    lastAlpha = data.alpha;
    // A group (render target) is needed while the element is translucent or forced. One is created
    // only if a texture exists, at the texture's position and size; it is released once no group
    // is needed.
    const bool group = data.alpha < 1.0f || forceRenderTarget;
    if (group && ownTarget == nullptr && ownTexture != nullptr)
    {
        auto made = std::make_shared<KRTRenderTarget> (true, ownTexture->position, (float) ownTexture->width, (float) ownTexture->height);
        ownTarget = made;
        renderTarget = made;
        made->CreateTexture();
        renderer.AttachGPUReleasable (made);
    }
    else if (! group && ownTarget != nullptr)
    {
        ownTarget->requestRelease();
        ownTarget.reset();
        renderTarget.reset();
    }
}

void KRTSkiaScaffold::UpdateChild (KRTRenderer* renderer)
{
    if (renderer == nullptr)
        return;
    std::shared_ptr<KRTTexture> ownTexture = texture.lock();
    std::shared_ptr<KRTRenderTarget> ownTarget = renderTarget.lock();
    const float scale = renderer->displayScale * renderer->interfaceScale;

    bool resetMatrix = false;
    bool paintable = true;
    // Any change of the integer bounds size or of display × interface scale rebuilds the texture.
    const bool resized = ownTexture == nullptr || lastSize != juce::Point<int> (data.boundsInParent.getWidth(), data.boundsInParent.getHeight())
                         || scale != lastScale;
    if (resized)
        paintable = resize (*renderer, ownTexture, ownTarget, resetMatrix);
    // A zero-size element, or a surface that failed to be made, leaves nothing to paint; children
    // are still updated below.
    paintable = paintable && surface != nullptr && surface->getCanvas() != nullptr;

    if (paintable)
    {
        // A first texture without a group gets one at once when its alpha asks for it.
        if ((resized && ownTarget == nullptr) || data.alpha != lastAlpha)
            applyAlpha (*renderer, ownTexture, ownTarget);

        // Taking and clearing the flag in one step means a request set on the message thread after
        // this point survives to the next frame.
        const bool wasDirty = dirty.exchange (false);
        const bool areaChanged = ! lastVisibleArea.isValid() || lastVisibleArea.get() != data.visibleArea;
        lastVisibleArea.set (data.visibleArea);
        const auto newPosition = data.position * scale;
        InternalPaintData paint { ownTexture, ownTarget, surface->getCanvas(), resetMatrix };

        // Standing still, it repaints when dirty or when the visible area changed. Otherwise a
        // move has set the counter to 1, two still frames raise it to 2 and 3, and the next still
        // frame repaints, which resets it to 0.
        if (lastPosition.isValid() && lastPosition.get() == newPosition)
        {
            if (wasDirty || areaChanged)
                skiaPaintInternal (paint);
            else if (settleFrames > 0 && settleFrames < 3)
                ++settleFrames;
            else if (settleFrames >= 3)
                skiaPaintInternal (paint);
        }
        else
        {
            lastPosition.set (newPosition);
            if (wasDirty || areaChanged)
                skiaPaintInternal (paint);
            else
            {
                // Moved only: shift the last texture; repaint once it settles.
                changed = true;
                // The old pixels hold the fraction they were painted with, so placing them at the
                // new position less that fraction keeps them aligned; e.g. fraction (0.25, 0) and
                // new position (10.5, 3) put the texture at (10.25, 3).
                const auto at = newPosition - paintOffset.get();
                ownTexture->position = { at.x, at.y };
                if (ownTarget != nullptr)
                {
                    ownTarget->offset = { at.x, at.y };
                    if (ownTarget->colourTexture != nullptr)
                        ownTarget->colourTexture->position = { at.x, at.y };
                }
                settleFrames = 1;
            }
        }
        // The group's alpha is refreshed on every painted frame, repaint or not.
        if (ownTarget != nullptr && ownTarget->colourTexture != nullptr)
            ownTarget->colourTexture->alpha = lastAlpha;
    }

    for (const auto& child : data.children)
    {
        // The local copy keeps each child alive for the length of its call.
        const auto keep = child.scaffold;
        keep->UpdateChild (renderer);
    }
}

void KRTSkiaScaffold::skiaPaintInternal (InternalPaintData& paint)
{
    changed = true;
    const auto position = lastPosition.get();
    // floor, not truncation: a position left of or above the origin keeps
    // its whole pixel and a fraction in [0, 1).
    const juce::Point<float> pixel (std::floor (position.x), std::floor (position.y));
    const auto fraction = position - pixel;
    // A new fraction changes the translate, so the matrix is rebuilt; e.g. position (12.75, -3.25)
    // gives pixel (12, -4) and fraction (0.75, 0.75).
    if (! paintOffset.isValid() || paintOffset.get() != fraction)
    {
        paintOffset.set (fraction);
        paint.resetMatrix = true;
    }

    SkCanvas* canvas = paint.canvas;
    if (paint.resetMatrix)
    {
        // Translating before scaling keeps the fraction in device pixels while drawing uses
        // unscaled layout units.
        canvas->resetMatrix();
        canvas->translate (fraction.x, fraction.y);
        canvas->scale (lastScale, lastScale);
    }
    settleFrames = 0;

    // save/restore limits the clip to this paint; the matrix set above stays for later paints.
    canvas->save();
    canvas->clear (SK_ColorTRANSPARENT);
    const auto area = lastVisibleArea.get();
    canvas->clipRect (SkRect::MakeXYWH (area.getX(), area.getY(), area.getWidth(), area.getHeight()), true);
    if (const auto own = painter.load())
        own->skPaint (canvas);

    // The upload goes to the whole-pixel position; the fraction is already inside the pixels.
    if (paint.texture != nullptr)
        paint.texture->Update (pixels.data(), pixel.x, pixel.y);
    if (paint.renderTarget != nullptr)
    {
        paint.renderTarget->offset = { pixel.x, pixel.y };
        if (paint.renderTarget->colourTexture != nullptr)
            paint.renderTarget->colourTexture->position = { pixel.x, pixel.y };
    }
    canvas->restore();
}

bool KRTSkiaScaffold::TextureNeedsRepaint() const
{
    if (changed)
        return true;
    for (const auto& child : data.children)
        if (child.scaffold->TextureNeedsRepaint())
            return true;
    return false;
}

void KRTSkiaScaffold::DrawChild (KRTRenderer* renderer)
{
    if (renderer == nullptr)
        return;
    if (const auto group = renderTarget.lock())
    {
        // A group renders again only when it or a descendant changed; its colour texture is drawn
        // every frame. Children go into the group, so they composite with its alpha.
        if (TextureNeedsRepaint())
        {
            renderer->StartFrame (group.get());
            renderer->ClearTarget();
            renderer->Draw (texture.lock().get());
            changed = false;
            for (const auto& child : data.children)
                child.scaffold->DrawChild (renderer);
            renderer->EndFrame();
        }
        renderer->Draw (group->colourTexture.get());
        return;
    }
    // Without a group the element draws into the current target, with its children on top.
    renderer->Draw (texture.lock().get());
    changed = false;
    for (const auto& child : data.children)
        child.scaffold->DrawChild (renderer);
}

void KRTSkiaScaffold::RenderDescription (const std::vector<ScaffoldWithData>& description, KRTRenderer* renderer)
{
    // Three separate passes: every record first, all upkeep second, drawing last.
    for (const auto& entry : description)
        entry.scaffold->UpdateData (entry.data);
    // Upkeep runs only after every record is current, and drawing only after every texture is
    // settled.
    for (const auto& entry : description)
        entry.scaffold->UpdateChild (renderer);
    for (const auto& entry : description)
        entry.scaffold->DrawChild (renderer);
}
