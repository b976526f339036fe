#!/usr/bin/env python3
"""Writes the golden nav mesh tiles of Runtime/AI/Tests/Data from the tile
layout alone (a second writer beside the C++ fixture writer, so that writer
and reader cannot share one mistake):

    python3 Tools/NavMeshDataWriter/make_dnav_golden.py Runtime/AI/Tests/Data

Two tiles, each in both byte orders ("golden_tile_a_le.bin", "..._be.bin"):
- A: cell (0, 0), two flat quads side by side, no detail vertices, no BV tree;
- B: cell (1, 0), two triangles on a slope (height 0.25 x) with detail
  vertices at each edge's middle and the centroid, area 0 and 2, a BV tree.
Polygons, neighbour words, detail meshes, triangles and BV nodes are written
out here as the format defines them; only coordinates are computed.
"""
import struct
import sys
from pathlib import Path

CELL = 0.5
CELLS = 4
TILE = CELLS * CELL
MAGIC = 0x444E4156
VERSION = 16


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def world(tile_x, tile_y, i, j, slope_x):
    x = tile_x * TILE + i * CELL
    z = tile_y * TILE + j * CELL
    return (x, 0.0 + slope_x * x + 0.0 * z, z)


def on_slope(x, z, slope_x):
    return (x, 0.0 + slope_x * x + 0.0 * z, z)


def tile_bytes(tile, order):
    e = "<" if order == "le" else ">"
    verts, polys, details, dverts, tris, nodes = (
        tile["verts"], tile["polys"], tile["details"], tile["dverts"], tile["tris"], tile["nodes"])
    points = [tuple(f32(c) for c in v) for v in verts + dverts]
    bmin = [min(p[a] for p in points) for a in range(3)]
    bmax = [max(p[a] for p in points) for a in range(3)]
    out = struct.pack(e + "11i", MAGIC, VERSION, tile["x"], tile["y"], 0, len(polys), len(verts),
                      len(details), len(dverts), len(tris), len(nodes))
    out += struct.pack(e + "7f", *bmin, *bmax, 1.0 / CELL)
    for v in verts:
        out += struct.pack(e + "3f", *v)
    for indices, neighbours, flags, area in polys:
        out += struct.pack(e + "6H", *(indices + [0] * (6 - len(indices))))
        out += struct.pack(e + "6H", *(neighbours + [0] * (6 - len(neighbours))))
        out += struct.pack(e + "I", flags) + struct.pack("4B", len(indices), area, 0, 0)
    for first_vertex, first_triangle, vertex_count, triangle_count in details:
        out += struct.pack(e + "2I2H", first_vertex, first_triangle, vertex_count, triangle_count)
    for v in dverts:
        out += struct.pack(e + "3f", *v)
    for t in tris:
        out += struct.pack(e + "4H", *t, 0)
    for lo, hi, index in nodes:
        out += struct.pack(e + "6Hi", *lo, *hi, index)
    return out


def tile_a():
    grid = [(0, 0), (0, 4), (2, 4), (2, 0), (4, 4), (4, 0)]
    return {
        "x": 0, "y": 0,
        "verts": [world(0, 0, i, j, 0.0) for i, j in grid],
        # Clockwise quads; edges on the border face sides 4, 2, 0 and 6.
        "polys": [([0, 1, 2, 3], [0x8004, 0x8002, 2, 0x8006], 1, 0),
                  ([3, 2, 4, 5], [1, 0x8002, 0x8000, 0x8006], 1, 0)],
        "details": [(0, 0, 0, 2), (0, 2, 0, 2)],
        "dverts": [],
        "tris": [(0, 1, 2), (0, 2, 3), (0, 1, 2), (0, 2, 3)],
        "nodes": [],
    }


def tile_b():
    slope = 0.25
    grid = [(0, 0), (0, 4), (4, 4), (4, 0)]
    verts = [world(1, 0, i, j, slope) for i, j in grid]
    triangles = [[0, 1, 2], [0, 2, 3]]
    dverts = []
    for poly in triangles:
        for k in range(3):
            a, b = verts[poly[k]], verts[poly[(k + 1) % 3]]
            dverts.append(on_slope((a[0] + b[0]) / 2.0, (a[2] + b[2]) / 2.0, slope))
        cx = verts[poly[0]][0] + verts[poly[1]][0] + verts[poly[2]][0]
        cz = verts[poly[0]][2] + verts[poly[1]][2] + verts[poly[2]][2]
        dverts.append(on_slope(cx / 3, cz / 3, slope))
    # Around the centroid (index 6): corner, middle, centroid; middle, next corner, centroid.
    fan = [(0, 3, 6), (3, 1, 6), (1, 4, 6), (4, 2, 6), (2, 5, 6), (5, 0, 6)]
    box = ((0, 0, 0), (4, 1, 4))
    return {
        "x": 1, "y": 0,
        "verts": verts,
        "polys": [([0, 1, 2], [0x8004, 0x8002, 2], 1, 0),
                  ([0, 2, 3], [1, 0x8000, 0x8006], 4, 2)],
        "details": [(0, 0, 4, 6), (4, 6, 4, 6)],
        "dverts": dverts,
        "tris": fan + fan,
        # A root holding both leaves, then the leaves in polygon order.
        "nodes": [(box[0], box[1], -3), (box[0], box[1], 0), (box[0], box[1], 1)],
    }


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    folder.mkdir(parents=True, exist_ok=True)
    for name, tile in (("a", tile_a()), ("b", tile_b())):
        for order in ("le", "be"):
            (folder / f"golden_tile_{name}_{order}.bin").write_bytes(tile_bytes(tile, order))


if __name__ == "__main__":
    main()
