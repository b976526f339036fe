#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_nscreen (Fuzz/corpus/nscreen): one case byte
(0 a short block, 1 a mutex not marked initialised, 2 or 3 a full block), then
the shared block's header up to its mutex (296 bytes, 32-bit little-endian
fields at the offsets of the block layout); or case byte 4, then the stores of
the writer process beside the client (5 bytes each: a word index of the
header, the mutex's words and the marker included, and a 32-bit value)."""
import os
import struct
import sys


def header(width=640, height=480, reset=0, mouse=(0, 0), button=0, state=2, keys=()):
    fields = [width, height, 0, reset, mouse[0], mouse[1], button, state, len(keys)]
    codes = [k[0] for k in keys] + [0] * (32 - len(keys))
    types = [k[1] for k in keys] + [0] * (32 - len(keys))
    return struct.pack("<9i32i32ii", *fields, *codes, *types, 0)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "frame_keys": b"\x02" + header(keys=[(97, 4), (98, 5), (99, 7)], mouse=(100, 50), button=0, state=0),
        "resize": b"\x02" + header(width=320, height=240),
        "reset": b"\x03" + header(reset=1, button=1, state=1),
        "unmarked": b"\x01" + header(keys=[(97, 4)]),
        "short": b"\x00" + header()[:100],
        "refused": b"\x02" + header(width=-1, height=70000, button=9, state=0, keys=[(-5, 4), (570, 5)]),
        # The mutex's list words (offsets 320 to 335, words 80 to 83) and a key
        # event, written over and over while the client takes the lock.
        "writer_mutex_list": b"\x04" + b"".join(struct.pack("<BI", word, value) for word, value in (
            (80, 0xDEADBEEF), (81, 0x00007FFF), (82, 0x41414141), (83, 0x42424242), (8, 1), (9, 97), (41, 4))),
        # A lock word held by no thread of the client, then a garbage marker.
        "writer_lock_word": b"\x04" + b"".join(struct.pack("<BI", word, value) for word, value in (
            (74, 0x40000123), (90, 0x4D53434E), (74, 0), (90, 0x12345678))),
    }
    for name, data in seeds.items():
        assert name == "short" or name.startswith("writer") or len(data) == 1 + 296
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "nscreen"))
