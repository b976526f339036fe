#!/usr/bin/env python3
"""Writes the golden terrain data asset, from the stored layout alone.

One small asset in both byte orders ("golden_terrain_le.bin" and
"golden_terrain_be.bin"): an odd sample count (two padding bytes after the
samples), detail patches whose byte arrays are padded one by one (5 and 3
bytes, 4 and 6), tree colours whose four bytes keep their order in both
orders. References carry the instance ID in m_FileID and 0 in m_PathID.

    python3 make_terrain_golden.py OUTPUT_DIR
"""
import os
import struct
import sys


class Writer:
    def __init__(self, order):
        self.order = order
        self.out = bytearray()

    def put(self, fmt, *values):
        self.out += struct.pack(self.order + fmt, *values)

    def align(self):
        while len(self.out) % 4:
            self.out.append(0)

    def int(self, v):
        self.put("i", v)

    def float(self, *vs):
        for v in vs:
            self.put("f", v)

    def pptr(self, instance_id):
        self.put("iq", instance_id, 0)

    def string(self, text):
        data = text.encode("utf-8")
        self.int(len(data))
        self.out += data
        self.align()

    def color32(self, r, g, b, a):
        # The rgba word is kept in memory byte order in both orders.
        self.out += bytes((r, g, b, a))


def write(order):
    w = Writer(order)
    w.string("GoldenTerrain")

    # SplatDatabase
    splats = [(11, 0, (10.0, 12.0), (1.0, 2.0), (0.1, 0.2, 0.3, 0.4)),
              (13, 14, (15.0, 15.0), (0.0, 0.0), (0.0, 0.0, 0.0, 1.0))]
    w.int(len(splats))
    for tex, normal, size, offset, spec in splats:
        w.pptr(tex)
        w.pptr(normal)
        w.float(*size)
        w.float(*offset)
        w.float(*spec)
    w.int(1)
    w.pptr(21)
    w.int(64)
    w.int(128)

    # DetailDatabase
    patches = [((1.0, 2.0, 3.0), (4.0, 5.0, 6.0), [0, 1, 2, 3, 4], [7, 8, 9]),
               ((-1.0, 0.5, 2.0), (1.0, 1.0, 1.0), [1, 2, 3, 4], [1, 2, 3, 4, 5, 6])]
    w.int(len(patches))
    for center, extent, layers, counts in patches:
        w.float(*center)
        w.float(*extent)
        for array in (layers, counts):
            w.int(len(array))
            w.out += bytes(array)
            w.align()
    w.int(1)
    w.pptr(31)
    w.pptr(32)
    w.float(1.5, 2.5, 0.5, 3.0, 7.0, 0.25)
    w.float(0.1, 0.9, 0.2, 1.0)
    w.float(0.8, 0.7, 0.1, 1.0)
    w.float(0.75)
    w.int(1)
    w.int(1)
    w.int(2)
    w.int(16)
    w.int(2)
    w.float(0.1, 0.2, 0.3, 0.4, 0.5, 0.6)
    w.float(0.3, 0.4, 0.5, 0.6)
    w.float(0.25, 0.75, 0.125)
    trees = [((0.25, 0.5, 0.75), 1.5, 2.5, 0.5, (10, 20, 30, 40), (50, 60, 70, 80), 1),
             ((0.1, 0.0, 0.9), 1.0, 1.0, 0.0, (255, 0, 128, 64), (1, 2, 3, 4), 0)]
    w.int(len(trees))
    for position, width, height, rotation, color, lightmap, index in trees:
        w.float(*position)
        w.float(width, height, rotation)
        w.color32(*color)
        w.color32(*lightmap)
        w.int(index)
    w.int(2)
    w.pptr(41)
    w.float(0.5)
    w.pptr(42)
    w.float(1.25)
    w.int(1)
    w.pptr(51)

    # Heightmap: 33 x 33 samples, sample (x, y) at element x * 33 + y.
    w.int(33 * 33)
    for x in range(33):
        for y in range(33):
            w.put("h", x * 700 + y * 13)
    w.align()
    w.int(5)
    w.float(0.0, 0.0, 0.0, 0.0, 0.5)
    w.int(10)
    w.float(0.0, 0.25, 0.0, 0.5, 0.25, 0.5, 0.25, 0.75, 0.0, 0.75)
    w.int(33)
    w.int(33)
    w.float(1.5)
    w.int(1)
    w.float(2.0, 40.0, 3.0)
    return bytes(w.out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, order in (("golden_terrain_le.bin", "<"), ("golden_terrain_be.bin", ">")):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(write(order))


if __name__ == "__main__":
    main()
