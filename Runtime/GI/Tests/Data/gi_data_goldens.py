#!/usr/bin/env python3
"""Writes golden baked GI data files into the folder given as the argument,
from the file framing alone: one file of each of the eight kinds for the hash
00112233445566778899aabbccddeeff, for a system whose GUID bytes are 0xA0 + i,
output 8 x 4 texels, environment resolution 4, albedo 4 x 2 texels, solver
type 1 and three sample points, with 24 visibility bytes; the probe set
(two probes at (i, 0.5, -i)) and the cube map (face size 4, centre
(0, 0.5, 0)) carry the same GUID."""
import os
import struct
import sys

MAGIC = 0xAD105174
HASH = bytes(range(0x00, 0x100, 0x11))
GUID = bytes(0xA0 + i for i in range(16))
OUT_W, OUT_H, ENV, ALB_W, ALB_H, PLATFORM, POINTS, VIS = 8, 4, 4, 4, 2, 1, 3, 24
PROBES, FACE = 2, 4

# kind: (index, extension, version, header size, mandatory block, optional blocks)
KIT = {
    "iws.sse": (0, 15, 16, True, 5),
    "rsc.sse": (2, 32, 48, True, 2),
    "rpc.sse": (3, 27, 128, False, 5),
    "rcc.sse": (4, 7, 32, False, 2),
    "taw": (5, 3, 16, True, 1),
}


def pattern(length, seed):
    return bytes((seed + i * 7) & 0xFF for i in range(length))


def block(field, payload):
    return struct.pack("<HHi", field, PLATFORM, len(payload)) + payload


def mandatory(ext):
    if ext == "rsc.sse":
        return GUID + struct.pack("<5i", OUT_W, OUT_H, ENV, ALB_W, ALB_H)
    if ext == "taw":
        out = b""
        for _y in range(ALB_H):
            for x in range(ALB_W):
                out += GUID[:15] + bytes([1 if x < ALB_W // 2 else 2])
        return out
    return pattern(12, 0x40)


def optional(ext, kind, index):
    if ext == "iws.sse" and index == 2:
        return b"".join(struct.pack("<6fI", i, 0.5, -i, 0.0, 1.0, 0.0, i) for i in range(POINTS))
    if ext == "rpc.sse" and index == 0:
        return GUID + struct.pack("<ii", ENV, PROBES) + b"".join(struct.pack("<3f", i, 0.5, -i) for i in range(PROBES))
    if ext == "rcc.sse" and index == 0:
        return GUID + struct.pack("<ii3f", ENV, FACE, 0.0, 0.5, 0.0)
    return pattern([5, 0, 9, 3, 7][index % 5], 0x10 * (index + 1) + kind)


def kit_file(ext):
    kind, version, header, has_mandatory, optional_count = KIT[ext]
    out = struct.pack("<II", MAGIC, version) + pattern(header, 0x80 + kind)
    if has_mandatory:
        out += block(0x11, mandatory(ext))
    for i in range(optional_count):
        out += block(0x20 + i, optional(ext, kind, i))
    return out


def files():
    result = {ext: kit_file(ext) for ext in KIT}
    result["vis"] = struct.pack("<i", VIS) + pattern(VIS, 0x33)
    result["ecm"] = struct.pack("<ii", OUT_W, OUT_H) + b"".join(
        struct.pack("<i", 0 if x < OUT_W // 2 else 1) for _y in range(OUT_H) for x in range(OUT_W))
    result["rnt"] = struct.pack("<II", OUT_W, OUT_H) + b"".join(
        bytes([x, y, 128, 255]) for y in range(OUT_H) for x in range(OUT_W))
    return result


def main():
    folder = sys.argv[1]
    name = HASH.hex()
    os.makedirs(os.path.join(folder, name[:2]), exist_ok=True)
    for ext, data in files().items():
        with open(os.path.join(folder, name[:2], name + "." + ext), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
