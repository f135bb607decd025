"""Glyphs of the product symbol font ("Quarvel Symbols"), letters A to F.

Each letter is one product sign, drawn monoline like the symbol font on a
1000-unit em in a box of about 800 units centred at (500, 350), half the
700-unit cap height: the task buttons centre them as text.

  A  the product mark: a ring around level bars (loudness)
  B  stereo balance: two overlapping rings, left and right
  C  meter dial: a half dial with ticks and a needle
  D  options: a rounded panel holding three dots
  E  target: a ring, a centre dot and four sights (gain to target)
  F  signal: a wave dying away
"""

import math

STROKE = 72
CAP = 700
XHEIGHT = 500
ASCENDER = 800
DESCENDER = -200
CX, CY = 500, 350

GLYPHS = []


class Glyph:
    def __init__(self, name, code, draw, advance, side, stroke):
        self.name, self.code, self.draw = name, code, draw
        self.advance, self.side, self.stroke = advance, side, stroke


def glyph(name, code=None, advance=None, side=60, stroke=STROKE):
    def register(draw):
        GLYPHS.append(Glyph(name, code, draw, advance, side, stroke))
        return draw
    return register


@glyph("A", 0x41)
def mark(s):
    s.ring(CX, CY, 390)
    for i, h in enumerate((120, 220, 290, 220, 120)):
        x = CX + (i - 2) * 125
        s.line(x, CY - h, x, CY + h, width=80)


@glyph("B", 0x42)
def balance(s):
    s.ring(CX - 170, CY, 250)
    s.ring(CX + 170, CY, 250)


@glyph("C", 0x43)
def dial(s):
    cy = CY - 180
    s.arc(CX, cy, 400, 400, 180, 0)
    for k in range(7):
        a = math.radians(180 - k * 30)
        u, v = math.cos(a), math.sin(a)
        s.line(CX + u * 290, cy + v * 290, CX + u * 220, cy + v * 220, width=56)
    s.line(CX, cy, CX + 250 * math.cos(math.radians(62)), cy + 250 * math.sin(math.radians(62)))
    s.disc(CX, cy, 75)


@glyph("D", 0x44)
def options(s):
    x0, x1, y0, y1, r = 120, 880, CY - 260, CY + 260, 120
    (s.path(x0 + r, y1).line(x1 - r, y1).arc(x1 - r, y1 - r, r, r, 90, 0)
     .line(x1, y0 + r).arc(x1 - r, y0 + r, r, r, 0, -90).line(x0 + r, y0)
     .arc(x0 + r, y0 + r, r, r, 270, 180).line(x0, y1 - r)
     .arc(x0 + r, y1 - r, r, r, 180, 90).close())
    for dx in (-200, 0, 200):
        s.disc(CX + dx, CY, 68)


@glyph("E", 0x45)
def target(s):
    s.ring(CX, CY, 300)
    s.disc(CX, CY, 90)
    for a in range(0, 360, 90):
        u, v = math.cos(math.radians(a)), math.sin(math.radians(a))
        s.line(CX + u * 170, CY + v * 170, CX + u * 390, CY + v * 390)


@glyph("F", 0x46)
def wave(s):
    x, radii = 80, (150, 130, 100, 75, 50, 30)
    p = s.path(x, CY)
    for i, r in enumerate(radii):
        sweep = (180, 0) if i % 2 == 0 else (180, 360)
        p.arc(x + r, CY, r, r, *sweep)
        x += 2 * r
    p.end()
