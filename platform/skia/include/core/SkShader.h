#pragma once
// Colour sources for fills and strokes: gradients and image patterns.

#include "include/core/SkRefCnt.h"

/// A source of colours per pixel, replacing the paint's colour (the paint's
/// alpha still applies). Made by SkGradientShader::MakeLinear and
/// SkImage::makeShader; immutable, so it may be shared between threads.
class SkShader : public SkRefCnt
{
protected:
    SkShader() = default;
};
