#pragma once

// The product display the editor builds on the render thread, until the
// display itself exists: an empty display that remembers what it was built
// for and registers no sinks.

#include "standin/KRTSketchPublic.h"

#include <memory>

/** Builds the display for one set of audio settings and one meter channel. */
struct KRTTestDisplay
{
    /** A display for `params` and `channel` (none for the provisional one).
        Render thread. */
    static std::shared_ptr<KRTSketchAbstract> make (const TLMSketch::AudioParams& params, std::shared_ptr<MeterMessaging> channel)
    {
        auto display = std::make_shared<KRTSketchAbstract>();
        display->audioParams = params;
        display->meterChannel = std::move (channel);
        return display;
    }
};
