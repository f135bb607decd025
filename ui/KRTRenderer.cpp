/*
 * Builds the renderer's single textured-quad program and unit quad, then draws textures into a
 * stack of render targets. StartFrame pushes a target and binds it, and EndFrame pops it and
 * rebinds the enclosing one; only the outermost pair saves and restores bindings and frees GPU
 * objects flagged for release. Draw and DrawOffset compute per-quad parameters and either issue GL
 * calls at once or, when the current framebuffer is the draw list's, hand them to the list for
 * DrawQuad or DrawOffsetImage to replay. When the program fails to build, Draw and DrawQuad do
 * nothing.
 */
#include "KRTRenderer.h"

#include "KRTOpenGLContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Loc is the quad's left and top edge (GL y upward) plus its width and height in target pixels;
// the unit quad spans y 0 to -1, so it hangs down from Loc. A TextureScale.z of 1 gives tc.y = 1 -
// y, flipping the texture, while 0 leaves y unchanged.
const char* const vertexBody = R"(
        in vec3 position;
        in vec2 texcoord_in;
        out vec2 texcoord_from_vshader;

        uniform vec4 Loc;
        uniform vec2 ViewportSize;
        uniform vec2 TextureOffset;
        uniform vec3 TextureScale;

        void main()
        {
            vec2 tc = vec2(texcoord_in.x,  texcoord_in.y + TextureScale.z - 2.0 * texcoord_in.y * TextureScale.z);
            
            texcoord_from_vshader = (tc + TextureOffset) * TextureScale.xy;

            vec2 scaledPos = ((Loc.xy + (Loc.zw * position.xy)) / ViewportSize) * 2.0 - 1.0;

            gl_Position =  vec4(scaledPos.x, scaledPos.y, position.z, 1.0);
        }
        )";

// ExtraAlpha scales all four channels, which keeps premultiplied colour consistent.
const char* const fragmentBody = R"(
        in vec2 texcoord_from_vshader;
        out vec4 outColor;

        uniform sampler2D texSampler;
        uniform float ExtraAlpha;
        void main()
        {
            outColor = texture(texSampler, texcoord_from_vshader);
            outColor *= ExtraAlpha;
        }
        )";

// One flag for every renderer, handed to BuildProgram so that a build failure is logged only once.
std::atomic<bool> failureLogged { false };
} // namespace

int KRTRenderer::Shader::GetUniformLocation (const char* name)
{
    const auto found = uniformCache.find (name);
    if (found != uniformCache.end())
        return found->second;
    const int location = glGetUniformLocation (program, name);
    uniformCache.emplace (name, location);
    return location;
}

KRTRenderer::KRTRenderer()
    : quad (std::make_shared<SingleQuadRender>())
{
    quad->shader = std::make_shared<Shader>();
    // Leaves room for 16 nested frames before the stack reallocates.
    targetStack.reserve (16);
}

std::unique_ptr<KRTRenderer> KRTRenderer::MakeRenderer()
{
    std::unique_ptr<KRTRenderer> renderer (new KRTRenderer());
    SingleQuadRender& quad = *renderer->quad;
    Shader& shader = *quad.shader;

    // Restores these bindings on every return, including the early one after a failed build.
    KRTOpenGLHelpers::ScopedGLState bindings { GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING };

    shader.program = KRTOpenGLHelpers::BuildProgram ("KRTRenderer", vertexBody, fragmentBody, failureLogged);
    if (shader.program == 0)
        return renderer;

    const char* const names[] = { "Loc", "ViewportSize", "TextureOffset", "TextureScale", "ExtraAlpha" };
    // This order must match the order in which DrawQuad consumes uniformLocations through next().
    for (int i = 0; i < 5; ++i)
        shader.uniformLocations[i] = shader.GetUniformLocation (names[i]);

    // The four vertices are top-left (0,0), bottom-right (1,-1), bottom-left (0,-1) and top-right
    // (1,0); their texture coordinates follow the 12 position floats in the same buffer.
    static const GLfloat vertices[20] = { 0, 0, 0, 1, -1, 0, 0, -1, 0, 1, 0, 0,   // positions
                                          0, 0, 1, 1, 0, 1, 1, 0 };               // texture coordinates
    // Two triangles, 0-1-2 and 0-3-1, share the diagonal from top-left to bottom-right.
    static const GLuint indices[6] = { 0, 1, 2, 0, 3, 1 };

    GLuint names2[3] = {};
    glGenBuffers (1, &names2[0]);
    glGenBuffers (1, &names2[1]);
    glGenVertexArrays (1, &names2[2]);
    quad.indexBuffer = names2[0];
    quad.vertexBuffer = names2[1];
    quad.vertexArray = names2[2];

    glBindVertexArray (quad.vertexArray);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, quad.indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, quad.vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);

    const GLint position = glGetAttribLocation (shader.program, "position");
    // Attributes are wired only when the linked program kept them. Texture coordinates start after
    // 12 floats × 4 bytes = 48.
    if (position >= 0)
    {
        glVertexAttribPointer ((GLuint) position, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray ((GLuint) position);
        const GLint texcoord = glGetAttribLocation (shader.program, "texcoord_in");
        if (texcoord >= 0)
        {
            glVertexAttribPointer ((GLuint) texcoord, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*> (48));
            glEnableVertexAttribArray ((GLuint) texcoord);
        }
    }
    return renderer;
}

void KRTRenderer::makeCurrent (const KRTRenderTarget& target)
{
    // Remembered so that recording() can tell whether draws aim at the draw list's framebuffer.
    currentFramebuffer = target.framebufferId;
    glBindFramebuffer (GL_FRAMEBUFFER, target.framebufferId);
    // The viewport truncates a fractional size, so 640.5 wide gives 640.
    glViewport (0, 0, (GLsizei) target.width, (GLsizei) target.height);
    quad->targetOffset = target.offset;
    quad->viewportWidth = (unsigned) target.width;
    quad->viewportHeight = (unsigned) target.height;
}

void KRTRenderer::StartFrame (KRTRenderTarget* target)
{
    // Only the outermost frame saves bindings; nested frames depend on EndFrame rebinding their
    // parent instead.
    if (targetStack.empty())
        savedState.save ({ GL_VERTEX_ARRAY_BINDING, GL_TEXTURE_BINDING_2D });
    if (target != nullptr)
    {
        makeCurrent (*target);
        if (target->colourTexture != nullptr)
            target->colourTexture->contentChanged();
    }
    // A null target is pushed as well, so each StartFrame pairs with exactly one EndFrame.
    targetStack.push_back (target);
}

namespace
{
// Drawn texel for pixel at whole pixels, the linear filter would weigh each
// texel against its neighbours by nothing, at a price: such draws sample the
// nearest texel instead. Sets the bound texture's filters.
void sampleExactly (bool exact)
{
    const GLint filter = exact ? GL_NEAREST : GL_LINEAR;
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

bool whole (float pixels) noexcept
{
    return std::abs (pixels - std::round (pixels)) < 1.0e-3f;
}
} // namespace

void KRTRenderer::Draw (KRTTexture* texture)
{
    if (texture == nullptr || quad->shader->program == 0)
        return;
    const float viewportHeight = (float) quad->viewportHeight;
    KRTDrawList::Quad q;
    q.texture = texture->textureId;
    // x becomes relative to the target, and y is turned onto GL's upward axis. For example,
    // position y 10 in a 100-high target at offset 0 gives Loc.y 90, the quad's top edge.
    q.location = { texture->position.x - quad->targetOffset.x, quad->targetOffset.y - texture->position.y + viewportHeight,
                   texture->drawSize.x, texture->drawSize.y };
    q.viewport = { (float) quad->viewportWidth, viewportHeight };
    // The source offset is expressed in texture units, so 32 pixels into a 128-wide texture gives
    // 0.25.
    q.textureOffset = { texture->sourceOffset.x / (float) texture->width, texture->sourceOffset.y / (float) texture->height };
    q.flip = texture->flipY ? 1.0f : 0.0f;
    q.alpha = texture->alpha;
    // Nearest sampling is used only when the quad lands on whole pixels at the texture's own size
    // with no source offset, so each pixel maps to exactly one texel.
    q.exact = whole (q.location[0]) && whole (q.location[1]) && q.location[2] == (float) texture->width
              && q.location[3] == (float) texture->height && q.textureOffset[0] == 0.0f && q.textureOffset[1] == 0.0f;
    if (recording())
        drawList->addQuad (*texture, q);
    else
        DrawQuad (q);
}

void KRTRenderer::DrawQuad (const KRTDrawList::Quad& q)
{
    Shader& shader = *quad->shader;
    if (shader.program == 0)
        return;
    glUseProgram (shader.program);
    // The index is reset so the five uniforms below are set in the order MakeRenderer stored them.
    shader.uniformIndex = 0;
    const auto next = [&shader] { return shader.uniformLocations[shader.uniformIndex++]; };
    glUniform4f (next(), q.location[0], q.location[1], q.location[2], q.location[3]);
    glUniform2f (next(), q.viewport[0], q.viewport[1]);
    glUniform2f (next(), q.textureOffset[0], q.textureOffset[1]);
    // The scale is fixed at 1 on both axes, and z carries the vertical flip.
    glUniform3f (next(), 1.0f, 1.0f, q.flip);
    glUniform1f (next(), q.alpha);

    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, q.texture);
    // Filters are set on every draw because the same texture may be drawn exactly in one place and
    // scaled in another.
    sampleExactly (q.exact);
    glBindVertexArray (quad->vertexArray);
    glDrawElements (GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

void KRTRenderer::DrawOffset (KRTTexture* texture, juce::Rectangle<int> area, juce::Rectangle<int> anchor,
                              int contextWidth, int contextHeight, float offsetX, float offsetY)
{
    if (texture == nullptr)
        return;
    KRTDrawList::OffsetImage image { texture->textureId, area, anchor, contextWidth, contextHeight, offsetX, offsetY };
    // Exact only when the anchor matches the texture size and the offsets land on whole pixels;
    // for example, offsetX 0.25 on a 128-wide anchor is 32 pixels.
    image.exact = anchor.getWidth() == texture->width && anchor.getHeight() == texture->height
                  && whole (offsetX * (float) anchor.getWidth()) && whole (offsetY * (float) anchor.getHeight());
    if (recording())
        drawList->addOffsetImage (*texture, image);
    else
        DrawOffsetImage (image);
}

void KRTRenderer::DrawOffsetImage (const KRTDrawList::OffsetImage& image)
{
    // This path needs no quad program, since copyTextureOffset draws with the overlay program.
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, image.texture);
    sampleExactly (image.exact);
    KRTOpenGLContext::copyTextureOffset (*this, image.area, image.anchor, image.contextWidth, image.contextHeight,
                                         image.offsetX, image.offsetY);
    glBindTexture (GL_TEXTURE_2D, 0);
}

void KRTRenderer::EndFrame()
{
    // An EndFrame without a matching StartFrame does nothing.
    if (targetStack.empty())
        return;
    targetStack.pop_back();
    if (! targetStack.empty())
    {
        // If the enclosing target is null, the current binding is left as it is.
        if (targetStack.back() != nullptr)
            makeCurrent (*targetStack.back());
        return;
    }

    savedState.restore();
    savedState.clear();
    // stable_partition keeps objects still in use at the front, in their original order. The
    // flagged tail is released, then erased, which drops the renderer's ownership of it.
    const auto flagged = std::stable_partition (attached.begin(), attached.end(),
                                                [] (const auto& object) { return ! object->releaseRequested.load(); });
    for (auto it = flagged; it != attached.end(); ++it)
        (*it)->Release();
    attached.erase (flagged, attached.end());
}

void KRTRenderer::ClearTarget()
{
    if (recording())
    {
        drawList->addClear ({ 0.0f, 0.0f, 0.0f, 0.0f });
        return;
    }
    glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
    glClear (GL_COLOR_BUFFER_BIT);
}

void KRTRenderer::AttachGPUReleasable (std::shared_ptr<KRTGPUReleasable> object)
{
    // A null object is ignored.
    if (object != nullptr)
        attached.push_back (std::move (object));
}

KRTOpenGLContext::OverlayOffsetShaderProgram& KRTRenderer::OverlayProgram()
{
    // The overlay program is made lazily and attached only once, so both release paths can reach
    // it.
    if (overlay == nullptr)
    {
        overlay = std::make_shared<KRTOpenGLContext::OverlayOffsetShaderProgram>();
        AttachGPUReleasable (overlay);
    }
    return *overlay;
}

void KRTRenderer::ReleaseAll()
{
    // Every attached object is released here, whether or not it was flagged.
    for (const auto& object : attached)
        object->Release();
    attached.clear();

    GLuint name = 0;
    if ((name = quad->vertexArray) != 0)
        glDeleteVertexArrays (1, &name);
    if ((name = quad->vertexBuffer) != 0)
        glDeleteBuffers (1, &name);
    if ((name = quad->indexBuffer) != 0)
        glDeleteBuffers (1, &name);
    KRTOpenGLHelpers::DeleteProgram (quad->shader->program);
    // Zeroing the names after deletion is what lets a second call skip them.
    quad->vertexArray = quad->vertexBuffer = quad->indexBuffer = 0;
    quad->shader->program = 0;
}
