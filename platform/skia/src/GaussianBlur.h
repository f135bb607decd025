#pragma once
// Gaussian blur of 8-bit alpha masks.

#include <cstdint>
#include <vector>

namespace sk_cairo
{

/// Buffers of a blur, kept between blurs so that drawing does not allocate
/// once they have grown to the largest mask.
struct BlurScratch
{
    std::vector<float> values;   // the horizontal pass, one per pixel
    std::vector<int32_t> runs;   // equal-value counts, one per column
};

/// Blurs an A8 buffer in place with a separable gaussian of standard
/// deviations (sigmaX, sigmaY) in pixels. Weights are sampled at whole
/// pixels out to 3 sigma and normalised, so the total alpha is kept (up to
/// rounding, whose error is carried along each row) when the buffer has room
/// for the spread; pixels beyond the buffer count as 0. A sigma below 0.05
/// leaves that axis unchanged.
///
/// Where the whole window around a pixel holds one value, the result is that
/// value and no weights are summed: the cost grows with the shape's edges,
/// not its area.
void gaussianBlurA8(uint8_t* pixels, int width, int height, int stride, double sigmaX, double sigmaY,
                    BlurScratch& scratch);

/// The blur's reach in pixels for a sigma: pixels further than this from a
/// shape receive nothing.
int gaussianReach(double sigma);

} // namespace sk_cairo
