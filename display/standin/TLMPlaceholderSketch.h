#pragma once

// The least stand-in for a child of the product display whose own drawing is
// not built yet: an empty sketch of its row's rectangle and its draw order
// that takes its meter records (checking their type, as the real sink does)
// and counts what reaches it. Replace each with the real child.

#include "display/TLMSketch.h"

#include "dsp/MeterData.h"

#include <cstdint>

/** An empty child of the display. Render thread. */
class TLMPlaceholderSketch : public TLMSketch
{
public:
    /** A child of row `sketchId` drawn at `order` (−10 backgrounds, 10
        foreground readouts, 0 others). */
    TLMPlaceholderSketch (std::int32_t sketchId, std::int32_t order) : TLMSketch (sketchId) { drawOrder = order; }

    /** Sinks of the three record types; a record of another type throws
        std::bad_cast. */
    void takePoint (const MeterData& record) { take<SharedMeterTypes::DataPoint<float>> (record); }
    void takeArray (const MeterData& record) { take<SharedMeterTypes::DataArray<float>> (record); }
    void takeBlock (const MeterData& record) { take<SharedMeterTypes::TLMAudioBufferMeter<float>> (record); }

    void reset() override { ++resets; }

    std::uint32_t records = 0;  ///< meter records received
    std::uint32_t resets = 0;   ///< resets received

private:
    template <typename Record>
    void take (const MeterData& record)
    {
        (void) dynamic_cast<const Record&> (record);
        ++records;
    }
};
