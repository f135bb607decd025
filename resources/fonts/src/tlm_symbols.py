"""Glyphs of the symbol and numbers font ("Tlm Symbols").

Every glyph is a monoline drawing on a 1000-unit em, y up, baseline at 0:
strokes have round ends and joins, so the figures stay calm at the small
sizes the meters print them at (12 to 21 pixels). Figures and capitals stand
700 units tall (the cap height the text layout centres on), small letters
500. Icons are drawn in a box of about 800 units centred on half the cap
height, so a glyph centred by its cap height is centred as an icon too.

Each glyph is registered with `glyph(name, code, ...)`; its function draws
on an outline Sketch (tools/fonts/outline.py). Spacing is either a fixed
advance (the ink is centred in it) or side bearings around the ink.

The figures come in four sets drawn by the same code on different boxes:
proportional (default), tabular ('tnum': one advance for all ten), narrow
('ss01', with narrow signs too) and compressed ('ss02': tabular figures,
signs and letters, all narrow).
"""

import math

STROKE = 84           # regular stroke width
ICON_STROKE = 80      # icons, drawn at 16 to 21 pixels
CAP = 700
XHEIGHT = 500
ASCENDER = 720
DESCENDER = -180
SIDE = 48             # default side bearing of letters and figures
TABULAR_ADVANCE = 470  # the shared advance of the 'tnum' figures

H = STROKE / 2
B = H                 # centre line of a stroke sitting on the baseline
T = CAP - H           # centre line of a stroke touching the cap height
XT = XHEIGHT - H      # centre line touching the x height
AT = ASCENDER - H     # centre line touching the ascender

GLYPHS = []


class Glyph:
    def __init__(self, name, code, draw, advance, side, stroke):
        self.name, self.code, self.draw = name, code, draw
        self.advance, self.side, self.stroke = advance, side, stroke


def glyph(name, code=None, advance=None, side=SIDE, stroke=STROKE):
    """Registers a drawing; `code` is its code point (None: reached by a feature)."""
    def register(draw):
        GLYPHS.append(Glyph(name, code, draw, advance, side, stroke))
        return draw
    return register


def polar(cx, cy, r, degrees):
    a = math.radians(degrees)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def stadium(s, cx, bottom, top, r, width=None):
    """Closed upright stadium: half circles of radius r joined by straight sides."""
    (s.path(cx - r, bottom + r, width)
     .line(cx - r, top - r).arc(cx, top - r, r, r, 180, 0)
     .line(cx + r, bottom + r).arc(cx, bottom + r, r, r, 0, -180).close())


# ---------------------------------------------------------------------------
# Figures, drawn on a box of centre lines: left l, right r.

class Figures:
    """The ten figures and the signs drawn for a box `l` .. `r` (centre lines)."""

    def __init__(self, l, r):
        self.l, self.r = l, r
        self.c = (l + r) / 2
        self.R = (r - l) / 2

    def zero(self, s):
        stadium(s, self.c, B, T, self.R)

    def one(self, s):
        x = self.l + 0.62 * (self.r - self.l)
        s.line(x - 0.62 * (self.r - self.l), T - 150, x, T, x, B)

    def two(self, s):
        c, R = self.c, self.R
        (s.path(*polar(c, T - R, R, 165)).arc(c, T - R, R, R, 165, -32)
         .line(self.l, B).line(self.r, B).end())

    def three(self, s):
        c, R, l = self.c, self.R, self.l
        m = T - 2 * R
        s.path(*polar(c, T - R, R, 155)).arc(c, T - R, R, R, 155, -90).line(c - 0.5 * R, m).end()
        (s.path(c, m).arc(c, m - R, R, R, 90, 0).line(self.r, B + R)
         .arc(c, B + R, R, R, 0, -155).end())

    def four(self, s):
        x = self.l + 0.74 * (self.r - self.l)
        bar = 210
        s.line(x, B, x, T, self.l, bar, self.r + 0.12 * self.R, bar)

    def five(self, s):
        c, R, l = self.c, self.R, self.l
        top = 410                        # top of the bowl's centre line
        start = polar(c, top - R, R, 158)
        (s.path(self.r, T).line(l + 10, T).line(*start)
         .arc(c, top - R, R, R, 158, 0).line(self.r, B + R)
         .arc(c, B + R, R, R, 0, -155).end())

    def six(self, s):
        c, R, l = self.c, self.R, self.l
        loop = 440                       # top of the loop's centre line
        stadium(s, c, B, loop, R)
        s.path(l, loop - R).line(l, T - R).arc(c, T - R, R, R, 180, 35).end()

    def seven(self, s):
        s.line(self.l, T, self.r, T, self.l + 0.36 * (self.r - self.l), B)

    def eight(self, s):
        c, R = self.c, self.R
        waist = 385
        stadium(s, c, B, waist, R)
        stadium(s, c, waist, T, R * 0.86)

    def nine(self, s):
        # The six turned half a turn about the middle of the box.
        s.placed(self.six, sx=-1, sy=-1, dx=2 * self.c, dy=B + T)

    def plus(self, s):
        c, y, a = self.c, 330, min(self.R + 20, 150)
        s.line(c - a, y, c + a, y)
        s.line(c, y - a, c, y + a)

    def hyphen(self, s):
        s.line(self.l + 0.1 * self.R, 320, self.r - 0.1 * self.R, 320)

    def period(self, s):
        s.disc(self.l, B + 8, H + 10)

    def colon(self, s):
        s.disc(self.l, B + 8, H + 10)
        s.disc(self.l, 440, H + 10)

    def slash(self, s):
        s.line(self.l - 0.3 * self.R, -40, self.r - 0.2 * self.R, CAP + 20)

    def percent(self, s):
        rx, ry = 0.55 * self.R, 110
        s.ring(self.l + rx - 0.3 * self.R, T - ry, rx, ry)
        s.ring(self.r - rx + 0.3 * self.R, B + ry, rx, ry)
        s.line(self.l - 0.4 * self.R, B, self.r + 0.4 * self.R, T)

    def figure(self, name):
        return getattr(self, name)


DIGIT_NAMES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
SIGN_NAMES = {"plus": 0x2B, "hyphen": 0x2D, "period": 0x2E, "slash": 0x2F, "colon": 0x3A, "percent": 0x25}

REGULAR = Figures(H, H + 290)
NARROW = Figures(H, H + 218)

for i, n in enumerate(DIGIT_NAMES):
    glyph(n, 0x30 + i)(REGULAR.figure(n))
    glyph(n + ".tnum", advance=TABULAR_ADVANCE)(REGULAR.figure(n))
    glyph(n + ".ss01", side=38)(NARROW.figure(n))
for n, code in SIGN_NAMES.items():
    glyph(n, code)(REGULAR.figure(n))
    glyph(n + ".ss01", side=38)(NARROW.figure(n))

# The compressed face ('ss02') the controls print values and units with: a
# value and its unit ("-23.0LUFS") must fit a 50-pixel slider thumb at 18
# pixels. Tabular figures on a narrow box, and signs on the same box.
COMPRESSED = Figures(H, H + 180)
COMPRESSED_ADVANCE = 300
COMPRESSED_SIDE = 26

for n in DIGIT_NAMES:
    glyph(n + ".ss02", advance=COMPRESSED_ADVANCE)(COMPRESSED.figure(n))
for n in SIGN_NAMES:
    glyph(n + ".ss02", side=COMPRESSED_SIDE)(COMPRESSED.figure(n))


# ---------------------------------------------------------------------------
# Letters. Capitals on the box l = H .. r = H + W.

L0 = H


@glyph("A", 0x41)
def cap_A(s, w=330):
    s.line(L0, B, L0 + w / 2, T, L0 + w, B)
    s.line(L0 + 0.2 * w, 230, L0 + 0.8 * w, 230)


def bowl(s, x0, x1, bottom, top):
    """A D-shaped bowl closing on the stem at x0 (open on the stem side)."""
    r = (top - bottom) / 2
    r = min(r, x1 - x0)
    (s.path(x0, top).line(x1 - r, top).arc(x1 - r, top - r, r, r, 90, 0)
     .line(x1, bottom + r).arc(x1 - r, bottom + r, r, r, 0, -90).line(x0, bottom).end())


@glyph("B", 0x42)
def cap_B(s, w=300):
    m = 375
    s.line(L0, B, L0, T)
    bowl(s, L0, L0 + w - 30, m, T)
    bowl(s, L0, L0 + w, B, m)


@glyph("C", 0x43)
def cap_C(s, w=290):
    R, c = w / 2, L0 + w / 2
    (s.path(*polar(c, T - R, R, 25)).arc(c, T - R, R, R, 25, 180).line(L0, B + R)
     .arc(c, B + R, R, R, 180, 335).end())


@glyph("D", 0x44)
def cap_D(s, w=310):
    s.line(L0, B, L0, T)
    bowl(s, L0, L0 + w, B, T)


@glyph("E", 0x45)
def cap_E(s, w=250):
    s.line(L0 + w, T, L0, T, L0, B, L0 + w, B)
    s.line(L0, 370, L0 + w - 40, 370)


@glyph("F", 0x46)
def cap_F(s, w=250):
    s.line(L0 + w, T, L0, T, L0, B)
    s.line(L0, 360, L0 + w - 40, 360)


@glyph("G", 0x47)
def cap_G(s, w=300):
    R, c = w / 2, L0 + w / 2
    (s.path(*polar(c, T - R, R, 25)).arc(c, T - R, R, R, 25, 180).line(L0, B + R)
     .arc(c, B + R, R, R, 180, 360).line(L0 + w, 330).line(c + 20, 330).end())


@glyph("I", 0x49)
def cap_I(s):
    s.line(L0, B, L0, T)


def kay(s, w, stem_top, arm_top, arm_foot):
    """A K: stem, an arm from arm_top down to the stem at arm_foot, and a leg
    leaving the arm two thirds of the way down."""
    s.line(L0, B, L0, stem_top)
    s.line(L0 + w, arm_top, L0, arm_foot)
    f = 0.62
    s.line(L0 + (1 - f) * w, arm_top + f * (arm_foot - arm_top), L0 + w, B)


@glyph("K", 0x4B)
def cap_K(s, w=300):
    kay(s, w, T, T, 230)


@glyph("L", 0x4C)
def cap_L(s, w=240):
    s.line(L0, T, L0, B, L0 + w, B)


@glyph("M", 0x4D)
def cap_M(s, w=400):
    s.line(L0, B, L0, T, L0 + w / 2, 250, L0 + w, T, L0 + w, B)


@glyph("O", 0x4F)
def cap_O(s, w=310):
    stadium(s, L0 + w / 2, B, T, w / 2)


@glyph("P", 0x50)
def cap_P(s, w=290):
    s.line(L0, B, L0, T)
    bowl(s, L0, L0 + w, 320, T)


@glyph("R", 0x52)
def cap_R(s, w=300):
    s.line(L0, B, L0, T)
    bowl(s, L0, L0 + w - 10, 340, T)
    s.line(L0 + 0.5 * w, 340, L0 + w, B)


@glyph("S", 0x53)
def cap_S(s, w=290):
    R, c = w / 2, L0 + w / 2
    m = T - 2 * R
    (s.path(*polar(c, T - R, R, 25)).arc(c, T - R, R, R, 25, 270)
     .arc(c, m - R, R, R, 90, 0).line(L0 + w, B + R).arc(c, B + R, R, R, 0, -155).end())


@glyph("T", 0x54)
def cap_T(s, w=300):
    s.line(L0, T, L0 + w, T)
    s.line(L0 + w / 2, T, L0 + w / 2, B)


@glyph("U", 0x55)
def cap_U(s, w=300):
    R, c = w / 2, L0 + w / 2
    s.path(L0, T).line(L0, B + R).arc(c, B + R, R, R, 180, 360).line(L0 + w, T).end()


@glyph("X", 0x58)
def cap_X(s, w=310):
    s.line(L0, B, L0 + w, T)
    s.line(L0, T, L0 + w, B)


# Small letters: x height centre line XT, ascenders AT.

@glyph("b", 0x62)
def small_b(s, w=270):
    s.line(L0, AT, L0, B)
    stadium(s, L0 + w / 2, B, XT, w / 2)


@glyph("d", 0x64)
def small_d(s, w=270):
    s.line(L0 + w, AT, L0 + w, B)
    stadium(s, L0 + w / 2, B, XT, w / 2)


@glyph("f", 0x66)
def small_f(s):
    x, r = L0 + 70, 100
    s.path(x, B).line(x, AT - r).arc(x + r, AT - r, r, r, 180, 30).end()
    s.line(L0, XT, x + 130, XT)


@glyph("i", 0x69)
def small_i(s):
    s.line(L0, B, L0, XT)
    s.disc(L0, XT + 160, H + 8)


@glyph("k", 0x6B)
def small_k(s, w=250):
    kay(s, w, AT, XT, 150)


@glyph("n", 0x6E)
def small_n(s, w=260):
    R, c = w / 2, L0 + w / 2
    s.line(L0, B, L0, XT)
    s.path(L0, XT - R).arc(c, XT - R, R, R, 180, 0).line(L0 + w, B).end()


@glyph("o", 0x6F)
def small_o(s, w=270):
    stadium(s, L0 + w / 2, B, XT, w / 2)


@glyph("t", 0x74)
def small_t(s):
    x, r = L0 + 80, 110
    s.path(x, 640).line(x, B + r).arc(x + r, B + r, r, r, 180, 290).end()
    s.line(L0, XT, x + 130, XT)


@glyph("x", 0x78)
def small_x(s, w=270):
    s.line(L0, B, L0 + w, XT)
    s.line(L0, XT, L0 + w, B)


# Compressed letters: the drawings above squeezed along x. Squeezing the
# centre lines rather than the outlines keeps every stroke its full width.
LETTER_SQUEEZE = 0.62

for g in [g for g in GLYPHS if len(g.name) == 1 and g.name.isalpha()]:
    glyph(g.name + ".ss02", side=COMPRESSED_SIDE)(
        lambda s, draw=g.draw: s.placed(draw, sx=LETTER_SQUEEZE, sy=1.0))


# Letters only the unit signs use (not mapped on their own).

def small_c(s, w=250):
    R, c = w / 2, L0 + w / 2
    (s.path(*polar(c, XT - R, R, 35)).arc(c, XT - R, R, R, 35, 180).line(L0, B + R)
     .arc(c, B + R, R, R, 180, 325).end())


def small_s(s, w=240):
    # An S on the x height: two half bowls joined by a straight spine.
    R, c = 0.25 * (XT - B), L0 + w / 2
    top, bottom = XT, B
    (s.path(*polar(L0 + w - R, top - R, R, 20)).arc(L0 + w - R, top - R, R, R, 20, 90)
     .line(L0 + R, top).arc(L0 + R, top - R, R, R, 90, 270)
     .line(L0 + w - R, top - 2 * R).arc(L0 + w - R, bottom + R, R, R, 90, -90)
     .line(L0 + R, bottom).arc(L0 + R, bottom + R, R, R, 270, 200).end())


def small_m(s, w=400):
    R = w / 4
    s.line(L0, B, L0, XT)
    s.path(L0, XT - R).arc(L0 + R, XT - R, R, R, 180, 0).line(L0 + 2 * R, B).end()
    s.path(L0 + 2 * R, XT - R).arc(L0 + 3 * R, XT - R, R, R, 180, 0).line(L0 + w, B).end()


def small_z(s, w=240):
    s.line(L0, XT, L0 + w, XT, L0, B, L0 + w, B)


def cap_H(s, w=290):
    s.line(L0, B, L0, T)
    s.line(L0 + w, B, L0 + w, T)
    s.line(L0, 370, L0 + w, 370)


def ink_extent(draw, stroke):
    """Left and right ink edges of a drawing."""
    from outline import Sketch
    probe = Sketch("probe", stroke)
    draw(probe)
    xs = [x for contour in probe.contours for x, _, on in contour if on]
    return min(xs), max(xs)


def word(s, drawings, scale, gap=70, weight=0.8):
    """Sets the drawings side by side at `scale`, `gap` units apart."""
    x = 0.0
    for draw in drawings:
        x0, x1 = ink_extent(draw, s.stroke * weight)
        s.placed(draw, scale=scale, dx=x - x0 * scale, weight=weight)
        x += (x1 - x0) * scale + gap


def unit(name, code, drawings, scale=0.72):
    glyph(name, code, side=40)(lambda s: word(s, drawings, scale))


unit("unit.dBoct", 0xE800, [small_d, cap_B, REGULAR.slash, cap_O, small_c, small_t], scale=0.6)
unit("unit.kHz", 0xE801, [small_k, cap_H, small_z])
unit("unit.Hz", 0xE802, [cap_H, small_z])
unit("unit.dB", 0xE803, [small_d, cap_B])
unit("unit.LU", 0xE804, [cap_L, cap_U])
unit("unit.s", 0xE805, [small_s])
unit("unit.ms", 0xE806, [small_m, small_s])
unit("unit.LUFS", 0xE807, [cap_L, cap_U, cap_F, cap_S], scale=0.62)
unit("unit.BPM", 0xE808, [cap_B, cap_P, cap_M], scale=0.66)


@glyph("unit.times", 0xE809, side=40)
def times(s):
    a = 120
    s.line(160 - a, 260 - a, 160 + a, 260 + a)
    s.line(160 - a, 260 + a, 160 + a, 260 - a)


# ---------------------------------------------------------------------------
# Signs.

@glyph("space", 0x20, advance=240)
def space(s):
    pass


@glyph("thinspace", 0x2009, advance=140)
def thin_space(s):
    pass


@glyph("degree", 0xB0, side=40)
def degree(s):
    s.ring(150, 560, 90, width=64)


@glyph("increment", 0x2206)
def increment(s, w=420):
    s.path(L0, B).line(L0 + w / 2, T).line(L0 + w, B).close()


@glyph("flat", 0x266D)
def flat(s):
    # A narrow bowl leaning on the stem and running into it at the foot.
    x, w = 80, 70
    s.line(x, AT, x, B, width=w)
    cx, cy, rx, ry = x + 60, 250, 120, 120
    start = (cx + rx * math.cos(math.radians(150)), cy + ry * math.sin(math.radians(150)))
    s.path(*start, width=w).arc(cx, cy, rx, ry, 150, -45).line(x, B).end()


@glyph("sharp", 0x266F)
def sharp(s):
    for x in (140, 300):
        s.line(x, -40, x + 30, AT, width=64)
    for y in (230, 470):
        s.line(40, y - 30, 420, y + 30, width=96, cap="butt")


@glyph("checkmark", 0x2714, side=60)
def check(s):
    s.line(100, 330, 270, 110, 620, 640, width=150)


# ---------------------------------------------------------------------------
# Icons: a box from 100 to 900 horizontally and -50 to 750 vertically,
# centre (500, 350).

def icon(name, code, side=70):
    return glyph(name, code, side=side, stroke=ICON_STROKE)


CX, CY = 500, 350


@icon("icon.power", 0xE100)
def power(s):
    s.arc(CX, CY - 30, 300, 300, 60, -240)
    s.line(CX, CY + 50, CX, CY + 380)


@icon("icon.gear", 0xE104)
def gear(s):
    s.disc(CX, CY, 270)
    s.disc(CX, CY, 110, hole=True)
    for k in range(8):
        a = math.radians(k * 45 + 22.5)
        u, v = math.cos(a), math.sin(a)
        pts = []
        for along, across in ((200, -70), (370, -52), (370, 52), (200, 70)):
            pts += [CX + u * along - v * across, CY + v * along + u * across]
        s.poly(*pts, corner=18)


def undo_arrow(s):
    y0, y1, r = CY + 190, CY - 250, 220
    xr = 640
    (s.path(330, y0).line(xr - 0, y0).arc(xr, y0 - r, r, r, 90, 0)
     .line(xr + r, y1 + r).arc(xr, y1 + r, r, r, 0, -90).line(260, y1).end())
    s.poly(150, y0, 360, y0 + 170, 360, y0 - 170, corner=30)


@icon("icon.undo", 0xE110)
def undo(s):
    s.placed(undo_arrow, scale=0.9, dx=30, dy=50)


@icon("icon.redo", 0xE111)
def redo(s):
    s.placed(undo_arrow, sx=-0.9, sy=0.9, dx=1000 - 30, dy=50)


def chevron(s, direction, size=170, width=90):
    """A chevron pointing at `direction` degrees (0 right, 90 up)."""
    a = math.radians(direction)
    u, v = math.cos(a), math.sin(a)
    tip = (CX + u * size * 0.5, CY + v * size * 0.5)
    back = (CX - u * size * 0.5, CY - v * size * 0.5)
    s.line(back[0] - v * size, back[1] + u * size, tip[0], tip[1],
           back[0] + v * size, back[1] - u * size, width=width)


@icon("icon.collapse", 0xE112, side=90)
def collapse(s):
    chevron(s, 90)


@icon("icon.open", 0xE113, side=90)
def disclosure_open(s):
    chevron(s, -90)


@icon("icon.closed", 0xE114, side=90)
def disclosure_closed(s):
    chevron(s, 0)


@icon("icon.back", 0xE115, side=90)
def back(s):
    chevron(s, 180)


@icon("icon.advanced", 0xE118)
def sliders(s):
    for y, knob in ((CY + 250, 640), (CY, 360), (CY - 250, 560)):
        s.line(130, y, 870, y, width=60)
        s.disc(knob, y, 85)


@icon("icon.info", 0xE119)
def info(s):
    s.ring(CX, CY, 360, width=70)
    s.line(CX, CY - 200, CX, CY + 60, width=90)
    s.disc(CX, CY + 190, 55)


@icon("icon.help", 0xE11A)
def help_sign(s):
    s.ring(CX, CY, 360, width=70)
    r = 120
    (s.path(*polar(CX, CY + 110, r, 160)).arc(CX, CY + 110, r, r, 160, -60)
     .line(CX, CY - 60).line(CX, CY - 100).end())
    s.disc(CX, CY - 220, 52)


@icon("icon.manual", 0xE11B)
def manual(s):
    top, bottom = CY + 320, CY - 330
    s.path(CX, top - 40).line(120, top).line(120, bottom + 60).line(CX, bottom).close()
    s.path(CX, top - 40).line(880, top).line(880, bottom + 60).line(CX, bottom).close()
    for y in (CY + 150, CY + 20, CY - 110):
        s.line(220, y + 10, CX - 100, y - 10, width=50)
        s.line(CX + 100, y - 10, 780, y + 10, width=50)


@icon("icon.language", 0xE11C)
def globe(s):
    s.ring(CX, CY, 370, width=70)
    s.ring(CX, CY, 150, 370, width=60)
    s.line(CX, CY - 370, CX, CY + 370, width=60)
    s.line(CX - 370, CY, CX + 370, CY, width=60)
    for y in (CY - 200, CY + 200):
        half = math.sqrt(370 ** 2 - 200 ** 2)
        s.line(CX - half + 20, y, CX + half - 20, y, width=60, cap="butt")


@icon("icon.link", 0xE11D)
def external_link(s):
    x0, y0, x1, y1 = 140, CY - 330, 800, CY + 330
    s.line(CX - 40, y1, x0, y1, x0, y0, x1, y0, x1, CY + 40)
    s.line(CX - 40, CY + 20, 880, y1 + 80)
    s.line(620, y1 + 80, 880, y1 + 80, 880, y1 - 180)


@icon("icon.diagnostics", 0xE11E)
def pulse(s):
    s.line(100, CY, 300, CY, 390, CY + 330, 510, CY - 330, 610, CY + 170, 670, CY, 900, CY)


@icon("icon.swap", 0xE202)
def swap(s):
    s.line(180, CY + 150, 780, CY + 150)
    s.line(640, CY + 290, 800, CY + 150, 640, CY + 10)
    s.line(820, CY - 150, 220, CY - 150)
    s.line(360, CY - 10, 200, CY - 150, 360, CY - 290)


@icon("icon.copy", 0xE203)
def copy(s):
    s.path(320, CY + 330).line(840, CY + 330).line(840, CY - 160).line(320, CY - 160).close()
    s.line(680, CY - 230, 680, CY - 330, 160, CY - 330, 160, CY + 160, 250, CY + 160)


@icon("icon.paste", 0xE204)
def paste(s):
    s.path(CX - 110, CY + 320).line(180, CY + 320).line(180, CY - 340).line(820, CY - 340).line(820, CY + 320).line(CX + 110, CY + 320).end()
    s.rect(CX - 150, CY + 260, CX + 150, CY + 400, corner=40)
    s.line(320, CY + 60, 680, CY + 60, width=60)
    s.line(320, CY - 120, 620, CY - 120, width=60)


def arrow_right(s):
    s.line(140, CY, 840, CY, width=90)
    s.poly(900, CY, 640, CY + 200, 640, CY - 200, corner=30)


@icon("icon.copyAToB", 0xE207)
def copy_a_to_b(s):
    arrow_right(s)


@icon("icon.copyBToA", 0xE208)
def copy_b_to_a(s):
    s.placed(arrow_right, sx=-1, sy=1, dx=1000)


def triangle(s, direction, size):
    a = math.radians(direction)
    u, v = math.cos(a), math.sin(a)
    tip = (CX + u * size, CY + v * size)
    back = (CX - u * size * 0.6, CY - v * size * 0.6)
    s.poly(tip[0], tip[1], back[0] - v * size, back[1] + u * size,
           back[0] + v * size, back[1] - u * size, corner=40)


@icon("icon.up", 0xE236, side=90)
def small_up(s):
    triangle(s, 90, 200)


@icon("icon.down", 0xE237, side=90)
def small_down(s):
    triangle(s, -90, 200)


@icon("icon.submenu", 0xE238, side=90)
def submenu(s):
    triangle(s, 0, 200)


def framed(s):
    s.path(150, CY - 350).line(850, CY - 350).line(850, CY + 350).line(150, CY + 350).close()


@icon("icon.shrink", 0xE23A)
def shrink(s):
    framed(s)
    s.line(320, CY, 680, CY, width=90)


@icon("icon.enlarge", 0xE23B)
def enlarge(s):
    framed(s)
    s.line(320, CY, 680, CY, width=90)
    s.line(CX, CY - 180, CX, CY + 180, width=90)


@icon("icon.previous", 0xE80A, side=80)
def previous(s):
    triangle(s, 180, 300)


@icon("icon.next", 0xE80B, side=80)
def next_preset(s):
    triangle(s, 0, 300)


@icon("icon.decrement", 0xE80C, side=90)
def decrement(s):
    chevron(s, 180, size=150, width=100)


@icon("icon.increment", 0xE80D, side=90)
def increment_arrow(s):
    chevron(s, 0, size=150, width=100)


@icon("icon.close", 0xE906)
def close(s):
    a = 280
    s.line(CX - a, CY - a, CX + a, CY + a, width=90)
    s.line(CX - a, CY + a, CX + a, CY - a, width=90)


@icon("icon.favourite", 0xE907)
def star(s):
    pts = []
    for k in range(10):
        r = 400 if k % 2 == 0 else 165
        x, y = polar(CX, CY - 20, r, 90 + k * 36)
        pts += [x, y]
    s.poly(*pts, corner=30)
