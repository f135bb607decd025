/*
 * Tracks the surfaces drawn through one GL context and the textures they gave up. flushAndSubmit
 * uploads each registered surface's pixels to its texture and then deletes the released textures.
 * Released textures are otherwise held until the next flush or the destructor.
 */
#include "include/gpu/GrDirectContext.h"

#include "include/core/SkSurface.h"
#include "GLUpload.h"

#include <algorithm>

GrDirectContext::~GrDirectContext() { deleteReleasedTextures(); }

sk_sp<GrDirectContext> GrDirectContext::MakeGL()
{
    // 32 means GL 3.2. With no current context the version reads as 0, so no context is made.
    if (sk_cairo::currentGLVersion() < 32) return nullptr;
    return sk_sp<GrDirectContext>(new GrDirectContext());
}

void GrDirectContext::flushAndSubmit()
{
    for (SkSurface* surface : surfaces_) surface->uploadToTexture();
    deleteReleasedTextures();
}

void GrDirectContext::registerSurface(SkSurface* surface) { surfaces_.push_back(surface); }

void GrDirectContext::unregisterSurface(SkSurface* surface, unsigned ownedTexture)
{
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
    // A texture of 0 means the surface owned none, so nothing is queued for deletion.
    if (ownedTexture) releasedTextures_.push_back(ownedTexture);
}

void GrDirectContext::deleteReleasedTextures()
{
    sk_cairo::deleteTextures(releasedTextures_.data(), int(releasedTextures_.size()));
    releasedTextures_.clear();
}
