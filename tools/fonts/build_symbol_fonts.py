#!/usr/bin/python3
"""Builds the two embedded symbol fonts from their glyph sources.

    tools/fonts/build_symbol_fonts.py [output folder]

Reads resources/fonts/src/tlm_symbols.py and quarvel_symbols.py and writes
TlmSymbols-Regular.ttf (TrueType outlines, with the 'tnum', 'ss01' and 'ss02'
features) and QuarvelSymbols-Regular.otf (CFF outlines) into the output
folder, resources/fonts/ by default. The output is the same byte for byte on
every run, so the committed files can be compared with a fresh build.
Needs python3-fonttools (Debian).
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SOURCES = os.path.join(ROOT, "resources", "fonts", "src")
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source folders clean

from fontTools.fontBuilder import FontBuilder  # noqa: E402
from fontTools.pens.boundsPen import BoundsPen  # noqa: E402
from fontTools.pens.t2CharStringPen import T2CharStringPen  # noqa: E402
from fontTools.pens.ttGlyphPen import TTGlyphPen  # noqa: E402

from outline import Sketch  # noqa: E402

VERSION = "Version 1.000"
# Fixed dates keep the files reproducible (seconds since 1904-01-01).
TIMESTAMP = 3_850_000_000


def load(name):
    spec = importlib.util.spec_from_file_location(name, os.path.join(SOURCES, name + ".py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def sketch(g):
    s = Sketch(g.name, g.stroke)
    g.draw(s)
    return s


def ink_bounds(s):
    """Ink extent of a sketch (None when it has no ink)."""
    pen = BoundsPen(None)
    s.draw(pen)
    return pen.bounds


def layout(source):
    """Sketches, horizontal shift and advance of every glyph, in order."""
    glyphs = []
    for g in source.GLYPHS:
        s = sketch(g)
        bounds = ink_bounds(s)
        if bounds is None:
            glyphs.append((g, s, 0, g.advance))
            continue
        x0, _, x1, _ = bounds
        if g.advance is not None:
            advance = g.advance
            shift = (advance - (x1 - x0)) / 2 - x0
        else:
            shift = g.side - x0
            advance = round(x1 - x0 + 2 * g.side)
        glyphs.append((g, s, round(shift), advance))
    return glyphs


def notdef(pen, reverse):
    """A plain box for characters the font lacks."""
    outer = [(50, 0), (450, 0), (450, 700), (50, 700)]
    inner = [(110, 60), (110, 640), (390, 640), (390, 60)]
    for contour in (outer, inner):
        points = contour[::-1] if reverse else contour
        pen.moveTo(points[0])
        for p in points[1:]:
            pen.lineTo(p)
        pen.closePath()


def feature_text(names):
    """'tnum', 'ss01' and 'ss02' substitutions for every glyph that has such a variant."""
    lines = ["languagesystem DFLT dflt;", "languagesystem latn dflt;"]
    for tag in ("tnum", "ss01", "ss02"):
        subs = ["    sub %s by %s.%s;" % (n, n, tag) for n in names if n + "." + tag in names]
        lines += ["feature %s {" % tag] + subs + ["} %s;" % tag]
    return "\n".join(lines) + "\n"


def truetype_outlines(fb, glyphs, metrics):
    pen = TTGlyphPen(None)
    notdef(pen, reverse=True)
    outlines = {".notdef": pen.glyph()}
    for g, s, shift, _ in glyphs:
        pen = TTGlyphPen(None)
        s.draw(pen, dx=shift, reverse=True)  # TrueType fills clockwise
        outlines[g.name] = pen.glyph()
    fb.setupGlyf(outlines)
    glyf = fb.font["glyf"]
    for g, _, _, advance in glyphs:
        outline = glyf[g.name]
        if outline.numberOfContours > 0:
            # Strokes overlap at their joins; tell renderers so.
            outline.flags[0] |= 0x40
            outline.recalcBounds(glyf)
        metrics[g.name] = (advance, getattr(outline, "xMin", 0))


def cff_outlines(fb, glyphs, metrics, names):
    pen = T2CharStringPen(500, None)
    notdef(pen, reverse=False)
    charstrings = {".notdef": pen.getCharString()}
    for g, s, shift, advance in glyphs:
        pen = T2CharStringPen(advance, None)
        s.draw(pen, dx=shift)
        charstrings[g.name] = pen.getCharString()
        bounds = ink_bounds(s)
        metrics[g.name] = (advance, round(bounds[0]) + shift if bounds else 0)
    fb.setupCFF(names["psName"], {"FullName": names["fullName"], "version": "1.000"}, charstrings, {})


def build(source, ttf, names, path, features=False):
    """Writes one font: TrueType outlines when `ttf`, else CFF."""
    glyphs = layout(source)
    order = [".notdef"] + [g.name for g, _, _, _ in glyphs]
    metrics = {".notdef": (500, 50)}
    fb = FontBuilder(1000, isTTF=ttf)
    fb.setupGlyphOrder(order)
    if ttf:
        truetype_outlines(fb, glyphs, metrics)
    else:
        cff_outlines(fb, glyphs, metrics, names)
    fb.setupCharacterMap({g.code: g.name for g, _, _, _ in glyphs if g.code is not None})
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=source.ASCENDER, descent=source.DESCENDER)
    fb.setupNameTable(names, mac=False)
    fb.setupOS2(sTypoAscender=source.ASCENDER, sTypoDescender=source.DESCENDER, sTypoLineGap=0,
                usWinAscent=source.ASCENDER, usWinDescent=-source.DESCENDER,
                sxHeight=source.XHEIGHT, sCapHeight=source.CAP, version=4,
                achVendID="TLM ", fsType=0)
    fb.setupPost()
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP, fontRevision=1.0)
    if features:
        fb.addOpenTypeFeatures(feature_text(set(order)))
    fb.font.recalcTimestamp = False
    fb.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources", "fonts")
    os.makedirs(out, exist_ok=True)
    build(load("tlm_symbols"), True, {
        "familyName": "Tlm Symbols", "styleName": "Regular",
        "uniqueFontIdentifier": "Tlm Symbols Regular 1.000", "fullName": "Tlm Symbols Regular",
        "psName": "TlmSymbols-Regular", "version": VERSION,
        "typographicFamily": "Tlm Numbers", "typographicSubfamily": "Compressed Regular",
    }, os.path.join(out, "TlmSymbols-Regular.ttf"), features=True)
    build(load("quarvel_symbols"), False, {
        "familyName": "Quarvel Symbols", "styleName": "Regular",
        "uniqueFontIdentifier": "Quarvel Symbols Regular 1.000", "fullName": "Quarvel Symbols Regular",
        "psName": "QuarvelSymbols-Regular", "version": VERSION,
    }, os.path.join(out, "QuarvelSymbols-Regular.otf"))


if __name__ == "__main__":
    main()
