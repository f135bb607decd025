#pragma once

/** Process-wide set-up of the drawing layer. */
class SkGraphics
{
public:
    /** Keeps the raster libraries under the drawing layer (Cairo and pixman)
        loaded for the life of the process. Their load-time set-up allocates
        memory that they never free, so unloading them together with a
        plug-in that a host opens and closes again would lose that memory at
        every close. Call it when the module that draws is loaded; any
        thread, any number of times. Never fails: a library that cannot be
        pinned is simply left as it is. */
    static void Init();
};
