#pragma once

#include <atomic>

/**
 * The face of a host parameter that the editor polls on every timer tick.
 */
class KRTAudioParameterUI
{
public:
    virtual ~KRTAudioParameterUI() = default;

    /** When the value changed since the last call, stores the normalised value
        into `value` and returns true (once per change). Message thread. */
    virtual bool getValueIfUpdated (float& value) = 0;

    /** The normalised value, without consuming the change mark. */
    virtual float getValueForced() = 0;

protected:
    /** Set by every change of the value, cleared by getValueIfUpdated. */
    std::atomic<bool> updated { false };
};
