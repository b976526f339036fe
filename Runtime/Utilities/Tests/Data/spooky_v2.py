#!/usr/bin/env python3
"""A second SpookyHash V2 (128-bit) written apart from the C++ one, statement by
statement after the published algorithm. Prints the table that
SpookyV2Tests.cpp checks: for each case, the length, the seeds and the two
result halves. The message of length n is bytes (i * 7 + 3) & 0xFF, i < n."""

M = (1 << 64) - 1
C = 0xDEADBEEFDEADBEEF


def rot(x, k):
    return ((x << k) | (x >> (64 - k))) & M


def words(data, count):
    return [int.from_bytes(data[8 * i:8 * i + 8], "little") for i in range(count)]


def short_mix(h0, h1, h2, h3):
    for r0, r1, r2, r3 in ((50, 52, 30, 41), (54, 48, 38, 37), (62, 34, 5, 36)):
        h2 = rot(h2, r0); h2 = (h2 + h3) & M; h0 ^= h2
        h3 = rot(h3, r1); h3 = (h3 + h0) & M; h1 ^= h3
        h0 = rot(h0, r2); h0 = (h0 + h1) & M; h2 ^= h0
        h1 = rot(h1, r3); h1 = (h1 + h2) & M; h3 ^= h1
    return h0, h1, h2, h3


def short_end(h0, h1, h2, h3):
    h3 ^= h2; h2 = rot(h2, 15); h3 = (h3 + h2) & M
    h0 ^= h3; h3 = rot(h3, 52); h0 = (h0 + h3) & M
    h1 ^= h0; h0 = rot(h0, 26); h1 = (h1 + h0) & M
    h2 ^= h1; h1 = rot(h1, 51); h2 = (h2 + h1) & M
    h3 ^= h2; h2 = rot(h2, 28); h3 = (h3 + h2) & M
    h0 ^= h3; h3 = rot(h3, 9); h0 = (h0 + h3) & M
    h1 ^= h0; h0 = rot(h0, 47); h1 = (h1 + h0) & M
    h2 ^= h1; h1 = rot(h1, 54); h2 = (h2 + h1) & M
    h3 ^= h2; h2 = rot(h2, 32); h3 = (h3 + h2) & M
    h0 ^= h3; h3 = rot(h3, 25); h0 = (h0 + h3) & M
    h1 ^= h0; h0 = rot(h0, 63); h1 = (h1 + h0) & M
    return h0, h1, h2, h3


def short(msg, seed1, seed2):
    n = len(msg)
    a, b, c, d = seed1, seed2, C, C
    pos = 0
    rem = n % 32
    if n > 15:
        while pos + 32 <= n:
            w = words(msg[pos:pos + 32], 4)
            c = (c + w[0]) & M; d = (d + w[1]) & M
            a, b, c, d = short_mix(a, b, c, d)
            a = (a + w[2]) & M; b = (b + w[3]) & M
            pos += 32
        if rem >= 16:
            w = words(msg[pos:pos + 16], 2)
            c = (c + w[0]) & M; d = (d + w[1]) & M
            a, b, c, d = short_mix(a, b, c, d)
            pos += 16
            rem -= 16
    d = (d + (n << 56)) & M
    tail = msg[pos:pos + rem]
    if rem == 0:
        c = (c + C) & M; d = (d + C) & M
    else:
        # Byte k of the tail goes to c (k < 8) or d (k >= 8) at bit 8 * (k mod 8).
        for k, byte in enumerate(tail):
            if k < 8:
                c = (c + (byte << (8 * k))) & M
            else:
                d = (d + (byte << (8 * (k - 8)))) & M
    a, b, c, d = short_end(a, b, c, d)
    return a, b


def mix(d, s):
    # Written out statement by statement, as published.
    s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11 = s
    s0 = (s0 + d[0]) & M; s2 ^= s10; s11 ^= s0; s0 = rot(s0, 11); s11 = (s11 + s1) & M
    s1 = (s1 + d[1]) & M; s3 ^= s11; s0 ^= s1; s1 = rot(s1, 32); s0 = (s0 + s2) & M
    s2 = (s2 + d[2]) & M; s4 ^= s0; s1 ^= s2; s2 = rot(s2, 43); s1 = (s1 + s3) & M
    s3 = (s3 + d[3]) & M; s5 ^= s1; s2 ^= s3; s3 = rot(s3, 31); s2 = (s2 + s4) & M
    s4 = (s4 + d[4]) & M; s6 ^= s2; s3 ^= s4; s4 = rot(s4, 17); s3 = (s3 + s5) & M
    s5 = (s5 + d[5]) & M; s7 ^= s3; s4 ^= s5; s5 = rot(s5, 28); s4 = (s4 + s6) & M
    s6 = (s6 + d[6]) & M; s8 ^= s4; s5 ^= s6; s6 = rot(s6, 39); s5 = (s5 + s7) & M
    s7 = (s7 + d[7]) & M; s9 ^= s5; s6 ^= s7; s7 = rot(s7, 57); s6 = (s6 + s8) & M
    s8 = (s8 + d[8]) & M; s10 ^= s6; s7 ^= s8; s8 = rot(s8, 55); s7 = (s7 + s9) & M
    s9 = (s9 + d[9]) & M; s11 ^= s7; s8 ^= s9; s9 = rot(s9, 54); s8 = (s8 + s10) & M
    s10 = (s10 + d[10]) & M; s0 ^= s8; s9 ^= s10; s10 = rot(s10, 22); s9 = (s9 + s11) & M
    s11 = (s11 + d[11]) & M; s1 ^= s9; s10 ^= s11; s11 = rot(s11, 46); s10 = (s10 + s0) & M
    s[:] = [s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11]


def end_partial(h):
    h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11 = h
    h11 = (h11 + h1) & M; h2 ^= h11; h1 = rot(h1, 44)
    h0 = (h0 + h2) & M; h3 ^= h0; h2 = rot(h2, 15)
    h1 = (h1 + h3) & M; h4 ^= h1; h3 = rot(h3, 34)
    h2 = (h2 + h4) & M; h5 ^= h2; h4 = rot(h4, 21)
    h3 = (h3 + h5) & M; h6 ^= h3; h5 = rot(h5, 38)
    h4 = (h4 + h6) & M; h7 ^= h4; h6 = rot(h6, 33)
    h5 = (h5 + h7) & M; h8 ^= h5; h7 = rot(h7, 10)
    h6 = (h6 + h8) & M; h9 ^= h6; h8 = rot(h8, 13)
    h7 = (h7 + h9) & M; h10 ^= h7; h9 = rot(h9, 38)
    h8 = (h8 + h10) & M; h11 ^= h8; h10 = rot(h10, 53)
    h9 = (h9 + h11) & M; h0 ^= h9; h11 = rot(h11, 42)
    h10 = (h10 + h0) & M; h1 ^= h10; h0 = rot(h0, 54)
    h[:] = [h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11]


def hash128(msg, seed1, seed2):
    if len(msg) < 192:
        return short(msg, seed1, seed2)
    h = [seed1, seed2, C] * 4
    pos = 0
    while pos + 96 <= len(msg):
        mix(words(msg[pos:pos + 96], 12), h)
        pos += 96
    rem = len(msg) - pos
    block = bytearray(msg[pos:]) + bytearray(96 - rem)
    block[95] = rem
    for i, w in enumerate(words(bytes(block), 12)):
        h[i] = (h[i] + w) & M
    for _ in range(3):
        end_partial(h)
    return h[0], h[1]


CASES = [(0, 0, 0), (1, 0, 0), (3, 1, 2), (7, 0, 0), (8, 5, 0), (11, 0, 9), (12, 0, 0), (15, 3, 3), (16, 0, 0),
         (31, 0, 0), (32, 7, 8), (47, 0, 0), (80, 0, 0), (80, 0x0123456789ABCDEF, 0xFEDCBA9876543210), (191, 0, 0),
         (192, 0, 0), (193, 1, 1), (287, 0, 0), (288, 0, 0), (1000, 42, 43)]

if __name__ == "__main__":
    for n, s1, s2 in CASES:
        msg = bytes((i * 7 + 3) & 0xFF for i in range(n))
        h1, h2 = hash128(msg, s1, s2)
        print("{%d, 0x%016xULL, 0x%016xULL, 0x%016xULL, 0x%016xULL}," % (n, s1, s2, h1, h2))
