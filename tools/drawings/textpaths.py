"""Text set as outlines for the drawing document.

A TextSetter lays a line of text out glyph by glyph (advance widths, no
kerning and no shaping: the interface languages need neither) and returns it
as document path data: points and Skia verb codes in layout pixels.
"""

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTCollection, TTFont

INTER = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
# Faces of the Noto CJK collection by language: Japanese, Korean, Simplified
# and Traditional Chinese.
CJK_FACE = {"ja": 0, "ko": 1, "zh-Hans": 2, "zh-Hant": 3}

MOVE, LINE, QUAD, CUBIC, CLOSE = 0, 1, 2, 4, 5


def _r(v):
    """Two decimals keep the document small and stable."""
    v = round(v, 2)
    return int(v) if v == int(v) else v


class _PathPen(BasePen):
    """Collects outlines as points and verbs, mapped by `transform`."""

    def __init__(self, glyphSet, transform, points, verbs):
        super().__init__(glyphSet)
        self.t = transform
        self.points = points
        self.verbs = verbs

    def _add(self, verb, *pts):
        self.verbs.append(verb)
        for p in pts:
            x, y = self.t(p)
            self.points.append([_r(x), _r(y)])

    def _moveTo(self, p):
        self._add(MOVE, p)

    def _lineTo(self, p):
        self._add(LINE, p)

    def _qCurveToOne(self, p1, p2):
        self._add(QUAD, p1, p2)

    def _curveToOne(self, p1, p2, p3):
        self._add(CUBIC, p1, p2, p3)

    def _closePath(self):
        self.verbs.append(CLOSE)

    def _endPath(self):
        pass


class _Face:
    def __init__(self, font, location=None):
        self.font = font
        self.cmap = font.getBestCmap()
        self.glyphs = font.getGlyphSet(location=location) if location else font.getGlyphSet()
        self.upem = font["head"].unitsPerEm
        hhea = font["hhea"]
        self.ascent = hhea.ascent / self.upem
        self.descent = -hhea.descent / self.upem


class TextSetter:
    def __init__(self):
        self.latin = _Face(TTFont(INTER), {"wght": 600})
        self._collection = None
        self._cjk = {}

    def _cjkFace(self, language):
        face = CJK_FACE.get(language, 0)
        if face not in self._cjk:
            if self._collection is None:
                self._collection = TTCollection(NOTO_CJK, lazy=True)
            self._cjk[face] = _Face(self._collection.fonts[face])
        return self._cjk[face]

    def _runs(self, text, language):
        for ch in text:
            code = ord(ch)
            if code in self.latin.cmap:
                yield self.latin, self.latin.cmap[code]
            else:
                face = self._cjkFace(language)
                if code not in face.cmap:
                    raise ValueError("no glyph for %r in %s" % (ch, language))
                yield face, face.cmap[code]

    def width(self, text, language, size):
        return sum(face.glyphs[g].width / face.upem * size for face, g in self._runs(text, language))

    def path(self, text, language, size, x, baseline, squeeze=1.0):
        """Outlines of `text` at font size `size` px, starting at x on the
        baseline, set `squeeze` times as wide as the font draws it. Returns
        (points, verbs, width)."""
        points, verbs = [], []
        pen_x = x
        for face, glyph in self._runs(text, language):
            scale = size / face.upem
            ox = pen_x

            def transform(p, ox=ox, scale=scale):
                return ox + p[0] * scale * squeeze, baseline - p[1] * scale

            face.glyphs[glyph].draw(_PathPen(face.glyphs, transform, points, verbs))
            pen_x += face.glyphs[glyph].width * scale * squeeze
        return points, verbs, pen_x - x

    def ascent(self, size):
        """Height of capitals above the baseline, for centring."""
        return 0.727 * size
