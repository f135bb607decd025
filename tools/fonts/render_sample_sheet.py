#!/usr/bin/python3
"""Draws a sample sheet of the symbol fonts to look at after a change.

    tools/fonts/render_sample_sheet.py sheet.png [font folder]

Every mapped character of both fonts large, with its code point, then the
figures as set by default, with 'tnum' and with 'ss01', and the icons and
units at the pixel sizes the window uses. Needs python3-pil (Debian).
"""

import os
import sys

from fontTools.ttLib import TTFont
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources", "fonts")
CELL, BIG, COLUMNS = 96, 56, 12


def codes(path):
    return sorted(c for c in TTFont(path).getBestCmap() if c > 0x20 and c != 0x2009)


def grid(draw, path, top, label):
    font = ImageFont.truetype(path, BIG)
    small = ImageFont.load_default()
    draw.text((10, top), label, fill="black", font=small)
    top += 16
    for i, code in enumerate(codes(path)):
        x, y = 10 + (i % COLUMNS) * CELL, top + (i // COLUMNS) * CELL
        draw.rectangle((x, y, x + CELL - 4, y + CELL - 4), outline="#ccc")
        # Cap-height guides: baseline and cap height of the cell.
        base = y + 70
        draw.line((x, base, x + CELL - 4, base), fill="#fbb")
        draw.line((x, base - 0.7 * BIG, x + CELL - 4, base - 0.7 * BIG), fill="#bbf")
        draw.text((x + 8, base), chr(code), fill="black", font=font, anchor="ls")
        draw.text((x + 3, y + 78), "%04X" % code, fill="#666", font=small)
    return top + ((len(codes(path)) + COLUMNS - 1) // COLUMNS) * CELL + 10


def main():
    out = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else FONTS
    tlm = os.path.join(folder, "TlmSymbols-Regular.ttf")
    quarvel = os.path.join(folder, "QuarvelSymbols-Regular.otf")
    image = Image.new("RGB", (10 + COLUMNS * CELL + 10, 1500), "white")
    draw = ImageDraw.Draw(image)
    y = grid(draw, tlm, 10, "Tlm Symbols")
    y = grid(draw, quarvel, y, "Quarvel Symbols")
    samples = [
        (40, "-12.5 dB 0123456789 +3.0% 1:1", []),
        (40, "0123456789 111 888 tnum", ["tnum"]),
        (40, "0123456789 -12.5 +3% 4:3 ss01", ["ss01"]),
        (21, "-23.0\ue807 -1.0\ue804 440\ue802 2.5\ue801 12\ue800 -6\ue803 120\ue808 2\ue809 3\ue805 50\ue806 C\u266f4 B\u266d 90\u00b0 \u2206 \u2714", []),
        (17, "\ue104 \ue110 \ue111 \ue118 \ue11b \ue11c \ue11d \ue11e \ue207 \ue208 \ue23a \ue23b \ue80a \ue80b A B", []),
        (17, "\ue100 \ue112 \ue113 \ue114 \ue115 \ue119 \ue11a \ue202 \ue203 \ue204 \ue236 \ue237 \ue238 \ue80c \ue80d \ue906 \ue907", []),
        (14, "TESTBOOK LUFS dB kHz Hz bd fi k n o t x 0.0 -70", []),
    ]
    for size, text, features in samples:
        font = ImageFont.truetype(tlm, size)
        draw.text((10, y + size), text, fill="black", font=font, anchor="ls", features=features)
        y += size + 14
    font = ImageFont.truetype(quarvel, 46)
    draw.text((10, y + 50), "ABCDEF", fill="black", font=font, anchor="ls")
    y += 70
    image.crop((0, 0, image.width, y + 10)).save(out)


if __name__ == "__main__":
    main()
