#pragma once

// Stand-in for the product display's drawable element until the display
// exists: the audio-settings record the processor sends and the reset that the
// display-reset message calls. Replace with the real display.

#include <cstdint>

/** A drawable element of the product display. Render thread. */
class TLMSketch
{
public:
    /** The audio settings a display is built for. */
    struct AudioParams
    {
        std::uint32_t blockSize = 0;             ///< the DSP's block size, frames
        std::uint32_t processingBlockSize = 0;   ///< block size over the rate divisor (when not 0)
        double sampleRate = 0.0;                 ///< the DSP's sample rate, Hz
        double processingSampleRate = 0.0;       ///< sample rate over the rate divisor (when not 0)
        std::uint32_t numInputs = 0;             ///< main input channels
        std::uint32_t numOutputs = 0;            ///< main output channels
        std::uint32_t latency = 0;               ///< the holder's latency, samples
    };

    /** What a mouse event handed to the display is. */
    enum MouseEventType : std::int32_t { MouseEnter = 0, MouseExit = 1, MouseDown = 2, MouseUp = 3, MouseMove = 4, MouseDrag = 5 };

    virtual ~TLMSketch() = default;

    /** Forgets what the element shows. */
    virtual void reset() {}
    /** The interface language changed (an enumerator of KRTLanguage). */
    virtual void setLanguage (std::int32_t) {}
    /** The keyboard focus index changed (−1: none). */
    virtual void setFocus (int) {}
    /** Lets go of its GPU resources (its backing texture). Render thread. */
    virtual void releaseResources() {}
};
