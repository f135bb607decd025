/*
 * Records each frame's drawing as steps (clears, textured quads, offset images and callback
 * passes), each with pixel bounds, and compares them with the previous frame's steps to find the
 * rectangles that changed. A frame runs begin, then the add calls, then finish, then replay. begin
 * swaps current into previous. finish matches steps and gathers and merges the damage. replay
 * redraws only the steps touching each damaged rectangle, under a scissor. wholeTarget overrides
 * the comparison and damages the whole target.
 */
#include "KRTDrawList.h"

#include "KRTRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <limits>

namespace
{
// Two damaged areas closer than this many pixels of waste are drawn as one:
// each area costs a pass over the steps that reach it, and the software
// rasteriser works in tiles of 64 × 64 pixels anyway.
constexpr std::int64_t mergeSlack = 64 * 64;

// Widened to 64 bits before multiplying so large rectangles do not overflow int.
std::int64_t areaOf (const juce::Rectangle<int>& r) noexcept
{
    return (std::int64_t) r.getWidth() * (std::int64_t) r.getHeight();
}

bool sameQuad (const KRTDrawList::Quad& a, const KRTDrawList::Quad& b) noexcept
{
    return a.texture == b.texture && a.location == b.location && a.viewport == b.viewport && a.textureOffset == b.textureOffset
           && a.flip == b.flip && a.alpha == b.alpha && a.exact == b.exact;
}

bool sameImage (const KRTDrawList::OffsetImage& a, const KRTDrawList::OffsetImage& b) noexcept
{
    return a.texture == b.texture && a.area == b.area && a.anchor == b.anchor && a.contextWidth == b.contextWidth
           && a.contextHeight == b.contextHeight && a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.exact == b.exact;
}

std::array<int, 5> currentBlending()
{
    std::array<int, 5> blend {};
    blend[0] = glIsEnabled (GL_BLEND) == GL_TRUE ? 1 : 0;
    glGetIntegerv (GL_BLEND_SRC_RGB, &blend[1]);
    glGetIntegerv (GL_BLEND_DST_RGB, &blend[2]);
    glGetIntegerv (GL_BLEND_SRC_ALPHA, &blend[3]);
    glGetIntegerv (GL_BLEND_DST_ALPHA, &blend[4]);
    return blend;
}

void applyBlending (const std::array<int, 5>& blend)
{
    if (blend[0] != 0)
        glEnable (GL_BLEND);
    else
        glDisable (GL_BLEND);
    glBlendFuncSeparate ((GLenum) blend[1], (GLenum) blend[2], (GLenum) blend[3], (GLenum) blend[4]);
}
} // namespace

// Bounds and stamp are left out. compare checks stamps separately, so a quad whose texture content
// changed still matches and damages only the changed part. A pass step matches by its index alone.
bool KRTDrawList::Step::drawsLike (const Step& other) const noexcept
{
    return kind == other.kind && colour == other.colour && sameQuad (quad, other.quad) && sameImage (image, other.image)
           && pass == other.pass && blend == other.blend;
}

KRTDrawList::KRTDrawList (std::size_t steps)
{
    current.reserve (steps);
    previous.reserve (steps);
    matched.reserve (steps);
    passes.reserve (8);
    // Two areas per step cover the most compare can add: one per unmatched current step plus one
    // per unmatched previous step.
    damaged.reserve (steps * 2);
}

void KRTDrawList::begin (unsigned framebuffer, int w, int h)
{
    // A new framebuffer or size makes the previous list useless for comparison, so everything is
    // redrawn.
    if (framebuffer != target || w != width || h != height)
        wholeTarget = true;
    target = framebuffer;
    width = w;
    height = h;
    // The swap keeps last frame's steps for compare and reuses both vectors' storage. Pass indices
    // restart at 0, so passes match by position.
    std::swap (current, previous);
    current.clear();
    passes.clear();
    damaged.clear();
}

void KRTDrawList::add (Step step)
{
    // Clears ignore blending and an offset image sets its own: only a quad
    // draws with the blending it found.
    if (step.kind == Step::Kind::quad)
        step.blend = currentBlending();
    // Bounds are clipped to the size set by begin, which therefore must come before any add.
    step.bounds = step.bounds.getIntersection ({ width, height });
    current.push_back (step);
}

void KRTDrawList::addClear (const std::array<float, 4>& rgba)
{
    Step step;
    step.kind = Step::Kind::clear;
    step.colour = rgba;
    step.bounds = { width, height };
    add (step);
}

KRTDrawList::Step KRTDrawList::textured (Step::Kind kind, const KRTTexture& texture)
{
    Step step;
    step.kind = kind;
    step.stamp = texture.stamp;
    step.source = &texture;
    return step;
}

void KRTDrawList::addQuad (const KRTTexture& texture, const Quad& quad)
{
    Step step = textured (Step::Kind::quad, texture);
    step.quad = quad;
    // "Loc" counts y from the bottom of the target; the bounds from the top.
    const auto& l = quad.location;
    const float top = quad.viewport[1] - l[1];
    // Example: viewport height 600 and location (10.5, 100, 50, 40) give top 500 and integer
    // bounds (10, 500, 51, 40), rounded outward.
    step.bounds = juce::Rectangle<float> (l[0], top, l[2], l[3]).getSmallestIntegerContainer();
    add (step);
}

void KRTDrawList::addOffsetImage (const KRTTexture& texture, const OffsetImage& image)
{
    Step step = textured (Step::Kind::offsetImage, texture);
    step.image = image;
    step.bounds = image.area;
    add (step);
}

void KRTDrawList::addPass (std::function<void()> pass)
{
    Step step;
    step.kind = Step::Kind::pass;
    step.pass = (int) passes.size();
    passes.push_back (std::move (pass));
    add (step);
}

void KRTDrawList::addDamage (juce::Rectangle<int> area)
{
    // Clipped to the target, and empty results are dropped, so callers may pass empty or
    // off-target rectangles.
    area = area.getIntersection ({ width, height });
    if (! area.isEmpty())
        damaged.push_back (area);
}

juce::Rectangle<int> KRTDrawList::changedPart (const Step& now, const Step& before) const
{
    const KRTTexture* texture = now.source;
    if (now.kind != Step::Kind::quad || texture == nullptr || texture->width <= 0 || texture->height <= 0)
        return now.bounds;
    const auto changed = texture->changedSince (before.stamp);
    if (changed.isEmpty())
        return {};
    const Quad& q = now.quad;
    // Flipped or offset sampling is not mapped back; the whole bounds are damaged instead.
    if (q.flip != 0.0f || q.textureOffset[0] != 0.0f || q.textureOffset[1] != 0.0f)
        return now.bounds;
    // Texture pixels to target pixels; a pixel more on every side for the
    // linear filter at a fractional place or scale.
    const float sx = q.location[2] / (float) texture->width, sy = q.location[3] / (float) texture->height;
    const float top = q.viewport[1] - q.location[1];
    // Example: a 100 × 50 texture shown at 200 × 100 gives a scale of 2. A change at (10, 5, 20,
    // 10) lands at (x + 20, top + 10, 40, 20), grows to (x + 19, top + 9, 42, 22) and is clipped
    // to the step's bounds.
    const juce::Rectangle<float> area (q.location[0] + (float) changed.getX() * sx, top + (float) changed.getY() * sy,
                                       (float) changed.getWidth() * sx, (float) changed.getHeight() * sy);
    return area.expanded (1.0f).getSmallestIntegerContainer().getIntersection (now.bounds);
}

void KRTDrawList::compare()
{
    matched.assign (previous.size(), false);
    int lastMatch = -1;
    for (std::size_t i = 0; i < current.size(); ++i)
    {
        const Step& step = current[i];
        int found = -1;
        // The same index is tried first, then the first unmatched equal step anywhere, so each
        // previous step matches at most once.
        if (i < previous.size() && ! matched[i] && step.drawsLike (previous[i]))
            found = (int) i;
        for (std::size_t k = 0; found < 0 && k < previous.size(); ++k)
            if (! matched[k] && step.drawsLike (previous[k]))
                found = (int) k;
        if (found < 0)
        {
            addDamage (step.bounds);
            continue;
        }
        matched[(std::size_t) found] = true;
        // Steps drawn in another order may cover each other differently.
        if (found < lastMatch)
            wholeTarget = true;
        lastMatch = found;
        if (step.stamp != previous[(std::size_t) found].stamp)
            addDamage (changedPart (step, previous[(std::size_t) found]));
    }
    // Steps gone since the previous frame damage the area they drew, so it gets repainted.
    for (std::size_t k = 0; k < previous.size(); ++k)
        if (! matched[k])
            addDamage (previous[k].bounds);
}

void KRTDrawList::settle()
{
    // Whole-target damage replaces every gathered area, and a zero-sized target gets none. The
    // flag clears so the next frame compares again.
    if (wholeTarget)
    {
        damaged.clear();
        if (width > 0 && height > 0)
            damaged.push_back ({ width, height });
        wholeTarget = false;
        return;
    }
    // Areas that overlap or lie close together become one.
    for (bool merged = true; merged;)
    {
        merged = false;
        for (std::size_t i = 0; i < damaged.size(); ++i)
            for (std::size_t j = i + 1; j < damaged.size();)
            {
                const auto both = damaged[i].getUnion (damaged[j]);
                // Two areas merge when their union wastes at most mergeSlack pixels. Two 100 × 100
                // areas side by side give 20000 ≤ 24096 and merge; with a 100-pixel gap the union
                // is 30000 and they stay apart. The outer loop repeats because a grown area may
                // now reach others.
                if (areaOf (both) <= areaOf (damaged[i]) + areaOf (damaged[j]) + mergeSlack)
                {
                    damaged[i] = both;
                    damaged.erase (damaged.begin() + (std::ptrdiff_t) j);
                    merged = true;
                }
                else
                    ++j;
            }
    }
    // Then the pair that wastes least, until few enough are left.
    while (damaged.size() > maxAreas)
    {
        std::size_t a = 0, b = 1;
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < damaged.size(); ++i)
            for (std::size_t j = i + 1; j < damaged.size(); ++j)
            {
                const std::int64_t waste = areaOf (damaged[i].getUnion (damaged[j])) - areaOf (damaged[i]) - areaOf (damaged[j]);
                if (waste < least)
                {
                    least = waste;
                    a = i;
                    b = j;
                }
            }
        damaged[a] = damaged[a].getUnion (damaged[b]);
        damaged.erase (damaged.begin() + (std::ptrdiff_t) b);
    }
}

void KRTDrawList::finish()
{
    // When wholeTarget is already set, the comparison is skipped because settle would discard its
    // damage anyway.
    if (! wholeTarget)
        compare();
    settle();
}

void KRTDrawList::replay (KRTRenderer& renderer, bool topRowFirst)
{
    if (damaged.empty())
        return;
    glEnable (GL_SCISSOR_TEST);
    for (const auto& area : damaged)
    {
        // Scissor y counts from the bottom unless topRowFirst is set: height 600, area y 10 and
        // area height 20 give 570.
        glScissor (area.getX(), topRowFirst ? area.getY() : height - area.getBottom(), area.getWidth(), area.getHeight());
        for (const Step& step : current)
        {
            // Pass steps run in every damaged area whatever their bounds; other steps outside the
            // area are skipped.
            if (step.kind != Step::Kind::pass && ! step.bounds.intersects (area))
                continue;
            switch (step.kind)
            {
                case Step::Kind::clear:
                    glClearColor (step.colour[0], step.colour[1], step.colour[2], step.colour[3]);
                    glClear (GL_COLOR_BUFFER_BIT);
                    break;
                case Step::Kind::quad:
                    // Restores the blending captured when the quad was added, because the GL state
                    // at replay may differ.
                    applyBlending (step.blend);
                    renderer.DrawQuad (step.quad);
                    break;
                case Step::Kind::offsetImage:
                    renderer.DrawOffsetImage (step.image);
                    break;
                case Step::Kind::pass:
                    passes[(std::size_t) step.pass]();
                    break;
            }
        }
    }
    glDisable (GL_SCISSOR_TEST);
}
