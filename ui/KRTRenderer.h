#pragma once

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
        its framebuffer and viewport and makes it current. The outermost frame
        saves the vertex-array and texture bindings. */
    virtual void StartFrame (KRTRenderTarget* target);

    /** Draws `texture` as a quad at its position in the current target, with
        its alpha; nothing for none. */
    virtual void Draw (KRTTexture* texture);

    /** Closes the current frame and makes the enclosing target current again.
        Closing the outermost frame restores the saved bindings and releases
        every attached object flagged for release. */
    virtual void EndFrame();

    /** Clears the current target to transparent black (colour only). */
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

    std::shared_ptr<SingleQuadRender> quad;
    std::vector<KRTRenderTarget*> targetStack;
    std::vector<std::shared_ptr<KRTGPUReleasable>> attached;
    KRTOpenGLHelpers::ScopedGLState savedState;
    std::shared_ptr<KRTOpenGLContext::OverlayOffsetShaderProgram> overlay;
};
