#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_texture (corpus/texture): records of 2D, 3D,
sparse and render textures and cubemaps for each reader. The first byte picks the reader (value
mod 3: native, other byte order, by name) and the class ((value / 3) mod 5:
Texture2D, Texture3D, SparseTexture, RenderTexture, Cubemap); the rest is the record."""
import os
import struct
import sys


def record_2d(e, width, height, fmt, bpp, mip=False):
    size = width * height * bpp
    data = bytes((i * 7) & 0xFF for i in range(size))
    name = b"seed"
    out = struct.pack(e + "i", len(name)) + name
    out += struct.pack(e + "4i", width, height, size, fmt)
    out += bytes([1 if mip else 0, 1, 1, 0])
    out += struct.pack(e + "2i", 1, 2)
    out += struct.pack(e + "iifi", 1, 1, 0.0, 0)
    out += struct.pack(e + "2i", 0, 0)
    out += struct.pack(e + "i", size) + data + b"\0" * (-size % 4)
    return out


def record_3d(e, width, height, depth, fmt, bpp):
    size = width * height * depth * bpp
    name = b"vol1"
    out = struct.pack(e + "i", len(name)) + name
    out += struct.pack(e + "4i", width, height, depth, fmt) + bytes([0, 0, 0, 0])
    out += struct.pack(e + "I", size) + struct.pack(e + "iifi", 1, 1, 0.0, 0)
    out += struct.pack(e + "i", size) + bytes(range(size % 256)) * (size // 256) + bytes(size % 256) + b"\0" * (-size % 4)
    return out


def record_cube(e, size, fmt, bpp):
    face = size * size * bpp
    total = face * 6
    name = b"cube"
    out = struct.pack(e + "i", len(name)) + name
    out += struct.pack(e + "4i", size, size, face, fmt)
    out += bytes([0, 1, 1, 0])
    out += struct.pack(e + "2i", 6, 4)
    out += struct.pack(e + "iifi", 1, 1, 0.0, 1)
    out += struct.pack(e + "2i", 0, 0)
    out += struct.pack(e + "i", total) + bytes((i * 5) & 0xFF for i in range(total)) + b"\0" * (-total % 4)
    # Three source references (a short list), each file ID and path ID.
    out += struct.pack(e + "i", 3) + struct.pack(e + "iq", 0, 0) * 3
    return out


def record_render_texture(e, width, height, aa, depth, color):
    name = b"rtex"
    out = struct.pack(e + "i", len(name)) + name
    out += struct.pack(e + "5i", width, height, aa, depth, color) + bytes([0, 1, 0, 0])
    out += struct.pack(e + "iifi", 1, 1, 0.0, 0)
    return out


def record_sparse(e):
    name = b"sprs"
    out = struct.pack(e + "i", len(name)) + name
    out += struct.pack(e + "5i", 1000, 600, 10, 4, 0) + struct.pack(e + "iifi", 1, 1, 0.0, 0)
    return out


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {}
    for reader, e in ((0, "<"), (1, ">")):
        seeds["t2d_rgba32_%d" % reader] = bytes([reader]) + record_2d(e, 8, 4, 4, 4)
        seeds["t2d_rgb565_%d" % reader] = bytes([reader]) + record_2d(e, 4, 4, 7, 2)
        seeds["t3d_alpha8_%d" % reader] = bytes([3 + reader]) + record_3d(e, 4, 4, 4, 1, 1)
        seeds["sparse_%d" % reader] = bytes([6 + reader]) + record_sparse(e)
        seeds["rt_%d" % reader] = bytes([9 + reader]) + record_render_texture(e, 64, 32, 16, 2, 0)
        seeds["cube_rgba32_%d" % reader] = bytes([12 + reader]) + record_cube(e, 4, 4, 4)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "texture"))
