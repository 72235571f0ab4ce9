#!/usr/bin/python3
"""mkfont.py OUT LATIN.ttf CJK.ttf FALLBACK.ttc STRINGS...: the program's one TrueType face.

The Latin face gives ASCII, Latin-1, Latin Extended-A, Cyrillic and general punctuation; the CJK face, scaled to
the Latin face's units per em, gives every other character of the string files (Han, kana, Hangul), and the
fallback face what neither has (arrows and other symbols). They are cut down to those characters, without hinting
or layout tables, and merged. When the merge fails, the fallback face
(which covers all of it alone) is cut down the same way, and a warning says so.
"""
import sys
import tempfile
from pathlib import Path

from fontTools import subset
from fontTools.merge import Merger
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem

RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x100, 0x17F), (0x400, 0x4FF), (0x2000, 0x206F)]
DROPPED = ["GSUB", "GPOS", "GDEF", "kern", "DSIG", "vhea", "vmtx", "gasp", "hdmx", "LTSH", "VDMX"]


def options():
    o = subset.Options()
    o.hinting = False
    o.layout_features = []
    o.drop_tables += DROPPED
    o.notdef_outline = True
    o.name_IDs = ["*"]
    o.recalc_timestamp = False
    return o


def cut(path, codepoints, font_number=0):
    o = options()
    o.font_number = font_number
    font = subset.load_font(str(path), o)
    s = subset.Subsetter(o)
    s.populate(unicodes=codepoints)
    s.subset(font)
    return font


def covered(path, font_number=0):
    return set(TTFont(str(path), fontNumber=font_number).getBestCmap())


def save(font, path):
    font.save(str(path), reorderTables=True)


def main(out, latin, cjk, fallback, *strings):
    texts = set()
    for name in strings:
        texts |= {ord(c) for c in Path(name).read_text(encoding="utf-8") if ord(c) >= 0x20}
    wanted = texts | {c for a, b in RANGES for c in range(a, b + 1)}
    latin_part = wanted & covered(latin)
    cjk_part = (wanted - latin_part) & covered(cjk)
    # What neither has (the key legend's arrows, say) comes from the fallback face.
    rest_part = (texts - latin_part - cjk_part) & covered(fallback)
    try:
        with tempfile.TemporaryDirectory() as d:
            parts = [cut(latin, latin_part), cut(cjk, cjk_part)]
            if rest_part:
                parts.append(cut(fallback, rest_part))
            a = parts[0]
            files = []
            for n, part in enumerate(parts):
                if n:
                    scale_upem(part, a["head"].unitsPerEm)
                files.append(str(Path(d, f"{n}.ttf")))
                save(part, files[-1])
            merged = Merger(options=options()).merge(files)
            merged["head"].modified = a["head"].modified
            save(merged, out)
    except Exception as e:  # the merger refuses some table combinations
        print(f"mkfont.py: merging failed ({e}); using {Path(fallback).name} alone", file=sys.stderr)
        save(cut(fallback, wanted & covered(fallback)), out)
    missing = texts - covered(out)
    if missing:
        print("mkfont.py: characters of the string files that no face has: "
              + " ".join(f"U+{c:04X}" for c in sorted(missing)), file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
