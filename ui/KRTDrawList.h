#pragma once

#include "KRTTexture.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class KRTRenderer;

/**
 * What one frame composited into one offscreen target that keeps its pixels
 * between frames, so that the next frame is drawn again only where it
 * differs.
 *
 * While a renderer records into the list (`KRTRenderer::setDrawList`), the
 * clears, quads and offset images it is asked to draw into the list's
 * framebuffer are written down instead of drawn; steps that draw by
 * themselves are written down with `addPass`. `finish` compares the steps
 * with the previous frame's: a step that is new, gone or drawn differently
 * (place, size, alpha, blending, offset), and a texture whose content
 * changed (only the part that changed, see `KRTTexture::changedSince`),
 * damage what they cover; `addDamage` adds areas changed some other way. A
 * new size or framebuffer, `invalidate` and steps that swap their order
 * damage the whole target. `replay` then draws every step again, in the
 * recorded order, clipped to each damaged area and skipping the quads that do
 * not reach it: each damaged pixel gets exactly what a full frame would give
 * it, and every other pixel keeps what the frames before left.
 *
 * Render thread with the context current. Once frames are alike, nothing
 * allocates: the two frames' steps and the damage keep their capacity (a
 * pass's closure must fit `std::function`'s own storage, two pointers).
 */
class KRTDrawList
{
public:
    /** One quad as the renderer's program draws it (see `KRTRenderer::Draw`). */
    struct Quad
    {
        unsigned texture = 0;                ///< GL name
        std::array<float, 4> location {};    ///< "Loc": x, y (GL, from the bottom), width, height
        std::array<float, 2> viewport {};    ///< "ViewportSize"
        std::array<float, 2> textureOffset {};  ///< "TextureOffset"
        float flip = 0.0f;                   ///< "TextureScale" z
        float alpha = 1.0f;                  ///< "ExtraAlpha"
        bool exact = false;                  ///< texel for pixel at whole pixels: sampled without filtering
    };

    /** An image drawn with an offset by `KRTOpenGLContext::copyTextureOffset`. */
    struct OffsetImage
    {
        unsigned texture = 0;
        juce::Rectangle<int> area;           ///< targetClipArea
        juce::Rectangle<int> anchor;         ///< anchorPosAndTextureSize
        int contextWidth = 0;
        int contextHeight = 0;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        bool exact = false;                  ///< texel for pixel at whole pixels: sampled without filtering
    };

    /** One recorded step. */
    struct Step
    {
        enum class Kind : std::uint8_t { clear, quad, offsetImage, pass };

        Kind kind = Kind::quad;
        std::array<float, 4> colour {};      ///< clear: red, green, blue, alpha
        Quad quad;
        OffsetImage image;
        int pass = -1;                       ///< index into the frame's passes
        std::array<int, 5> blend {};         ///< quads: enabled, source and destination factors (colour, alpha)
        std::uint64_t stamp = 0;             ///< the texture's content when recorded
        const KRTTexture* source = nullptr;  ///< the texture; valid during its own frame only
        juce::Rectangle<int> bounds;         ///< what the step covers, target pixels, y downward

        /** Drawn the same way (the texture's content aside). */
        bool drawsLike (const Step& other) const noexcept;
    };

    /** At most this many damaged areas: nearby ones are merged first. */
    static constexpr std::size_t maxAreas = 8;

    /** Keeps room for `steps` steps a frame. Allocates. */
    explicit KRTDrawList (std::size_t steps = 256);

    /** Starts recording a frame for the target of `width` × `height` pixels
        on `framebuffer`; the previous frame's steps are kept to compare with.
        A new framebuffer or size damages the whole target. */
    void begin (unsigned framebuffer, int width, int height);
    /** The whole target is damaged at the next `finish` (its pixels were lost). */
    void invalidate() noexcept { wholeTarget = true; }

    /** Records a clear of the whole target to `rgba` (colour buffer only). */
    void addClear (const std::array<float, 4>& rgba);
    /** Records `quad`, which draws `texture`, with the current blending. */
    void addQuad (const KRTTexture& texture, const Quad& quad);
    /** Records `image`, which draws `texture` (with its own blending). */
    void addOffsetImage (const KRTTexture& texture, const OffsetImage& image);
    /** Records a step that draws by itself here in the order; `replay` calls
        it once per damaged area with the drawing clipped to that area. */
    void addPass (std::function<void()> pass);
    /** Damages `area` (target pixels, y downward). */
    void addDamage (juce::Rectangle<int> area);

    /** Ends recording: compares with the previous frame and settles the
        damaged areas. */
    void finish();
    /** The damaged areas of the finished frame (target pixels, y downward,
        inside the target); empty when nothing changed. */
    const std::vector<juce::Rectangle<int>>& damage() const noexcept { return damaged; }

    /** Draws the finished frame's steps again inside each damaged area, with
        `renderer`'s program, into the bound framebuffer (the list's, with its
        viewport). With `topRowFirst` the target holds its top row first (the
        caller drew with the clip origin at the top left), which places the
        clipping. The scissor test is off afterwards and blending is left as
        the last step set it. */
    void replay (KRTRenderer& renderer, bool topRowFirst = false);

    /** The framebuffer the list records for (0 before the first frame). */
    unsigned framebuffer() const noexcept { return target; }
    /** The steps recorded in the current frame. */
    const std::vector<Step>& steps() const noexcept { return current; }

private:
    static Step textured (Step::Kind kind, const KRTTexture& texture);
    void add (Step step);
    void compare();
    void settle();
    juce::Rectangle<int> changedPart (const Step& now, const Step& before) const;

    unsigned target = 0;
    int width = 0;
    int height = 0;
    bool wholeTarget = true;
    std::vector<Step> current;
    std::vector<Step> previous;
    std::vector<std::function<void()>> passes;
    std::vector<bool> matched;
    std::vector<juce::Rectangle<int>> damaged;
};
