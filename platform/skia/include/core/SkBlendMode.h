#pragma once
// How a drawn colour combines with what is already on the surface.

/// The blend modes the drawing layer supports (numbered as the full set
/// numbers them). Premultiplied, with coverage c:
///   kClear:   dst' = dst × (1 − c)
///   kSrc:     dst' = src × c + dst × (1 − c)
///   kSrcOver: dst' = src × c + dst × (1 − src.alpha × c)
enum class SkBlendMode
{
    kClear = 0,
    kSrc = 1,
    kSrcOver = 3,
};
