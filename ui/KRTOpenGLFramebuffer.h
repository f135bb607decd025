#pragma once

/** An offscreen framebuffer a display pass draws into: the advanced pane's
    multisampled framebuffer, handed to the texture pass. Not owned. */
struct KRTOpenGLFramebuffer
{
    unsigned framebufferId = 0;
    int width = 0;  ///< pixels
    int height = 0; ///< pixels
};
