#pragma once

// The product display the editor builds on the render thread, until the
// product's display is plugged in: an empty display that remembers what it
// was built for and registers no sinks.

#include "display/KRTSketchAbstract.h"

#include <memory>

class MeterMessaging;

/** An empty display for one set of audio settings and one meter channel. */
struct KRTTestDisplay : KRTSketchAbstract
{
    KRTTestDisplay() : KRTSketchAbstract (TLMSketch::VisualParams {}) {}

    /** A display for `params` and `channel` (none for the provisional one).
        Render thread. */
    static std::shared_ptr<KRTSketchAbstract> make (const TLMSketch::AudioParams& params, std::shared_ptr<MeterMessaging> channel)
    {
        auto display = std::make_shared<KRTTestDisplay>();
        display->audioParams = params;
        display->meterChannel = std::move (channel);
        return display;
    }

    /** The audio settings the display was built for. */
    TLMSketch::AudioParams audioParams;
    /** The channel it was built with; none for the provisional display. */
    std::shared_ptr<MeterMessaging> meterChannel;
};
