#!/usr/bin/env python3
"""Writes the golden tree wind asset, independently of the engine: the name
field, then the 1376 bytes of the wind settings, in both byte orders.

    python3 make_wind_golden.py   # writes golden_wind_asset_le.bin and _be.bin here

The settings: float i of the 333-float parameter block is (i + 1) * 0.25 - 40,
the branch anchor (1.5, -2, 3.25), the longest first-level branch 7.5, and
option i set when i % 3 == 0 (so "GLOBAL_WIND" and "ROLLING" are set).
"""
import os
import struct

NAME = b"GoldenWind"
PARAM_FLOATS = 333
OPTIONS = 28


def param(i):
    return (i + 1) * 0.25 - 40.0


def asset_bytes(order):
    out = bytearray()
    # The name: a 32-bit length, the bytes, padding to four bytes.
    out += struct.pack(order + "i", len(NAME)) + NAME
    out += b"\0" * (-len(NAME) % 4)
    for i in range(PARAM_FLOATS):
        out += struct.pack(order + "f", param(i))
    for v in (1.5, -2.0, 3.25, 7.5):
        out += struct.pack(order + "f", v)
    out += bytes(1 if i % 3 == 0 else 0 for i in range(OPTIONS))
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for suffix, order in (("le", "<"), ("be", ">")):
        with open(os.path.join(here, "golden_wind_asset_%s.bin" % suffix), "wb") as f:
            f.write(asset_bytes(order))


if __name__ == "__main__":
    main()
