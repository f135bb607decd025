#pragma once
// What a shader shows outside its image or gradient.

/// Tiling outside [0, 1] of a gradient or outside an image.
enum class SkTileMode
{
    kClamp,    ///< repeats the edge colour
    kRepeat,   ///< repeats the whole image or gradient
};
