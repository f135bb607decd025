#pragma once
// How images are sampled when drawn scaled or shifted.

/// Sampling between pixels of an image.
enum class SkFilterMode
{
    kNearest,   ///< the single nearest pixel
    kLinear,    ///< bilinear between the four nearest pixels
};

/// Image sampling choice; default nearest.
struct SkSamplingOptions
{
    SkFilterMode filter = SkFilterMode::kNearest;

    constexpr SkSamplingOptions() = default;
    constexpr explicit SkSamplingOptions(SkFilterMode f) : filter(f) {}
};
