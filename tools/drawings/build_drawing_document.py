#!/usr/bin/python3
"""Writes the window's vector drawing document (gzip-compressed JSON)."""
import gzip
import hashlib
import json
import sys


def main():
    out = sys.argv[1]
    doc = {"bg": [], "bg-adv": [], "clump-labels": {"en": []}, "clump-labels-adv": {"en": []},
           "param-labels": {}, "param-bgs": {}, "param-string-translations": {},
           "hud-controls": {}, "flags": {"arm": []}}
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True)
    doc["md5"] = hashlib.md5(text.encode()).hexdigest()
    data = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    with open(out, "wb") as f:
        f.write(gzip.compress(data, 9, mtime=0))


main()
