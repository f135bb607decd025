/*
 * Builds Cairo patterns for a clamped linear gradient. The paint's alpha is folded into every
 * stop's colour, and the stored inverse local matrix places the pattern in local units.
 */
#include "LinearGradient.h"

#include "CairoBridge.h"

namespace sk_cairo
{

LinearGradient::LinearGradient(SkPoint start, SkPoint end, std::vector<Stop> stops, const SkMatrix& inverseLocal)
    : start_(start), end_(end), stops_(std::move(stops)), inverseLocal_(inverseLocal)
{
}

cairo_pattern_t* LinearGradient::makePattern(double alpha) const
{
    // Identical endpoints give Cairo no direction to interpolate along. The stops must not be
    // empty here, since back() reads the last one.
    if (start_ == end_)
    {
        // No direction: the last colour everywhere, as a clamped gradient of zero length shows.
        const SkColor c = stops_.back().color;
        return cairo_pattern_create_rgba(SkColorGetR(c) / 255.0, SkColorGetG(c) / 255.0, SkColorGetB(c) / 255.0,
                                         SkColorGetA(c) / 255.0 * alpha);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start_.fX, start_.fY, end_.fX, end_.fY);
    // Each stop's alpha is multiplied by `alpha` here, which is why bakesAlpha() returns true.
    for (const Stop& s : stops_)
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, SkColorGetR(s.color) / 255.0,
                                          SkColorGetG(s.color) / 255.0, SkColorGetB(s.color) / 255.0,
                                          SkColorGetA(s.color) / 255.0 * alpha);
    // PAD keeps the first and last colours beyond offsets 0 and 1 instead of leaving them
    // transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    const cairo_matrix_t m = toCairo(inverseLocal_);
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
}

} // namespace sk_cairo
