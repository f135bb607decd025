#pragma once
// Conversions from the drawing layer's types to Cairo's.

#include "include/core/SkColor.h"
#include "include/core/SkPath.h"

#include <cairo.h>

namespace sk_cairo
{

/// The affine part of `m` in Cairo's field order.
cairo_matrix_t toCairo(const SkMatrix& m);

/// Sets an unpremultiplied colour as the source.
void setSourceColor(cairo_t* cr, SkColor color);

/// Appends the path to Cairo's current path in user space. Quadratics become
/// cubics exactly; conics become quadratics within `conicTolerance` user units.
/// The path must be finite.
void appendPath(cairo_t* cr, const SkPath& path, SkScalar conicTolerance);

} // namespace sk_cairo
