/*
 * Draws the currently bound texture as a quad over a clip rectangle, shifted by an offset in
 * texture units, using a small shader program. `OverlayOffsetShaderProgram` builds that program
 * once through `KRTOpenGLHelpers::BuildProgram` and looks up its attribute and uniform locations.
 * `copyTextureOffset` gets the program from the renderer and prepares it. It then sets the
 * uniforms, uploads the four corners to a temporary buffer and draws them as a triangle strip.
 * `Prepare` must run with the context current before any draw, and `Release` undoes it.
 */
#include "KRTOpenGLContext.h"

#include "KRTOpenGLHelpers.h"
#include "KRTRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace KRTOpenGLContext
{
namespace
{
// Maps a pixel position (y downward) to clip space: in an 800×600 context, (400, 300) scales to
// (1, 1) and lands at clip (0, 0). The texture coordinate is the position relative to the anchor,
// divided by the anchor's size. It is then flipped in y for bottom-up rows and shifted by
// `vOffset`.
const char* const vertexBody = R"(
in vec2 position;
uniform vec2 screenSize;
uniform float textureBounds[4];
uniform vec2 vOffset;
out vec2 texturePos;

void main()
{
    vec2 scaled = position / (0.5 * screenSize.xy);
    gl_Position = vec4 (scaled.x - 1.0, 1.0 - scaled.y, 0, 1.0);
    texturePos = (position - vec2 (textureBounds[0], textureBounds[1])) / vec2 (textureBounds[2], textureBounds[3]);
    texturePos = vec2 (texturePos.x - vOffset.x, (1.0 - texturePos.y) + vOffset.y);
}
)";

const char* const fragmentBody = R"(
uniform sampler2D imageTexture;
in vec2 texturePos;
out vec4 fragColor;
void main()
{
    fragColor = texture (imageTexture, texturePos);
}
)";

// Shared by every build attempt of this program, so only the first failure reaches stderr.
std::atomic<bool> failureLogged { false };
} // namespace

bool OverlayOffsetShaderProgram::Prepare()
{
    if (! built)
    {
        // Set before building, so a failed build is not retried on every frame.
        built = true;
        program = KRTOpenGLHelpers::BuildProgram ("copyTextureOffset", vertexBody, fragmentBody, failureLogged);
        if (program == 0)
            return false;
        position = glGetAttribLocation (program, "position");
        screenSize = glGetUniformLocation (program, "screenSize");
        imageTexture = glGetUniformLocation (program, "imageTexture");
        textureBounds = glGetUniformLocation (program, "textureBounds");
        vOffset = glGetUniformLocation (program, "vOffset");
        GLuint name = 0;
        glGenVertexArrays (1, &name);
        vertexArray = name;
    }
    return program != 0;
}

void OverlayOffsetShaderProgram::Release()
{
    // `DeleteProgram` ignores 0, and the array name is zeroed, so a second `Release` does nothing.
    KRTOpenGLHelpers::DeleteProgram (program);
    program = 0;
    if (vertexArray != 0)
    {
        const GLuint name = vertexArray;
        glDeleteVertexArrays (1, &name);
        vertexArray = 0;
    }
}

void copyTextureOffset (KRTRenderer& renderer, const juce::Rectangle<int>& targetClipArea,
                        const juce::Rectangle<int>& anchorPosAndTextureSize, int contextWidth, int contextHeight,
                        float offsetX, float offsetY)
{
    if (contextWidth <= 0 || contextHeight <= 0)
        return;
    OverlayOffsetShaderProgram& shader = renderer.OverlayProgram();
    if (! shader.Prepare())
        return;

    // The source is premultiplied, so its factor is 1.
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable (GL_BLEND);
    // Depth testing is switched off so the quad is never rejected against depth; it is switched
    // back on at the end only if it was on.
    const bool depthTest = glIsEnabled (GL_DEPTH_TEST) == GL_TRUE;
    if (depthTest)
        glDisable (GL_DEPTH_TEST);

    glUseProgram (shader.program);
    const auto& anchor = anchorPosAndTextureSize;
    // With anchor (100, 50, 200, 100), a pixel at (200, 100) gets texture coordinate (0.5, 0.5)
    // before the flip and the offset.
    const GLfloat bounds[4] = { (float) anchor.getX(), (float) anchor.getY(), (float) anchor.getWidth(), (float) anchor.getHeight() };
    glUniform1fv (shader.textureBounds, 4, bounds);
    glUniform1i (shader.imageTexture, 0);
    glUniform2f (shader.screenSize, (float) contextWidth, (float) contextHeight);
    glUniform2f (shader.vOffset, offsetX, offsetY);

    // Puts the caller's vertex-array binding back when the function returns, after the program's
    // own array is bound below.
    const KRTOpenGLHelpers::ScopedGLState vertexArrayBinding { GL_VERTEX_ARRAY_BINDING };
    glBindVertexArray (shader.vertexArray);
    const auto left = (GLshort) targetClipArea.getX(), right = (GLshort) targetClipArea.getRight();
    const auto top = (GLshort) targetClipArea.getY(), bottom = (GLshort) targetClipArea.getBottom();
    // Corners in triangle-strip order: bottom-left, bottom-right, top-left, top-right.
    const GLshort corners[8] = { left, bottom, right, bottom, left, top, right, top };
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // A location of -1 means the shader exposes no such attribute; then nothing is drawn, but the
    // buffer is still freed.
    if (shader.position >= 0)
    {
        // Stride of 4 bytes: two GLshorts per corner, read from offset 0 of the bound buffer.
        glVertexAttribPointer ((GLuint) shader.position, 2, GL_SHORT, GL_FALSE, 4, nullptr);
        glEnableVertexAttribArray ((GLuint) shader.position);
        glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray ((GLuint) shader.position);
    }
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glDeleteBuffers (1, &buffer);
    glUseProgram (0);
    if (depthTest)
        glEnable (GL_DEPTH_TEST);
}
} // namespace KRTOpenGLContext
