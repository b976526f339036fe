#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_textgen (corpus/textgen) from the layout
tables' cases: a 10-byte header (flags, alignment, anchor, tab size, font
size, best-fit minimum and maximum, line spacing in tenths, width as two
little-endian bytes), then the text in UTF-16 (little end)."""
import os
import struct
import sys

RICH, BEST_FIT, H_OVERFLOW, V_OVERFLOW, PIXEL, FIT = 1, 2, 4, 8, 16, 32


def seed(text, flags=0, alignment=0, anchor=0, tab=4, size=16, minimum=10, maximum=40, spacing=10, width=0):
    header = struct.pack("<BBBbBBBbH", flags, alignment, anchor, tab, size, minimum, maximum, spacing, width)
    return header + text.encode("utf-16-le", "surrogatepass")


SEEDS = {
    "empty": seed(""),
    "two_words_wrapped": seed("two words", width=40),
    "long_word_broken": seed("unbreakableword", width=30),
    "glyph_wider_than_width": seed("W", width=3),
    "tabs": seed("a\tb\t\tc", tab=4, width=200),
    "tab_past_width": seed("abc\tdef", width=20),
    "tab_size_zero": seed("x\ty\tz", tab=0),
    "kerning_across_spaces": seed("AV AV To Ty"),
    "centred_pixel": seed("centre\nline", alignment=1, flags=PIXEL),
    "right_pixel": seed("right\nline", alignment=2, flags=PIXEL),
    "baseline_shift": seed("a<size=30>B</size>c\nd<size=8>e</size> wrapped text", flags=RICH, width=60),
    "material_slot_9": seed("<material=9>slot</material>", flags=RICH),
    "image_quads": seed("x<quad material=1 size=20 x=0.1 y=0.2 width=0.5 height=0>y<quad size=10", flags=RICH),
    "markup_unclosed": seed("<b><i><color=#ff0000>open", flags=RICH),
    "best_fit": seed("best fit text that wraps", flags=BEST_FIT, size=50, minimum=10, maximum=40, width=80),
    "best_fit_zero": seed("zero", flags=BEST_FIT, size=0, minimum=0, maximum=0, width=50),
    "anchors_overflow": seed("tall\ntext\nlines\nhere", anchor=8, flags=V_OVERFLOW | H_OVERFLOW | FIT, width=20),
    "no_anchor": seed("any", anchor=9, alignment=3),
    "negative_spacing": seed("up\nside", spacing=-15),
    "surrogates": seed("\U0001F600 a \ud800 b"),
    "too_long": seed("x" * 16400),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "textgen")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
