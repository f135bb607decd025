/*
 * Translates the drawing layer's matrices, colours and paths into Cairo calls. Matrices go into
 * Cairo's six-field affine form, and colours become an RGBA source with each channel scaled into
 * 0..1. Paths are replayed verb by verb onto Cairo's current path; Cairo draws only lines and
 * cubics, so quadratics are raised to cubics and conics are first split into quadratics.
 */
#include "CairoBridge.h"

#include "PathGeometry.h"

#include <vector>

namespace sk_cairo
{

cairo_matrix_t toCairo(const SkMatrix& m)
{
    cairo_matrix_t c;
    // Cairo takes xx, yx, xy, yy, x0, y0, so the skew fields trade places compared with reading
    // the matrix row by row; any perspective terms are dropped.
    cairo_matrix_init(&c, m.getScaleX(), m.getSkewY(), m.getSkewX(), m.getScaleY(), m.getTranslateX(),
                      m.getTranslateY());
    return c;
}

void setSourceColor(cairo_t* cr, SkColor color)
{
    // Each 0..255 channel is scaled to 0..1; for example an alpha of 128 becomes 128 / 255 ≈
    // 0.502.
    cairo_set_source_rgba(cr, SkColorGetR(color) / 255.0, SkColorGetG(color) / 255.0, SkColorGetB(color) / 255.0,
                          SkColorGetA(color) / 255.0);
}

namespace
{

void quadAsCubic(cairo_t* cr, SkPoint p0, SkPoint p1, SkPoint p2)
{
    // The cubic with control points two thirds of the way to the quadratic's control point.
    const SkPoint c1 = p0 + (p1 - p0) * (2.0f / 3.0f);
    const SkPoint c2 = p2 + (p1 - p2) * (2.0f / 3.0f);
    cairo_curve_to(cr, c1.fX, c1.fY, c2.fX, c2.fY, p2.fX, p2.fY);
}

} // namespace

void appendPath(cairo_t* cr, const SkPath& path, SkScalar conicTolerance)
{
    const auto& pts = path.points();
    // pi walks the shared point array and wi the conic weights, both in verb order; last holds the
    // current point, because the quadratic and conic cases need their start point.
    size_t pi = 0, wi = 0;
    SkPoint last{};
    std::vector<SkPoint> quads;
    for (SkPathVerb verb : path.verbs())
    {
        switch (verb)
        {
        case SkPathVerb::kMove:
            // A move uses one point and starts a new subpath.
            last = pts[pi++];
            cairo_move_to(cr, last.fX, last.fY);
            break;
        case SkPathVerb::kLine:
            last = pts[pi++];
            cairo_line_to(cr, last.fX, last.fY);
            break;
        case SkPathVerb::kQuad:
            quadAsCubic(cr, last, pts[pi], pts[pi + 1]);
            last = pts[pi + 1];
            pi += 2;
            break;
        case SkPathVerb::kConic:
            quads.clear();
            // The split quadratics come back as pairs of control point and end point. Each pair is
            // drawn from the previous end, so the chain starts at last.
            conicToQuads(last, pts[pi], pts[pi + 1], path.conicWeights()[wi++], conicTolerance, quads);
            for (size_t q = 0; q < quads.size(); q += 2)
            {
                quadAsCubic(cr, last, quads[q], quads[q + 1]);
                last = quads[q + 1];
            }
            // A conic takes two points, its control point and its end point, whatever number of
            // quadratics it was split into.
            pi += 2;
            break;
        case SkPathVerb::kCubic:
            cairo_curve_to(cr, pts[pi].fX, pts[pi].fY, pts[pi + 1].fX, pts[pi + 1].fY, pts[pi + 2].fX,
                           pts[pi + 2].fY);
            last = pts[pi + 2];
            pi += 3;
            break;
        case SkPathVerb::kClose:
            // Closing uses no point and leaves last unchanged.
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace sk_cairo
