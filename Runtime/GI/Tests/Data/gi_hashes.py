#!/usr/bin/env python3
"""The GI change-hash recipes written apart from the C++ ones, from their
description alone, over the second SpookyHash V2 of the utilities' tests.
Prints one line per case of the table: its name and the hash as 32 lowercase
hexadecimal digits (the 16 bytes, word 0 first, little-endian). The GI hash
tests build the same cases from real lights, render settings and materials
and compare bit for bit."""

import math
import os
import struct
import sys

# Nothing is written into the source tree (no __pycache__ beside the module).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "Utilities", "Tests", "Data"))
from spooky_v2 import hash128  # noqa: E402

VERSION = 0x0C02AD6D
ZERO = (0, 0)


def fold(state, data):
    return hash128(bytes(data), state[0], state[1])


def i32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def f32(v):
    return struct.pack("<f", v)


def f32round(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def colour(c):
    return b"".join(f32(x) for x in c)


def hbytes(h):
    return h[0].to_bytes(8, "little") + h[1].to_bytes(8, "little")


def quantise(v):
    scaled = float(f32round(v)) * 1000.0 + 0.5
    if math.isnan(scaled):
        return 0
    if scaled >= 2147483647.0:
        return 2147483647
    if scaled <= -2147483648.0:
        return -2147483648
    return int(scaled)  # truncates toward zero


def quantised_hash(values):
    return fold(ZERO, b"".join(i32(quantise(v)) for v in values))


def rotation(axis, degrees):
    """Rows of the rotation matrix about x, y or z."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    if axis == "x":
        return [[1, 0, 0], [0, c, -s], [0, s, c]]
    if axis == "y":
        return [[c, 0, s], [0, 1, 0], [-s, 0, c]]
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def world_to_local(position, axis, degrees):
    """Column-major: the inverse of translate(position) * rotate."""
    r = rotation(axis, degrees)
    rt = [[r[j][i] for j in range(3)] for i in range(3)]
    t = [-sum(rt[i][k] * position[k] for k in range(3)) for i in range(3)]
    m = [0.0] * 16
    for row in range(3):
        for col in range(3):
            m[row + col * 4] = rt[row][col]
        m[row + 12] = t[row]
    m[15] = 1.0
    return m


def light_hash(l):
    m = world_to_local(l["position"], l["axis"], l["degrees"])
    if l["type"] == 1:
        m[12:16] = [0.0, 0.0, 0.0, 1.0]
    h = fold(ZERO, i32(l["type"]))
    h = fold(h, hbytes(quantised_hash(m)))
    h = fold(h, f32(l["range"]))
    h = fold(h, f32(l["spot"]))
    h = fold(h, colour(l["color"]))
    h = fold(h, f32(l["intensity"]))
    h = fold(h, f32(l["bounce"]))
    h = fold(h, i32(l["shadows"]))
    h = fold(h, i32(0))
    h = fold(h, i32(0))
    h = fold(h, struct.pack("<q", 0))
    return fold(h, u32(VERSION))


def props_hash(props, names=None):
    hashes = []
    for p in props:
        if names is not None and p[1] not in names:
            continue
        h = fold(ZERO, p[1].encode())
        if p[0] == "tex":
            h = fold(h, f32(p[2][0]) + f32(p[2][1]))
            h = fold(h, f32(p[3][0]) + f32(p[3][1]))
        elif p[0] == "float":
            h = fold(h, f32(p[2]))
        else:
            h = fold(h, colour(p[2]))
        hashes.append(h)
    hashes.sort()
    state = fold(ZERO, b"".join(hbytes(h) for h in hashes))
    return state


def material_hash(m, names=None):
    state = props_hash(m["props"], names)
    state = fold(state, i32(m["flags"]))
    return fold(state, m["keywords"].encode())


def scaled(c, intensity):
    return [f32round(f32round(x) * f32round(intensity)) for x in c]


def fixed_sky(e):
    sky = scaled(e["sky"], e["intensity"])
    if sky[0] == 0 and sky[1] == 0 and sky[2] == 0:
        return ZERO
    return fold(fold(ZERO, colour(sky)), u32(VERSION))


def skybox_hash(e):
    h = material_hash(e["skybox"])
    return fold(h, hbytes(quantised_hash(e.get("sun", [0.0, 0.0, -1.0]))))


def environment_hash(e, gradient):
    if not e["intensity"] > 0:
        return ZERO
    linear = 1 if e["linear"] else 0
    if e["mode"] == 0:
        if e.get("skybox") is None:
            return fixed_sky(e)
        if e["skybox"] != "unresolved":
            h = skybox_hash(e)
            h = fold(h, f32(e["intensity"]))
            h = fold(h, i32(linear))
            return fold(h, u32(VERSION))
    if e["mode"] == 1 and gradient:
        h = ZERO
        for key in ("sky", "equator", "ground"):
            h = fold(h, colour(scaled(e[key], e["intensity"])))
        h = fold(h, i32(linear))
        return fold(h, u32(VERSION))
    return fixed_sky(e)


def skybox_probe_hash(e):
    if e.get("skybox") in (None, "unresolved"):
        return ZERO
    h = fold(ZERO, i32(e["resolution"]))
    return fold(skybox_hash(e), hbytes(h))


def ambient_probe_hash(e):
    h = skybox_hash(e) if e.get("skybox") not in (None, "unresolved") else ZERO
    h = fold(h, i32(1 if e["linear"] else 0))
    return fold(h, u32(VERSION))


BASE_LIGHT = dict(type=2, position=[0.0, 0.0, 0.0], axis="y", degrees=0.0, range=10.0, spot=30.0,
                  color=[1.0, 0.5, 0.25, 1.0], intensity=1.0, bounce=1.0, shadows=0)


def light(**changes):
    l = dict(BASE_LIGHT)
    l.update(changes)
    return l


LIGHTS = [
    ("light_point", light()),
    ("light_point_moved", light(position=[1.0, 0.0, 0.0])),
    ("light_point_turned", light(degrees=90.0)),
    ("light_spot_range", light(type=0, position=[2.0, 3.0, -4.0], axis="x", degrees=30.0, range=5.0, spot=45.0, shadows=2)),
    ("light_directional", light(type=1, axis="x", degrees=50.0, intensity=0.75, bounce=0.5, shadows=1)),
    ("light_directional_moved", light(type=1, position=[5.0, 3.0, -2.0], axis="x", degrees=50.0, intensity=0.75, bounce=0.5, shadows=1)),
    ("light_directional_turned", light(type=1, axis="x", degrees=140.0, intensity=0.75, bounce=0.5, shadows=1)),
]

SKY_MATERIAL = dict(props=[("tex", "_FrontTex", [1.0, 1.0], [0.0, 0.0]), ("float", "_Exposure", 1.25),
                           ("color", "_Tint", [0.5, 0.5, 0.5, 0.5])], flags=4, keywords="")

MATERIALS = [
    ("material_props", dict(props=[("tex", "_MainTex", [2.0, 3.0], [0.5, 0.25]), ("float", "_Gloss", 0.5),
                                   ("color", "_Color", [1.0, 0.0, 0.0, 1.0])], flags=1, keywords="KEY_A KEY_B")),
    ("material_props_reordered", dict(props=[("color", "_Color", [1.0, 0.0, 0.0, 1.0]), ("float", "_Gloss", 0.5),
                                             ("tex", "_MainTex", [2.0, 3.0], [0.5, 0.25])], flags=1, keywords="KEY_A KEY_B")),
    ("material_keywords", dict(props=[("tex", "_MainTex", [2.0, 3.0], [0.5, 0.25]), ("float", "_Gloss", 0.5),
                                      ("color", "_Color", [1.0, 0.0, 0.0, 1.0])], flags=1, keywords="KEY_A KEY_C")),
    ("material_sky", SKY_MATERIAL),
]

META = dict(props=[("color", "_Color", [0.25, 0.5, 1.0, 1.0]), ("float", "_Gloss", 0.5),
                   ("tex", "_MainTex", [1.0, 1.0], [0.0, 0.0])], flags=2, keywords="")

BASE_ENV = dict(mode=3, intensity=1.5, sky=[0.2, 0.4, 0.6, 1.0], equator=[0.1, 0.2, 0.3, 1.0], ground=[0.05, 0.1, 0.15, 1.0],
                linear=False, resolution=128)


def env(**changes):
    e = dict(BASE_ENV)
    e.update(changes)
    return e


ENVIRONMENTS = [
    ("env_intensity0", env(intensity=0.0), False),
    ("env_fixed_black", env(sky=[0.0, 0.0, 0.0, 1.0]), False),
    ("env_fixed_sky", env(), False),
    ("env_fixed_sky_linear", env(linear=True), False),
    ("env_gradient", env(mode=1), True),
    ("env_gradient_linear", env(mode=1, linear=True), True),
    ("env_gradient_as_sky", env(mode=1), False),
    ("env_skybox", env(mode=0, skybox=SKY_MATERIAL), False),
    ("env_skybox_linear", env(mode=0, skybox=SKY_MATERIAL, linear=True), False),
    ("env_skybox_sun", env(mode=0, skybox=SKY_MATERIAL, sun=[-1.0, 0.0, 0.0]), False),
    ("env_skybox_unresolved", env(mode=0, skybox="unresolved"), False),
]


def hexname(h):
    return hbytes(h).hex()


def main():
    out = []
    for name, l in LIGHTS:
        out.append((name, light_hash(l)))
    for name, m in MATERIALS:
        out.append((name, material_hash(m)))
    out.append(("material_meta", material_hash(META, names={"_Color"})))
    for name, e, gradient in ENVIRONMENTS:
        out.append((name, environment_hash(e, gradient)))
    for name, e, _ in ENVIRONMENTS:
        if name in ("env_skybox", "env_skybox_linear", "env_skybox_unresolved"):
            out.append(("skyprobe_" + name[4:], skybox_probe_hash(e)))
            out.append(("ambientprobe_" + name[4:], ambient_probe_hash(e)))
    out.append(("vector_quantised", quantised_hash([-0.0014, 0.0004, -0.0016])))
    out.append(("vector_quantised_expected", fold(ZERO, i32(0) + i32(0) + i32(-1))))
    out.append(("compositor_default", fold(fold(fold(fold(fold(fold(fold(ZERO, f32(1.0)), f32(1.0)), f32(1.0)), b"\x01"),
                                                      i32(-2) + i32(0)), i32(-1)), i32(2))))
    out[-1] = ("compositor_default", fold(out[-1][1], b"\x00"))
    out.append(("lightprobe_compositor_default", fold(fold(ZERO, f32(1.0)), f32(1.0))))
    out.append(("texturest_scaled", fold(fold(ZERO, f32(2.0) + f32(3.0)), f32(0.5) + f32(0.25))))
    for name, h in out:
        print(name, hexname(h))


if __name__ == "__main__":
    main()
