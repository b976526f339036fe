#!/usr/bin/python3
"""Font fixtures the text-rendering tests make at run time from the installed
DejaVu faces (python3-fonttools): a collection of two faces and renamed
copies for the system font index's rules.

Usage: make_font_fixtures.py <dejavu folder> <out folder>
"""
import os
import sys

from fontTools.ttLib import TTCollection, TTFont


def renamed(path, family, style):
    font = TTFont(path)
    name = font["name"]
    for record in list(name.names):
        if record.nameID in (1, 2, 4, 16, 17):
            name.removeNames(nameID=record.nameID)
    for platform in ((3, 1, 0x409), (1, 0, 0)):
        name.setName(family, 1, *platform)
        name.setName(style, 2, *platform)
        name.setName(family + " " + style, 4, *platform)
    return font


def main():
    dejavu, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    # Two faces of one family in one file.
    collection = TTCollection()
    collection.fonts = [
        renamed(os.path.join(dejavu, "DejaVuSerif.ttf"), "Orvik Pair", "Regular"),
        renamed(os.path.join(dejavu, "DejaVuSerif-Bold.ttf"), "Orvik Pair", "Bold"),
    ]
    collection.save(os.path.join(out, "pair.ttc"))
    # DejaVu Sans's regular face under the usual style name.
    renamed(os.path.join(dejavu, "DejaVuSans.ttf"), "DejaVu Sans", "Regular").save(os.path.join(out, "regular.ttf"))


if __name__ == "__main__":
    main()
