/*
 * Wraps one OpenGL BGRA texture and counts its content changes with stamps from a single
 * process-wide counter. Whole and partial uploads both end in contentChanged, which keeps the
 * previous stamp and the last changed area. A reader that remembers the stamp it last saw asks
 * changedSince what to re-read: nothing when current, the last area when one change behind, the
 * whole texture otherwise.
 */
#include "KRTTexture.h"

#include "KRTOpenGLHelpers.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>

namespace
{
// Shared by every texture of every window: a stamp names one content only.
std::uint64_t nextStamp()
{
    // Starts at 0 and returns the incremented value, so the first stamp is 1.
    static std::atomic<std::uint64_t> last { 0 };
    return last.fetch_add (1) + 1;
}
} // namespace

KRTTexture::KRTTexture (int w, int h)
    : width (w), height (h), stamp (nextStamp())
{
    drawSize = { (float) w, (float) h };
    KRTOpenGLHelpers::ScopedGLState binding { GL_TEXTURE_BINDING_2D };
    GLuint name = 0;
    glGenTextures (1, &name);
    textureId = name;
    glBindTexture (GL_TEXTURE_2D, name);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Allocates storage without data, in the BGRA layout that Update and UpdateArea upload.
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

void KRTTexture::Release()
{
    // The name is zeroed after deletion, so a second call does nothing.
    if (textureId == 0)
        return;
    const GLuint name = textureId;
    glDeleteTextures (1, &name);
    textureId = 0;
}

void KRTTexture::Update (const char* pixels, float x, float y)
{
    KRTOpenGLHelpers::ScopedGLState binding { GL_TEXTURE_BINDING_2D };
    glBindTexture (GL_TEXTURE_2D, textureId);
    glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    position = { x, y };
    contentChanged();
}

void KRTTexture::UpdateArea (const char* pixels, juce::Rectangle<int> area)
{
    // Clipped to the texture first; an area wholly outside uploads nothing and keeps the stamp.
    area = area.getIntersection ({ width, height });
    if (area.isEmpty())
        return;
    KRTOpenGLHelpers::ScopedGLState binding { GL_TEXTURE_BINDING_2D };
    // Row length and alignment let a sub-rectangle be read from a full-width buffer, and unbinding
    // any unpack buffer makes `pixels` a client pointer; all three are restored afterwards.
    GLint unpackBuffer = 0, rowLength = 0, alignment = 4;
    glGetIntegerv (GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glGetIntegerv (GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv (GL_UNPACK_ALIGNMENT, &alignment);
    glBindBuffer (GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei (GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glBindTexture (GL_TEXTURE_2D, textureId);
    // Byte offset of the area's first pixel, 4 bytes each: area (3, 2) in a 100-wide texture
    // starts at (2 * 100 + 3) * 4 = 812.
    const char* first = pixels + ((std::size_t) area.getY() * (std::size_t) width + (std::size_t) area.getX()) * 4;
    glTexSubImage2D (GL_TEXTURE_2D, 0, area.getX(), area.getY(), area.getWidth(), area.getHeight(), GL_BGRA,
                     GL_UNSIGNED_BYTE, first);
    glPixelStorei (GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei (GL_UNPACK_ALIGNMENT, alignment);
    glBindBuffer (GL_PIXEL_UNPACK_BUFFER, (GLuint) unpackBuffer);
    contentChanged (area);
}

void KRTTexture::contentChanged (juce::Rectangle<int> area) noexcept
{
    previousStamp = stamp;
    stamp = nextStamp();
    // An empty area stands for the whole texture.
    lastChange = area.isEmpty() ? juce::Rectangle<int> (width, height) : area;
}

juce::Rectangle<int> KRTTexture::changedSince (std::uint64_t since) const noexcept
{
    // A reader already at the current stamp gets an empty rectangle.
    if (since == stamp)
        return {};
    return since == previousStamp ? lastChange : juce::Rectangle<int> (width, height);
}
