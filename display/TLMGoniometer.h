#pragma once

#include "TLMOffscreenSurface.h"
#include "TLMSketch.h"

#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMAudioCircBuffer.h"
#include "vector/TLMArray.h"

#include "include/core/SkImage.h"
#include "include/core/SkM44.h"
#include "include/core/SkMatrix.h"
#include "include/core/SkRefCnt.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class MeterData;

/**
 * The stereo-image widget: keeps the newest output samples of each block,
 * turns the new ones of each frame into a cloud of points in mid/side
 * orientation with an automatic gain, and draws them over a light grid with
 * a trail of the previous frames fading to 0.6 every 60th of a second. It
 * can also derive a smoothed left/right balance from the points and show it
 * as a pointer; trail and pointer follow the time that passed, not frames.
 *
 * Render thread only: the sink during the meter drain, then
 * `prepareForDrawing` and `updateSkiaBackground` in the frame. Every buffer is
 * sized in the constructor from the audio settings; the sink and
 * `prepareForDrawing` never allocate. The drawing makes its trace surface on
 * first use and a snapshot image per redraw.
 */
class TLMGoniometer : public TLMSketch
{
public:
    /** Display styles. */
    enum Style : std::int32_t { FullDisc = 0, HalfDisc = 1 };

    /** The widget of row `sketchId`, keeping a window of
        `windowLength (audio.sampleRate, audio.blockSize)` frames per channel.
        Allocates. */
    TLMGoniometer (std::int32_t sketchId, const TLMSketch::AudioParams& audio);
    ~TLMGoniometer() override;

    /** Frames kept per channel: at least 1/30 s at `sampleRate` (Hz), a whole
        number of `blockSize`-frame blocks; at least one frame. */
    static std::uint32_t windowLength (double sampleRate, std::uint32_t blockSize) noexcept;

    /** The trace fill `c`; the balance pointer gets `c` darkened in HSL
        (lightness × 0.65), opaque. */
    void setColor (juce::Colour c);

    /** Sink of the output audio (a `TLMAudioBufferMeter<float>`; another
        record type throws std::bad_cast): one channel feeds both sides, more
        than two give their first two. A record longer than a block keeps its
        newest block-size frames; samples that are not finite count as
        silence. Never allocates. */
    void processMeterData (const MeterData& record);

    /** Turns the frames that arrived in `frameSeconds` (at most the window)
        into points and marks for redraw; when fewer are waiting, changes
        nothing. Never allocates. */
    void prepareForDrawing (float frameSeconds) override;
    /** Grid, outline, balance pointer and the trace with its trail; with a
        clip area, all of it lowered to fit inside from top to bottom (the
        shading outside the disc reaches the area's edge), so that nothing a
        signal draws on the top or bottom edge is cut away, while each point
        keeps its place across, under the balance scale. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Drops the trace surface and the trail, then the backing's objects. */
    void releaseResources() override;
    /** Empties the window (zeros) and the block buffer; the gain, the balance
        and the trail stay. */
    void reset() override;

    // Settings the owner writes between frames.
    std::int32_t displayStyle = FullDisc;
    bool computeBalanceAngle = true;   ///< balance from the points; false: from `fixedBalanceAngle`
    bool showBalancePointer = false;   ///< compute the balance each frame and draw its pointer
    bool balanceRangeMarks = false;    ///< the diagonal marks
    bool outlineArc = false;           ///< shade outside the disc and clip the grid to it
    float fixedBalanceAngle = 0.0f;    ///< radians
    float pointSize = 1.0f;            ///< stroke width of points and grid lines, units
    juce::Colour pointColour { juce::Colours::white };
    juce::Colour fillColour { juce::Colours::white.withAlpha (0.2f) };  ///< grid and outside shading
    juce::Colour traceColour, dimTraceColour;
    float balanceMarkOffset = 0.0f;    ///< horizontal zoom: side ±1 lies this far inside the edges, units

    const TLMSketch::AudioParams audio;
    const std::uint32_t windowFrames;  ///< N

    // What the last `prepareForDrawing` produced (read by tests too).
    TLMArray<float> horizontal, vertical;  ///< side and mid per point (left and right before rotation)
    TLMArray<float> points;                ///< x, y interleaved, sketch units
    TLMArray<float> sampleGain;            ///< the automatic gain at each point
    float currentGain = 0.5f;
    std::uint32_t pointCount = 0;
    float balanceValue = 0.5f;             ///< 0 left edge … 1 right edge
    std::int32_t readPosition = 0;         ///< first frame of the window not yet drawn

private:
    void mapPoints (std::uint32_t n);
    void updateBalance (std::uint32_t n);
    /** Sketch units to the drawing inside the clip area: the rectangle's
        height shrunk to the whole device rows inside the area (`toDevice`
        maps sketch units to device pixels) with half a point's stroke to
        spare at the top and bottom, its width kept; the identity without a
        clip area. */
    SkMatrix fitInsideClipArea (const SkM44& toDevice) const;
    void drawGrid (SkCanvas* canvas, const SkMatrix& fit) const;

    TLMArray<float> negated, screenX, screenY, angles;
    TLMAudioCircBuffer<float> ring;
    TLMAudioBuffer<float> block;
    sk_sp<SkImage> previousImage;
    TLMOffscreenSurface traceLayer;
    float trailSeconds = 0.0f;    ///< time since the trail last faded
    float balanceSeconds = 0.0f;  ///< time since the balance pointer last moved
};
