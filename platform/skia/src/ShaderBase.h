#pragma once
// What the canvas needs of a shader: a Cairo pattern in local units.

#include "include/core/SkShader.h"

#include <cairo.h>

namespace sk_cairo
{

/// Every shader of the drawing layer derives from this.
class ShaderBase : public SkShader
{
public:
    /// A new pattern (the caller destroys it) whose coordinates are the
    /// drawing's local units. When bakesAlpha() the pattern's colours are
    /// already multiplied by `alpha` (0 to 1); otherwise the canvas applies it.
    virtual cairo_pattern_t* makePattern(double alpha) const = 0;
    virtual bool bakesAlpha() const = 0;
};

} // namespace sk_cairo
