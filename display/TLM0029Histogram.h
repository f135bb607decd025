#pragma once

#include "TLMArrivalQueue.h"
#include "TLMSketch.h"

#include "vector/TLMArray.h"

#include "include/core/SkRect.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class MeterData;
class SkCanvas;
struct SkPoint;

/**
 * What the loudness and the balance histogram share: a strip of bands whose
 * occupancy grows towards the time a measured value spends in them and
 * decays as time passes, drawn as a gradient whose stops carry each band's
 * colour with the shaped, normalised occupancy as alpha, and a white marker
 * bar for a second value.
 *
 * Render thread only: the subclasses' sinks during the meter drain, the rest
 * in the frame. Sized in the constructor; nothing after it allocates except
 * the drawing's Skia objects.
 */
class TLM0029Histogram : public TLMSketch
{
public:
    /** Both decay factors at construction: per frame at 60 frames a second,
        a band falls to a tenth in 5 s. */
    static constexpr float defaultDecay = 0.99235296f;  // exp(−ln 10 / 300)

    /** Empties every band and forgets the pending value and the marker. */
    void reset() override;
    /** Moves the counted bands towards their amounts (the records that
        came since the last frame each over its share of the frame, in the
        order they came; through the share of a value not yet defined, the
        band before it goes on counting), decays and limits every band,
        normalises, shapes and builds the gradient colours; marks for
        redraw. The decay factors are per frame at 60 frames a second and
        apply for the time `frameSeconds` holds. Never allocates. */
    void prepareForDrawing (float frameSeconds) override;

    /** Counts the latest value in `band` (a position in bands, any float:
        below 0 counts in band 0, above the last or +infinite in the last, NaN
        not at all, though it takes its share of the frame) with a block of
        `blockSeconds`, queued for the next frame (a full queue is thinned
        evenly and keeps the newest). Never allocates. */
    void count (float band, float blockSeconds) noexcept;

    const std::uint32_t bandCount;               ///< N
    std::array<float, 2> decay { defaultDecay, defaultDecay };  ///< towards a larger amount; otherwise and for all bands
    TLMArray<float> bins;                        ///< occupancy per band, −1 … 1
    TLMArray<float> opacities;                   ///< shaped, normalised occupancy, 0 … 255
    std::uint32_t pendingBin = 0;
    float pendingAmount = 0.0f;                  ///< block seconds × 60
    bool pending = false;
    std::vector<std::uint32_t> bandColours;      ///< RGB of each band (alpha ignored)
    std::vector<std::uint32_t> bandARGB;         ///< band colour with the opacity as alpha
    std::vector<float> bandPositions;            ///< i / (N − 1)
    float markerValue = 0.0f;
    bool markerValid = false;

protected:
    /** The three values [counted, marked, block seconds] of a sink's record
        (a `DataArray<float>`; another record type throws std::bad_cast), the
        marked one already taken as the marker unless it is NaN; null while
        `scaleKnown` is false or the record is short. */
    const float* accept (const MeterData& record, bool scaleKnown);

    /** `bands` bands of sketch row `sketchId`, shaped by the square root
        (`cubeRoot` false) or the cube root. Allocates. */
    TLM0029Histogram (std::int32_t sketchId, std::uint32_t bands, bool cubeRoot);

    /** The part of the sketch's rectangle that shows (units): the clip
        area's bounds, or the whole rectangle without one. The marker stays
        whole inside it. */
    SkRect visibleArea() const;

    /** The bands as a gradient filling the sketch's rectangle, each band's
        colour at the centre of the values it counts: band 0 at `first`,
        the last band at `last` (units), evenly between, clamped beyond. */
    void drawBands (SkCanvas* canvas, SkPoint first, SkPoint last) const;
    /** The marker `bar` (units): a blurred shadow, opaque white, and black
        edge lines of width 0.5 at `edgeAlpha` along its two long sides
        (the left and right ones for an `upright` bar). */
    static void drawMarker (SkCanvas* canvas, const SkRect& bar, bool upright, std::uint8_t edgeAlpha);

private:
    /** A counted band and the amount it moves towards. */
    struct Pending
    {
        std::uint32_t bin = 0;
        float amount = 0.0f;
        bool set = false;
    };
    /** A record queued for the next frame, the `ordinal`-th since the last. */
    struct Arrival
    {
        Pending counted;
        std::size_t ordinal;
    };

    /** `frames` nominal frames of `p`'s band moving towards its amount and
        of every band decaying. */
    void advance (const Pending& p, float frames) noexcept;

    Pending older;  ///< what was pending before the records that came since the last frame
    TLMArrivalQueue<Arrival> arrivals;
    std::size_t records = 0;  ///< records since the last frame, each with a share of it

    const bool cubeRoot;
};
