#pragma once
// Colour spaces are not modelled: every pixel is taken as sRGB.

#include "include/core/SkRefCnt.h"

/// Placeholder for the colour-space arguments of the surface factories;
/// only null is ever passed, which means sRGB.
class SkColorSpace : public SkRefCnt
{
private:
    SkColorSpace() = default;
};
