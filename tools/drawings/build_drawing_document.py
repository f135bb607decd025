#!/usr/bin/python3
"""Builds the window's vector drawing document.

    tools/drawings/build_drawing_document.py <output.json.gz>

Turns the drawing sources in artwork.py (panel shapes, colours, label and
value texts with their translations) into the gzip-compressed JSON document
the plug-in embeds. Texts become outlines set in the text font (Inter, Debian
fonts-inter-variable) and, for Korean, Japanese and Chinese, in Noto Sans CJK
(fonts-noto-cjk). The output is the same byte for byte on every run.
Needs /usr/bin/python3 with python3-fonttools (Debian).
"""

import gzip
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source folder clean

import artwork  # noqa: E402
from textpaths import TextSetter  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    document = artwork.build(TextSetter())
    body = json.dumps(document, separators=(",", ":"), sort_keys=True, ensure_ascii=False)
    document["md5"] = hashlib.md5(body.encode("utf-8")).hexdigest()
    text = json.dumps(document, separators=(",", ":"), sort_keys=True, ensure_ascii=False)
    data = gzip.compress(text.encode("utf-8"), 9, mtime=0)
    output = sys.argv[1]
    with open(output + ".tmp", "wb") as f:
        f.write(data)
    os.replace(output + ".tmp", output)


main()
