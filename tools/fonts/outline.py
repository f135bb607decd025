"""Monoline glyph drawing: turns stroke and shape primitives into outlines.

A glyph is drawn on a Sketch with a few primitives in font units (y up):
stroked paths of straight lines and elliptic arcs (round or butt caps, round
joins), filled discs, rings, polygons with softened corners and rectangles.
Every primitive becomes one or more closed quadratic contours; overlapping
contours are left to the rasteriser's non-zero fill, and holes are contours
of the opposite direction. The result can be replayed into any fontTools
pen, so one drawing serves both the TrueType and the CFF font.
"""

import math

TURN_STEP = math.pi / 12  # largest turn of one quadratic piece of an arc


class Transform:
    """Axis-aligned affine map: x' = sx * x + dx, y' = sy * y + dy.

    Axis-aligned maps keep ellipses axis-aligned, so arcs stay arcs.
    `weight` scales stroke widths independently of the geometry.
    """

    def __init__(self, sx=1.0, sy=1.0, dx=0.0, dy=0.0, weight=1.0):
        self.sx, self.sy, self.dx, self.dy, self.weight = sx, sy, dx, dy, weight

    def point(self, x, y):
        return (self.sx * x + self.dx, self.sy * y + self.dy)

    def then(self, outer):
        """This map followed by `outer`."""
        return Transform(outer.sx * self.sx, outer.sy * self.sy,
                         outer.sx * self.dx + outer.dx, outer.sy * self.dy + outer.dy,
                         outer.weight * self.weight)

    def angle(self, degrees):
        """Where the arc parameter `degrees` goes under the map, in radians.

        Linear in the angle (no wrapping), so a sweep keeps its length.
        """
        a = math.radians(degrees)
        if self.sx < 0:
            a = math.pi - a
        return -a if self.sy < 0 else a


class _Line:
    def __init__(self, p0, p1):
        self.p0, self.p1 = p0, p1

    def at(self, t):
        return (self.p0[0] + (self.p1[0] - self.p0[0]) * t, self.p0[1] + (self.p1[1] - self.p0[1]) * t)

    def tangent(self, t):
        return (self.p1[0] - self.p0[0], self.p1[1] - self.p0[1])

    def samples(self):
        return [0.0, 1.0]


class _Arc:
    """Elliptic arc; the parameter runs over angles a0 .. a1 in radians."""

    def __init__(self, cx, cy, rx, ry, a0, a1):
        self.cx, self.cy, self.rx, self.ry, self.a0, self.a1 = cx, cy, rx, ry, a0, a1

    def at(self, t):
        a = self.a0 + (self.a1 - self.a0) * t
        return (self.cx + self.rx * math.cos(a), self.cy + self.ry * math.sin(a))

    def tangent(self, t):
        a = self.a0 + (self.a1 - self.a0) * t
        s = 1 if self.a1 >= self.a0 else -1
        return (-self.rx * math.sin(a) * s, self.ry * math.cos(a) * s)

    def samples(self):
        n = max(1, math.ceil(abs(self.a1 - self.a0) / TURN_STEP))
        return [i / n for i in range(n + 1)]


def _unit(v):
    length = math.hypot(v[0], v[1])
    return (v[0] / length, v[1] / length)


def _intersect(p, u, q, v):
    """Where the line through p along u meets the line through q along v."""
    det = u[0] * v[1] - u[1] * v[0]
    if abs(det) < 1e-9:
        return None
    t = ((q[0] - p[0]) * v[1] - (q[1] - p[1]) * v[0]) / det
    return (p[0] + u[0] * t, p[1] + u[1] * t)


def _offset(segment, distance):
    """Quadratic spline of the curve at `distance` left of the segment.

    Returns [(x, y, on_curve)]: the offset points at the samples, with the
    tangent intersection between two of them as the control point.
    """
    points = []
    previous = None
    for t in segment.samples():
        c = segment.at(t)
        u = _unit(segment.tangent(t))
        p = (c[0] - u[1] * distance, c[1] + u[0] * distance)
        if previous is not None:
            control = _intersect(previous[0], previous[1], p, u)
            if control is not None and math.hypot(control[0] - p[0], control[1] - p[1]) > 0.5:
                points.append((control[0], control[1], False))
        points.append((p[0], p[1], True))
        previous = (p, u)
    return points


def _area(contour):
    area = 0.0
    for i, (x0, y0, _) in enumerate(contour):
        x1, y1, _ = contour[(i + 1) % len(contour)]
        area += x0 * y1 - x1 * y0
    return area / 2


def _oriented(contour, filled):
    """The contour turned counter-clockwise when filled, clockwise for a hole."""
    if (_area(contour) > 0) != filled:
        contour = [contour[0]] + contour[:0:-1]
    return contour


def _circle(cx, cy, r):
    contour = []
    for k in range(8):
        a = k * math.pi / 4
        contour.append((cx + r * math.cos(a), cy + r * math.sin(a), True))
        b = a + math.pi / 8
        d = r / math.cos(math.pi / 8)
        contour.append((cx + d * math.cos(b), cy + d * math.sin(b), False))
    return contour


def _ellipse(cx, cy, rx, ry):
    return [(cx + (x - cx) * rx / ry, y, on) for x, y, on in _circle(cx, cy, ry)] if ry else []


class Path:
    """A stroked centre line made of lines and arcs, drawn on a Sketch."""

    def __init__(self, sketch, x, y, width, cap):
        self.sketch, self.width, self.cap = sketch, width, cap
        self.start = self.current = sketch.transform.point(x, y)
        self.segments = []

    def _check_start(self, p, what):
        if math.hypot(p[0] - self.current[0], p[1] - self.current[1]) > 2.0:
            raise ValueError("%s: %s starts at (%.1f, %.1f), the path is at (%.1f, %.1f)"
                             % (self.sketch.name, what, p[0], p[1], self.current[0], self.current[1]))

    def line(self, x, y):
        """Straight line from the current point to (x, y)."""
        p = self.sketch.transform.point(x, y)
        if math.hypot(p[0] - self.current[0], p[1] - self.current[1]) < 0.5:
            return self  # nothing to draw between two equal points
        self.segments.append(_Line(self.current, p))
        self.current = p
        return self

    def arc(self, cx, cy, rx, ry, a0, a1):
        """Elliptic arc around (cx, cy) from angle a0 to a1 (degrees, anticlockwise
        when a1 > a0); it must start at the current point."""
        m = self.sketch.transform
        c = m.point(cx, cy)
        seg = _Arc(c[0], c[1], abs(rx * m.sx), abs(ry * m.sy), m.angle(a0), m.angle(a1))
        self._check_start(seg.at(0), "arc")
        self.segments.append(seg)
        self.current = seg.at(1)
        return self

    def end(self):
        """Finishes an open path."""
        self.sketch._stroke(self.segments, self.width, self.cap, closed=False)

    def close(self):
        """Finishes a closed path, with a line back to the start if needed."""
        if math.hypot(self.current[0] - self.start[0], self.current[1] - self.start[1]) > 0.5:
            self.segments.append(_Line(self.current, self.start))
        self.sketch._stroke(self.segments, self.width, self.cap, closed=True)


class Sketch:
    """Collects the contours of one glyph.

    `stroke` is the default stroke width in font units; all coordinates pass
    through the current transform (see `placed`).
    """

    def __init__(self, name, stroke):
        self.name, self.stroke = name, stroke
        self.transform = Transform()
        self.contours = []

    # Stroked primitives -------------------------------------------------

    def path(self, x, y, width=None, cap="round"):
        """Starts a stroked path at (x, y); cap is "round" or "butt"."""
        return Path(self, x, y, (width or self.stroke) * self.transform.weight, cap)

    def line(self, *points, width=None, cap="round"):
        """Stroked polyline through the points (x0, y0, x1, y1, ...)."""
        p = self.path(points[0], points[1], width, cap)
        for i in range(2, len(points), 2):
            p.line(points[i], points[i + 1])
        p.end()

    def arc(self, cx, cy, rx, ry, a0, a1, width=None, cap="round"):
        """Stroked elliptic arc from angle a0 to a1 in degrees."""
        a = math.radians(a0)
        p = self.path(cx + rx * math.cos(a), cy + ry * math.sin(a), width, cap)
        p.arc(cx, cy, rx, ry, a0, a1).end()

    def ring(self, cx, cy, rx, ry=None, width=None):
        """Stroked closed ellipse (circle when ry is omitted)."""
        ry = rx if ry is None else ry
        m = self.transform
        w = (width or self.stroke) * m.weight / 2
        c = m.point(cx, cy)
        rx, ry = abs(rx * m.sx), abs(ry * m.sy)
        self.contours.append(_oriented(_ellipse(c[0], c[1], rx + w, ry + w), True))
        self.contours.append(_oriented(_ellipse(c[0], c[1], rx - w, ry - w), False))

    # Filled primitives --------------------------------------------------

    def disc(self, cx, cy, r, hole=False):
        """Filled circle of radius r (a hole when `hole`)."""
        c = self.transform.point(cx, cy)
        self.contours.append(_oriented(_circle(c[0], c[1], r * abs(self.transform.sx)), not hole))

    def poly(self, *points, corner=0, hole=False):
        """Filled polygon through (x0, y0, x1, y1, ...), corners softened by
        a quadratic of reach `corner`."""
        pts = [self.transform.point(points[i], points[i + 1]) for i in range(0, len(points), 2)]
        contour = []
        for i, v in enumerate(pts):
            if corner <= 0:
                contour.append((v[0], v[1], True))
                continue
            prev, nxt = pts[i - 1], pts[(i + 1) % len(pts)]
            r = min(corner * abs(self.transform.sx),
                    math.hypot(prev[0] - v[0], prev[1] - v[1]) / 2,
                    math.hypot(nxt[0] - v[0], nxt[1] - v[1]) / 2)
            a, b = _unit((prev[0] - v[0], prev[1] - v[1])), _unit((nxt[0] - v[0], nxt[1] - v[1]))
            contour.append((v[0] + a[0] * r, v[1] + a[1] * r, True))
            contour.append((v[0], v[1], False))
            contour.append((v[0] + b[0] * r, v[1] + b[1] * r, True))
        self.contours.append(_oriented(contour, not hole))

    def rect(self, x0, y0, x1, y1, corner=0, hole=False):
        """Filled rectangle between two corners."""
        self.poly(x0, y0, x1, y0, x1, y1, x0, y1, corner=corner, hole=hole)

    # Composition --------------------------------------------------------

    def placed(self, draw, scale=1.0, dx=0.0, dy=0.0, weight=1.0, sx=None, sy=None):
        """Draws `draw(sketch)` scaled and moved; `weight` scales its strokes."""
        saved = self.transform
        inner = Transform(scale if sx is None else sx, scale if sy is None else sy, dx, dy, weight)
        self.transform = inner.then(saved)
        try:
            draw(self)
        finally:
            self.transform = saved

    # Output -------------------------------------------------------------

    def _stroke(self, segments, width, cap, closed):
        h = width / 2
        for seg in segments:
            left = _offset(seg, h)
            right = _offset(seg, -h)
            self.contours.append(_oriented(left + right[::-1], True))
        joints = []
        for a, b in zip(segments, segments[1:] + (segments[:1] if closed else [])):
            ta, tb = _unit(a.tangent(1)), _unit(b.tangent(0))
            if ta[0] * tb[0] + ta[1] * tb[1] < math.cos(math.radians(2)):
                joints.append(a.at(1))
        if not closed and cap == "round":
            joints += [segments[0].at(0), segments[-1].at(1)]
        for x, y in joints:
            self.contours.append(_oriented(_circle(x, y, h), True))

    def draw(self, pen, dx=0.0, reverse=False):
        """Replays the contours into a fontTools pen, moved by dx and rounded
        to whole units; `reverse` turns every contour (TrueType direction)."""
        for contour in self.contours:
            pts = [(round(x + dx), round(y), on) for x, y, on in contour]
            if reverse:
                pts = [pts[0]] + pts[:0:-1]
            # Start on an on-curve point.
            first = next(i for i, p in enumerate(pts) if p[2])
            pts = pts[first:] + pts[:first]
            start = pts[0][:2]
            pen.moveTo(start)
            pending, last = [], start
            for x, y, on in pts[1:]:
                if not on:
                    pending.append((x, y))
                elif pending:
                    pen.qCurveTo(*pending, (x, y))
                    pending, last = [], (x, y)
                elif (x, y) != last:
                    pen.lineTo((x, y))
                    last = (x, y)
            if pending:
                pen.qCurveTo(*pending, start)
            pen.closePath()
