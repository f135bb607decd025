#pragma once

#include "KRTDrawList.h"
#include "KRTOpenGLHelpers.h"
#include "KRTRenderTarget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KRTOpenGLContext
{
class OverlayOffsetShaderProgram;
}

/**
 * Composites textures on the OpenGL render thread: each texture is one
 * screen-aligned quad drawn by one small shader program into the current
 * target (the window's framebuffer or a nested offscreen target). It also
 * owns the GPU objects of the components and frees those flagged for release
 * at the end of each outermost frame, never in the middle of drawing.
 *
 * Every operation runs on the render thread with the context current; the
 * destructor makes no GL call (call ReleaseAll before the context goes).
 * The frame operations are virtual so that tests can record them.
 * Blending is the caller's: textures hold premultiplied colour.
 *
 * With a draw list set, what is aimed at the list's framebuffer is written
 * into the list instead of drawn, and the list draws it again where the
 * picture changed (KRTDrawList); nested targets are drawn at once.
 */
class KRTRenderer
{
public:
    /** The program and its uniform locations. */
    struct Shader
    {
        unsigned program = 0;
        unsigned uniformIndex = 0;     ///< next entry of uniformLocations to set
        int uniformLocations[5] {};    ///< Loc, ViewportSize, TextureOffset, TextureScale, ExtraAlpha
        std::map<std::string, int> uniformCache;

        /** The location of `name`, asked of GL once and cached (−1 included). */
        int GetUniformLocation (const char* name);
    };

    /** The unit quad, its buffers and the current target's geometry. */
    struct SingleQuadRender
    {
        unsigned vertexArray = 0;
        unsigned vertexBuffer = 0;
        unsigned indexBuffer = 0;
        unsigned viewportWidth = 0;
        unsigned viewportHeight = 0;
        std::shared_ptr<Shader> shader;
        float scale = 1.0f;            ///< display scale × interface scale
        KRTVec2 targetOffset;
    };

    /** Makes the program, the quad's buffers and vertex array; the bindings it
        touches are left as they were. When a shader does not compile or link
        the reason is logged once and the renderer draws nothing. */
    static std::unique_ptr<KRTRenderer> MakeRenderer();

    /** Opens a frame on `target` (none: draw into whatever is bound): binds
        its framebuffer and viewport and makes it current; a target with a
        colour texture gets a new content stamp (it is drawn into). The
        outermost frame saves the vertex-array and texture bindings. */
    virtual void StartFrame (KRTRenderTarget* target);

    /** Draws `texture` as a quad at its position in the current target, with
        its alpha; nothing for none. Recorded instead when the current target
        is the draw list's. */
    virtual void Draw (KRTTexture* texture);

    /** Draws `texture` over `area` of the current target (context pixels,
        y downward) with `KRTOpenGLContext::copyTextureOffset`, shifted by
        (`offsetX`, `offsetY`) texture units; nothing for none. Recorded
        instead when the current target is the draw list's. The 2-D texture
        binding is 0 afterwards. */
    void DrawOffset (KRTTexture* texture, juce::Rectangle<int> area, juce::Rectangle<int> anchor, int contextWidth,
                     int contextHeight, float offsetX, float offsetY);

    /** Draws one quad as `Draw` would, from the uniforms it computed (a
        step that a draw list recorded). */
    void DrawQuad (const KRTDrawList::Quad& quad);

    /** Draws one offset image as `DrawOffset` would (a step that a draw
        list recorded). The 2-D texture binding is 0 afterwards. */
    void DrawOffsetImage (const KRTDrawList::OffsetImage& image);

    /** While `list` is set, clears, quads and offset images aimed at its
        framebuffer are written into it instead of drawn; none draws
        everything at once. The list must outlive its use here. */
    void setDrawList (KRTDrawList* list) noexcept { drawList = list; }
    /** The list being recorded into, or none. */
    KRTDrawList* getDrawList() const noexcept { return drawList; }

    /** Closes the current frame and makes the enclosing target current again.
        Closing the outermost frame restores the saved bindings and releases
        every attached object flagged for release. */
    virtual void EndFrame();

    /** Clears the current target to transparent black (colour only);
        recorded instead when the current target is the draw list's. */
    virtual void ClearTarget();

    /** Takes ownership of a GPU object until it is flagged and released. */
    virtual void AttachGPUReleasable (std::shared_ptr<KRTGPUReleasable> object);

    /** Releases every attached object, the program and the quad's buffers;
        a second call does nothing. */
    void ReleaseAll();

    /** The overlay program of `KRTOpenGLContext::copyTextureOffset`: made
        (not yet built) on the first call and attached like the components'
        GPU objects, so `ReleaseAll` frees it with them. Render thread. */
    KRTOpenGLContext::OverlayOffsetShaderProgram& OverlayProgram();

    /** True when the program linked: draws reach the target. */
    bool canDraw() const noexcept { return quad->shader->program != 0; }
    /** The number of frames open (0 between frames). */
    size_t frameDepth() const noexcept { return targetStack.size(); }
    /** The number of GPU objects the renderer owns. */
    size_t attachedCount() const noexcept { return attached.size(); }

    float displayScale = 1.0f;   ///< the context's rendering scale, set each frame
    float interfaceScale = 1.0f; ///< the editor's interface size

    virtual ~KRTRenderer() = default;

protected:
    /** An empty renderer: no program, nothing attached (MakeRenderer fills it). */
    KRTRenderer();

private:
    void makeCurrent (const KRTRenderTarget& target);
    bool recording() const noexcept { return drawList != nullptr && currentFramebuffer == drawList->framebuffer(); }

    std::shared_ptr<SingleQuadRender> quad;
    std::vector<KRTRenderTarget*> targetStack;
    std::vector<std::shared_ptr<KRTGPUReleasable>> attached;
    KRTOpenGLHelpers::ScopedGLState savedState;
    std::shared_ptr<KRTOpenGLContext::OverlayOffsetShaderProgram> overlay;
    KRTDrawList* drawList = nullptr;
    unsigned currentFramebuffer = 0;
};
