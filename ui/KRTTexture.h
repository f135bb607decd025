#pragma once

#include "KRTGPUReleasable.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/**
 * An RGBA 8-bit GL texture drawn as one quad: a component's pixels or a
 * render target's colour buffer. Made, updated and released on the render
 * thread with the context current; the destructor makes no GL call.
 *
 * Every content the texture holds has a stamp that no other content of any
 * texture shares, so that a frame can tell an unchanged texture from a new
 * one and what part of it changed (see KRTDrawList).
 */
class KRTTexture : public KRTGPUReleasable
{
public:
    /** Allocates a `width` × `height` texture (no data), linear filtering,
        clamped edges; the 2-D texture binding is left as it was. */
    KRTTexture (int width, int height);

    /** Deletes the GL texture; a second call does nothing. */
    void Release() override;

    /** Replaces the whole image with `pixels` (width × height premultiplied
        pixels in the drawing layer's B, G, R, A byte order, row 0 on top) and
        places the texture's top-left corner at (x, y) target pixels. */
    void Update (const char* pixels, float x, float y);

    /** Replaces only `area` (texture pixels, row 0 on top) of the image with
        the same area of `pixels`, an image of the texture's size laid out as
        for `Update`; the rest keeps what it held. An empty area uploads
        nothing and keeps the stamp. The 2-D texture binding and the unpack
        state are left as they were. */
    void UpdateArea (const char* pixels, juce::Rectangle<int> area);

    /** Gives the texture a new stamp: `area` (texture pixels, row 0 on top)
        is what differs from the content before; an empty area stands for the
        whole texture. The uploads call it; code that writes the texture
        another way (drawing into it as a render target) calls it too. */
    void contentChanged (juce::Rectangle<int> area = {}) noexcept;

    /** The part of the texture (texture pixels, row 0 on top) that may differ
        from the content stamped `since`: nothing when that is the current
        content, the latest change when it is the content just before, and
        the whole texture otherwise. */
    juce::Rectangle<int> changedSince (std::uint64_t since) const noexcept;

    unsigned textureId = 0;
    KRTVec2 sourceOffset;   ///< first sampled texel
    int width = 0;
    int height = 0;
    KRTVec2 drawSize;       ///< quad size in target pixels
    KRTVec2 position;       ///< top-left corner in target pixels
    bool flipY = false;     ///< rows stored bottom-up (render-target colour buffers)
    float alpha = 1.0f;     ///< multiplies every premultiplied texel when drawn
    std::uint64_t stamp = 0;  ///< names the current content (never 0 once made)

private:
    std::uint64_t previousStamp = 0;
    juce::Rectangle<int> lastChange;
};
